// Work on several threads for alembra-batch: texts (lines or rows of a
// table) go in batches to worker threads, and their records come back on the
// thread that handed them out, in the order they were handed out, so that the
// output is the same whatever the number of threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace alembra::batch::parallel {

// A run of consecutive texts and, once worked, their records. The texts are
// either entries into bytes (add), or whole lines that bytes holds one after
// another, each ended by its line feed, for the work to cut (add_lines): the
// reading thread then copies a run of lines in one piece and need not look
// for where each ends.
struct batch {
    struct entry {
        std::size_t at = 0;  // where its bytes start in bytes
        std::size_t size = 0;
        std::uint8_t flags = 0;  // the caller's, as given to add
    };

    std::uint64_t first = 0;  // the number of its first text, as the caller counts them
    std::string bytes;        // the texts, one after another
    std::vector<entry> entries;
    bool lines = false;  // bytes holds whole lines (add_lines), and entries is empty
    // What the work made of it: the records for standard output and error,
    // and how many of its texts had no answer.
    std::string out;
    std::string err;
    std::uint64_t unanswered = 0;
    std::uint64_t worked = 0;  // how many texts the work went through, when it counts them
    // The bytes of text that make it full: set by the pool, so that its
    // records come to a size worth a hand-over but not much more.
    std::size_t limit = std::size_t{1} << 16;

    // Adds a copy of the text; when memory runs out (std::bad_alloc), the
    // batch is left as it was.
    void add(std::string_view text, std::uint8_t flags = 0) {
        const std::size_t at = bytes.size();
        bytes.append(text);
        try {
            entries.push_back({at, text.size(), flags});
        } catch (...) {
            bytes.resize(at);
            throw;
        }
    }
    // Adds a run of whole lines, each ended by its line feed, to a batch that
    // is empty or holds lines; when memory runs out (std::bad_alloc), the
    // batch is left as it was.
    void add_lines(std::string_view whole_lines) {
        bytes.append(whole_lines);
        lines = true;
    }
    std::string_view text(const entry& e) const {
        return std::string_view(bytes).substr(e.at, e.size);
    }
    // Whether it holds enough to be worth a hand-over: the cost of one is
    // then small beside the work.
    bool full() const { return entries.size() >= 1024 || bytes.size() >= limit; }
    // Adds the whole lines at the start of run (as add_lines) that the batch
    // has room for below its limit, at least one, and takes them off run.
    // The lines added. When memory runs out (std::bad_alloc), the batch and
    // run are left as they were.
    std::string_view add_some_lines(std::string_view& run) {
        std::size_t end = run.size();
        const std::size_t room = limit > bytes.size() ? limit - bytes.size() : 0;
        if (end > room) {
            // Up to the last line feed within the room, or past the first line.
            const void* feed = room > 0 ? ::memrchr(run.data(), '\n', room) : nullptr;
            if (feed == nullptr) feed = std::memchr(run.data(), '\n', run.size());
            if (feed != nullptr)
                end = static_cast<std::size_t>(static_cast<const char*>(feed) - run.data()) + 1;
        }
        const std::string_view taken = run.substr(0, end);
        add_lines(taken);
        run.remove_prefix(end);
        return taken;
    }
    bool empty() const { return entries.empty() && !lines; }
    // How many texts it holds.
    std::uint64_t size() const;
    // Empty again, its storage kept.
    void reset() {
        entries.clear();
        bytes.clear();
        lines = false;
        out.clear();
        err.clear();
        unanswered = 0;
        worked = 0;
    }
};

// The number of threads to use by default: the processors this process may
// run on.
unsigned available_threads();

class pool {
   public:
    // Called on a worker thread for each batch: fills its out, err and
    // unanswered. thread is the worker's index, from 0 to threads - 1, so
    // that each worker can keep state of its own. Should not throw; a batch
    // whose work threw is delivered with out and err as the work left them,
    // and every text counted as unanswered.
    using work = std::function<void(unsigned thread, batch&)>;
    // Called on the thread that owns the pool, for each worked batch, in the
    // order they were handed out.
    using deliver = std::function<void(batch&)>;

    // Starts no thread until the first batch is handed out. When no thread
    // can be started at all, the work is done on the owner's thread, as
    // thread 0.
    pool(unsigned threads, work w, deliver d);
    // Waits for the workers to end; batches not yet delivered are dropped.
    ~pool();
    pool(const pool&) = delete;
    pool& operator=(const pool&) = delete;

    // The batch that texts are added to, empty after each hand-over; the
    // caller sets its first.
    batch& filling() { return *filling_; }
    // Hands the filling batch out (when it holds anything) and delivers every
    // batch that is done at the head of the order. Waits while as many
    // batches as there are threads, and as many again, are out, so that the
    // memory held stays flat however long the input.
    void submit();
    // Hands out the filling batch, waits for every batch out, and delivers
    // them all.
    void finish();
    // Hands out the filling batch and delivers the batches that are done at
    // the head of the order, without waiting. True when none is left out.
    bool deliver_ready();

   private:
    void start_threads();
    void run_worker(unsigned index);
    // Delivers the batches that are done at the head of the order; first
    // waits, while more than most are out, for the head to be done.
    void deliver_done(std::size_t most);
    std::unique_ptr<batch> spare_batch();

    unsigned threads_;
    // The limit of the next batches: their texts' bytes, as those delivered
    // so far say, for records of about a given size.
    std::size_t limit_;
    work work_;
    deliver deliver_;
    std::unique_ptr<batch> filling_;
    std::vector<std::unique_ptr<batch>> spare_;
    std::vector<std::thread> workers_;
    bool started_ = false;

    std::mutex mutex_;
    std::condition_variable work_ready_;  // a batch is queued, or the pool is stopping
    std::condition_variable batch_done_;
    struct out_batch {
        std::unique_ptr<batch> b;
        bool done = false;
    };
    std::deque<out_batch> out_;     // handed out, in order (guarded by mutex_)
    std::deque<out_batch*> queue_;  // not yet taken by a worker (guarded by mutex_)
    bool stopping_ = false;         // guarded by mutex_
};

}  // namespace alembra::batch::parallel

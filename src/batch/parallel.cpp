// Work on several threads, delivered in order.
#include "batch/parallel.hpp"

#include <sched.h>

#include <algorithm>
#include <limits>
#include <system_error>
#include <utility>

namespace alembra::batch::parallel {

unsigned available_threads() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

std::uint64_t batch::size() const {
    if (!lines) return entries.size();
    return static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

namespace {

// What a batch's records should come to, and the bounds of its limit: large
// enough that the hand-over costs little beside the work, small enough that
// the batches out at once hold little memory, whatever the records' size
// beside their texts (JSON's are some sixty times larger).
constexpr std::size_t records_wanted = std::size_t{1} << 17;
constexpr std::size_t least_limit = std::size_t{1} << 11;
constexpr std::size_t most_limit = std::size_t{1} << 16;
constexpr std::size_t first_limit = std::size_t{1} << 13;

}  // namespace

pool::pool(unsigned threads, work w, deliver d)
    : threads_(std::max(1u, threads)),
      limit_(first_limit),
      work_(std::move(w)),
      deliver_(std::move(d)),
      filling_(std::make_unique<batch>()) {
    filling_->limit = limit_;
}

pool::~pool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void pool::start_threads() {
    started_ = true;
    workers_.reserve(threads_);
    for (unsigned i = 0; i < threads_; ++i) {
        try {
            workers_.emplace_back([this, i] { run_worker(i); });
        } catch (const std::system_error&) {  // no more threads: work with those there are
            break;
        }
    }
}

void pool::run_worker(unsigned index) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and nothing left to do
        out_batch* o = queue_.front();
        queue_.pop_front();
        lock.unlock();
        try {
            work_(index, *o->b);
        } catch (...) {
            o->b->unanswered = o->b->size();
        }
        lock.lock();
        o->done = true;
        batch_done_.notify_one();
    }
}

std::unique_ptr<batch> pool::spare_batch() {
    if (spare_.empty()) return std::make_unique<batch>();
    std::unique_ptr<batch> b = std::move(spare_.back());
    spare_.pop_back();
    return b;
}

void pool::submit() {
    if (filling_->empty()) return;
    if (!started_) start_threads();
    if (workers_.empty()) {  // no thread could be started: the work is done here
        try {
            work_(0, *filling_);
        } catch (...) {
            filling_->unanswered = filling_->size();
        }
        deliver_(*filling_);
        filling_->reset();
        return;
    }
    // The next batch to fill is made before this one goes, so that running
    // out of memory for it leaves this one unsubmitted rather than lost.
    std::unique_ptr<batch> next = spare_batch();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        out_.push_back({std::move(filling_), false});
        queue_.push_back(&out_.back());
    }
    filling_ = std::move(next);
    filling_->limit = limit_;
    work_ready_.notify_one();
    deliver_done(2 * static_cast<std::size_t>(workers_.size()));
}

void pool::finish() {
    submit();
    deliver_done(0);
}

bool pool::deliver_ready() {
    submit();
    deliver_done(std::numeric_limits<std::size_t>::max());
    std::lock_guard<std::mutex> lock(mutex_);
    return out_.empty();
}

void pool::deliver_done(std::size_t most) {
    for (;;) {
        std::unique_ptr<batch> head;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (out_.size() > most) {
                batch_done_.wait(lock, [this] { return out_.front().done; });
            }
            if (out_.empty() || !out_.front().done) return;
            head = std::move(out_.front().b);
            out_.pop_front();
        }
        deliver_(*head);
        if (const std::size_t in = head->bytes.size(); in > 0) {
            // Growing by no more than twice at a time, so that a first guess
            // too high for large records is not taken at once.
            const std::size_t made = std::max<std::size_t>(1, head->out.size() + head->err.size());
            const double wanted =
                static_cast<double>(in) * records_wanted / static_cast<double>(made);
            const std::size_t ceiling = std::min(most_limit, 2 * limit_);
            limit_ = wanted >= static_cast<double>(ceiling)
                         ? ceiling
                         : std::max(least_limit, static_cast<std::size_t>(wanted));
        }
        head->reset();
        // A batch that held a huge text lets its storage go.
        constexpr std::size_t kept = std::size_t{1} << 22;
        if (head->bytes.capacity() + head->out.capacity() + head->err.capacity() <= kept) {
            spare_.push_back(std::move(head));
        }
    }
}

}  // namespace alembra::batch::parallel

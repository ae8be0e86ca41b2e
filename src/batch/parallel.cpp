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

pool::pool(unsigned threads, work w, deliver d)
    : threads_(std::max(1u, threads)),
      work_(std::move(w)),
      deliver_(std::move(d)),
      filling_(std::make_unique<batch>()) {}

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
            o->b->unanswered = o->b->entries.size();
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
            filling_->unanswered = filling_->entries.size();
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
        head->reset();
        // A batch that held a huge text lets its storage go.
        constexpr std::size_t kept = std::size_t{1} << 22;
        if (head->bytes.capacity() + head->out.capacity() + head->err.capacity() <= kept) {
            spare_.push_back(std::move(head));
        }
    }
}

}  // namespace alembra::batch::parallel

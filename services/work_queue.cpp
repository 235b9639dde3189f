/*
 * Worker threads share one job list under a mutex, sleeping until push() or the destructor wakes
 * them.
 */
#include "services/work_queue.h"

namespace services {

WorkQueue::WorkQueue(unsigned threads) {
    // A count of zero still starts one thread, or jobs would never run.
    for (unsigned i = 0; i < (threads ? threads : 1); ++i) threads_.emplace_back([this] { work(); });
}

WorkQueue::~WorkQueue() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void WorkQueue::push(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkQueue::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
            // Empty here means closing, so jobs left in the queue run before a thread ends.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs unlocked, so other threads can push and take jobs meanwhile.
        job();
    }
}

}  // namespace services

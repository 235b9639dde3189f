#pragma once
// A few threads that run queued jobs in their order: the work of requests
// that may block (a database write), kept off the event loops.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace services {

class WorkQueue {
public:
    explicit WorkQueue(unsigned threads);
    // Runs every job queued so far, then joins the threads.
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;
    void push(std::function<void()> job);

private:
    void work();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace services

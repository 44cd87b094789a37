// Work handed to one thread from any other: the server's threads post
// tasks for the host's thread, which takes them one at a time, carries them
// out and answers each; the poster waits for the answer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace app::dialog {

template <typename Work, typename Answer>
class TaskQueue {
 public:
  struct Task {
    Work work;
    std::promise<Answer> answer;
  };

  // Queues the work: the future of its answer, or nothing once the queue
  // is closed.
  std::optional<std::future<Answer>> Post(Work work) {
    auto task = std::make_shared<Task>();
    task->work = std::move(work);
    std::future<Answer> answer = task->answer.get_future();
    {
      std::lock_guard lock(mutex_);
      if (closed_) return std::nullopt;
      tasks_.push_back(std::move(task));
    }
    ready_.notify_all();
    return answer;
  }

  // The next task, in the order posted, after waiting up to `wait` for one
  // (Wake ends the wait early); null when there is none.
  std::shared_ptr<Task> Take(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    if (tasks_.empty() && !woken_) ready_.wait_for(lock, wait, [this] { return !tasks_.empty() || woken_; });
    woken_ = false;
    if (tasks_.empty()) return nullptr;
    std::shared_ptr<Task> task = std::move(tasks_.front());
    tasks_.pop_front();
    return task;
  }

  // Makes the taker's wait end now, so that it looks at what changed.
  void Wake() {
    {
      std::lock_guard lock(mutex_);
      woken_ = true;
    }
    ready_.notify_all();
  }

  // Refuses new work and answers every task still queued with `answer`.
  void Close(const Answer& answer) {
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (auto& task : tasks_) task->answer.set_value(answer);
    tasks_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::shared_ptr<Task>> tasks_;
  bool woken_ = false;
  bool closed_ = false;
};

}  // namespace app::dialog

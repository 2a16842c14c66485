#pragma once
// The runner of asynchronous commands: a fixed set of worker threads and a
// bounded queue, so a burst of calls cannot start threads without limit.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pos {

class TaskRunner {
 public:
  // `workers` threads, started at the first task; at most `capacity` tasks
  // waiting for a worker.
  TaskRunner(std::size_t workers, std::size_t capacity);
  ~TaskRunner();  // stop()
  TaskRunner(const TaskRunner&) = delete;
  TaskRunner& operator=(const TaskRunner&) = delete;

  // Queues a task. False, and the task is not run, when the queue is full or
  // the runner has stopped.
  bool submit(std::function<void()> task);

  // Refuses new tasks, lets the workers finish every task already accepted
  // (running or queued) and joins them. Idempotent.
  void stop();

 private:
  void work();

  const std::size_t workers_;
  const std::size_t capacity_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

}  // namespace pos

#include "app/tareas.hpp"

namespace pos {

TaskRunner::TaskRunner(std::size_t workers, std::size_t capacity) : workers_(workers), capacity_(capacity) {}

TaskRunner::~TaskRunner() { stop(); }

bool TaskRunner::submit(std::function<void()> task) {
  {
    std::lock_guard lk(mu_);
    if (stopping_ || queue_.size() >= capacity_) return false;
    queue_.push_back(std::move(task));
    if (threads_.size() < workers_) threads_.emplace_back([this] { work(); });
  }
  cv_.notify_one();
  return true;
}

void TaskRunner::stop() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lk(mu_);
    stopping_ = true;
    threads.swap(threads_);
  }
  cv_.notify_all();
  for (auto& t : threads) t.join();
}

void TaskRunner::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lk(mu_);
      cv_.wait(lk, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing left to do
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

}  // namespace pos

#include "app/tareas.hpp"

namespace pos {

TaskRunner::TaskRunner(std::size_t workers, std::size_t capacity) : workers_(workers), capacity_(capacity) {}

TaskRunner::~TaskRunner() { stop(); }

void TaskRunner::arrancar_hilo() {
  // Once stopping, the workers already there finish what was accepted.
  if (!stopping_ && threads_.size() < workers_) threads_.emplace_back([this] { work(); });
}

bool TaskRunner::submit(std::function<void()> task) {
  {
    std::lock_guard lk(mu_);
    if (stopping_ || queue_.size() >= capacity_) return false;
    queue_.push_back(std::move(task));
    arrancar_hilo();
  }
  cv_.notify_one();
  return true;
}

void TaskRunner::reanudar(std::function<void()> paso) {
  {
    std::lock_guard lk(mu_);
    pasos_.push_back(std::move(paso));
    arrancar_hilo();
  }
  cv_.notify_one();
}

void TaskRunner::empieza_tarea() {
  std::lock_guard lk(mu_);
  ++en_vuelo_;
}

void TaskRunner::termina_tarea() {
  {
    std::lock_guard lk(mu_);
    --en_vuelo_;
  }
  cv_.notify_all();
}

void TaskRunner::stop() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lk(mu_);
    stopping_ = true;
    threads.swap(threads_);
  }
  cv_.notify_all();
  // A worker leaves once nothing is queued and no Tarea is under way.
  for (auto& t : threads) t.join();
}

void TaskRunner::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lk(mu_);
      cv_.wait(lk, [this] {
        return !pasos_.empty() || !queue_.empty() || (stopping_ && en_vuelo_ == 0);
      });
      if (!pasos_.empty()) {
        task = std::move(pasos_.front());
        pasos_.pop_front();
      } else if (!queue_.empty()) {
        task = std::move(queue_.front());
        queue_.pop_front();
      } else {
        cv_.notify_all();  // the other workers may leave too
        return;            // stopping, and nothing left to do
      }
    }
    task();
  }
}

}  // namespace pos

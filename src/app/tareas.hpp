#pragma once
// The runner of asynchronous commands: a fixed set of worker threads and a
// bounded queue, so a burst of calls cannot start threads without limit. A
// command that waits on the network is a Tarea: while it waits it holds no
// worker, and each of its later steps comes back to the workers.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "util/tarea.hpp"

namespace pos {

class TaskRunner : public Ejecutor {
 public:
  // `workers` threads, started at the first task; at most `capacity` tasks
  // waiting for a worker.
  TaskRunner(std::size_t workers, std::size_t capacity);
  ~TaskRunner() override;  // stop()
  TaskRunner(const TaskRunner&) = delete;
  TaskRunner& operator=(const TaskRunner&) = delete;

  // Queues a task. False, and the task is not run, when the queue is full or
  // the runner has stopped.
  bool submit(std::function<void()> task);

  // The next step of a Tarea already accepted: always queued, ahead of new
  // tasks (its command has waited already), even while stopping.
  void reanudar(std::function<void()> paso) override;

  // A Tarea started on this runner and not yet ended: stop() waits for it
  // too. Called by whoever starts one, before it starts and once it ends.
  void empieza_tarea();
  void termina_tarea();

  // Refuses new tasks, lets the workers finish every task already accepted
  // (running, queued, or a Tarea waiting on the network) and joins them.
  // Idempotent.
  void stop();

 private:
  void work();
  void arrancar_hilo();  // caller holds mu_

  const std::size_t workers_;
  const std::size_t capacity_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;  // new tasks
  std::deque<std::function<void()>> pasos_;  // steps of started Tareas
  std::size_t en_vuelo_ = 0;                 // Tareas started and not ended
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

}  // namespace pos

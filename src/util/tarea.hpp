#pragma once
// Work that waits on something outside (a reply from the network, the end of
// a pause) without holding a thread while it waits: a coroutine that is
// suspended at each wait and goes on, on a thread of its executor, once the
// wait is over.
//
//   Tarea<Result<int>> contar(...) {
//     HttpRespuesta r = co_await http_request_tarea(p);  // no thread is held meanwhile
//     co_await pausa(std::chrono::seconds(3));            // nor here
//     co_return 42;
//   }
//
// A Tarea starts when it is awaited by another (and then runs on the same
// executor) or when it is started with arrancar(); completar() runs one on
// the calling thread and waits for its value.
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace pos {

// Where a suspended task goes on once what it waited for is over.
class Ejecutor {
 public:
  virtual ~Ejecutor() = default;
  // Runs `paso` soon on a thread of this executor. Never refuses: a step of
  // work already accepted always runs.
  virtual void reanudar(std::function<void()> paso) = 0;
};

namespace detalle_tarea {

struct PromesaBase {
  Ejecutor* ejecutor = nullptr;
  std::coroutine_handle<> continuacion;  // the task awaiting this one
  std::exception_ptr error;
  std::function<void()> al_terminar;  // the started task's end (no continuacion)
  void unhandled_exception() { error = std::current_exception(); }
};

struct Final {
  bool await_ready() noexcept { return false; }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
    auto& p = h.promise();
    if (p.continuacion) return p.continuacion;
    if (p.al_terminar) {
      auto fin = std::move(p.al_terminar);
      fin();  // takes the value and destroys the frame
    }
    return std::noop_coroutine();
  }
  void await_resume() noexcept {}
};

}  // namespace detalle_tarea

template <class T>
class [[nodiscard]] Tarea {
 public:
  struct promise_type : detalle_tarea::PromesaBase {
    std::optional<T> valor;
    Tarea get_return_object() { return Tarea(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    detalle_tarea::Final final_suspend() noexcept { return {}; }
    template <class U>
    void return_value(U&& v) {
      valor.emplace(std::forward<U>(v));
    }
  };

  Tarea() = default;
  // A value already known, as a task that gives it at once: lets a function
  // that usually waits return early with `return fail(...)`.
  template <class U>
    requires(std::convertible_to<U, T> && !std::same_as<std::remove_cvref_t<U>, Tarea>)
  Tarea(U&& v) : Tarea(listo(T(std::forward<U>(v)))) {}
  Tarea(Tarea&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Tarea& operator=(Tarea&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Tarea() {
    if (h_) h_.destroy();
  }

  // Awaited by another task: runs on its executor and gives its value.
  bool await_ready() const noexcept { return false; }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> quien) {
    h_.promise().continuacion = quien;
    h_.promise().ejecutor = quien.promise().ejecutor;
    return h_;
  }
  T await_resume() {
    auto& p = h_.promise();
    if (p.error) std::rethrow_exception(p.error);
    return std::move(*p.valor);
  }

  // Starts the task on the calling thread; its later steps run on `e`. `fin`
  // gets its value, or the exception it ended with, once it ends (on whatever
  // thread ran its last step). The task owns itself from here on.
  void arrancar(Ejecutor& e, std::function<void(std::optional<T>, std::exception_ptr)> fin) && {
    auto h = std::exchange(h_, {});
    h.promise().ejecutor = &e;
    h.promise().al_terminar = [h, fin = std::move(fin)]() mutable {
      auto& p = h.promise();
      std::optional<T> v = std::move(p.valor);
      std::exception_ptr error = p.error;
      h.destroy();
      fin(std::move(v), error);
    };
    h.resume();
  }

 private:
  explicit Tarea(std::coroutine_handle<promise_type> h) : h_(h) {}
  static Tarea listo(T v) { co_return std::move(v); }

  std::coroutine_handle<promise_type> h_;
};

namespace detalle_tarea {

template <class F>
struct Espera {
  F arrancar;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    Ejecutor* e = h.promise().ejecutor;
    // Nothing of this frame is touched once `arrancar` has run: the task may
    // already be going on elsewhere.
    F f = arrancar;
    f(std::function<void()>([e, h] {
      if (e)
        e->reanudar([h] { h.resume(); });
      else
        h.resume();
    }));
  }
  void await_resume() const noexcept {}
};

}  // namespace detalle_tarea

// Suspends the awaiting task and hands `arrancar` the step that resumes it:
// `arrancar(seguir)` starts whatever is waited for and calls `seguir()` once,
// from any thread, when it is over. The task goes on on its executor.
// `arrancar` holds only pointers and plain values (g++ 12 may copy or destroy
// an awaited temporary twice); what it reaches lives in the task.
template <class F>
  requires std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>
auto suspender(F arrancar) {
  return detalle_tarea::Espera<F>{std::move(arrancar)};
}

// An executor whose steps run on the thread that called completar().
class EjecutorLocal : public Ejecutor {
 public:
  void reanudar(std::function<void()> paso) override {
    {
      std::lock_guard l(mu_);
      pasos_.push_back(std::move(paso));
    }
    cv_.notify_one();
  }
  // Runs steps until `listo()` holds.
  template <class Pred>
  void correr_hasta(Pred listo) {
    while (!listo()) {
      std::function<void()> paso;
      {
        std::unique_lock l(mu_);
        cv_.wait(l, [&] { return !pasos_.empty(); });
        paso = std::move(pasos_.front());
        pasos_.pop_front();
      }
      paso();
    }
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> pasos_;
};

// Runs the task on the calling thread, which waits where the task waits;
// for callers that have nothing else to do meanwhile.
template <class T>
T completar(Tarea<T> t) {
  EjecutorLocal e;
  std::optional<T> valor;
  std::exception_ptr error;
  bool fin = false;
  std::move(t).arrancar(e, [&](std::optional<T> v, std::exception_ptr x) {
    valor = std::move(v);
    error = x;
    fin = true;
  });
  e.correr_hasta([&] { return fin; });
  if (error) std::rethrow_exception(error);
  return std::move(*valor);
}

}  // namespace pos

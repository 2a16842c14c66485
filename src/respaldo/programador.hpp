#pragma once
// The backup scheduler: a thread that uploads a cloud copy at the chosen
// interval, keeps the Google access token fresh before it runs out, and
// records each attempt's outcome where the settings card shows it. Time comes
// from a clock that tests replace, so no test waits.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "app/context.hpp"
#include "app/servicios_fondo.hpp"

namespace pos::respaldo {

class Reloj {
 public:
  virtual ~Reloj() = default;
  // Seconds since the epoch.
  virtual int64_t ahora() = 0;
  // Waits until `hasta` or until despertar(), whichever comes first.
  virtual void dormir_hasta(int64_t hasta) = 0;
  virtual void despertar() = 0;
};

// The system's clock, with a wait that despertar() cuts short.
class RelojSistema : public Reloj {
 public:
  int64_t ahora() override;
  void dormir_hasta(int64_t hasta) override;
  void despertar() override;

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool despierto_ = false;
};

// Hours between backups from `backup_cloud_frecuencia`: an optional "+" and
// digits; anything else is 6. Kept between 1 hour and one year.
int64_t horas_frecuencia(std::string_view texto);

// Settings are read again at least this often, so a change takes effect soon.
inline constexpr int64_t kRelecturaSegundos = 600;

class Programador : public ServicioEnMarcha {
 public:
  Programador(Context ctx, std::shared_ptr<Reloj> reloj);
  ~Programador() override;  // detener()

  // Runs the loop on a thread of its own.
  void arrancar();
  // Stops the loop and waits for its thread (an upload in flight ends first).
  void detener();

  // One turn of the loop at the clock's present: refreshes a token about to
  // run out, uploads when the interval is over, and answers when the next
  // turn is due.
  int64_t paso();

 private:
  Context ctx_;
  std::shared_ptr<Reloj> reloj_;
  std::thread hilo_;
  std::atomic<bool> parar_{false};
  int64_t inicio_intervalo_ = -1;
};

}  // namespace pos::respaldo

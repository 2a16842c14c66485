#pragma once
// A program this one runs and talks to over its standard input, output and
// error, on pipes of ours. It runs in a process group of its own, so that
// stopping it stops whatever it started too, and it is reaped by whoever
// holds it: it never stays a zombie of this process.
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pos {

class ProcesoHijo {
 public:
  using Reloj = std::chrono::steady_clock;

  // Starts `programa` (an absolute path: no PATH search) with `args` (its
  // argv, the program's name first) and exactly the environment `entorno`.
  // Its signals are at their defaults and unblocked, and it inherits no
  // descriptor of ours but its three pipes. The operating system's
  // description on failure.
  static std::variant<ProcesoHijo, std::string> iniciar(const std::string& programa, std::vector<std::string> args,
                                                        std::vector<std::string> entorno);

  ProcesoHijo(ProcesoHijo&& o) noexcept;
  ProcesoHijo& operator=(ProcesoHijo&& o) noexcept;
  ProcesoHijo(const ProcesoHijo&) = delete;
  ProcesoHijo& operator=(const ProcesoHijo&) = delete;
  // Closes our ends of the pipes and stops it (see detener).
  ~ProcesoHijo();

  pid_t pid() const { return pid_; }
  // Our ends of its pipes, non-blocking: its input (we write), its output
  // and its error (we read). -1 once closed.
  int entrada() const { return in_; }
  int salida() const { return out_; }
  int errores() const { return err_; }
  void cerrar_entrada();
  void cerrar_salida();
  void cerrar_errores();

  // True while it runs. Once it has ended it is reaped, and `estado` says how.
  bool vive();
  // Waits until it ends by itself or `limite` passes; true when it ended
  // (and was reaped), false when it still runs.
  bool esperar_fin(Reloj::time_point limite);
  // Kills its whole group (SIGKILL) and reaps it. Does nothing once reaped.
  void detener();
  // How it ended (a waitpid status); absent while it runs or was never reaped.
  std::optional<int> estado() const { return estado_; }

 private:
  ProcesoHijo() = default;
  void soltar();

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  std::optional<int> estado_;
};

// How a waitpid status reads in a message: "señal 9", "código de salida 3".
std::string describir_fin(int estado);

// SIGPIPE is held back on the calling thread while this lives, so that
// writing to a program that has ended fails with EPIPE instead of ending
// this whole process; one raised meanwhile is taken away.
class SinSigpipe {
 public:
  SinSigpipe();
  ~SinSigpipe();
  SinSigpipe(const SinSigpipe&) = delete;
  SinSigpipe& operator=(const SinSigpipe&) = delete;

 private:
  sigset_t set_, antes_;
};

}  // namespace pos

#include "platform/proceso_hijo.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

namespace pos {

namespace {

std::string texto_de_errno(int e) { return std::error_code(e, std::generic_category()).message(); }

// The two ends of a pipe, closed unless taken.
struct TuboHijo {
  int fd[2] = {-1, -1};
  ~TuboHijo() {
    for (int f : fd)
      if (f >= 0) ::close(f);
  }
  int tomar(int i) { return std::exchange(fd[i], -1); }
};

void cerrar_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// True when /proc shows `pid` ended (a zombie, or dead) though it is not yet
// reported to waitpid.
bool termino_sin_reportar(pid_t pid) {
  char ruta[64];
  std::snprintf(ruta, sizeof ruta, "/proc/%d/stat", static_cast<int>(pid));
  int fd = ::open(ruta, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[512];
  auto n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return false;
  buf[n] = 0;
  // "pid (name) S ...": the name may hold anything, the state follows its last ')'.
  const char* cierre = std::strrchr(buf, ')');
  return cierre && cierre[1] == ' ' && (cierre[2] == 'Z' || cierre[2] == 'X');
}

}  // namespace

std::variant<ProcesoHijo, std::string> ProcesoHijo::iniciar(const std::string& programa, std::vector<std::string> args,
                                                            std::vector<std::string> entorno) {
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : entorno) envp.push_back(e.data());
  envp.push_back(nullptr);
  TuboHijo in, out, err;
  if (::pipe2(in.fd, O_CLOEXEC) != 0 || ::pipe2(out.fd, O_CLOEXEC) != 0 || ::pipe2(err.fd, O_CLOEXEC) != 0)
    return texto_de_errno(errno);
  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  posix_spawn_file_actions_adddup2(&acciones, in.fd[0], 0);
  posix_spawn_file_actions_adddup2(&acciones, out.fd[1], 1);
  posix_spawn_file_actions_adddup2(&acciones, err.fd[1], 2);
  posix_spawn_file_actions_addclosefrom_np(&acciones, 3);
  posix_spawnattr_t atributos;
  posix_spawnattr_init(&atributos);
  sigset_t vacio, por_defecto;
  sigemptyset(&vacio);
  sigemptyset(&por_defecto);
  sigaddset(&por_defecto, SIGPIPE);
  posix_spawnattr_setsigmask(&atributos, &vacio);
  posix_spawnattr_setsigdefault(&atributos, &por_defecto);
  posix_spawnattr_setpgroup(&atributos, 0);
  posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  ProcesoHijo h;
  int rc = ::posix_spawn(&h.pid_, programa.c_str(), &acciones, &atributos, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&acciones);
  posix_spawnattr_destroy(&atributos);
  if (rc != 0) {
    h.pid_ = -1;
    return texto_de_errno(rc);
  }
  h.in_ = in.tomar(1);
  h.out_ = out.tomar(0);
  h.err_ = err.tomar(0);
  for (int fd : {h.in_, h.out_, h.err_}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return h;
}

ProcesoHijo::ProcesoHijo(ProcesoHijo&& o) noexcept
    : pid_(std::exchange(o.pid_, -1)),
      in_(std::exchange(o.in_, -1)),
      out_(std::exchange(o.out_, -1)),
      err_(std::exchange(o.err_, -1)),
      estado_(o.estado_) {}

ProcesoHijo& ProcesoHijo::operator=(ProcesoHijo&& o) noexcept {
  if (this != &o) {
    soltar();
    pid_ = std::exchange(o.pid_, -1);
    in_ = std::exchange(o.in_, -1);
    out_ = std::exchange(o.out_, -1);
    err_ = std::exchange(o.err_, -1);
    estado_ = o.estado_;
  }
  return *this;
}

ProcesoHijo::~ProcesoHijo() { soltar(); }

void ProcesoHijo::soltar() {
  cerrar_entrada();
  cerrar_salida();
  cerrar_errores();
  detener();
}

void ProcesoHijo::cerrar_entrada() { cerrar_fd(in_); }
void ProcesoHijo::cerrar_salida() { cerrar_fd(out_); }
void ProcesoHijo::cerrar_errores() { cerrar_fd(err_); }

bool ProcesoHijo::vive() {
  if (pid_ <= 0 || estado_) return false;
  int e = 0;
  pid_t w = ::waitpid(pid_, &e, WNOHANG);
  if (w == pid_) {
    estado_ = e;
    return false;
  }
  if (w < 0 && errno == ECHILD) {  // reaped by someone else: nothing to say how
    estado_ = 0;
    return false;
  }
  // A killed program whose threads are still on their way out is a zombie
  // that waitpid does not report yet: it has ended all the same.
  if (termino_sin_reportar(pid_)) {
    detener();
    return false;
  }
  return true;
}

bool ProcesoHijo::esperar_fin(Reloj::time_point limite) {
  // A child's end wakes nothing that could be waited on with a limit here
  // (SIGCHLD belongs to the whole process), so it is looked at often.
  while (vive()) {
    if (Reloj::now() >= limite) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void ProcesoHijo::detener() {
  if (pid_ <= 0 || estado_) return;
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  int e = 0;
  pid_t w;
  while ((w = ::waitpid(pid_, &e, 0)) < 0 && errno == EINTR) {
  }
  estado_ = w == pid_ ? e : 0;
}

std::string describir_fin(int estado) {
  if (WIFEXITED(estado)) return "código de salida " + std::to_string(WEXITSTATUS(estado));
  if (WIFSIGNALED(estado)) return "señal " + std::to_string(WTERMSIG(estado));
  return "estado " + std::to_string(estado);
}

SinSigpipe::SinSigpipe() {
  sigemptyset(&set_);
  sigaddset(&set_, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set_, &antes_);
}

SinSigpipe::~SinSigpipe() {
  sigset_t pendientes;
  sigpending(&pendientes);
  if (sigismember(&pendientes, SIGPIPE) && !sigismember(&antes_, SIGPIPE)) {
    timespec cero{0, 0};
    sigtimedwait(&set_, nullptr, &cero);
  }
  pthread_sigmask(SIG_SETMASK, &antes_, nullptr);
}

}  // namespace pos

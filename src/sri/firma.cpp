#include "sri/firma.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include "platform/data_dir.hpp"
#include "sri/soap/bitacora.hpp"
#include "util/texto.hpp"

extern char** environ;

namespace pos {

namespace {

namespace fs = std::filesystem;
using Reloj = std::chrono::steady_clock;

bool es_archivo(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Hands each sequence of `s` to `f` as (start, length, well formed) until
// `f` returns false; false when it stopped early.
template <class F>
bool recorrer_utf8(std::string_view s, F&& f) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  int32_t n = static_cast<int32_t>(s.size());
  for (int32_t i = 0; i < n;) {
    int32_t inicio = i;
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (!f(static_cast<std::size_t>(inicio), static_cast<std::size_t>(i - inicio), c >= 0)) return false;
  }
  return true;
}

bool es_utf8(std::string_view s, std::size_t* error_en = nullptr) {
  return recorrer_utf8(s, [&](std::size_t inicio, std::size_t, bool bien) {
    if (!bien && error_en) *error_en = inicio;
    return bien;
  });
}

// Decodes leniently: each malformed sequence becomes U+FFFD.
std::string utf8_con_reemplazo(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  recorrer_utf8(s, [&](std::size_t inicio, std::size_t largo, bool bien) {
    if (bien)
      out.append(s.substr(inicio, largo));
    else
      out += "\xEF\xBF\xBD";
    return true;
  });
  return out;
}

std::string texto_errno(int e) { return std::error_code(e, std::generic_category()).message(); }

// The certificate's private copy for one signing; removed when the object
// dies, so every return path takes it away.
class CertificadoTemporal {
 public:
  ~CertificadoTemporal() {
    if (!ruta_.empty()) ::unlink(ruta_.c_str());
  }
  // Creates a new file (0600) in `carpeta` and writes the bytes; the
  // operating system's description on failure.
  std::optional<std::string> crear(const fs::path& carpeta, std::string_view bytes) {
    std::error_code ec;
    fs::create_directories(carpeta, ec);
    fs::permissions(carpeta, fs::perms::owner_all, fs::perm_options::replace, ec);
    std::string plantilla = (carpeta / "firma-XXXXXX.p12").string();
    int fd = ::mkstemps(plantilla.data(), 4);
    if (fd < 0) return texto_errno(errno);
    ruta_ = plantilla;
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    std::size_t hecho = 0;
    while (hecho < bytes.size()) {
      auto n = ::write(fd, bytes.data() + hecho, bytes.size() - hecho);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        int e = errno;
        ::close(fd);
        return texto_errno(e);
      }
      hecho += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) return texto_errno(errno);
    return std::nullopt;
  }
  const std::string& ruta() const { return ruta_; }

 private:
  std::string ruta_;
};

struct Tubo {
  int fd[2] = {-1, -1};
  ~Tubo() { cerrar(); }
  void cerrar() {
    for (int& f : fd)
      if (f >= 0) {
        ::close(f);
        f = -1;
      }
  }
  void cerrar(int i) {
    if (fd[i] >= 0) {
      ::close(fd[i]);
      fd[i] = -1;
    }
  }
};

// What the child left behind.
struct Salida {
  std::string out, err;
  int estado = 0;          // waitpid status
  bool tiempo_agotado = false;
  std::optional<std::string> error_escritura;
};

// SIGPIPE is held back while this thread writes to the child, so a script
// that dies early turns into EPIPE instead of ending the whole process.
class SinSigpipe {
 public:
  SinSigpipe() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set_, &antes_);
  }
  ~SinSigpipe() {
    sigset_t pendientes;
    sigpending(&pendientes);
    if (sigismember(&pendientes, SIGPIPE) && !sigismember(&antes_, SIGPIPE)) {
      timespec cero{0, 0};
      sigtimedwait(&set_, nullptr, &cero);
    }
    pthread_sigmask(SIG_SETMASK, &antes_, nullptr);
  }

 private:
  sigset_t set_, antes_;
};

// Feeds `entrada` to the child and reads both of its outputs at the same
// time, so neither can fill up and stall it, until it exits or time runs out.
Salida conversar(pid_t pid, int in, int out, int err, std::string_view entrada, Reloj::time_point limite) {
  Salida s;
  SinSigpipe sin_sigpipe;
  ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) | O_NONBLOCK);
  std::size_t escrito = 0;
  if (entrada.empty()) {
    ::close(in);
    in = -1;
  }
  char buf[65536];
  while (out >= 0 || err >= 0 || in >= 0) {
    auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Reloj::now()).count();
    if (resta <= 0) {
      s.tiempo_agotado = true;
      break;
    }
    std::array<pollfd, 3> p{};
    nfds_t k = 0;
    int idx_in = -1, idx_out = -1, idx_err = -1;
    if (in >= 0) p[idx_in = static_cast<int>(k++)] = {in, POLLOUT, 0};
    if (out >= 0) p[idx_out = static_cast<int>(k++)] = {out, POLLIN, 0};
    if (err >= 0) p[idx_err = static_cast<int>(k++)] = {err, POLLIN, 0};
    int r = ::poll(p.data(), k, static_cast<int>(std::min<long long>(resta, 1000)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;
    if (idx_in >= 0 && p[idx_in].revents) {
      auto n = ::write(in, entrada.data() + escrito, entrada.size() - escrito);
      if (n > 0) escrito += static_cast<std::size_t>(n);
      if (n < 0 && errno != EAGAIN && errno != EINTR) s.error_escritura = texto_errno(errno);
      if (escrito == entrada.size() || s.error_escritura) {
        ::close(in);  // the script sees the end of its input
        in = -1;
      }
    }
    for (auto [idx, fd, destino] : {std::tuple{idx_out, &out, &s.out}, std::tuple{idx_err, &err, &s.err}}) {
      if (idx < 0 || !p[idx].revents) continue;
      auto n = ::read(*fd, buf, sizeof buf);
      if (n > 0)
        destino->append(buf, static_cast<std::size_t>(n));
      else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        ::close(*fd);
        *fd = -1;
      }
    }
  }
  for (int fd : {in, out, err})
    if (fd >= 0) ::close(fd);
  // Outputs closed; the script may still be on its way out.
  while (!s.tiempo_agotado) {
    pid_t w = ::waitpid(pid, &s.estado, WNOHANG);
    if (w == pid || (w < 0 && errno != EINTR)) return s;
    if (Reloj::now() >= limite) {
      s.tiempo_agotado = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, &s.estado, 0) < 0 && errno == EINTR) {
  }
  return s;
}

std::string describir_estado(int estado) {
  if (WIFEXITED(estado)) return "exit code: " + std::to_string(WEXITSTATUS(estado));
  if (WIFSIGNALED(estado)) return "signal: " + std::to_string(WTERMSIG(estado));
  return "status: " + std::to_string(estado);
}

std::string segundos(std::chrono::milliseconds ms) {
  char buf[32];
  if (ms.count() % 1000 == 0)
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(ms.count() / 1000));
  else
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(ms.count()) / 1000.0);
  return buf;
}

// A child with our ends of its three pipes.
struct Hijo {
  pid_t pid = -1;
  int in = -1, out = -1, err = -1;
};

// Starts `programa` with `args` and `entorno`, its standard input, output and
// error on pipes of ours, in a process group of its own (a time-out kills all
// of it). The operating system's description on failure.
std::variant<Hijo, std::string> lanzar(const std::string& programa, std::vector<std::string> args,
                                       std::vector<std::string> entorno) {
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : entorno) envp.push_back(e.data());
  envp.push_back(nullptr);
  Tubo in, out, err;
  if (::pipe2(in.fd, O_CLOEXEC) != 0 || ::pipe2(out.fd, O_CLOEXEC) != 0 || ::pipe2(err.fd, O_CLOEXEC) != 0)
    return texto_errno(errno);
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
  Hijo h;
  int rc = ::posix_spawn(&h.pid, programa.c_str(), &acciones, &atributos, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&acciones);
  posix_spawnattr_destroy(&atributos);
  if (rc != 0) return texto_errno(rc);
  h.in = std::exchange(in.fd[1], -1);
  h.out = std::exchange(out.fd[0], -1);
  h.err = std::exchange(err.fd[0], -1);
  return h;
}

// Our environment without the variables the signer reads, plus `extra`.
std::vector<std::string> entorno_para_firma(std::vector<std::string> extra) {
  std::vector<std::string> entorno;
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, "FIRMA_P12_PASSWORD=", 19) != 0 && std::strncmp(*e, "FIRMA_SERVICIO=", 15) != 0)
      entorno.emplace_back(*e);
  for (auto& x : extra) entorno.push_back(std::move(x));
  return entorno;
}

// Kills the child's group and reaps it.
void detener(pid_t pid, int* estado = nullptr) {
  int e = 0;
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, &e, 0) < 0 && errno == EINTR) {
  }
  if (estado) *estado = e;
}

// Waits for the child to end on its own until `limite`; false when it
// had not, and was then killed.
bool esperar_fin(pid_t pid, int& estado, Reloj::time_point limite) {
  while (true) {
    pid_t w = ::waitpid(pid, &estado, WNOHANG);
    if (w == pid || (w < 0 && errno != EINTR)) return true;
    if (Reloj::now() >= limite) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  detener(pid, &estado);
  return false;
}

// A signing script that serves document after document (it reads
// FIRMA_SERVICIO; see firma/firmar-xml.cjs), kept running between documents:
// starting Node and loading the signer cost more than signing one.
bool sirve_documentos(const fs::path& script) {
  std::ifstream f(script, std::ios::binary);
  std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return texto.find("process.env.FIRMA_SERVICIO") != std::string::npos;
}

struct Servicio {
  Hijo h;
  std::string clave;  // which Node, which script, which version of it
  ~Servicio() {
    for (int fd : {h.in, h.out, h.err})
      if (fd >= 0) ::close(fd);
    if (h.pid > 0) detener(h.pid);
  }
};

// The signers waiting for a document. Each signing takes one for itself (or
// starts one), so documents signed at the same time never share one, and
// gives it back when it answered; a few are kept.
class Servicios {
 public:
  std::unique_ptr<Servicio> tomar(const std::string& clave) {
    std::lock_guard l(mu_);
    // The one that answered last first: the others may end unused.
    for (auto it = libres_.rbegin(); it != libres_.rend(); ++it)
      if ((*it)->clave == clave) {
        auto s = std::move(*it);
        libres_.erase(std::next(it).base());
        return s;
      }
    return nullptr;
  }
  void devolver(std::unique_ptr<Servicio> s) {
    std::unique_ptr<Servicio> sobra;
    std::lock_guard l(mu_);
    libres_.push_back(std::move(s));
    if (libres_.size() > kMaximo) {
      sobra = std::move(libres_.front());
      libres_.erase(libres_.begin());
    }
  }

 private:
  static constexpr std::size_t kMaximo = 2;
  std::mutex mu_;
  std::vector<std::unique_ptr<Servicio>> libres_;
};

// Never destroyed: the waiting signers end by themselves when this program
// does and their input closes.
Servicios& servicios() {
  static auto* s = new Servicios();
  return *s;
}

// One document through a running signer: the request, then its reply read in
// full, both outputs drained meanwhile so neither can stall it. The reply's
// status stands for an exit status, so what follows reads it as the
// one-document form's. When the signer ends without replying, `murio`, with
// its real exit status and what it wrote on standard error.
Salida conversar_servicio(Servicio& sv, std::string_view pedido, Reloj::time_point limite, bool& murio) {
  Salida s;
  murio = false;
  SinSigpipe sin_sigpipe;
  for (int fd : {sv.h.in, sv.h.out, sv.h.err}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::size_t escrito = 0;
  std::string salida;
  std::optional<std::size_t> cabecera, largo_out, largo_err;
  int codigo = 0;
  char buf[65536];
  bool escribir = true, fin_out = false;
  while (true) {
    if (cabecera && salida.size() >= *cabecera + *largo_out + *largo_err) break;
    auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Reloj::now()).count();
    if (resta <= 0) {
      s.tiempo_agotado = true;
      return s;
    }
    if (fin_out) {
      murio = true;
      break;
    }
    std::array<pollfd, 3> p{};
    nfds_t k = 0;
    int idx_in = -1, idx_out = -1, idx_err = -1;
    if (escribir) p[idx_in = static_cast<int>(k++)] = {sv.h.in, POLLOUT, 0};
    p[idx_out = static_cast<int>(k++)] = {sv.h.out, POLLIN, 0};
    if (sv.h.err >= 0) p[idx_err = static_cast<int>(k++)] = {sv.h.err, POLLIN, 0};
    int r = ::poll(p.data(), k, static_cast<int>(std::min<long long>(resta, 1000)));
    if (r <= 0) continue;
    if (idx_in >= 0 && p[idx_in].revents) {
      auto n = ::write(sv.h.in, pedido.data() + escrito, pedido.size() - escrito);
      if (n > 0) escrito += static_cast<std::size_t>(n);
      if (n < 0 && errno != EAGAIN && errno != EINTR) escribir = false;  // it ended; its output says how
      if (escrito == pedido.size()) escribir = false;
    }
    if (idx_err >= 0 && p[idx_err].revents) {
      auto n = ::read(sv.h.err, buf, sizeof buf);
      if (n > 0)
        s.err.append(buf, static_cast<std::size_t>(n));
      else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        ::close(sv.h.err);
        sv.h.err = -1;
      }
    }
    if (p[idx_out].revents) {
      auto n = ::read(sv.h.out, buf, sizeof buf);
      if (n > 0)
        salida.append(buf, static_cast<std::size_t>(n));
      else if (n == 0 || (errno != EAGAIN && errno != EINTR))
        fin_out = true;
      if (!cabecera) {
        auto nl = salida.find('\n');
        if (nl != std::string::npos) {
          unsigned long long a = 0, b = 0;
          int c = 0;
          char resto = 0;
          if (std::sscanf(salida.substr(0, nl).c_str(), "%d %llu %llu%c", &c, &a, &b, &resto) != 3 || c < 0 ||
              c > 255) {
            murio = true;  // not a reply: treated as a signer gone wrong
            break;
          }
          cabecera = nl + 1;
          codigo = c;
          largo_out = a;
          largo_err = b;
        }
      }
    }
  }
  if (murio) {
    // What it wrote on standard error until it ended.
    for (int fd : {sv.h.in, sv.h.out}) ::close(fd);
    sv.h.in = sv.h.out = -1;
    while (sv.h.err >= 0 && Reloj::now() < limite) {
      pollfd p{sv.h.err, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      auto n = ::read(sv.h.err, buf, sizeof buf);
      if (n > 0) {
        s.err.append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        ::close(sv.h.err);
        sv.h.err = -1;
      }
    }
    s.tiempo_agotado = !esperar_fin(sv.h.pid, s.estado, limite);
    sv.h.pid = -1;
    return s;
  }
  s.out = salida.substr(*cabecera, *largo_out);
  s.err = salida.substr(*cabecera + *largo_out, *largo_err);
  s.estado = codigo << 8;  // as waitpid reports an exit with that status
  return s;
}

}  // namespace

fs::path carpeta_del_ejecutable() {
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.has_parent_path()) return {};
  return exe.parent_path();
}

std::optional<fs::path> buscar_script_firma(const fs::path& carpeta_ejecutable) {
  if (const char* v = std::getenv("ZARQUENTOVILA_FIRMA_SCRIPT"); v && *v && es_utf8(v)) {
    fs::path p(v);
    if (p.is_absolute() && es_archivo(p)) return p;
  }
  if (carpeta_ejecutable.empty() || !carpeta_ejecutable.is_absolute()) return std::nullopt;
  std::vector<fs::path> lugares = {carpeta_ejecutable / "firma" / "firmar-xml.cjs",
                                   carpeta_ejecutable / "resources" / "firma" / "firmar-xml.cjs"};
  if (carpeta_ejecutable.has_parent_path() && carpeta_ejecutable.parent_path() != carpeta_ejecutable)
    lugares.push_back(carpeta_ejecutable.parent_path() / "firma" / "firmar-xml.cjs");
  lugares.push_back(carpeta_ejecutable / "scripts" / "firmar-xml.cjs");
  for (const auto& p : lugares)
    if (es_archivo(p)) return p;
  return std::nullopt;
}

std::optional<fs::path> buscar_node(const fs::path& carpeta_ejecutable) {
  if (!carpeta_ejecutable.empty() && carpeta_ejecutable.is_absolute()) {
    for (const auto& p : {carpeta_ejecutable / "firma" / "node", carpeta_ejecutable / "resources" / "firma" / "node"})
      if (es_archivo(p) && ::access(p.c_str(), X_OK) == 0) return p;
  }
  const char* path = std::getenv("PATH");
  std::string_view resto = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    auto dos_puntos = resto.find(':');
    fs::path dir(std::string(resto.substr(0, dos_puntos)));
    if (dir.is_absolute()) {
      auto p = dir / "node";
      if (es_archivo(p) && ::access(p.c_str(), X_OK) == 0) return p;
    }
    if (dos_puntos == std::string_view::npos) break;
    resto.remove_prefix(dos_puntos + 1);
  }
  return std::nullopt;
}

namespace {

// The one-document form: the certificate in a private file named on the
// command line, the password in the child's environment only (never on its
// command line, never in our own environment), the XML on its input.
std::variant<Salida, Error> firmar_con_un_proceso(const std::string& programa, const fs::path& script,
                                                  std::string_view xml, std::string_view p12,
                                                  std::string_view password, std::string_view root_tag,
                                                  const OpcionesFirma& op, const std::function<void(std::string_view)>& log) {
  CertificadoTemporal cert;
  const fs::path privada = op.carpeta_privada.empty() ? carpeta_temporal(carpeta_datos()) : op.carpeta_privada;
  if (auto e = cert.crear(privada, p12)) return Error::interno("Error escribiendo P12 temporal: " + *e);
  log("P12 temp: " + cert.ruta());
  auto h = lanzar(programa, {programa, script.string(), std::string(root_tag), cert.ruta()},
                  entorno_para_firma({"FIRMA_P12_PASSWORD=" + std::string(password)}));
  if (auto* e = std::get_if<std::string>(&h))
    return Error::interno("Error ejecutando Node.js para firma (" + programa + "): " + *e + ". Reinstale la aplicación.");
  auto& hijo = std::get<Hijo>(h);
  Salida s = conversar(hijo.pid, hijo.in, hijo.out, hijo.err, xml, Reloj::now() + op.limite);
  ::unlink(cert.ruta().c_str());
  return s;
}

// Length-prefixed, so any bytes may travel: see firma/firmar-xml.cjs.
std::string pedido_de_firma(std::string_view xml, std::string_view p12, std::string_view password,
                            std::string_view root_tag) {
  std::string pedido = "FIRMAR " + std::to_string(root_tag.size()) + " " + std::to_string(password.size()) + " " +
                       std::to_string(p12.size()) + " " + std::to_string(xml.size()) + "\n";
  pedido.reserve(pedido.size() + root_tag.size() + password.size() + p12.size() + xml.size());
  for (auto parte : {root_tag, password, p12, xml}) pedido.append(parte);
  return pedido;
}

// Through a signer kept running: the certificate and the password travel on
// its input, no file holds them. A signer that had waited and turns out to
// have ended (killed, crashed) before it could answer is replaced once.
std::variant<Salida, Error> firmar_con_servicio(const std::string& programa, const fs::path& script,
                                                std::string_view xml, std::string_view p12,
                                                std::string_view password, std::string_view root_tag,
                                                const OpcionesFirma& op, const std::function<void(std::string_view)>& log) {
  std::error_code ec;
  auto cuando = fs::last_write_time(script, ec);
  const std::string clave = programa + '\0' + script.string() + '\0' +
                            std::to_string(ec ? 0 : cuando.time_since_epoch().count());
  const std::string pedido = pedido_de_firma(xml, p12, password, root_tag);
  const auto limite = Reloj::now() + op.limite;
  for (int intento = 0;; ++intento) {
    auto sv = intento == 0 ? servicios().tomar(clave) : nullptr;
    const bool esperaba = sv != nullptr;
    if (!sv) {
      auto h = lanzar(programa, {programa, script.string()}, entorno_para_firma({"FIRMA_SERVICIO=1"}));
      if (auto* e = std::get_if<std::string>(&h))
        return Error::interno("Error ejecutando Node.js para firma (" + programa + "): " + *e + ". Reinstale la aplicación.");
      sv = std::make_unique<Servicio>();
      sv->h = std::get<Hijo>(h);
      sv->clave = clave;
    }
    log("Servicio firma: pid " + std::to_string(sv->h.pid) + (esperaba ? " (en espera)" : " (nuevo)"));
    bool murio = false;
    Salida s = conversar_servicio(*sv, pedido, limite, murio);
    if (!murio && !s.tiempo_agotado) {
      servicios().devolver(std::move(sv));
      return s;
    }
    if (murio && esperaba && s.out.empty() && !s.tiempo_agotado) {
      log("Servicio firma: el proceso en espera terminó (" + describir_estado(s.estado) + "), se inicia otro");
      continue;
    }
    return s;  // `sv` goes, and its process with it
  }
}

}  // namespace

Result<std::string> firmar_xml_sri(std::string_view xml, std::string_view p12, std::string_view password,
                                   std::string_view root_tag, const OpcionesFirma& op) {
  const fs::path carpeta_log = op.carpeta_log.empty() ? carpeta_datos() : op.carpeta_log;
  auto log = [&](std::string_view m) { escribir_log_sri(carpeta_log, m); };
  log("=== FIRMA: Iniciando firma via ec-sri-invoice-signer ===");

  const fs::path exe = op.carpeta_ejecutable ? *op.carpeta_ejecutable : carpeta_del_ejecutable();
  auto script = buscar_script_firma(exe);
  if (!script) return fail(TipoError::Interno, "No se encontró el programa de firma (firma/firmar-xml.cjs). Reinstale la aplicación.");

  log("Script firma: " + script->string());
  log("Root tag: " + std::string(root_tag));
  auto node = buscar_node(exe);
  const std::string programa = node ? node->string() : "node";
  log("Node bin: " + programa);
  if (!node) return fail(TipoError::Interno, "Error ejecutando Node.js para firma (node): " + texto_errno(ENOENT) + ". Reinstale la aplicación.");

  auto r = sirve_documentos(*script) ? firmar_con_servicio(programa, *script, xml, p12, password, root_tag, op, log)
                                     : firmar_con_un_proceso(programa, *script, xml, p12, password, root_tag, op, log);
  if (auto* e = std::get_if<Error>(&r)) return fail(std::move(*e));
  Salida s = std::move(std::get<Salida>(r));

  if (s.tiempo_agotado) {
    log("ERROR firma Node.js: sin respuesta en " + segundos(op.limite) + " s, proceso detenido");
    return fail(TipoError::Invalido, "La firma digital no terminó en " + segundos(op.limite) +
                " segundos y se detuvo. Intente de nuevo; si se repite, reinstale la aplicación.");
  }
  const std::string err_texto = utf8_con_reemplazo(s.err);
  bool exito = WIFEXITED(s.estado) && WEXITSTATUS(s.estado) == 0;
  if (!exito) {
    log("ERROR firma Node.js (exit " + describir_estado(s.estado) + "): " + err_texto);
    return fail(TipoError::Invalido, "Error en firma digital: " + recortar_blancos(err_texto));
  }
  if (s.error_escritura) return fail(TipoError::Interno, "Error enviando XML a firma: " + *s.error_escritura);
  std::size_t malo = 0;
  if (!es_utf8(s.out, &malo))
    return fail(TipoError::Invalido, "Error al leer el XML firmado: secuencia UTF-8 inválida en el byte " + std::to_string(malo));
  if (s.out.empty()) {
    log("ERROR: XML firmado vacio. stderr: " + err_texto);
    return fail(TipoError::Invalido, "La firma digital no genero resultado. Verifique el certificado P12.");
  }
  log("FIRMA OK: XML firmado " + std::to_string(s.out.size()) + " bytes");
  return std::move(s.out);
}

}  // namespace pos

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
#include <system_error>
#include <thread>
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

Result<std::string> firmar_xml_sri(std::string_view xml, std::string_view p12, std::string_view password,
                                   std::string_view root_tag, const OpcionesFirma& op) {
  const fs::path carpeta_log = op.carpeta_log.empty() ? carpeta_datos() : op.carpeta_log;
  auto log = [&](std::string_view m) { escribir_log_sri(carpeta_log, m); };
  log("=== FIRMA: Iniciando firma via ec-sri-invoice-signer ===");

  const fs::path exe = op.carpeta_ejecutable ? *op.carpeta_ejecutable : carpeta_del_ejecutable();
  auto script = buscar_script_firma(exe);
  if (!script) return fail(TipoError::Interno, "No se encontró el programa de firma (firma/firmar-xml.cjs). Reinstale la aplicación.");

  CertificadoTemporal cert;
  const fs::path privada = op.carpeta_privada.empty() ? carpeta_temporal(carpeta_datos()) : op.carpeta_privada;
  if (auto e = cert.crear(privada, p12)) return fail(TipoError::Interno, "Error escribiendo P12 temporal: " + *e);

  log("Script firma: " + script->string());
  log("P12 temp: " + cert.ruta());
  log("Root tag: " + std::string(root_tag));
  auto node = buscar_node(exe);
  const std::string programa = node ? node->string() : "node";
  log("Node bin: " + programa);
  if (!node) return fail(TipoError::Interno, "Error ejecutando Node.js para firma (node): " + texto_errno(ENOENT) + ". Reinstale la aplicación.");

  // The child's environment: ours, plus the password, which never stands on
  // its command line and never enters our own environment.
  std::vector<std::string> entorno;
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, "FIRMA_P12_PASSWORD=", 19) != 0) entorno.emplace_back(*e);
  entorno.push_back("FIRMA_P12_PASSWORD=" + std::string(password));
  std::vector<char*> envp;
  for (auto& e : entorno) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string a0 = programa, a1 = script->string(), a2(root_tag), a3 = cert.ruta();
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};

  Tubo in, out, err;
  if (::pipe2(in.fd, O_CLOEXEC) != 0 || ::pipe2(out.fd, O_CLOEXEC) != 0 || ::pipe2(err.fd, O_CLOEXEC) != 0)
    return fail(TipoError::Interno, "Error ejecutando Node.js para firma (" + programa + "): " + texto_errno(errno) +
                ". Reinstale la aplicación.");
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
  posix_spawnattr_setpgroup(&atributos, 0);  // its own group, so a time-out kills all of it
  posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, programa.c_str(), &acciones, &atributos, argv, envp.data());
  posix_spawn_file_actions_destroy(&acciones);
  posix_spawnattr_destroy(&atributos);
  if (rc != 0)
    return fail(TipoError::Interno, "Error ejecutando Node.js para firma (" + programa + "): " + texto_errno(rc) +
                ". Reinstale la aplicación.");
  in.cerrar(0);
  out.cerrar(1);
  err.cerrar(1);

  Salida s = conversar(pid, in.fd[1], out.fd[0], err.fd[0], xml, Reloj::now() + op.limite);
  in.fd[1] = out.fd[0] = err.fd[0] = -1;  // closed by conversar
  ::unlink(cert.ruta().c_str());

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

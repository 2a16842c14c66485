/*
 * Runs the current test binary again inside a fresh user and network namespace, and reads the
 * kernel's socket tables to tell where a port listens. The parent prepares arguments, environment
 * and id maps, forks, and collects the child's output through a pipe. The child unshares, writes
 * its id maps, sets up loopback and execs. Exit status 125 carries a failure before exec back to
 * the parent, which turns it into an empty result.
 */
#include "support/red_propia.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace pos::test {

namespace {

// Writes `texto` to the file `ruta`; false on any failure. Only system calls:
// it runs between fork and exec.
bool escribir(const char* ruta, const char* texto) {
  int fd = ::open(ruta, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t n = std::strlen(texto);
  // A short write counts as failure: the kernel takes an id map whole, in a single write.
  bool ok = ::write(fd, texto, n) == static_cast<ssize_t>(n);
  ::close(fd);
  return ok;
}

// Brings the loopback device up and gives it the second address. System
// calls only.
bool preparar_loopback() {
  int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  ifreq ifr{};
  std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
  // The present flags are read first, so that IFF_UP is added to them instead of replacing them.
  bool ok = ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
  ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP | IFF_RUNNING);
  ok = ok && ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
  ifreq alias{};
  // An address set on the label "lo:1" is added to the device; set on "lo" it would replace
  // 127.0.0.1.
  std::strncpy(alias.ifr_name, "lo:1", IFNAMSIZ - 1);
  auto* sin = reinterpret_cast<sockaddr_in*>(&alias.ifr_addr);
  sin->sin_family = AF_INET;
  ok = ok && ::inet_pton(AF_INET, kDireccionDeRedPropia, &sin->sin_addr) == 1;
  ok = ok && ::ioctl(s, SIOCSIFADDR, &alias) == 0;
  ::close(s);
  return ok;
}

}  // namespace

std::optional<ResultadoProceso> correr_en_red_propia(const std::string& prueba) {
  // Everything the child needs is made before the fork: after it, only
  // system calls until exec.
  char exe[4096];
  ssize_t largo = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (largo <= 0) return std::nullopt;
  // readlink writes no terminator, hence the byte held back in its size.
  exe[largo] = '\0';
  const std::string filtro = "--gtest_filter=" + prueba;
  std::vector<std::string> args = {exe, filtro, "--gtest_also_run_disabled_tests"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> entorno;
  // An inherited value is dropped, so the entry added below is the one the child finds.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, kVariableOtraDireccion, std::strlen(kVariableOtraDireccion)) != 0) entorno.emplace_back(*e);
  entorno.push_back(std::string(kVariableOtraDireccion) + "=" + kDireccionDeRedPropia);
  std::vector<char*> envp;
  for (auto& e : entorno) envp.push_back(e.data());
  envp.push_back(nullptr);
  // User 1000 gives "0 1000 1": root inside is user 1000 outside. The ids are read here because,
  // once unshared, they are unmapped until these maps are written.
  const std::string mapa_uid = "0 " + std::to_string(::getuid()) + " 1";
  const std::string mapa_gid = "0 " + std::to_string(::getgid()) + " 1";

  int tubo[2];
  if (::pipe2(tubo, O_CLOEXEC) != 0) return std::nullopt;
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(tubo[0]);
    ::close(tubo[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    ::dup2(tubo[1], 1);
    ::dup2(tubo[1], 2);
    // 125: no namespace could be made here (the parent then falls back).
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) ::_exit(125);
    // The order matters: without privileges outside, the kernel refuses a gid map until setgroups
    // is denied.
    if (!escribir("/proc/self/setgroups", "deny") || !escribir("/proc/self/uid_map", mapa_uid.c_str()) ||
        !escribir("/proc/self/gid_map", mapa_gid.c_str()) || !preparar_loopback())
      ::_exit(125);
    ::execve(exe, argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(tubo[1]);
  ResultadoProceso r;
  char buf[8192];
  for (ssize_t n; (n = ::read(tubo[0], buf, sizeof buf)) != 0;) {
    if (n < 0) break;
    r.salida.append(buf, static_cast<std::size_t>(n));
  }
  ::close(tubo[0]);
  int estado = 0;
  ::waitpid(pid, &estado, 0);
  r.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  // A failed exec (127) is still returned as a result; just 125 means falling back.
  if (r.codigo == 125) return std::nullopt;
  return r;
}

std::optional<std::string> direccion_de_escucha(int puerto) {
  // /proc/net/tcp: "sl local_address rem_address st ...", addresses in hex,
  // IPv4 in the host's byte order, 0A the listening state.
  for (const char* tabla : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream f(tabla);
    std::string linea;
    std::getline(f, linea);
    while (std::getline(f, linea)) {
      std::istringstream in(linea);
      std::string sl, local, remota, estado;
      in >> sl >> local >> remota >> estado;
      auto dos_puntos = local.rfind(':');
      if (estado != "0A" || dos_puntos == std::string::npos) continue;
      // The port is in hex: "1F90" is 8080.
      if (std::stoi(local.substr(dos_puntos + 1), nullptr, 16) != puerto) continue;
      std::string hex = local.substr(0, dos_puntos);
      char texto[INET6_ADDRSTRLEN] = {};
      if (hex.size() == 8) {
        in_addr a{};
        // On a little-endian host "0100007F" is stored as the bytes 7F 00 00 01, which is
        // 127.0.0.1.
        a.s_addr = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
        ::inet_ntop(AF_INET, &a, texto, sizeof texto);
      } else {
        in6_addr a{};
        // An IPv6 address is 32 hex digits: four words of eight, each in the host's byte order, so
        // each is converted by itself.
        for (int i = 0; i < 4; ++i) {
          uint32_t palabra = static_cast<uint32_t>(std::stoul(hex.substr(i * 8, 8), nullptr, 16));
          std::memcpy(&a.s6_addr[i * 4], &palabra, 4);
        }
        ::inet_ntop(AF_INET6, &a, texto, sizeof texto);
      }
      return std::string(texto);
    }
  }
  return std::nullopt;
}

}  // namespace pos::test

#include "platform/abrir.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/data_dir.hpp"

extern char** environ;

namespace pos {

namespace {

std::string en_path(const std::string& prog) {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::stringstream ss(path);
  std::string dir;
  while (std::getline(ss, dir, ':')) {
    auto p = std::filesystem::path(dir) / prog;
    if (access(p.c_str(), X_OK) == 0) return p.string();
  }
  return {};
}

}  // namespace

bool lanzar_programa(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  // Looked up here: the child below only execs or exits.
  const std::string programa = args[0].find('/') == std::string::npos ? en_path(args[0]) : args[0];
  if (programa.empty()) return false;
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Files the user saves from a started program keep the user's own mask.
  const auto mascara = static_cast<mode_t>(mascara_original());
  // vfork: the child borrows this process's memory until it execs. A fork
  // copied the page tables of the whole process and made every later write
  // of the parent fault, which cost most of the time of a ticket PDF.
  volatile int error_exec = 0;
  pid_t pid = vfork();
  if (pid < 0) return false;
  if (pid == 0) {
    setsid();
    ::umask(mascara);
    execve(programa.c_str(), argv.data(), environ);
    error_exec = errno;
    _exit(127);
  }
  // Reaped apart, so that the program never stays a zombie of this process.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return error_exec == 0;
}

std::string url_de_archivo(const std::filesystem::path& ruta) {
  static const char* hex = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : ruta.string()) {
    if (std::isalnum(c) || (c && std::strchr("/-._~", c))) {
      url.push_back(static_cast<char>(c));
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

bool abrir_con_programa_predeterminado(const std::string& ruta_o_url) {
  return lanzar_programa({"xdg-open", ruta_o_url});
}

bool abrir_ventana(const std::string& url, const std::string& perfil_dir) {
  for (const char* nav : {"chromium", "chromium-browser", "google-chrome"}) {
    auto p = en_path(nav);
    if (p.empty()) continue;
    return lanzar_programa({p, "--app=" + url, "--window-size=1280,720", "--user-data-dir=" + perfil_dir,
                            "--no-first-run", "--disable-background-networking", "--disable-component-update",
                            "--disable-sync"});
  }
  return abrir_con_programa_predeterminado(url);
}

}  // namespace pos

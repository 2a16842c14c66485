#include "platform/abrir.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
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

namespace {

// How a started program ended, as its reaper saw it.
struct Salida {
  std::mutex mu;
  std::condition_variable cv;
  std::optional<int> estado;
};

// Starts `args` detached and reaps it on a thread of its own, so that it
// never stays a zombie of this process; `salida`, when given, learns its end.
bool iniciar(const std::vector<std::string>& args, const std::shared_ptr<Salida>& salida) {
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
  std::thread([pid, salida] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!salida) return;
    std::lock_guard l(salida->mu);
    salida->estado = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    salida->cv.notify_all();
  }).detach();
  return error_exec == 0;
}

}  // namespace

bool lanzar_programa(const std::vector<std::string>& args) { return iniciar(args, nullptr); }

bool abrir_con_programa_predeterminado(const std::string& ruta_o_url) {
  // xdg-open starts fine and then finds no program for the file: it says so
  // only by its exit status, soon. A desktop's opener hands the file over and
  // ends with 0; one that keeps the viewer in the foreground is taken as opened.
  auto salida = std::make_shared<Salida>();
  if (!iniciar({"xdg-open", ruta_o_url}, salida)) return false;
  std::unique_lock l(salida->mu);
  salida->cv.wait_for(l, std::chrono::seconds(3), [&] { return salida->estado.has_value(); });
  return !salida->estado || *salida->estado == 0;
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

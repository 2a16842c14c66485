#include "platform/abrir.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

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
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Double fork so that the child is not left as a zombie of this process.
  pid_t mid = fork();
  if (mid < 0) return false;
  if (mid == 0) {
    setsid();
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    _exit(rc == 0 ? 0 : 127);
  }
  int status = 0;
  waitpid(mid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

/*
 * Starts a program with posix_spawnp, its standard output and error joined in one pipe, reads that
 * pipe to its end and only then waits for the exit status. A child that filled the pipe would
 * block if the wait came first.
 */
#include "support/proceso.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pos::test {

ResultadoProceso ejecutar(const std::vector<std::string>& args) {
  ResultadoProceso r;
  int tubo[2];
  // The child keeps only the copies made on 1 and 2, which lack the flag, so the read ends once
  // they are closed.
  if (::pipe2(tubo, O_CLOEXEC) != 0) return r;
  posix_spawn_file_actions_t acc;
  posix_spawn_file_actions_init(&acc);
  posix_spawn_file_actions_addopen(&acc, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&acc, tubo[1], 1);
  posix_spawn_file_actions_adddup2(&acc, tubo[1], 2);
  std::vector<std::string> copia = args;
  std::vector<char*> argv;
  for (auto& a : copia) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, argv[0], &acc, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acc);
  ::close(tubo[1]);
  if (rc != 0) {
    ::close(tubo[0]);
    r.salida = "no se pudo ejecutar " + args[0];
    return r;
  }
  char buf[8192];
  for (ssize_t n; (n = ::read(tubo[0], buf, sizeof buf)) != 0;) {
    if (n < 0) break;
    r.salida.append(buf, static_cast<std::size_t>(n));
  }
  ::close(tubo[0]);
  int estado = 0;
  ::waitpid(pid, &estado, 0);
  // An exit with 3 gives 3; death by a signal gives -1.
  r.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  return r;
}

}  // namespace pos::test

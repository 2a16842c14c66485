#pragma once
// A server on 127.0.0.1 and a free port that accepts every connection, reads
// what it is sent and never answers: an outside service that hangs.
//
//   ServidorMudo mudo;
//   setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(mudo.puerto())).c_str(), 1);
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace pos::test {

class ServidorMudo {
 public:
  ServidorMudo() {
    escucha_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (escucha_ < 0 || bind(escucha_, reinterpret_cast<sockaddr*>(&a), n) != 0 || listen(escucha_, 16) != 0 ||
        getsockname(escucha_, reinterpret_cast<sockaddr*>(&a), &n) != 0 || pipe(parar_) != 0)
      throw std::runtime_error("ServidorMudo: no se pudo escuchar");
    puerto_ = ntohs(a.sin_port);
    hilo_ = std::thread([this] { atender(); });
  }
  ~ServidorMudo() {
    (void)!write(parar_[1], "x", 1);
    hilo_.join();
    for (int fd : {escucha_, parar_[0], parar_[1]}) close(fd);
  }
  ServidorMudo(const ServidorMudo&) = delete;
  ServidorMudo& operator=(const ServidorMudo&) = delete;

  int puerto() const { return puerto_; }
  int conexiones() const { return conexiones_; }

 private:
  void atender() {
    std::vector<int> clientes;
    while (true) {
      std::vector<pollfd> fds{{parar_[0], POLLIN, 0}, {escucha_, POLLIN, 0}};
      for (int c : clientes) fds.push_back({c, POLLIN, 0});
      if (poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents) break;
      if (fds[1].revents & POLLIN) {
        int c = accept4(escucha_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0) {
          clientes.push_back(c);
          ++conexiones_;
        }
      }
      // Requests are read and dropped, so the client never blocks writing;
      // a client that hangs up is forgotten.
      for (std::size_t i = 2; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buf[4096];
        if (read(fds[i].fd, buf, sizeof buf) <= 0) {
          close(fds[i].fd);
          std::erase(clientes, fds[i].fd);
        }
      }
    }
    for (int c : clientes) close(c);
  }

  int escucha_ = -1;
  int parar_[2] = {-1, -1};
  int puerto_ = 0;
  std::atomic<int> conexiones_{0};
  std::thread hilo_;
};

}  // namespace pos::test

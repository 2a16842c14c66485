#pragma once
// A raw TCP client on 127.0.0.1 for tests that speak HTTP byte by byte, as a
// hostile local process would: half a header, a body that never ends, a
// connection that says nothing.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace pos::test {

class SocketCrudo {
 public:
  // Connects at once; ok() tells whether it could.
  explicit SocketCrudo(int puerto);
  ~SocketCrudo();
  SocketCrudo(const SocketCrudo&) = delete;
  SocketCrudo& operator=(const SocketCrudo&) = delete;

  bool ok() const { return fd_ >= 0; }
  // Sends every byte; false when the peer has closed or reset the connection.
  bool enviar(std::string_view datos);
  // Closes the sending side only (the peer reads the end of the stream).
  void cerrar_escritura();
  // One whole reply (header and a Content-Length or chunked body); nullopt when
  // none arrives within `espera` or the connection closes first.
  std::optional<std::string> respuesta(std::chrono::milliseconds espera = std::chrono::seconds(10));
  // Reads whatever comes for up to `espera`; true when the peer closed the connection.
  bool cerrado_por_el_otro(std::chrono::milliseconds espera);
  // Bytes received and not yet taken by respuesta().
  const std::string& recibido() const { return buf_; }

 private:
  bool leer_algo(std::chrono::steady_clock::time_point limite);

  int fd_ = -1;
  bool cerrado_ = false;
  std::string buf_;
};

// A listener on a free loopback port that shares it the way a careless server
// would (SO_REUSEPORT): what another installation already holding the port
// looks like. Closed when the object dies.
class PuertoOcupado {
 public:
  PuertoOcupado();
  ~PuertoOcupado();
  PuertoOcupado(const PuertoOcupado&) = delete;
  PuertoOcupado& operator=(const PuertoOcupado&) = delete;

  bool ok() const { return puerto_ > 0; }
  int puerto() const { return puerto_; }

 private:
  int fd_ = -1;
  int puerto_ = 0;
};

// The status code of a reply ("HTTP/1.1 403 …" gives 403), or 0.
int estado_http(const std::string& respuesta);
// The body of a reply (after the empty line).
std::string cuerpo_http(const std::string& respuesta);

}  // namespace pos::test

#pragma once
// A fake of the e-mail relay service on 127.0.0.1 (plain HTTP). Each request
// is recorded and answered from a script of actions, one per request; with
// the script empty it answers the default action (200 "{}").
//
//   FakeRelay relay;
//   relay.programar(AccionRelay::responder(400, "destinatario invalido"));
//   ... relay.peticiones()[0].json()["destinatario"]
#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace pos::test {

struct AccionRelay {
  enum class Tipo {
    Responder,  // a whole HTTP reply, after `espera_ms`
    Cortar,     // reads the request and closes without a word
    Demorar,    // reads the request and answers nothing until the client gives up
  };
  Tipo tipo = Tipo::Responder;
  int estado = 200;
  std::string cuerpo = "{}";
  int espera_ms = 0;

  static AccionRelay responder(int estado, std::string cuerpo, int espera_ms = 0) {
    return {Tipo::Responder, estado, std::move(cuerpo), espera_ms};
  }
  static AccionRelay cortar() { return {Tipo::Cortar, 0, "", 0}; }
  static AccionRelay demorar() { return {Tipo::Demorar, 0, "", 0}; }
};

struct PeticionRelay {
  std::string metodo;
  std::string ruta;
  std::vector<std::pair<std::string, std::string>> cabeceras;  // names in lower case
  std::string cuerpo;

  std::string cabecera(const std::string& nombre) const;
  nlohmann::json json() const { return nlohmann::json::parse(cuerpo); }
};

class FakeRelay {
 public:
  FakeRelay();
  ~FakeRelay();
  FakeRelay(const FakeRelay&) = delete;
  FakeRelay& operator=(const FakeRelay&) = delete;

  std::string url() const;  // http://127.0.0.1:<port>
  void programar(AccionRelay a, int veces = 1);
  void por_defecto(AccionRelay a);
  std::vector<PeticionRelay> peticiones() const;

 private:
  void servir();
  void atender(int fd);

  int escucha_ = -1;
  int puerto_ = 0;
  int parar_pipe_[2] = {-1, -1};
  std::atomic<bool> parar_{false};
  std::thread hilo_;
  mutable std::mutex mu_;
  std::deque<AccionRelay> guion_;
  AccionRelay defecto_;
  std::vector<PeticionRelay> peticiones_;
  std::vector<std::thread> conexiones_;
};

}  // namespace pos::test

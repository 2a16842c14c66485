#pragma once
// Fakes of the two outside services of cloud copies, on 127.0.0.1:
//  - the administration service: "/gdrive-auth" exchanges an authorisation
//    code (checking its PKCE verifier and redirect address) and refreshes
//    tokens, "/backup-upload" keeps uploaded copies; every request must carry
//    the API key (and an upload the account code) or it is refused 401;
//  - Google Drive: folder creation and the multipart upload, which checks
//    the bearer token against the tokens the fake admin handed out and
//    parses the multipart body byte by byte.
// Both record what they received for the tests to check.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_server.hpp"

namespace pos::test {

struct SubidaRecibida {
  std::string ruta;
  std::map<std::string, std::string> cabeceras;  // lower-case names
  std::string cuerpo;
  // Drive uploads: the parts of the multipart body.
  std::string metadatos;
  std::string datos;
  bool multipart_valido = false;
};

class FakeNube {
 public:
  FakeNube();
  std::string url() const { return srv_.url(); }

  // ---------------------------------------------------------------- what it expects
  std::string api_key = "clave-api-prueba";
  std::string codigo_cuenta = "cuenta-007";
  std::string codigo_autorizacion = "codigo-de-google";
  std::string frontera = "gwxzeipkacwvg_qsskznmg_7310";
  int64_t expira_en = 3600;
  // The S256 challenge the consent page received (set by the test from the address).
  std::string desafio_esperado;

  // ---------------------------------------------------------------- what it does
  // The status the next uploads to Drive answer (200 when empty).
  std::vector<int> estados_subida_drive;
  // The status the next uploads to the service answer (200 when empty).
  std::vector<int> estados_subida_admin;
  // The refresh answers {"ok":false,...} while set.
  bool refresco_falla = false;

  // A pair of tokens as a finished connection leaves them (access, refresh).
  std::pair<std::string, std::string> emitir_par();
  // Makes the current access token refused, as Google does with a revoked one.
  void invalidar_access();

  // ---------------------------------------------------------------- what it saw
  std::vector<SubidaRecibida> subidas_drive() const;
  std::vector<SubidaRecibida> subidas_admin() const;
  std::vector<std::string> carpetas_creadas() const;
  int refrescos() const;
  int intercambios() const;
  std::string ultimo_access_token() const;
  std::string ultimo_refresh_token() const;
  // Every request body and header the services received, for leak checks.
  std::string todo_lo_recibido() const;

 private:
  std::string emitir_token(const std::string& prefijo);
  mutable std::mutex mu_;
  int emitidos_ = 0;
  int refrescos_ = 0;
  int intercambios_ = 0;
  std::string access_, refresh_;
  std::vector<std::string> access_validos_;
  std::vector<SubidaRecibida> drive_, admin_;
  std::vector<std::string> carpetas_;
  std::string recibido_;
  FakeServer srv_;
};

}  // namespace pos::test

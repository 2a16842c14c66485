#pragma once
// The phones' API as a phone reaches it: a LAN server on 127.0.0.1 with the
// API mounted, requests over HTTP, and phones signed in by PIN. The shop
// (and the restaurant) is built through the commands of the fixtures below;
// the desktop's session stays the administrator's.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "movil/rutas.hpp"
#include "red/servidor_lan.hpp"
#include "support/restaurante.hpp"
#include "util/http_client.hpp"

namespace pos::test {

using Cabeceras = std::vector<std::pair<std::string, std::string>>;

class MovilTest : public RestauranteTest {
 protected:
  void SetUp() override {
    ctx_.servicio<LimitesInicioSesion>().usar_reloj([this] { return ahora_; });
    servidor_ = std::make_unique<ServidorLan>(ctx_, reg_, TokenRed{}, ServidorLan::Opciones{});
    movil::Opciones mo;
    mo.fin_push = [this](const HttpRespuesta& r) {
      if (al_push_) al_push_(r);
    };
    servidor_->montar(movil::crear_rutas_movil(*servidor_, mo));
    auto p = servidor_->escuchar("127.0.0.1", 0);
    ASSERT_TRUE(p) << p.error().texto();
    puerto_ = *p;
    hilo_ = std::thread([this] { servidor_->servir(); });
  }
  void TearDown() override {
    servidor_->detener();
    if (hilo_.joinable()) hilo_.join();
  }

  HttpRespuesta pedir(const std::string& metodo, const std::string& ruta, const std::string& cuerpo = "",
                      Cabeceras cabeceras = {}) {
    HttpPeticion p;
    p.metodo = metodo;
    p.url = "http://127.0.0.1:" + std::to_string(puerto_) + ruta;
    p.cuerpo = cuerpo;
    p.cabeceras = std::move(cabeceras);
    p.timeout_ms = 20000;
    auto r = http_request(p);
    EXPECT_TRUE(r.ok) << r.error;
    return r;
  }
  HttpRespuesta post_json(const std::string& ruta, const json& cuerpo, Cabeceras extra = {}) {
    extra.emplace_back("Content-Type", "application/json");
    return pedir("POST", ruta, cuerpo.dump(), extra);
  }
  static Cabeceras bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

  // The reference the phones' user picker gives for the user named `nombre`,
  // as a phone takes it from the list to sign in; empty when it is not listed.
  std::string referencia_de(const std::string& nombre) {
    auto j = json::parse(pedir("GET", "/api/v1/app/auth/usuarios-disponibles").cuerpo, nullptr, false);
    if (j.is_object() && j["usuarios"].is_array())
      for (const auto& u : j["usuarios"])
        if (u.value("nombre", "") == nombre) return u.value("usuario", "");
    return "";
  }
  std::string referencia_de(int64_t usuario_id) {
    return referencia_de(sql_text("SELECT nombre FROM usuarios WHERE id = " + std::to_string(usuario_id)));
  }

  // Signs `usuario_id` in with its PIN, picked from the user picker as a phone
  // does; the device token.
  std::string token_de(int64_t usuario_id, const std::string& pin, const std::string& dispositivo = "tel-1") {
    auto r = post_json("/api/v1/app/auth/pin", {{"usuario", referencia_de(usuario_id)}, {"pin", pin}},
                       {{"X-Pos-Terminal", dispositivo + "-aaaaaaaaaaaaaaaa"}});
    EXPECT_EQ(r.estado, 200) << r.cuerpo;
    return json::parse(r.cuerpo).value("token", "");
  }
  // A user with `permisos` (and a PIN of its own, kept in pin_de_) signed in
  // on a phone; the token.
  std::string telefono(const std::string& nombre, const std::string& permisos, const std::string& rol = "CAJERO") {
    std::string pin = std::to_string(5000 + static_cast<int>(pin_de_.size()));
    pin_de_[nombre] = pin;
    auto id = usuario_nuevo(nombre, pin, rol, permisos);
    return token_de(id, pin, nombre);
  }
  std::map<std::string, std::string> pin_de_;
  // A call with a token; the reply's status and body.
  std::pair<long, json> get(const std::string& token, const std::string& ruta) {
    auto r = pedir("GET", ruta, "", bearer(token));
    return {r.estado, json::parse(r.cuerpo, nullptr, false)};
  }
  std::pair<long, json> post(const std::string& token, const std::string& ruta, const json& cuerpo = json::object(),
                             Cabeceras extra = {}) {
    auto cab = bearer(token);
    cab.insert(cab.end(), extra.begin(), extra.end());
    auto r = post_json(ruta, cuerpo, cab);
    return {r.estado, json::parse(r.cuerpo, nullptr, false)};
  }
  static std::string error_de(const HttpRespuesta& r) { return json::parse(r.cuerpo).value("error", ""); }

  // Told of each push notification's answer (set before the request that notifies).
  std::function<void(const HttpRespuesta&)> al_push_;
  std::unique_ptr<ServidorLan> servidor_;
  std::thread hilo_;
  int puerto_ = 0;
  std::chrono::steady_clock::time_point ahora_ = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
};

}  // namespace pos::test

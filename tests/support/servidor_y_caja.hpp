#pragma once
// A shop's server and one client till of its network, each with its own
// database as on two machines: the fixture's shop listens on a port of this
// machine with the network's token, and the till is pointed at it, naming
// itself by its terminal id. Commands reach the server as the till sends
// them (en_el_servidor) or run at the till's own back end (en_la_caja).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "db/abrir_db.hpp"
#include "printing/impresora.hpp"
#include "red/offline_db.hpp"
#include "red/servidor_lan.hpp"
#include "support/tienda.hpp"
#include "util/http_client.hpp"

namespace pos::test {

// Records what a till's ticket printer is sent.
class ImpresoraDeLaCaja : public impresion::ServicioImpresion {
 public:
  std::vector<std::vector<uint8_t>> trabajos;
  Result<void> enviar_raw(const std::string&, const std::vector<uint8_t>& datos) override {
    trabajos.push_back(datos);
    return {};
  }
  Result<std::vector<std::string>> listar() override { return std::vector<std::string>{"Caja"}; }
};

class ServidorYCajaTest : public TiendaTest {
 protected:
  // `token` is the network's, `terminal` the till's id; `ajustes` more
  // settings of the till (e.g. its printer).
  ServidorYCajaTest(std::string token, std::string terminal, std::map<std::string, std::string> ajustes = {})
      : token_(std::move(token)), terminal_(std::move(terminal)), ajustes_(std::move(ajustes)) {}

  void SetUp() override {
    servidor_ = std::make_unique<ServidorLan>(ctx_, reg_, TokenRed::de_texto(token_));
    auto p = servidor_->escuchar("127.0.0.1", 0);
    ASSERT_TRUE(p) << p.error().texto();
    hilo_ = std::thread([this] { servidor_->servir(); });
    url_ = "http://127.0.0.1:" + std::to_string(*p);

    caja_.data_dir = dir_caja_.path();
    caja_.db = abrir_db(ruta_db(dir_caja_.path()));
    caja_.sesion = std::make_shared<SesionState>();
    caja_.offline = abrir_offline_db_en(dir_caja_.path() / "offline.db");
    {
      auto c = caja_.db->lock();
      auto ajustes = ajustes_;
      ajustes["servidor_url"] = url_;
      ajustes["servidor_token"] = token_;
      ajustes["modo_red"] = "cliente";
      for (const auto& [clave, valor] : ajustes)
        c->run("INSERT OR REPLACE INTO config (key, value) VALUES (?1, ?2)", clave, valor);
    }
    caja_.offline->lock()->run("INSERT OR REPLACE INTO cache_config (key, value) VALUES ('terminal_id', ?1)",
                               terminal_);
  }
  void TearDown() override { apagar_servidor(); }

  // Stops the server (the till's calls to it then fail, as with the server off).
  void apagar_servidor() {
    if (servidor_) servidor_->detener();
    if (hilo_.joinable()) hilo_.join();
    servidor_.reset();
  }

  // A command on the server as the till `terminal` sends it; the whole reply.
  // This till's (no `terminal` given) goes as its page sends it, through the
  // till's own back end, which adds the token and the session's secret;
  // another terminal's goes straight, with the token and the secret its own
  // sign-in was handed.
  json en_el_servidor(const std::string& comando, const json& args, const std::string& terminal = "") {
    if (terminal.empty() || terminal == terminal_) {
      auto r = reg_.invoke(caja_, "enviar_al_servidor", {{"comando", comando}, {"args", args}});
      EXPECT_TRUE(r.has_value()) << r.error();
      if (!r) return json();
      EXPECT_EQ((*r)["recibido"], true) << r->dump();
      return (*r)["cuerpo"];
    }
    HttpPeticion p;
    p.metodo = "POST";
    p.url = url_ + "/api/v1/invoke";
    p.cabeceras = {{"Content-Type", "application/json"},
                   {"Authorization", "Bearer " + token_},
                   {"X-Pos-Terminal", terminal}};
    if (auto s = secretos_.find(terminal); s != secretos_.end()) p.cabeceras.emplace_back(kCabeceraSesion, s->second);
    p.cuerpo = json{{"command", comando}, {"args", args}}.dump();
    auto r = http_request(p);
    EXPECT_TRUE(r.ok) << r.error;
    if (auto s = r.cabeceras.find("x-pos-sesion"); s != r.cabeceras.end()) secretos_[terminal] = s->second;
    return json::parse(r.cuerpo, nullptr, false);
  }
  // A command as the till's page sends it in client mode: through the till's
  // back end, with the till's own point, 001-002. The server's whole reply.
  json como_la_pagina(const std::string& comando, const json& args) {
    auto r = reg_.invoke(caja_, "enviar_al_servidor",
                         {{"comando", comando}, {"args", args}, {"establecimiento", "001"}, {"puntoEmision", "002"}});
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().texto());
    if (!r) return json();
    EXPECT_EQ((*r)["recibido"], true) << r->dump();
    return (*r)["cuerpo"];
  }
  // A command at the till's own back end, as its page calls it.
  Result<json> en_la_caja(const std::string& comando, const json& args) { return reg_.invoke(caja_, comando, args); }

  const std::string token_, terminal_;
  const std::map<std::string, std::string> ajustes_;
  TempDir dir_caja_;
  Context caja_;
  std::unique_ptr<ServidorLan> servidor_;
  std::thread hilo_;
  std::string url_;
  std::map<std::string, std::string> secretos_;  // other terminals', by terminal
};

}  // namespace pos::test

// What a client till's screens offer runs at its server, through the till's
// own back end, as the till: a return, a credit note, a void, an expense and
// a cash-in are done there under the same needs and texts as at the window,
// numbered on the till's own emission point and paid from the till's own
// drawer; the tickets the till prints are the server's records. The server
// and the till each have their own database, as on two machines.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "printing/impresora.hpp"
#include "support/servidor_y_caja.hpp"
#include "util/imagen.hpp"

namespace pos {
namespace {

constexpr const char* kTokenCajaOfrece = "tok-caja-ofrece-4567";
constexpr const char* kCajaQueOfrece = "abcdef0123456789abcdef0123456789";

class RedCajaOfreceTest : public test::ServidorYCajaTest {
 protected:
  // The till's outside services answer nowhere: a walk that asks for an update sends nothing out.
  RedCajaOfreceTest()
      : ServidorYCajaTest(kTokenCajaOfrece, kCajaQueOfrece,
                          {{"impresora", "Caja"}, {"email_service_url", "http://127.0.0.1:9"}, {"update_feed_url", "http://127.0.0.1:9"}}) {}
  void SetUp() override {
    ServidorYCajaTest::SetUp();
    if (HasFatalFailure()) return;
    impresora_ = std::make_shared<test::ImpresoraDeLaCaja>();
    impresion::fijar_servicio_impresion(caja_, impresora_);
  }
  void TearDown() override {
    ServidorYCajaTest::TearDown();
    impresion::fijar_servicio_impresion(caja_, nullptr);
  }

  // The till as it is after a restart: a Context of its own on the same
  // database and data folder, its offline database opened anew, nobody's
  // session in memory.
  Context caja_reiniciada() {
    Context c;
    c.data_dir = caja_.data_dir;
    c.db = caja_.db;
    c.sesion = std::make_shared<SesionState>();
    c.offline = abrir_offline_db_en(dir_caja_.path() / "offline.db");
    return c;
  }
  json dato(const std::string& comando, const json& args) {
    auto r = como_la_pagina(comando, args);
    EXPECT_EQ(r["ok"], true) << comando << ": " << r.dump();
    return r.value("data", json());
  }

  std::shared_ptr<test::ImpresoraDeLaCaja> impresora_;
};

// Giving money or goods back, voiding, an expense and a cash-in, each from
// the till: done at the server, numbered on the till's point (001-002), the
// cash moving in the till's drawer, never the window's nor the till's own
// database.
TEST_F(RedCajaOfreceTest, LaCajaDevuelveAnulaYMueveSuCajonEnElServidor) {
  const int64_t pan = producto_nuevo("Pan", 2.00, 50, 1);
  const int64_t ventana = ok("abrir_caja", {{"montoInicial", 100}})["id"].get<int64_t>();
  ASSERT_EQ(como_la_pagina("iniciar_sesion", {{"pin", "8526"}})["ok"], true);
  const int64_t propia = dato("abrir_caja", {{"montoInicial", 50}})["id"].get<int64_t>();
  ASSERT_NE(propia, ventana);

  json factura = pedido(json::array({linea(pan, 5, 2)}), "EFECTIVO", 10);
  factura["tipo_documento"] = "FACTURA";
  const json vendida = dato("registrar_venta", {{"venta", factura}});
  const int64_t fid = vendida["venta"]["id"].get<int64_t>();
  ASSERT_EQ(vendida["venta"]["punto_emision"], "002") << vendida.dump();
  sql("UPDATE ventas SET estado_sri = 'AUTORIZADA' WHERE id = " + std::to_string(fid));
  const int64_t nv = dato("registrar_venta", {{"venta", pedido(json::array({linea(pan, 3, 2)}), "EFECTIVO", 6)}})["venta"]["id"].get<int64_t>();
  const int64_t otra = dato("registrar_venta", {{"venta", pedido(json::array({linea(pan, 1, 2)}), "EFECTIVO", 2)}})["venta"]["id"].get<int64_t>();

  auto item = [&](double cantidad) { return json{{"producto_id", pan}, {"cantidad", cantidad}, {"precio_unitario", 2}}; };
  const json nota = dato("registrar_nota_credito",
                         {{"nota", {{"venta_id", fid}, {"motivo", "devuelve"}, {"items", json::array({item(2)})}}}});
  const json interna = dato("crear_devolucion_interna", {{"ventaId", nv}, {"motivo", "devuelve"}, {"items", json::array({item(1)})}});
  dato("anular_venta", {{"ventaId", otra}, {"motivo", "Error del cajero al cobrar"}});
  dato("crear_gasto", {{"gasto", {{"descripcion", "Hielo"}, {"monto", 3}, {"categoria", "Otros"}}}});
  dato("registrar_ingreso_caja", {{"monto", 10}, {"motivo", "Cambio en monedas"}});

  // The notes carry the till's point and their own series there.
  const std::string numero_nc = sql_text("SELECT numero FROM notas_credito WHERE id = " + nota["id"].dump());
  const std::string numero_dev = sql_text("SELECT numero FROM notas_credito WHERE id = " + interna["id"].dump());
  EXPECT_TRUE(numero_nc.starts_with("001-002-")) << numero_nc;
  EXPECT_TRUE(numero_dev.starts_with("DEV-001-002-")) << numero_dev;
  EXPECT_EQ(sql_text("SELECT establecimiento || '-' || punto_emision FROM notas_credito WHERE id = " + nota["id"].dump()), "001-002");
  // The cash handed back and the expense left the till's drawer.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM retiros_caja WHERE caja_id = " + std::to_string(ventana)), 0);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM gastos WHERE caja_id = " + std::to_string(propia)), 1);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM gastos WHERE caja_id = " + std::to_string(ventana)), 0);
  EXPECT_EQ(sql_text("SELECT estado FROM ventas WHERE id = " + std::to_string(otra)), "ANULADA");
  // 50 + 10 + 6 + 2 sold, 2 voided, 4 and 2 handed back, 3 spent, 10 in.
  EXPECT_EQ(dato("obtener_caja_abierta", json::object())["monto_esperado"], 67);
  EXPECT_EQ(ok("obtener_caja_abierta")["monto_esperado"], 100);
  // Nothing of it at the till.
  for (const char* tabla : {"ventas", "notas_credito", "gastos", "retiros_caja"}) {
    SCOPED_TRACE(tabla);
    EXPECT_EQ(caja_.db->lock()->scalar_i64(std::string("SELECT COUNT(*) FROM ") + tabla).value_or(-1), 0);
  }
}

// The same needs and texts as at the window: a cashier without the
// permission gets the window's refusal, from the server.
TEST_F(RedCajaOfreceTest, LaCajaPideLoMismoQueLaVentana) {
  sesion_admin();
  usuario_nuevo("Cajera Sin Permisos", "4411", "CAJERO", "[]");
  ASSERT_EQ(como_la_pagina("iniciar_sesion", {{"pin", "4411"}})["ok"], true);
  struct Caso {
    const char* comando;
    json args;
  } casos[] = {
      {"registrar_nota_credito", {{"nota", {{"venta_id", 1}, {"motivo", "x"}, {"items", json::array()}}}}},
      {"crear_devolucion_interna", {{"ventaId", 1}, {"motivo", "x"}, {"items", json::array()}}},
      {"anular_venta", {{"ventaId", 1}, {"motivo", "Error del cajero"}}},
      {"crear_gasto", {{"gasto", {{"descripcion", "Hielo"}, {"monto", 3}, {"categoria", "Otros"}}}}},
      {"registrar_ingreso_caja", {{"monto", 10}, {"motivo", "Cambio en monedas"}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comando);
    auto r = como_la_pagina(c.comando, c.args);
    EXPECT_EQ(r["ok"], false);
    sesion_como(0, "Cajera Sin Permisos", "CAJERO", "[]");
    EXPECT_EQ(r["error"], err(c.comando, c.args));
  }
}

// The names of the commands the page is built with (the generated client's
// command map, frontend/src/api/comandos.gen.ts).
std::set<std::string> comandos_de_la_pagina() {
  std::ifstream f(std::string(POS_SOURCE_DIR) + "/frontend/src/api/comandos.gen.ts");
  std::set<std::string> nombres;
  std::string linea;
  bool dentro = false;
  const std::regex entrada(R"(^  ([a-z0-9_]+): \{ args: )");
  while (std::getline(f, linea)) {
    if (linea == "export interface Comandos {") dentro = true;
    else if (dentro && linea == "}") break;
    std::smatch m;
    if (dentro && std::regex_search(linea, m, entrada)) nombres.insert(m[1]);
  }
  return nombres;
}

// Every command the till's page can send (the generated command list, the
// same as the registry's), at a client till with an administrator signed in:
// what the declarations route to the server (callable from another machine,
// or kept in the queue and replayed there) the server takes; what is the
// till's own the till does itself; every other command is refused by the till with the one text that
// says where it is done, before its handler runs on the till's own database.
// None answers that it is not for the network, and the till's page is told
// exactly the refused ones.
TEST_F(RedCajaOfreceTest, CadaComandoDeLaPaginaLoHaceElServidorLaCajaOSeDiceDondeSeHace) {
  const std::set<std::string> pagina = comandos_de_la_pagina();
  ASSERT_FALSE(pagina.empty());
  EXPECT_EQ(pagina, std::set<std::string>(reg_.names().begin(), reg_.names().end()))
      << "el cliente generado de la página no es el del registro: ninja -C build actualizar_comandos_ts";
  ASSERT_EQ(como_la_pagina("iniciar_sesion", {{"pin", "8526"}})["ok"], true);
  sesion_admin();
  const std::string no_disponible = " no disponible en modo red";
  auto filas_de_la_caja = [&] {
    auto c = caja_.db->lock();
    return c->scalar_i64("SELECT (SELECT COUNT(*) FROM ventas) + (SELECT COUNT(*) FROM productos) + "
                         "(SELECT COUNT(*) FROM clientes) + (SELECT COUNT(*) FROM compras) + (SELECT COUNT(*) FROM caja)")
        .value_or(-1);
  };
  const int64_t filas_antes = filas_de_la_caja();
  std::set<std::string> negados;
  int al_servidor = 0, propios = 0;
  std::set<std::string> todos = pagina;
  todos.insert(reg_.names().begin(), reg_.names().end());
  for (const auto& nombre : todos) {
    SCOPED_TRACE(nombre);
    const Rasgos r = reg_.rasgos(nombre);
    if (reg_.de_red(nombre) || r.encolable) {
      // Signing out would end the walk's session; it is walked last.
      if (nombre == "cerrar_sesion") continue;
      auto cuerpo = como_la_pagina(nombre, json::object());
      const std::string error = cuerpo.value("error", "");
      EXPECT_EQ(error.find(no_disponible), std::string::npos) << error;
      EXPECT_NE(error, kTextoEnLaCajaPrincipal);
      ++al_servidor;
    } else if (r.de_la_caja) {
      const int64_t antes = filas_de_la_caja();
      auto propio = en_la_caja(nombre, json::object());
      EXPECT_EQ(filas_de_la_caja(), antes) << nombre << " escribió los datos de la tienda en la base de la caja";
      if (!propio) {
        EXPECT_NE(propio.error().texto(), kTextoEnLaCajaPrincipal);
        EXPECT_EQ(propio.error().texto().find(no_disponible), std::string::npos) << propio.error().texto();
      }
      ++propios;
    } else {
      auto negado = en_la_caja(nombre, json::object());
      if (negado) {
        ADD_FAILURE() << nombre << " se hizo en la base de la caja: " << negado->dump().substr(0, 200);
        continue;
      }
      EXPECT_EQ(negado.error().texto(), kTextoEnLaCajaPrincipal);
      EXPECT_EQ(negado.error().tipo, TipoError::Prohibido);
      negados.insert(nombre);
    }
  }
  EXPECT_EQ(filas_de_la_caja(), filas_antes);
  EXPECT_GT(al_servidor, 0);
  EXPECT_GT(propios, 0);
  // The page learns what its till refuses from the till's back end.
  auto fuera = en_la_caja("comandos_fuera_de_la_caja", json::object());
  ASSERT_TRUE(fuera.has_value()) << fuera.error().texto();
  EXPECT_EQ(fuera->get<std::set<std::string>>(), negados);
  // At the server's own window nothing is refused.
  auto en_el_servidor_nada = reg_.invoke(ctx_, "comandos_fuera_de_la_caja", json::object());
  ASSERT_TRUE(en_el_servidor_nada.has_value());
  EXPECT_TRUE(en_el_servidor_nada->empty());
  EXPECT_NE(como_la_pagina("cerrar_sesion", json::object()).value("error", ""),
            "Comando 'cerrar_sesion' no disponible en modo red");
}

// The ticket of a sale made at the till, a reprint, its PDF and a credit
// note's ticket are the server's records, printed on the till's printer.
TEST_F(RedCajaOfreceTest, LaCajaImprimeLoQueVendioEnElServidor) {
  const int64_t pan = producto_nuevo("Pan", 2.00, 50, 1);
  ASSERT_EQ(como_la_pagina("iniciar_sesion", {{"pin", "8526"}})["ok"], true);
  dato("abrir_caja", {{"montoInicial", 50}});
  json factura = pedido(json::array({linea(pan, 2, 2)}), "EFECTIVO", 4);
  factura["tipo_documento"] = "FACTURA";
  const json vendida = dato("registrar_venta", {{"venta", factura}});
  const int64_t id = vendida["venta"]["id"].get<int64_t>();
  const std::string numero = vendida["venta"]["numero"].get<std::string>();
  sql("UPDATE ventas SET estado_sri = 'AUTORIZADA' WHERE id = " + std::to_string(id));
  const json nota = dato("registrar_nota_credito",
                         {{"nota", {{"venta_id", id}, {"motivo", "devuelve"},
                                    {"items", json::array({{{"producto_id", pan}, {"cantidad", 1}, {"precio_unitario", 2}}})}}}});

  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez);
    auto t = en_la_caja("imprimir_ticket", {{"ventaId", id}});
    ASSERT_TRUE(t.has_value()) << t.error().texto();
    EXPECT_EQ(*t, "Ticket impreso correctamente");
  }
  ASSERT_EQ(impresora_->trabajos.size(), 2u);
  const std::string ticket(impresora_->trabajos[1].begin(), impresora_->trabajos[1].end());
  EXPECT_NE(ticket.find(numero), std::string::npos) << ticket;
  EXPECT_NE(ticket.find("Pan"), std::string::npos) << ticket;
  // The reprint is the server's own ticket of that sale.
  auto propio = reg_.invoke(ctx_, "obtener_ticket", {{"tipo", "VENTA"}, {"id", id}});
  ASSERT_TRUE(propio.has_value()) << propio.error().texto();
  auto bytes = decodificar_base64((*propio)["bytes"].get<std::string>());
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(ticket, *bytes);

  auto nc = en_la_caja("imprimir_ticket_nc", {{"ncId", nota["id"]}});
  ASSERT_TRUE(nc.has_value()) << nc.error().texto();
  ASSERT_EQ(impresora_->trabajos.size(), 3u);
  const std::string ticket_nc(impresora_->trabajos[2].begin(), impresora_->trabajos[2].end());
  EXPECT_NE(ticket_nc.find(sql_text("SELECT numero FROM notas_credito WHERE id = " + nota["id"].dump())), std::string::npos)
      << ticket_nc;

  // A sale the server does not have is told as the server tells it.
  auto nada = en_la_caja("imprimir_ticket", {{"ventaId", id + 1000}});
  ASSERT_FALSE(nada.has_value());
  EXPECT_EQ(nada.error().texto(), "Venta no encontrada");
  // Without its server the till says so.
  apagar_servidor();
  auto sin = en_la_caja("imprimir_ticket", {{"ventaId", id}});
  ASSERT_FALSE(sin.has_value());
  EXPECT_NE(sin.error().texto().find("servidor"), std::string::npos) << sin.error().texto();
}

// A till restarted while its server is away keeps the session its server
// still holds for it: its page's reading of the session answers from the
// till's back end (who the server last named there), the till's own
// commands are admitted for that user, and its sales wait in the queue.
// Once its user signs out, a till restarted without its server knows nobody
// and says the server is away. Before, the page read the session from the
// server alone, got "Sin conexión", and showed the PIN pad.
TEST_F(RedCajaOfreceTest, UnaCajaReiniciadaSinSuServidorSigueConSuSesion) {
  const int64_t pan = producto_nuevo("Pan", 2.00, 50, 1);
  ASSERT_EQ(como_la_pagina("iniciar_sesion", {{"pin", "8526"}})["ok"], true);
  dato("abrir_caja", {{"montoInicial", 20}});
  auto leida = en_la_caja("obtener_sesion_de_la_caja", json::object());
  ASSERT_TRUE(leida.has_value()) << leida.error().texto();
  ASSERT_TRUE(leida->is_object()) << leida->dump();
  const json quien = *leida;

  // The till starts again (a Context of its own, its offline database opened anew) with its server away.
  apagar_servidor();
  auto reiniciar = [&] { return caja_reiniciada(); };
  Context reiniciada = reiniciar();
  auto sesion = reg_.invoke(reiniciada, "obtener_sesion_de_la_caja", json::object());
  ASSERT_TRUE(sesion.has_value()) << sesion.error().texto();
  EXPECT_EQ(*sesion, quien);
  EXPECT_EQ((*sesion)["nombre"], quien["nombre"]);
  // Its own commands are admitted for that user, and its cash sale waits for the server.
  auto propio = reg_.invoke(reiniciada, "estado_tokens_red", json::object());
  EXPECT_TRUE(propio.has_value()) << propio.error().texto();
  auto encolada = reg_.invoke(reiniciada, "encolar_operacion",
                              {{"comando", "registrar_venta"},
                               {"paramsJson", json{{"venta", pedido(json::array({linea(pan, 1, 2)}), "EFECTIVO", 2)}}.dump()}});
  EXPECT_TRUE(encolada.has_value()) << encolada.error().texto();

  // The server back, the user signs out there: the till knows nobody.
  servidor_ = std::make_unique<ServidorLan>(ctx_, reg_, TokenRed::de_texto(token_));
  auto p = servidor_->escuchar("127.0.0.1", 0);
  ASSERT_TRUE(p) << p.error().texto();
  hilo_ = std::thread([this] { servidor_->servir(); });
  caja_.db->lock()->run("INSERT OR REPLACE INTO config (key, value) VALUES ('servidor_url', ?1)",
                        "http://127.0.0.1:" + std::to_string(*p));
  como_la_pagina("cerrar_sesion", json::object());
  auto nadie = en_la_caja("obtener_sesion_de_la_caja", json::object());
  ASSERT_TRUE(nadie.has_value()) << nadie.error().texto();
  EXPECT_TRUE(nadie->is_null()) << nadie->dump();
  apagar_servidor();
  Context otra_vez = reiniciar();
  auto sin = reg_.invoke(otra_vez, "obtener_sesion_de_la_caja", json::object());
  ASSERT_FALSE(sin.has_value()) << sin->dump();
  EXPECT_EQ(sin.error().texto(), kSinServidorParaLaSesion);
}

// A link to the server that fails after the till's request left: it reads
// each request whole, hands it to the server (`reenviar`) or drops it, and
// closes the connection without a reply, as when the till dies (or its link
// fails) after sending and before the reply.
class EnlaceSinRespuesta {
 public:
  EnlaceSinRespuesta(std::string destino, bool reenviar) : destino_(std::move(destino)), reenviar_(reenviar) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
      throw std::runtime_error("no se pudo escuchar");
    url_ = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    hilo_ = std::thread([this] { atender(); });
  }
  ~EnlaceSinRespuesta() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (hilo_.joinable()) hilo_.join();
  }
  const std::string& url() const { return url_; }
  int pedidos() const { return pedidos_.load(); }

 private:
  void atender() {
    for (;;) {
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string leido;
      char buf[4096];
      std::size_t fin = std::string::npos, largo = 0;
      for (;;) {
        const ssize_t k = ::recv(c, buf, sizeof buf, 0);
        if (k <= 0) break;
        leido.append(buf, static_cast<std::size_t>(k));
        if (fin == std::string::npos && (fin = leido.find("\r\n\r\n")) != std::string::npos) {
          std::string cab = leido.substr(0, fin);
          std::transform(cab.begin(), cab.end(), cab.begin(), [](unsigned char ch) { return std::tolower(ch); });
          if (auto i = cab.find("content-length:"); i != std::string::npos) largo = std::stoul(cab.substr(i + 15));
        }
        if (fin != std::string::npos && leido.size() >= fin + 4 + largo) break;
      }
      if (fin != std::string::npos && reenviar_) {
        HttpPeticion p;
        p.metodo = "POST";
        p.url = destino_ + leido.substr(leido.find(' ') + 1, leido.find(' ', leido.find(' ') + 1) - leido.find(' ') - 1);
        std::istringstream lineas(leido.substr(0, fin));
        std::string linea;
        std::getline(lineas, linea);
        while (std::getline(lineas, linea)) {
          if (!linea.empty() && linea.back() == '\r') linea.pop_back();
          const auto dos = linea.find(':');
          if (dos == std::string::npos) continue;
          std::string nombre = linea.substr(0, dos), valor = linea.substr(dos + 1);
          while (!valor.empty() && valor.front() == ' ') valor.erase(0, 1);
          std::string bajo = nombre;
          std::transform(bajo.begin(), bajo.end(), bajo.begin(), [](unsigned char ch) { return std::tolower(ch); });
          if (bajo == "host" || bajo == "content-length" || bajo == "connection" || bajo == "expect") continue;
          p.cabeceras.emplace_back(nombre, valor);
        }
        p.cuerpo = leido.substr(fin + 4, largo);
        http_request(p);
      }
      ++pedidos_;
      ::close(c);
    }
  }
  std::string destino_;
  bool reenviar_;
  int fd_ = -1;
  std::string url_;
  std::thread hilo_;
  std::atomic<int> pedidos_{0};
};

// A till that dies after sending a sale and before its reply tells, once
// started again, whether its server registered that sale (with the sale's
// number) or not, or that it cannot tell yet; a sale whose reply its page
// saw is not told again. Before, the till kept nothing of a sale it sent,
// and its cashier could only guess.
TEST_F(RedCajaOfreceTest, UnaCajaReiniciadaDiceSiSuUltimaVentaQuedoRegistrada) {
  const int64_t pan = producto_nuevo("Pan", 2.00, 50, 1);
  ASSERT_EQ(como_la_pagina("iniciar_sesion", {{"pin", "8526"}})["ok"], true);
  dato("abrir_caja", {{"montoInicial", 20}});
  const json venta = {{"venta", pedido(json::array({linea(pan, 1, 2)}), "EFECTIVO", 2)}};
  auto servidor_en = [&](const std::string& url) {
    caja_.db->lock()->run("INSERT OR REPLACE INTO config (key, value) VALUES ('servidor_url', ?1)", url);
  };
  // The sale as the page sends it, with its operation's key, through a link
  // that fails before the reply.
  auto vender_sin_respuesta = [&](const std::string& clave, bool llega) {
    EnlaceSinRespuesta enlace(url_, llega);
    servidor_en(enlace.url());
    auto r = reg_.invoke(caja_, "enviar_al_servidor", {{"comando", "registrar_venta"}, {"args", venta}, {"clave", clave}});
    EXPECT_TRUE(r.has_value());
    if (r) {
      EXPECT_EQ((*r)["recibido"], false) << r->dump();
    }
    EXPECT_EQ(enlace.pedidos(), 1);
    servidor_en(url_);
  };
  auto reiniciada = [&] { return caja_reiniciada(); };
  auto ultima = [&](Context& c) {
    auto r = reg_.invoke(c, "ultima_operacion_de_la_caja", json::object());
    EXPECT_TRUE(r.has_value()) << r.error().texto();
    return r ? *r : json();
  };

  // A sale whose reply the page saw is not told.
  const json vista = dato("registrar_venta", venta);
  Context c0 = reiniciada();
  EXPECT_TRUE(ultima(c0).is_null());

  // Sent, done at the server, the reply lost.
  vender_sin_respuesta("venta-perdida-0001", true);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 2);
  Context c1 = reiniciada();
  const json hecha = ultima(c1);
  EXPECT_EQ(hecha["estado"], "REGISTRADA") << hecha.dump();
  EXPECT_EQ(hecha["comando"], "registrar_venta");
  EXPECT_EQ(hecha["respuesta"]["venta"]["numero"],
            sql_text("SELECT numero FROM ventas ORDER BY id DESC LIMIT 1"))
      << hecha.dump();
  EXPECT_NE(hecha["respuesta"]["venta"]["numero"], vista["venta"]["numero"]);
  // Told once.
  EXPECT_TRUE(ultima(c1).is_null());

  // Sent, never reached the server.
  vender_sin_respuesta("venta-perdida-0002", false);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 2);
  Context c2 = reiniciada();
  EXPECT_EQ(ultima(c2)["estado"], "NO_REGISTRADA");

  // Sent, and the server away at the restart: not known yet, and told again once it is.
  vender_sin_respuesta("venta-perdida-0003", true);
  apagar_servidor();
  Context c3 = reiniciada();
  EXPECT_EQ(ultima(c3)["estado"], "SIN_SABER");
  EXPECT_EQ(ultima(c3)["estado"], "SIN_SABER");
}

}  // namespace
}  // namespace pos

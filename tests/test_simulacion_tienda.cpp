// A whole shop run for days through its own doors, the window, a till of
// the shop's network and a phone, against a ledger this file keeps from its
// own inputs: what was sold, at which prices and rates, paid how, sent to
// the tax authority (which answers at random: authorised, in process,
// returned, no answer, number already registered), voided, given back,
// withheld, spent, taken out, deposited and bought (by hand and by the
// supplier's invoice XML); tables served with advances and split bills,
// repair orders with advances, delivery notes delivered and turned into
// sales. After every step the program's figures must equal the ledger's, to
// the cent: the stock and its kardex, every drawer's expected cash, every
// customer's balance and every supplier's debt; every stored amount is in
// cents; every document's VAT is each rate's base times the rate, half-up;
// no sale voided or given back stands authorised without its credit note;
// no number of a series is on two documents. At the end of each day every
// drawer closes on what the ledger expects, its closing summary and the
// day's report give the ledger's totals; at the end of each month (and of
// the run) the period's reports and the ATS (valid against its schema) give
// the ledger's totals. Once in a run a backup is taken and restored later
// on: the ledger goes back with it.
//
// A short run with fixed seeds is part of the suite; a longer one takes its
// seed and number of days from the environment (scripts/simular-tienda):
//   SIMULACION_SEMILLA=N SIMULACION_DIAS=D
// A seed that finds a fault becomes one more fixed case below.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "db/totales_cajero.hpp"
#include "db/totales_iva.hpp"
#include "db/totales_kardex.hpp"
#include "db/totales_libro.hpp"
#include "db/ventas_por_mes.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "movil/rutas.hpp"
#include "platform/actualizador.hpp"
#include "red/servidor_lan.hpp"
#include "reglas/ciclo_documento.hpp"
#include "sri/comprobantes.hpp"
#include "support/documentos_sri.hpp"
#include "support/proceso.hpp"
#include "support/reportes_de_periodo.hpp"
#include "test_emision_fixture.hpp"
#include "util/http_client.hpp"
#include "util/reloj.hpp"

namespace pos::test {
namespace {

using Centavos = int64_t;

// Half-up division of non-negative integers: the ledger's only rounding.
Centavos dividir_mitad_arriba(int64_t num, int64_t den) { return (2 * num + den) / (2 * den); }
double a_dolares(Centavos c) { return static_cast<double>(c) / 100.0; }
Centavos a_centavos(double d) { return static_cast<Centavos>(d * 100.0 + (d >= 0 ? 0.5 : -0.5)); }
// "12.34" (or "12.3", "12") in cents, read as decimal text.
Centavos centavos_de_texto(const std::string& t) {
  const size_t punto = t.find('.');
  if (punto == std::string::npos) return std::stoll(t) * 100;
  std::string dec = t.substr(punto + 1);
  while (dec.size() < 2) dec += '0';
  const bool negativo = !t.empty() && t[0] == '-';
  const Centavos entero = std::llabs(std::stoll(t.substr(0, punto).empty() ? "0" : t.substr(0, punto)));
  const Centavos c = entero * 100 + std::stoll(dec.substr(0, 2));
  return negativo ? -c : c;
}

constexpr const char* kTokenRed = "simulacion-token-de-red";
constexpr const char* kTerminal = "terminal-simulacion-aaaaaaaa";
// The till of the network numbers on its own point (its settings, which it
// names with each call); this installation's window on 001-002.
constexpr const char* kEstablecimientoDeLaCaja = "001";
constexpr const char* kPuntoDeLaCaja = "003";
constexpr const char* kTelefono = "telefono-simulacion-aaaaaaaa";
// The authority's VAT rate codes.
int tarifa_de_codigo(const std::string& codigo) {
  if (codigo == "0") return 0;
  if (codigo == "2") return 12;
  if (codigo == "3") return 14;
  if (codigo == "4") return 15;
  if (codigo == "5") return 5;
  if (codigo == "10") return 13;
  return -1;
}

struct ProductoSim {
  int64_t id = 0;
  std::string nombre;
  Centavos precio = 0;  // per unit, with or without VAT as incluye_iva says
  int iva = 0;          // rate in percent
  bool incluye_iva = false;
  int64_t stock = 0;    // whole units: the ledger's stock
  bool por_serie = false;  // sold by serial number, one serial per unit
};

struct LineaSim {
  size_t producto = 0;
  int64_t cantidad = 0;
  // The line's own discount, in cents off what it charges: off the shelf
  // amount for a product priced with VAT inside, off the base otherwise.
  Centavos descuento = 0;
};

// What the tax authority holds of a sale's invoice.
enum class Sri { Ninguno, Autorizada, Pendiente, Rechazada };

struct VentaSim {
  int64_t id = 0;
  std::string caja;  // the drawer (cashier) that sold it
  std::vector<LineaSim> lineas;
  Centavos total = 0;
  Centavos iva = 0;
  Centavos efectivo = 0;  // what went into the drawer
  bool tarjeta = false;   // some of it paid by card
  bool fiado = false;
  size_t cliente = 0;
  int64_t cuenta = 0;    // its receivable, when on credit
  Centavos saldo = 0;    // what the receivable still owes
  Centavos retenido = 0;
  bool anulada = false;
  bool devuelta = false;  // a note of credit (or return) gave all of it back
  bool factura = false;   // registered as an invoice for the authority
  int partes = 1;         // the sales it was charged in (a table's split bill)
  Sri sri = Sri::Ninguno;
  bool nota_autorizada = false;  // its note of credit authorised
  bool mesa = false;              // a table's order, charged through its own commands
  std::string dia_nota;
  int64_t nota = 0;            // its note of credit sent to the authority
  Sri nota_sri = Sri::Ninguno;  // what the authority holds of that note
  size_t cajon = 0;  // the drawer its cash went to
  int sesion = 0;    // that drawer's session (its openings, counted)
  std::map<int, std::pair<Centavos, Centavos>> tasas;  // per rate: base and VAT
  std::string dia;
  std::string dia_anulacion;  // the day it was voided, when it was
};

// A sale voided in a later month than the one it was sold in: its month
// keeps it, as its reports answered at its end; the day of its void takes
// it off.
bool venta_anulada_en_otro_mes(const VentaSim& v) {
  return v.anulada && !v.dia_anulacion.empty() && v.dia_anulacion.substr(0, 7) > v.dia.substr(0, 7);
}

// How a sale counts in a day or a month (`periodo`, 'YYYY-MM-DD' or
// 'YYYY-MM'): once in the period it was sold in unless voided there, and
// taken off once in the period of a void of a later month.
int venta_cuenta_en(const VentaSim& v, const std::string& periodo) {
  int s = 0;
  if (v.dia.compare(0, periodo.size(), periodo) == 0 && (!v.anulada || venta_anulada_en_otro_mes(v))) ++s;
  if (venta_anulada_en_otro_mes(v) && v.dia_anulacion.compare(0, periodo.size(), periodo) == 0) --s;
  return s;
}

struct ClienteSim {
  int64_t id = 0;
  Centavos saldo = 0;  // what the customer owes
};

struct CompraSim {
  std::string dia;
  Centavos base = 0, iva = 0;
  bool con_factura = false;  // with the supplier's invoice, declared in the ATS
  std::string emision;       // the supplier's invoice's own day, when it is not `dia`
  std::string secuencial;    // of a supplier's invoice imported from its XML (establishment 002)
};

// A withholding voucher issued on a purchase by XML and authorised, perhaps
// annulled afterwards: what its ATS line or the voided documents declare.
struct RetencionSim {
  std::string dia;
  std::string secuencial_compra;  // the purchase's, without leading zeros
  std::string estab, pto, sec;    // the voucher's number, sec without leading zeros
  std::string autorizacion;
  bool anulada = false;
};

// A repair order still open: its parts (products priced without VAT) and
// the cash advanced on it.
struct OrdenSim {
  int64_t id = 0;
  std::vector<LineaSim> lineas;
  Centavos total = 0, abonado = 0;
};

// A delivery note not yet turned into a sale: its lines, and whether the
// goods were delivered (and so left the stock).
struct GuiaSim {
  int64_t id = 0;
  std::vector<LineaSim> lineas;
  bool entregada = false;
};

struct GastoSim {
  std::string dia;
  Centavos monto = 0;
};

// One drawer and the door its cashier uses.
struct Cajero {
  std::string nombre;
  std::function<Result<json>(const std::string&, const json&)> llamar;
  bool abierta = false;
  Centavos esperado = 0;  // the ledger's expected cash while open
  bool es_admin = false;
  int sesion = 0;  // openings of its drawer so far
  // The drawer its cash goes to: its own, or (a phone's) the window's.
  size_t cajon = 0;
  bool cajon_propio() const { return !comparte; }
  bool comparte = false;
};

// Everything the ledger knows: copied whole when a backup is taken, and put
// back when it is restored.
struct Libro {
  std::vector<ProductoSim> productos;
  std::vector<ClienteSim> clientes;
  std::vector<VentaSim> ventas;
  std::vector<CompraSim> compras;
  std::vector<RetencionSim> retenciones;
  std::vector<GastoSim> gastos;
  std::vector<OrdenSim> ordenes;
  std::vector<GuiaSim> guias;
  std::vector<Centavos> esperado;  // per drawer
  std::vector<bool> abierta;       // per drawer
  std::vector<int> sesion;         // per drawer
  Centavos deuda_proveedor = 0;
  Centavos depositado = 0;
  Centavos gastado = 0;
  int numero_compra = 0;
};

class SimulacionTienda : public EmisionSriTest {
 protected:
  void SetUp() override {
    // A restore asks the application to start again: here the test starts it.
    configurar_actualizador(ctx_, {"", [] {}});
    arrancar_servidor();
  }
  void TearDown() override {
    detener_servidor();
    reloj::soltar();
  }

  // The shop's LAN server, with the phones' API mounted, as the program starts it.
  void arrancar_servidor() {
    ServidorLan::Opciones op;
    servidor_ = std::make_unique<ServidorLan>(ctx_, reg_, TokenRed::de_texto(kTokenRed), op);
    servidor_->montar(movil::crear_rutas_movil(*servidor_, movil::Opciones{}));
    auto p = servidor_->escuchar("127.0.0.1", 0);
    ASSERT_TRUE(p) << p.error().texto();
    puerto_ = *p;
    hilo_ = std::thread([this] { servidor_->servir(); });
  }
  void detener_servidor() {
    if (servidor_) servidor_->detener();
    if (hilo_.joinable()) hilo_.join();
    servidor_.reset();
  }

  // One request to the LAN server; its status and body.
  std::pair<long, json> http(const std::string& metodo, const std::string& ruta, const json& cuerpo,
                             std::vector<std::pair<std::string, std::string>> cabeceras) {
    HttpPeticion p;
    p.metodo = metodo;
    p.url = "http://127.0.0.1:" + std::to_string(puerto_) + ruta;
    if (metodo != "GET") {
      p.cuerpo = cuerpo.dump();
      cabeceras.emplace_back("Content-Type", "application/json");
    }
    p.cabeceras = std::move(cabeceras);
    p.timeout_ms = 20000;
    auto r = http_request(p);
    if (!r.ok) return {0, json("sin respuesta de la red: " + r.error)};
    // The till keeps the secret its sign-in was handed, as its back end does.
    if (auto s = r.cabeceras.find("x-pos-sesion"); s != r.cabeceras.end()) secreto_caja_ = s->second;
    return {r.estado, json::parse(r.cuerpo, nullptr, false)};
  }

  // A call through the till's door: the LAN server's invoke route.
  Result<json> por_la_caja_de_red(const std::string& comando, const json& args) {
    auto [estado, cuerpo] = http("POST", "/api/v1/invoke", json{{"command", comando}, {"args", args}},
                                 {{"Authorization", std::string("Bearer ") + kTokenRed},
                                  {"X-Pos-Terminal", kTerminal},
                                  {kCabeceraSesion, secreto_caja_},
                                  {"X-Pos-Establecimiento", kEstablecimientoDeLaCaja},
                                  {"X-Pos-Punto-Emision", kPuntoDeLaCaja}});
    if (estado == 0) return fail(TipoError::Interno, cuerpo.get<std::string>());
    if (!cuerpo.is_object()) return fail(TipoError::Interno, "respuesta no JSON");
    if (cuerpo.value("ok", false)) return cuerpo.contains("data") ? cuerpo["data"] : json();
    return fail(TipoError::Invalido, cuerpo.value("error", std::string("(sin texto)")));
  }

  // A call through the phone's API: each command the phone's screens reach,
  // by its route; the reply as the command gives it.
  Result<json> por_el_telefono(const std::string& comando, const json& args) {
    const std::vector<std::pair<std::string, std::string>> cab = {{"Authorization", "Bearer " + token_telefono_}};
    std::pair<long, json> r;
    if (comando == "abrir_caja") {
      r = http("POST", "/api/v1/app/caja/abrir", {{"monto_inicial", args["montoInicial"]}}, cab);
    } else if (comando == "cerrar_caja") {
      r = http("POST", "/api/v1/app/caja/cerrar", {{"monto_real", args["montoReal"]}}, cab);
    } else if (comando == "obtener_caja_abierta") {
      r = http("GET", "/api/v1/app/caja/estado", nullptr, cab);
    } else if (comando == "registrar_venta") {
      auto con_clave = cab;
      con_clave.emplace_back(kCabeceraIdempotencia, "simulacion-venta-" + std::to_string(++operaciones_telefono_) +
                                                        "-aaaaaaaa");
      r = http("POST", "/api/v1/app/ventas", args["venta"], con_clave);
      if (repetir_en_el_telefono_ && r.first == 200) {
        // The reply was lost on the way: the phone sends the sale again with
        // its key and must get the same sale back, never a second one.
        repetir_en_el_telefono_ = false;
        auto otra = http("POST", "/api/v1/app/ventas", args["venta"], con_clave);
        EXPECT_EQ(otra.first, 200) << paso_ << ": the phone's retry " << otra.second.dump();
        EXPECT_EQ(otra.second["resultado"]["venta"]["id"], r.second["resultado"]["venta"]["id"])
            << paso_ << ": the phone's retry made another sale";
        ++hechos_["venta repetida por el teléfono"];
      }
    } else {
      return fail(TipoError::Invalido, "el teléfono no llega a " + comando);
    }
    auto& [estado, cuerpo] = r;
    if (estado == 0) return fail(TipoError::Interno, cuerpo.get<std::string>());
    if (!cuerpo.is_object()) return fail(TipoError::Interno, "respuesta no JSON");
    if (estado != 200 || !cuerpo.value("ok", false))
      return fail(TipoError::Invalido, cuerpo.value("error", std::string("(sin texto) ")) + " [" +
                                           std::to_string(estado) + "]");
    if (comando == "obtener_caja_abierta") return cuerpo["caja"];
    if (comando == "cerrar_caja") return json{{"caja", cuerpo}};
    return cuerpo.contains("resultado") ? cuerpo["resultado"] : cuerpo;
  }

  // ------------------------------------------------------------ the shop

  void montar_tienda(std::mt19937_64& azar) {
    ASSERT_TRUE(reloj::fijar_local("2026-03-02 07:30:00"));
    // The shop files its ATS under a RUC whose check digit holds, and
    // withholds on its suppliers' invoices.
    config("ruc", "1790012344001");
    sql("UPDATE contabilidad_config SET es_agente_retencion = 1, obligado_contabilidad = 1, "
        "resolucion_designacion = '123'");
    // Prices at every rate, with and without VAT inside, some on half cents
    // once VAT is applied (1.45 at 5 %, 4.35 at 15 %).
    struct Def {
      const char* nombre;
      Centavos precio;
      int iva;
      bool incluye;
    } defs[] = {
        {"Pan", 25, 0, false},        {"Leche", 95, 0, false},      {"Queso", 435, 15, false},
        {"Cafe molido", 145, 5, false}, {"Gaseosa", 100, 15, true},   {"Atun", 189, 15, false},
        {"Arroz 2kg", 310, 0, false},   {"Galletas", 35, 15, true},   {"Yogur", 115, 5, true},
    };
    for (const auto& d : defs) {
      ProductoSim p;
      p.nombre = d.nombre;
      p.precio = d.precio;
      p.iva = d.iva;
      p.incluye_iva = d.incluye;
      p.stock = 200 + static_cast<int64_t>(azar() % 100);
      p.id = producto_nuevo(p.nombre, a_dolares(p.precio), static_cast<double>(p.stock), a_dolares(p.precio) / 2,
                            {{"iva_porcentaje", p.iva}, {"incluye_iva", p.incluye_iva}, {"codigo", "SIM-" + std::to_string(libro_.productos.size() + 1)}});
      libro_.productos.push_back(p);
    }
    for (int i = 0; i < 3; ++i) {
      ClienteSim c;
      c.id = cliente_nuevo("Cliente " + std::to_string(i + 1), cedula_valida(30 + i),
                           {{"permite_credito", true}, {"limite_credito", 5000.0}, {"dias_credito", 30},
                            {"direccion", "Calle " + std::to_string(i + 1)}, {"email", "cliente" + std::to_string(i + 1) + "@correo.ec"}});
      libro_.clientes.push_back(c);
    }
    proveedor_ = proveedor_nuevo("Distribuidora Andina", "1790012344001");
    for (int i = 0; i < 3; ++i)
      mesas_.push_back(ok("rest_crear_mesa", {{"mesa", {{"nombre", "Mesa " + std::to_string(i + 1)}, {"capacidad", 4},
                                                        {"orden", i}}}})
                           .get<int64_t>());
    banco_ = cuenta_banco_nueva("Banco del Barrio", {{"tipo_cuenta", "CORRIENTE"}, {"numero_cuenta", "2200112233"},
                                                     {"titular", "Comercial"}});
    // A speaker sold by serial number, sold only at the tables, whole or in
    // a split bill: the other steps pick among the products before it.
    productos_comunes_ = libro_.productos.size();
    ProductoSim parlante;
    parlante.nombre = "Parlante";
    parlante.precio = 3000;
    parlante.iva = 15;
    parlante.por_serie = true;
    parlante.id = producto_nuevo(parlante.nombre, a_dolares(parlante.precio), 0, 12,
                                 {{"iva_porcentaje", parlante.iva}, {"requiere_serie", true}, {"codigo", "SIM-PARLANTE"}});
    json seriales = json::array();
    for (int i = 1; i <= 40; ++i) seriales.push_back(fmt::format("PAR-{:03d}", i));
    ok("registrar_series", {{"productoId", parlante.id}, {"seriales", seriales}});
    parlante.stock = 40;
    libro_.productos.push_back(parlante);

    // The window's cashier is the administrator; the till's, a cashier of
    // the screens' usual permissions signed in by PIN at the till; the
    // phone's, another signed in by PIN on the phone.
    Cajero ventana;
    ventana.nombre = "ventana";
    ventana.es_admin = true;
    ventana.llamar = [this](const std::string& c, const json& a) { return reg_.invoke(ctx_, c, a); };
    ventana.cajon = 0;
    cajeros_.push_back(std::move(ventana));

    usuario_nuevo("Cajera Red", "4321", "CAJERO", R"({"abre_caja":true,"cerrar_caja":true,"cobra_caja":true})");
    Cajero red;
    red.nombre = "caja de red";
    red.llamar = [this](const std::string& c, const json& a) { return por_la_caja_de_red(c, a); };
    red.cajon = 1;
    cajeros_.push_back(std::move(red));
    // The owner lets the till in: an administrator signs in at it once.
    ASSERT_TRUE(cajeros_[1].llamar("iniciar_sesion", {{"pin", "8526"}}));
    iniciar_sesion_de_la_caja_de_red();

    telefono_id_ =
        usuario_nuevo("Vendedor Movil", "8642", "CAJERO", R"({"abre_caja":true,"cerrar_caja":true,"cobra_caja":true})");
    Cajero tel;
    tel.nombre = "telefono";
    tel.llamar = [this](const std::string& c, const json& a) { return por_el_telefono(c, a); };
    // A phone sells into the shop's own drawer, the window's.
    tel.cajon = 0;
    tel.comparte = true;
    cajeros_.push_back(std::move(tel));
    iniciar_sesion_del_telefono();
  }

  void iniciar_sesion_de_la_caja_de_red() {
    auto s = cajeros_[1].llamar("iniciar_sesion", {{"pin", "4321"}});
    ASSERT_TRUE(s) << s.error().texto();
    // As the till does at each sign-in: a block of sales-note numbers.
    auto b = cajeros_[1].llamar("reservar_secuenciales", {{"establecimiento", kEstablecimientoDeLaCaja},
                                                          {"puntoEmision", kPuntoDeLaCaja},
                                                          {"tipoDocumento", "NOTA_VENTA"},
                                                          {"cantidad", 50}});
    ASSERT_TRUE(b) << b.error().texto();
  }
  void iniciar_sesion_del_telefono() {
    // The phone picks its user from the list, which names each by a reference.
    auto [listado, lista] = http("GET", "/api/v1/app/auth/usuarios-disponibles", json(), {});
    ASSERT_EQ(listado, 200) << lista.dump();
    std::string usuario;
    for (const auto& u : lista["usuarios"])
      if (u.value("nombre", "") == "Vendedor Movil") usuario = u.value("usuario", "");
    ASSERT_FALSE(usuario.empty()) << lista.dump();
    auto [estado, r] = http("POST", "/api/v1/app/auth/pin", {{"usuario", usuario}, {"pin", "8642"}},
                            {{"X-Pos-Terminal", kTelefono}});
    EXPECT_EQ(r.value("usuario_id", int64_t{0}), telefono_id_) << r.dump();
    ASSERT_EQ(estado, 200) << r.dump();
    token_telefono_ = r.value("token", "");
    ASSERT_FALSE(token_telefono_.empty()) << r.dump();
  }

  // ------------------------------------------------------------ steps

  // Runs one call that must succeed; records the failure otherwise.
  std::optional<json> exigir(Cajero& c, const std::string& comando, const json& args) {
    auto r = c.llamar(comando, args);
    if (!r) {
      ADD_FAILURE() << paso_ << ": " << c.nombre << " " << comando << " " << args.dump() << " -> "
                    << r.error().texto();
      return std::nullopt;
    }
    return *r;
  }
  // Runs one call that must be refused with a text holding `parte`.
  void rechazado(Cajero& c, const std::string& comando, const json& args, const std::string& parte) {
    auto r = c.llamar(comando, args);
    if (r) {
      ADD_FAILURE() << paso_ << ": " << c.nombre << " " << comando << " " << args.dump() << " went through: "
                    << r->dump();
      return;
    }
    EXPECT_NE(r.error().texto().find(parte), std::string::npos)
        << paso_ << ": " << comando << " refused with " << r.error().texto() << ", not with \"" << parte << "\"";
  }
  Cajero& ventana() { return cajeros_[0]; }

  void abrir(Cajero& c, Centavos monto) {
    if (!exigir(c, "abrir_caja", {{"montoInicial", a_dolares(monto)}})) return;
    c.abierta = true;
    c.esperado = monto;
    ++c.sesion;
  }

  // A sale into the ledger, in the session of the drawer its cash went to.
  void asentar(VentaSim v, size_t cajon) {
    v.cajon = cajon;
    v.sesion = cajeros_[cajon].sesion;
    libro_.ventas.push_back(std::move(v));
  }

  // The ledger's base and VAT of a set of lines, rate by rate: the base of
  // the lines priced without VAT is their prices to the cent, and a rate of
  // only those owes its base times the rate, half-up. Lines at a shelf price
  // with VAT inside charge the shelf price: the rate's amount is what they
  // charge plus the other lines' base with its VAT, its base that amount
  // divided by one plus the rate, half-up, and its VAT the rest.
  struct Cifras {
    Centavos total = 0, iva = 0;
    std::map<int, std::pair<Centavos, Centavos>> tasas;  // per rate: base and VAT
  };
  static Centavos iva_de(Centavos base, int tasa) { return dividir_mitad_arriba(base * tasa, 100); }
  Cifras cifras_de(const std::vector<LineaSim>& lineas) {
    std::map<int, std::pair<Centavos, Centavos>> neta_y_estante;  // per rate: net base, shelf amount
    for (const auto& l : lineas) {
      const auto& p = libro_.productos[l.producto];
      if (p.incluye_iva && p.iva > 0) neta_y_estante[p.iva].second += p.precio * l.cantidad - l.descuento;
      else neta_y_estante[p.iva].first += p.precio * l.cantidad - l.descuento;
    }
    Cifras f;
    for (auto [tasa, ne] : neta_y_estante) {
      const auto [neta, estante] = ne;
      Centavos base = neta, iva = iva_de(neta, tasa);
      if (estante > 0) {
        const Centavos cobrado = neta + iva_de(neta, tasa) + estante;
        base = std::max(neta, dividir_mitad_arriba(cobrado * 100, 100 + tasa));
        iva = cobrado - base;
      }
      f.tasas[tasa] = {base, iva};
      f.total += base + iva;
      f.iva += iva;
    }
    return f;
  }

  // The discounts a sale at the window may carry, drawn apart from the rest
  // of the run so a seed walks the same days with or without them.
  enum class Descuento { Ninguno, DeLinea, DeVenta, DeFormaDePago };
  static constexpr int kDescuentoEfectivoPct = 5;

  // What a sale of one rate (lines at a shelf price with VAT inside, or
  // without VAT) owes when a discount comes off its total: the customer pays
  // the lines less the discount, the base is that / (1 + rate), half-up, and
  // the VAT the rest.
  static Cifras con_descuento(const Cifras& sin, int tasa, Centavos descuento) {
    Cifras f;
    f.total = sin.total - descuento;
    const Centavos base = tasa > 0 ? dividir_mitad_arriba(f.total * 100, 100 + tasa) : f.total;
    f.iva = f.total - base;
    f.tasas[tasa] = {base, f.iva};
    return f;
  }

  void vender(Cajero& c, std::mt19937_64& azar) {
    VentaSim v;
    v.caja = c.nombre;
    v.dia = dia_;
    Descuento descuento = Descuento::Ninguno;
    if (opciones_.descuentos && c.es_admin && azar_descuento_() % 3 == 0)
      descuento = static_cast<Descuento>(1 + azar_descuento_() % 3);
    int tasa_descuento = -1;  // the one rate of a discounted sale
    const int n = 1 + static_cast<int>(azar() % 4);
    json items = json::array();
    for (int i = 0; i < n; ++i) {
      LineaSim l{static_cast<size_t>(azar() % productos_comunes_), 1 + static_cast<int64_t>(azar() % 6)};
      const auto& p = libro_.productos[l.producto];
      int64_t pedido_ya = 0;
      for (const auto& o : v.lineas)
        if (o.producto == l.producto) pedido_ya += o.cantidad;
      if (p.stock < l.cantidad + pedido_ya) continue;
      bool tasa_ya = false;
      for (const auto& o : v.lineas) tasa_ya = tasa_ya || libro_.productos[o.producto].iva == p.iva;
      if (tasa_ya && !opciones_.varias_lineas_por_tarifa) continue;
      if (descuento == Descuento::DeVenta || descuento == Descuento::DeFormaDePago) {
        // A sale discounted as a whole is of one rate, its taxed products
        // priced with VAT inside.
        if (p.iva > 0 && !p.incluye_iva) continue;
        if (tasa_descuento >= 0 && p.iva != tasa_descuento) continue;
        tasa_descuento = p.iva;
      }
      const Centavos importe = p.precio * l.cantidad;
      if (descuento == Descuento::DeLinea && importe >= 2 && azar_descuento_() % 2 == 0)
        l.descuento = 1 + static_cast<Centavos>(azar_descuento_() % static_cast<uint64_t>(std::min<Centavos>(50, importe - 1)));
      if (p.incluye_iva && p.iva > 0) {
        // The line goes as the sale screen sends it: net of VAT, to six decimals.
        const double factor = 1 + p.iva / 100.0;
        const double neto = std::round(a_dolares(p.precio) / factor * 1e6) / 1e6;
        const double descuento_neto = std::round(a_dolares(l.descuento) / factor * 1e6) / 1e6;
        items.push_back(linea(p.id, static_cast<double>(l.cantidad), neto, p.iva, descuento_neto));
      } else {
        items.push_back(linea(p.id, static_cast<double>(l.cantidad), a_dolares(p.precio), p.iva, a_dolares(l.descuento)));
      }
      v.lineas.push_back(l);
    }
    if (v.lineas.empty()) return;
    Cifras f = cifras_de(v.lineas);
    const int forma_sorteada = static_cast<int>(azar() % 10);
    // The payment-method discount is a percentage of what the customer pays
    // in cash; the sale's own discount, some cents of its total.
    const int forma = descuento == Descuento::DeFormaDePago ? 0 : forma_sorteada;
    Centavos de_la_venta = 0;
    if (descuento == Descuento::DeFormaDePago) {
      de_la_venta = dividir_mitad_arriba(f.total * kDescuentoEfectivoPct, 100);
      config("descuento_forma_pago_activo", "1");
      config("descuento_efectivo_pct", std::to_string(kDescuentoEfectivoPct));
    } else if (descuento == Descuento::DeVenta && f.total >= 2) {
      de_la_venta = 1 + static_cast<Centavos>(azar_descuento_() % static_cast<uint64_t>(std::max<Centavos>(1, f.total / 10)));
    }
    if (de_la_venta > 0) f = con_descuento(f, tasa_descuento, de_la_venta);
    v.total = f.total;
    v.iva = f.iva;
    v.tasas = f.tasas;
    if (descuento != Descuento::Ninguno) ++hechos_[descuento == Descuento::DeLinea ? "descuento de línea"
                                                   : descuento == Descuento::DeVenta ? "descuento de la venta"
                                                                                    : "descuento por forma de pago"];

    json pedido_json;
    if (forma < 5) {
      // Cash, received in whole dollars.
      pedido_json = pedido(items, "EFECTIVO", a_dolares((v.total + 99) / 100 * 100));
      v.efectivo = v.total;
    } else if (forma < 7) {
      pedido_json = pedido(items, "TARJETA", a_dolares(v.total));
      v.tarjeta = true;
    } else if (forma < 9 && v.total >= 2) {
      const Centavos efectivo = v.total / 2;
      pedido_json = pedido_mixto(items, {{"EFECTIVO", a_dolares(efectivo)}, {"TARJETA", a_dolares(v.total - efectivo)}});
      v.efectivo = efectivo;
      v.tarjeta = true;
    } else {
      v.fiado = true;
      v.cliente = azar() % libro_.clientes.size();
      pedido_json = pedido(items, "CREDITO");
      pedido_json["es_fiado"] = true;
      pedido_json["cliente_id"] = libro_.clientes[v.cliente].id;
    }
    // At the window some sales are invoices for a customer, sent to the
    // authority at once.
    if (c.es_admin && azar() % 3 == 0) {
      v.factura = true;
      if (!v.fiado) v.cliente = azar() % libro_.clientes.size();
      pedido_json["tipo_documento"] = "FACTURA";
      pedido_json["cliente_id"] = libro_.clientes[v.cliente].id;
    }
    if (de_la_venta > 0) pedido_json["descuento"] = a_dolares(de_la_venta);
    repetir_en_el_telefono_ = c.comparte && azar() % 5 == 0;
    auto r = exigir(c, "registrar_venta", {{"venta", pedido_json}});
    repetir_en_el_telefono_ = false;
    if (descuento == Descuento::DeFormaDePago) config("descuento_forma_pago_activo", "0");
    if (!r) return;
    const json& venta = (*r)["venta"];
    v.id = venta["id"].get<int64_t>();
    EXPECT_EQ(a_centavos(venta["total"].get<double>()), v.total) << paso_ << ": total of sale " << v.id << " "
                                                                   << pedido_json.dump();
    EXPECT_EQ(a_centavos(venta["iva"].get<double>()), v.iva) << paso_ << ": VAT of sale " << v.id;
    for (const auto& [tasa, bi] : v.tasas)
      EXPECT_LE(std::llabs(bi.second - iva_de(bi.first, tasa)), 1)
          << paso_ << ": VAT of sale " << v.id << " at " << tasa << " % against its base x rate";
    for (const auto& l : v.lineas) libro_.productos[l.producto].stock -= l.cantidad;
    cajeros_[c.cajon].esperado += v.efectivo;
    if (v.fiado) {
      libro_.clientes[v.cliente].saldo += v.total;
      v.cuenta = cuenta_por_cobrar_de(v.id);
      v.saldo = v.total;
    }
    const bool factura = v.factura;
    asentar(std::move(v), c.cajon);
    ++hechos_["venta por " + c.nombre];
    if (factura) emitir(libro_.ventas.back(), azar);
  }

  // ------------------------------------------------------------ the tax authority

  // What the authority answers to one emission, chosen at random, and what
  // the sale's document is then.
  void emitir(VentaSim& v, std::mt19937_64& azar) {
    const int que = static_cast<int>(azar() % 10);
    size_t guionadas = 0;  // the answers scripted for this emission
    Sri despues = Sri::Autorizada;
    auto recepcion = [&](AccionSri a) { sri_.recepcion(std::move(a)); ++guionadas; };
    auto autorizacion = [&](AccionSri a) { sri_.autorizacion(std::move(a)); ++guionadas; };
    const std::string numero_aut = std::to_string(1000000 + v.id);
    if (que < 4) {
      recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
      autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", numero_aut, kFechaAutorizacion)));
    } else if (que < 6) {
      recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
      autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")));
      despues = Sri::Pendiente;
    } else if (que < 7) {
      recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("35", "ARCHIVO NO CUMPLE ESTRUCTURA XML", "")));
      despues = Sri::Rechazada;
    } else if (que < 8) {
      // The authorisation's reply lost on the way: the outcome is unknown.
      recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
      autorizacion(AccionSri::cortar());
      despues = Sri::Pendiente;
    } else if (que < 9) {
      // The number was registered with another document (error 45): it is
      // given up and the invoice goes with the next one.
      recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("45", "SECUENCIAL REGISTRADO", "")));
      autorizacion(AccionSri::responder(FakeSri::respuesta_clave_desconocida("")));
      recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
      autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", numero_aut, kFechaAutorizacion)));
    } else {
      const std::string rechazo = "<ns2:mensaje><ns2:identificador>56</ns2:identificador><ns2:mensaje>ERROR EN "
                                  "DIFERENCIAS</ns2:mensaje><ns2:tipo>ERROR</ns2:tipo></ns2:mensaje>";
      recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
      autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("NO AUTORIZADO", "", "", rechazo)));
      despues = Sri::Rechazada;
    }
    const size_t antes = sri_.peticiones().size();
    auto r = exigir(ventana(), "emitir_factura_sri", {{"ventaId", v.id}});
    EXPECT_GE(sri_.peticiones().size(), antes + guionadas) << paso_ << ": the emission heard fewer answers than given";
    if (!r) return;
    for (auto& t : consultas_en_fondo()) fondo_[v.id].push_back(std::move(t));
    v.sri = despues;
    static const char* kRespuesta[] = {"autorizada", "autorizada", "autorizada", "autorizada", "en proceso",
                                       "en proceso", "devuelta", "sin respuesta", "error 45", "no autorizada"};
    ++hechos_[std::string("factura ") + kRespuesta[que]];
    if (despues == Sri::Autorizada) {
      EXPECT_EQ((*r)["exito"], true) << paso_ << ": " << r->dump();
    }
  }

  // A document left with the authority is settled: by its background poll,
  // or by emitting it again (which first asks about its key). The authority
  // authorises it either way.
  void resolver_pendiente(std::mt19937_64& azar) {
    std::vector<size_t> pendientes;
    for (size_t i = 0; i < libro_.ventas.size(); ++i)
      if (libro_.ventas[i].sri == Sri::Pendiente) pendientes.push_back(i);
    if (pendientes.empty()) return;
    auto& v = libro_.ventas[pendientes[azar() % pendientes.size()]];
    const std::string numero_aut = std::to_string(2000000 + v.id);
    auto& tareas = fondo_[v.id];
    if (!tareas.empty() && azar() % 2 == 0) {
      sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", numero_aut, kFechaAutorizacion)));
      auto t = std::move(tareas.back());
      tareas.pop_back();
      const std::string fin = completar(std::move(t));
      EXPECT_EQ(fin, "AUTORIZADA") << paso_ << ": background poll of sale " << v.id;
      esperas();
    } else {
      sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", numero_aut, kFechaAutorizacion)));
      auto r = exigir(ventana(), "emitir_factura_sri", {{"ventaId", v.id}});
      if (!r) return;
      EXPECT_EQ((*r)["exito"], true) << paso_ << ": " << r->dump();
      for (auto& t : consultas_en_fondo()) tareas.push_back(std::move(t));
    }
    v.sri = Sri::Autorizada;
    ++hechos_["pendiente resuelto"];
  }

  // ------------------------------------------------------------ voids and returns

  // Voids one of the window's sales of today: what the authority holds of
  // it decides whether the program lets it (never while in process, never
  // once authorised: that takes a credit note). A sale on credit is voided
  // only while nothing was paid or withheld of it.
  void anular_una(Cajero& c, std::mt19937_64& azar) {
    if (!c.es_admin) return;
    std::vector<size_t> candidatas;
    for (size_t i = 0; i < libro_.ventas.size(); ++i) {
      const auto& v = libro_.ventas[i];
      if (v.caja == c.nombre && v.dia == dia_ && !v.anulada && !v.devuelta && !v.mesa && (!v.fiado || v.saldo == v.total))
        candidatas.push_back(i);
    }
    if (candidatas.empty()) return;
    auto& v = libro_.ventas[candidatas[azar() % candidatas.size()]];
    const json args = {{"ventaId", v.id}, {"motivo", "cliente desiste"}};
    if (v.sri == Sri::Pendiente) return rechazado(c, "anular_venta", args, "está en proceso en el SRI");
    if (v.sri == Sri::Autorizada) return rechazado(c, "anular_venta", args, "Debe crear una Nota de Crédito");
    if (c.esperado < v.efectivo) return;  // the drawer could not hand it back
    if (!exigir(c, "anular_venta", args)) return;
    v.anulada = true;
    v.dia_anulacion = dia_;
    ++hechos_["anulación"];
    for (const auto& l : v.lineas) libro_.productos[l.producto].stock += l.cantidad;
    c.esperado -= v.efectivo;
    if (v.fiado) {
      libro_.clientes[v.cliente].saldo -= v.saldo;
      v.saldo = 0;
    }
  }

  // On the first day of a month the window voids a sale or two of an
  // earlier month (not with the authority, not given back): a sale on
  // credit nothing was paid or withheld of first, when there is one, then
  // any other. The cash goes back from its drawer today, the customer owes
  // nothing more from today; the sale's month keeps it, its credit too.
  void anular_del_mes_pasado() {
    auto& c = ventana();
    for (int k = 0; k < 2; ++k) {
      std::vector<size_t> candidatas;
      for (int fiadas = k == 0 ? 1 : 0; fiadas >= 0 && candidatas.empty(); --fiadas)
        for (size_t i = 0; i < libro_.ventas.size(); ++i) {
          const auto& v = libro_.ventas[i];
          if (v.dia.substr(0, 7) < dia_.substr(0, 7) && !v.anulada && !v.devuelta && !v.mesa &&
              v.fiado == (fiadas == 1) && (!v.fiado || (v.saldo == v.total && v.retenido == 0)) &&
              v.sri != Sri::Pendiente && v.sri != Sri::Autorizada && v.efectivo <= c.esperado)
            candidatas.push_back(i);
        }
      if (candidatas.empty() || !c.abierta) return;
      auto& v = libro_.ventas[candidatas[azar_mes_() % candidatas.size()]];
      paso_ = "semilla " + std::to_string(semilla_) + ", " + dia_ + " anulación de la venta " + std::to_string(v.id) +
              " del " + v.dia;
      if (!exigir(c, "anular_venta", {{"ventaId", v.id}, {"motivo", "error del mes pasado"}, {"efectivoDevuelto", true}}))
        return;
      v.anulada = true;
      v.dia_anulacion = dia_;
      ++hechos_["anulación de una venta de un mes anterior"];
      for (const auto& l : v.lineas) libro_.productos[l.producto].stock += l.cantidad;
      c.esperado -= v.efectivo;
      if (v.fiado) {
        ++hechos_["anulación de una venta a crédito de un mes anterior"];
        libro_.clientes[v.cliente].saldo -= v.saldo;
        v.saldo = 0;
      }
    }
  }
  std::mt19937_64 azar_mes_;

  // A customer gives back the whole of a sale: a note of credit for an
  // authorised invoice, a return for any other document; neither while the
  // authority still decides on it. The drawer of the window hands back the
  // cash the sale took (a card's share goes back by the card); a receivable
  // is lowered by what it still owes, and what the customer already paid
  // of it comes back in cash.
  void devolver_una(std::mt19937_64& azar) {
    std::vector<size_t> candidatas;
    for (size_t i = 0; i < libro_.ventas.size(); ++i) {
      const auto& v = libro_.ventas[i];
      if (v.anulada || v.devuelta || v.mesa) continue;
      if (v.tarjeta && v.efectivo == 0 && !opciones_.devolver_pagadas_con_tarjeta) continue;
      if (v.retenido > 0 && !opciones_.devolver_retenidas) continue;
      candidatas.push_back(i);
    }
    if (candidatas.empty()) return;
    auto& v = libro_.ventas[candidatas[azar() % candidatas.size()]];
    json items = json::array();
    std::map<size_t, int64_t> cantidades;
    for (const auto& l : v.lineas) cantidades[l.producto] += l.cantidad;
    for (auto [p, n] : cantidades)
      items.push_back({{"producto_id", libro_.productos[p].id}, {"cantidad", n}, {"precio_unitario", 1}});
    const bool nota = v.sri == Sri::Autorizada;
    const std::string comando = nota ? "registrar_nota_credito" : "crear_devolucion_interna";
    const json args = nota ? json{{"nota", {{"venta_id", v.id}, {"motivo", "devuelve todo"}, {"items", items}}}}
                           : json{{"ventaId", v.id}, {"motivo", "devuelve todo"}, {"items", items}};
    if (v.sri == Sri::Pendiente) return rechazado(ventana(), comando, args, "está en proceso en el SRI");
    const Centavos pagado = v.fiado ? v.total - v.saldo - v.retenido : 0;
    const Centavos en_efectivo = v.fiado ? pagado : v.efectivo;
    if (!ventana().abierta || ventana().esperado < en_efectivo) return;
    // One unit more than the sale has left to give back is refused, and
    // moves nothing.
    const auto de_mas = [&](json lista, const std::string& motivo) {
      lista[0]["cantidad"] = lista[0]["cantidad"].get<int64_t>() + 1;
      return nota ? json{{"nota", {{"venta_id", v.id}, {"motivo", motivo}, {"items", lista}}}}
                  : json{{"ventaId", v.id}, {"motivo", motivo}, {"items", lista}};
    };
    rechazado(ventana(), comando, de_mas(items, "devuelve de más"), "supera lo vendido pendiente de devolver");
    // A sale paid in cash whose every product came two or more is given
    // back, one sale in two, in two returns (half, then the rest): together
    // they give back what it charged, never more.
    bool en_dos = !nota && !v.fiado && !v.tarjeta && v.efectivo == v.total && v.id % 2 == 0;
    for (auto [p, n] : cantidades) en_dos = en_dos && n >= 2;
    std::optional<json> r;
    if (en_dos) {
      json mitad = json::array(), resto = json::array();
      for (auto [p, n] : cantidades) {
        mitad.push_back({{"producto_id", libro_.productos[p].id}, {"cantidad", n / 2}, {"precio_unitario", 1}});
        resto.push_back({{"producto_id", libro_.productos[p].id}, {"cantidad", n - n / 2}, {"precio_unitario", 1}});
      }
      auto primera = exigir(ventana(), comando, {{"ventaId", v.id}, {"motivo", "devuelve la mitad"}, {"items", mitad}});
      if (!primera) return;
      rechazado(ventana(), comando, de_mas(resto, "devuelve más que el resto"), "supera lo vendido pendiente de devolver");
      r = exigir(ventana(), comando, {{"ventaId", v.id}, {"motivo", "devuelve el resto"}, {"items", resto}});
      if (!r) return;
      EXPECT_EQ(a_centavos((*primera).value("total", -1.0)) + a_centavos((*r).value("total", -1.0)), v.total)
          << paso_ << ": the two returns of sale " << v.id << " against what it charged";
      ++hechos_["devolución en dos"];
    } else {
      r = exigir(ventana(), comando, args);
      if (!r) return;
      EXPECT_EQ(a_centavos((*r).value("total", -1.0)), v.total) << paso_ << ": total of the note of sale " << v.id;
    }
    v.devuelta = true;
    v.dia_nota = dia_;
    ++hechos_[nota ? "nota de crédito" : "devolución"];
    paso_ += " of sale " + std::to_string(v.id) + " (total " + std::to_string(v.total) + ", cash " +
             std::to_string(v.efectivo) + (v.fiado ? ", on credit owing " + std::to_string(v.saldo) + " withheld " +
                                                         std::to_string(v.retenido)
                                                   : std::string()) +
             ", on " + v.dia + " at " + v.caja + ")";
    for (const auto& l : v.lineas) libro_.productos[l.producto].stock += l.cantidad;
    ventana().esperado -= en_efectivo;
    if (v.fiado) {
      libro_.clientes[v.cliente].saldo -= v.saldo;
      v.saldo = 0;
    }
    if (nota && azar() % 2 == 0) {
      // The note goes to the authority, which authorises it, leaves it in
      // process or returns it; only an authorised one is declared.
      const int64_t nc = (*r)["id"].get<int64_t>();
      const int que = static_cast<int>(azar() % 6);
      if (que < 4) {
        sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
        sri_.autorizacion(AccionSri::responder(
            FakeSri::respuesta_autorizacion("AUTORIZADO", std::to_string(3000000 + nc), kFechaAutorizacion)));
      } else if (que < 5) {
        sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
        sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")));
      } else {
        sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("35", "ARCHIVO NO CUMPLE ESTRUCTURA XML", "")));
      }
      auto e = exigir(ventana(), "emitir_nota_credito_sri", {{"ncId", nc}});
      consultas_en_fondo();
      if (e) {
        EXPECT_EQ((*e)["exito"], que < 4) << paso_ << ": " << e->dump();
        v.nota_autorizada = que < 4;
        v.nota = nc;
        v.nota_sri = que < 4 ? Sri::Autorizada : que < 5 ? Sri::Pendiente : Sri::Rechazada;
        static const char* kNota[] = {"autorizada", "en proceso", "devuelta"};
        ++hechos_[std::string("nota de crédito ") + kNota[que < 4 ? 0 : que < 5 ? 1 : 2]];
      }
    }
  }

  // ------------------------------------------------------------ money in and out

  // An expense paid from the window's drawer (the expenses screen is this
  // installation's own).
  void gastar(Cajero& c, std::mt19937_64& azar) {
    if (!c.es_admin) return;
    const Centavos monto = 50 + static_cast<Centavos>(azar() % 900);
    if (monto > c.esperado) return;
    if (!exigir(c, "crear_gasto", {{"gasto", {{"descripcion", "Compra menor " + paso_}, {"monto", a_dolares(monto)}}}}))
      return;
    c.esperado -= monto;
    libro_.gastado += monto;
    libro_.gastos.push_back({dia_, monto});
  }

  // A withdrawal from the window's drawer (the cash screen's own); some go
  // to the bank account, as a deposit.
  void retirar_efectivo(Cajero& c, std::mt19937_64& azar) {
    if (!c.es_admin) return;
    const Centavos monto = 100 + static_cast<Centavos>(azar() % 2000);
    if (monto > c.esperado) return;
    const bool deposito = azar() % 2 == 0;
    json args = {{"monto", a_dolares(monto)}, {"motivo", deposito ? "Depósito" : "Retiro parcial"}};
    if (deposito) {
      args["bancoId"] = banco_;
      args["referencia"] = "DEP-" + std::to_string(libro_.depositado + monto);
    }
    if (!exigir(c, "registrar_retiro", args)) return;
    c.esperado -= monto;
    if (deposito) libro_.depositado += monto;
    ++hechos_[deposito ? "depósito" : "retiro"];
  }

  void ingresar_efectivo(Cajero& c, std::mt19937_64& azar) {
    if (!c.es_admin) return;
    const Centavos monto = 500 + static_cast<Centavos>(azar() % 1500);
    if (!exigir(c, "registrar_ingreso_caja", {{"monto", a_dolares(monto)}, {"motivo", "Cambio para la caja"}})) return;
    c.esperado += monto;
  }

  // A customer pays part of a debt in cash at the window, or hands in the
  // withholding of an authorised invoice on credit.
  void cobrar_fiado(Cajero& c, std::mt19937_64& azar) {
    if (!c.es_admin) return;
    std::vector<size_t> deudas;
    for (size_t i = 0; i < libro_.ventas.size(); ++i) {
      const auto& v = libro_.ventas[i];
      if (v.fiado && !v.anulada && !v.devuelta && v.saldo > 0 && v.sri != Sri::Pendiente) deudas.push_back(i);
    }
    if (deudas.empty()) return;
    auto& v = libro_.ventas[deudas[azar() % deudas.size()]];
    if (v.sri == Sri::Autorizada && v.retenido == 0 && azar() % 2 == 0) {
      // 1 % of the base as income-tax withholding, at least a cent, never past the balance.
      const Centavos base = v.total - v.iva;
      const Centavos valor = std::min(v.saldo, std::max<Centavos>(1, dividir_mitad_arriba(base, 100)));
      auto r = exigir(c, "registrar_retencion",
                      {{"ventaId", v.id}, {"tipo", "RENTA"}, {"codigoSri", "303"},
                       {"baseImponible", a_dolares(base)}, {"porcentaje", 1.0}, {"valor", a_dolares(valor)},
                       {"numeroComprobante", "001-001-" + std::to_string(100000000 + v.id)},
                       {"fechaEmision", dia_}});
      if (!r) return;
      v.retenido += valor;
      ++hechos_["retención"];
      v.saldo -= valor;
      libro_.clientes[v.cliente].saldo -= valor;
      return;
    }
    const Centavos monto = std::max<Centavos>(1, std::min<Centavos>(v.saldo, 100 + static_cast<Centavos>(azar() % 1000)));
    if (!exigir(c, "registrar_pago_cuenta",
                {{"pago", {{"cuenta_id", v.cuenta}, {"monto", a_dolares(monto)}, {"forma_pago", "EFECTIVO"}}}}))
      return;
    v.saldo -= monto;
    libro_.clientes[v.cliente].saldo -= monto;
    c.esperado += monto;
  }

  // A purchase by hand: stock comes in; on credit the supplier's debt grows
  // by its total (each rate's VAT on its base, half-up); in cash or by
  // transfer it is paid at once.
  void comprar(std::mt19937_64& azar) {
    const size_t i = azar() % productos_comunes_;
    auto& p = libro_.productos[i];
    const int64_t cantidad = 5 + static_cast<int64_t>(azar() % 20);
    const Centavos costo = p.precio / 2 + 1;
    const Centavos base = costo * cantidad;
    const Centavos iva = dividir_mitad_arriba(base * p.iva, 100);
    const int forma = static_cast<int>(azar() % 3);
    json compra = {{"proveedor_id", proveedor_},
                   {"items", json::array({{{"producto_id", p.id},
                                           {"cantidad", cantidad},
                                           {"precio_unitario", a_dolares(costo)},
                                           {"iva_porcentaje", p.iva}}})},
                   {"numero_factura", "001-002-" + std::to_string(100000000 + (++libro_.numero_compra))},
                   {"autorizacion", "1234567890"}};
    // Most come with the supplier's invoice, declared in the month's ATS;
    // some with no voucher at all.
    const bool con_factura = azar() % 4 != 0;
    compra["tipo_documento"] = con_factura ? "FACTURA" : "INFORMAL";
    if (forma == 0) {
      compra["forma_pago"] = "CREDITO";
      compra["es_credito"] = true;
      compra["dias_credito"] = 30;
    } else if (forma == 1) {
      compra["forma_pago"] = "EFECTIVO";
      compra["es_credito"] = false;
    } else {
      compra["forma_pago"] = "TRANSFERENCIA";
      compra["es_credito"] = false;
      compra["banco_id"] = banco_;
    }
    auto r = exigir(ventana(), "registrar_compra", {{"compra", compra}});
    if (!r) return;
    p.stock += cantidad;
    if (forma == 0) libro_.deuda_proveedor += base + iva;
    libro_.compras.push_back({dia_, base, iva, con_factura});
    ++hechos_["compra a mano"];
  }

  // The day `dias` days before today, "yyyy-mm-dd".
  std::string dia_antes(int dias) const {
    const std::time_t t = *reloj::local_a_epoch(dia_ + " 12:00:00") - static_cast<std::time_t>(dias) * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
  }

  // The authority's authorisation reply around a supplier's document, in the
  // envelope `sobre`: its web service's and portal's `autorizacion`, or
  // `Authorization` as its other systems hand it out.
  static std::string en_sobre_del_sri(const std::string& documento, const std::string& clave, const char* sobre) {
    return fmt::format("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<{0}><estado>AUTORIZADO</estado>"
                       "<numeroAutorizacion>{1}</numeroAutorizacion><fechaAutorizacion>2026-03-01T10:00:00-05:00"
                       "</fechaAutorizacion><ambiente>PRODUCCIÓN</ambiente><comprobante><![CDATA[{2}]]></comprobante>"
                       "<mensajes/></{0}>",
                       sobre, clave, documento);
  }

  // A purchase by the supplier's electronic invoice: its XML previewed, its
  // lines matched to the products by code and imported on credit. One in
  // three declares totals a cent below its line (as the authority
  // authorises): the purchase, its payable and the ledger take the
  // invoice's own figures. Some get a withholding voucher. Two in three come
  // authorised in one of the authority's two envelopes, issued one to four
  // days before they are imported (across a month's end too): each is
  // filed under the day it is imported, with its own emission day, and is
  // declared in that month's ATS and VAT report.
  void comprar_por_xml(std::mt19937_64& azar) {
    const size_t i = azar() % productos_comunes_;
    auto& p = libro_.productos[i];
    const int64_t cantidad = 3 + static_cast<int64_t>(azar() % 12);
    const Centavos costo = p.precio / 2 + 2;
    const Centavos base_linea = costo * cantidad;
    const Centavos iva_linea = dividir_mitad_arriba(base_linea * p.iva, 100);
    const bool descuadrada = azar() % 3 == 0;
    const Centavos base = descuadrada ? base_linea - 1 : base_linea;
    const Centavos iva = dividir_mitad_arriba(base * p.iva, 100);
    const int n = ++libro_.numero_compra;
    FacturaSri f = factura_prueba();
    char clave[64];
    std::snprintf(clave, sizeof clave, "%049d", n);
    f.infoTributaria = info_prueba(std::string(clave).replace(0, 8, "99999999"));
    f.infoTributaria.razonSocial = "Distribuidora Andina";
    f.infoTributaria.ruc = "1790012344001";
    f.infoTributaria.estab = "002";
    f.infoTributaria.ptoEmi = "001";
    char secuencial[16];
    std::snprintf(secuencial, sizeof secuencial, "%09d", n);
    f.infoTributaria.secuencial = secuencial;
    // The envelope and the days before follow from the invoice's number, so
    // the run's draws stay as they were.
    const int sobre = n % 3;
    const std::string emision = sobre == 0 ? dia_ : dia_antes(1 + n % 4);
    f.fechaEmision = emision.substr(8, 2) + "/" + emision.substr(5, 2) + "/" + emision.substr(0, 4);
    f.detalles = {linea_prueba(p_codigo(i), p.nombre, static_cast<double>(cantidad), a_dolares(costo), 0, p.iva)};
    f.detalles[0].valor = a_dolares(iva_linea);
    f.totalSinImpuestos = a_dolares(base);
    const char* codigo = p.iva == 0 ? "0" : p.iva == 5 ? "5" : "4";
    f.totalConImpuestos = {{"2", codigo, a_dolares(base), a_dolares(iva)}};
    f.importeTotal = a_dolares(base + iva);
    f.pagos = {{"01", a_dolares(base + iva)}};
    const std::string documento = generar_xml_factura(f);
    const std::string xml = sobre == 0 ? documento
                                       : en_sobre_del_sri(documento, f.infoTributaria.claveAcceso,
                                                          sobre == 1 ? "autorizacion" : "Authorization");
    auto vista = exigir(ventana(), "preview_xml_compra", {{"xmlContenido", xml}});
    if (!vista) return;
    EXPECT_EQ((*vista)["autorizada"], sobre != 0) << paso_ << ": an invoice in the envelope " << sobre;
    if (!(*vista)["items"].is_array() || (*vista)["items"].size() != 1) {
      ADD_FAILURE() << paso_ << ": preview of the supplier's invoice " << vista->dump();
      return;
    }
    const json& l = (*vista)["items"][0];
    EXPECT_EQ(l.value("producto_existente_id", json()), json(p.id)) << paso_ << ": line matched by code " << l.dump();
    json items = json::array({{{"accion", "producto_existente"}, {"producto_id", p.id},
                               {"descripcion", l["descripcion"]}, {"cantidad", l["cantidad"]},
                               {"precio_unitario", l["precio_unitario"]}, {"iva_porcentaje", l["iva_porcentaje"]},
                               {"subtotal", l["subtotal"]}}});
    auto r = exigir(ventana(), "importar_xml_compra",
                    {{"input", {{"proveedor_id", proveedor_}, {"numero_factura", (*vista)["numero_factura"]},
                                {"fecha_emision", (*vista)["fecha_emision"]}, {"items_mapeados", items},
                                {"forma_pago", "CREDITO"}, {"autorizada", (*vista)["autorizada"]},
                                {"estado_sri_xml", (*vista)["estado_sri"]}, {"clave_acceso", (*vista)["clave_acceso"]},
                                {"xml_contenido", xml}}}});
    if (!r) return;
    p.stock += cantidad;
    libro_.deuda_proveedor += base + iva;
    libro_.compras.push_back({dia_, base, iva, true, emision == dia_ ? "" : emision, std::to_string(n)});
    ++hechos_[descuadrada ? "compra por XML con totales propios" : "compra por XML"];
    if (sobre != 0) ++hechos_[sobre == 1 ? "compra por XML autorizada (autorizacion)" : "compra por XML autorizada (Authorization)"];
    if (emision.substr(0, 7) != dia_.substr(0, 7)) ++hechos_["compra por XML emitida el mes anterior"];
    const int64_t compra_id = (*r)["compra_id"].get<int64_t>();
    const std::string de = " FROM compras WHERE id = " + std::to_string(compra_id);
    EXPECT_EQ(sql_text("SELECT tipo_documento || '|' || COALESCE(estado_sri, '-') || '|' || date(fecha) || '|' || "
                       "date(fecha_emision)" + de),
              std::string(sobre != 0 ? "FACTURA|AUTORIZADA|" : "NOTA_VENTA|-|") + dia_ + "|" + emision)
        << paso_ << ": filed under the day it is imported, with its own emission day";
    EXPECT_EQ(a_centavos(sql_num("SELECT subtotal" + de)), base) << paso_ << ": the invoice's own base";
    EXPECT_EQ(a_centavos(sql_num("SELECT total" + de)), base + iva) << paso_ << ": the invoice's own total";
    EXPECT_EQ(a_centavos(sql_num("SELECT saldo FROM cuentas_por_pagar WHERE compra_id = " + std::to_string(compra_id))),
              base + iva)
        << paso_ << ": the payable is the invoice's total";
    if (azar() % 2 == 0) retener(compra_id, base, iva, std::to_string(n), azar);
  }

  // A withholding voucher on a purchase by XML: 1.75 % of income tax and
  // 30 % of its VAT, emitted and authorised, and one in three annulled
  // afterwards. The payable drops by what is withheld and gets it back when
  // the voucher is annulled.
  void retener(int64_t compra_id, Centavos base, Centavos iva, const std::string& secuencial_compra,
               std::mt19937_64& azar) {
    const Centavos renta = dividir_mitad_arriba(base * 175, 10000);
    const Centavos ret_iva = dividir_mitad_arriba(iva * 30, 100);
    json items = json::array({{{"tipo", "RENTA"}, {"codigo_sri", "312"}, {"base_imponible", a_dolares(base)},
                               {"porcentaje", 1.75}, {"valor", a_dolares(renta)}}});
    if (iva > 0)
      items.push_back({{"tipo", "IVA"}, {"codigo_sri", "725"}, {"base_imponible", a_dolares(iva)}, {"porcentaje", 30},
                       {"valor", a_dolares(ret_iva)}});
    auto creada = exigir(ventana(), "contabilidad_crear_retencion",
                         {{"input", {{"compra_id", compra_id}, {"items", items}}}});
    if (!creada) return;
    const int64_t id = (*creada)["id"].get<int64_t>();
    libro_.deuda_proveedor -= renta + (iva > 0 ? ret_iva : 0);
    const std::string autorizacion = fmt::format("{:049d}", 7000000 + id);
    // The supplier's invoice, imported without the authority's envelope, is
    // asked about first: the authority holds it authorised.
    const std::string compra = " FROM compras WHERE id = " + std::to_string(compra_id);
    if (sql_text("SELECT COALESCE(estado_sri, '')" + compra) != "AUTORIZADA")
      sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion(
          "AUTORIZADO", sql_text("SELECT clave_acceso" + compra), kFechaAutorizacion)));
    sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
    // One in four stays with the authority at first: while it decides, the
    // purchase is neither returned nor voided (the voucher may yet be
    // authorised on the whole invoice); asked again, it is authorised.
    if (id % 4 == 1) {
      sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")));
      if (!exigir(ventana(), "contabilidad_emitir_retencion_sri", {{"id", id}})) return;
      consultas_en_fondo();
      const std::string voucher = " FROM retenciones_emitidas WHERE id = " + std::to_string(id);
      EXPECT_EQ(sql_text("SELECT estado_sri" + voucher), "PENDIENTE") << paso_ << ": the voucher in process";
      rechazado(ventana(), "registrar_devolucion_compra",
                {{"input", {{"compra_id", compra_id}, {"items", json::array()}, {"devolver_todo", true}}}},
                "está en proceso en el SRI");
      rechazado(ventana(), "anular_compra", {{"id", compra_id}, {"motivo", "error"}}, "está en proceso en el SRI");
      ++hechos_["devolución de compra con retención en el SRI rechazada"];
    }
    sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", autorizacion, kFechaAutorizacion)));
    auto e = exigir(ventana(), "contabilidad_emitir_retencion_sri", {{"id", id}});
    if (!e) return;
    RetencionSim r;
    r.dia = dia_;
    r.secuencial_compra = secuencial_compra;
    const std::string de = " FROM retenciones_emitidas WHERE id = " + std::to_string(id);
    if (sql_text("SELECT estado_sri" + de) != "AUTORIZADA") {
      ADD_FAILURE() << paso_ << ": the voucher was not authorised: " << e->dump();
      return;
    }
    r.estab = sql_text("SELECT establecimiento" + de);
    r.pto = sql_text("SELECT punto_emision" + de);
    r.sec = std::to_string(sql_int("SELECT CAST(secuencial AS INTEGER)" + de));
    r.autorizacion = sql_text("SELECT autorizacion_sri" + de);
    if (azar() % 3 == 0 && exigir(ventana(), "contabilidad_anular_retencion", {{"id", id}, {"motivo", "valores errados"}})) {
      r.anulada = true;
      libro_.deuda_proveedor += renta + (iva > 0 ? ret_iva : 0);
    }
    ++hechos_[r.anulada ? "retención anulada" : "retención"];
    libro_.retenciones.push_back(std::move(r));
  }
  // A table's order at the window: its lines, perhaps an advance in cash
  // (held in the drawer, the shop's only once the order is charged), then
  // the bill charged whole or split in parts, each part a sale paid in cash.
  // The parts' sales add up to the order's figures.
  void pedido_de_mesa(std::mt19937_64& azar) {
    if (!ventana().abierta) return;
    std::vector<LineaSim> lineas;
    const int n = 1 + static_cast<int>(azar() % 3);
    for (int i = 0; i < n; ++i) {
      LineaSim l{static_cast<size_t>(azar() % productos_comunes_), 1 + static_cast<int64_t>(azar() % 4)};
      const auto& p = libro_.productos[l.producto];
      bool repetida = false;
      for (const auto& o : lineas)
        repetida = repetida || o.producto == l.producto ||
                   (!opciones_.varias_lineas_por_tarifa && libro_.productos[o.producto].iva == p.iva);
      if (repetida || p.stock < l.cantidad) continue;
      lineas.push_back(l);
    }
    if (lineas.empty()) return;
    const int64_t mesa = mesas_[azar() % mesas_.size()];
    auto abierto = exigir(ventana(), "rest_abrir_pedido", {{"mesaId", mesa}, {"meseroNombre", "Ana"}, {"comensales", 3}});
    if (!abierto) return;
    const int64_t pedido = abierto->get<int64_t>();
    // Every fourth order (by its number, so the run's random choices stay as
    // they were) also takes a speaker, while any is left.
    const size_t parlante = productos_comunes_;
    if (pedido % 4 == 1 && libro_.productos[parlante].stock > 0 &&
        (opciones_.varias_lineas_por_tarifa ||
         std::none_of(lineas.begin(), lineas.end(), [&](const LineaSim& l) {
           return libro_.productos[l.producto].iva == libro_.productos[parlante].iva;
         })))
      lineas.push_back({parlante, 1});
    for (const auto& l : lineas)
      if (!exigir(ventana(), "rest_agregar_item",
                  {{"pedidoId", pedido}, {"productoId", libro_.productos[l.producto].id}, {"cantidad", l.cantidad}}))
        return;
    const Cifras f = cifras_de(lineas);
    auto d = exigir(ventana(), "rest_obtener_pedido", {{"id", pedido}});
    if (!d) return;
    EXPECT_EQ(a_centavos((*d)["total"].get<double>()), f.total) << paso_ << ": total of table order " << pedido;
    Centavos abono = 0;
    if (azar() % 2 == 0 && f.total >= 200) {
      abono = 100 + static_cast<Centavos>(azar() % static_cast<uint64_t>(f.total - 150));
      if (!exigir(ventana(), "rest_registrar_abono", {{"pedidoId", pedido}, {"monto", a_dolares(abono)}, {"formaPago", "EFECTIVO"}}))
        return;
      ++hechos_["abono de mesa"];
      ventana().esperado += abono;  // cash in the drawer from the moment it is taken
      comprobar_el_paso();
    }
    VentaSim v;
    v.caja = ventana().nombre;
    v.dia = dia_;
    v.lineas = lineas;
    v.total = f.total;
    v.iva = f.iva;
    v.tasas = f.tasas;
    v.efectivo = f.total;
    v.mesa = true;
    const int partes = 2 + static_cast<int>(azar() % 3);
    const std::string antes = std::to_string(sql_int("SELECT COALESCE(MAX(id), 0) FROM ventas"));
    if (azar() % 2 == 0 && f.total - abono >= 100 * partes) {
      auto ps = exigir(ventana(), "rest_dividir_cuenta", {{"pedidoId", pedido}, {"nPartes", partes}});
      if (!ps) return;
      Centavos suma = 0;
      for (const auto& parte : *ps) suma += a_centavos(parte["total"].get<double>());
      EXPECT_EQ(suma, f.total - abono) << paso_ << ": the parts of table order " << pedido;
      for (const auto& parte : *ps) {
        json cobro = {{"subcuentaId", parte["id"]}, {"formaPago", "EFECTIVO"}};
        // A part that takes the speaker whole is charged with its serial.
        if (!parte["por_serie"].empty()) cobro["series"] = series_de(parte["por_serie"]);
        if (!exigir(ventana(), "rest_marcar_subcuenta_cobrada", cobro)) return;
      }
      v.partes = partes;
      ++hechos_[lineas.back().producto == parlante ? "cuenta dividida con un parlante por serie" : "cuenta dividida"];
    } else {
      // Some orders with a cash advance pay the rest by card (every other
      // order, so the run's random choices stay as they were): only the
      // advance is cash in the drawer.
      const bool con_tarjeta = abono > 0 && pedido % 2 == 0;
      json cobro = {{"pedidoId", pedido}, {"formaPago", con_tarjeta ? "TARJETA" : "EFECTIVO"},
                    {"montoRecibido", a_dolares(f.total - abono)}};
      if (lineas.back().producto == parlante)
        cobro["series"] = series_de(json::array({{{"producto_id", libro_.productos[parlante].id}, {"unidades", 1}}}));
      if (!exigir(ventana(), "rest_cerrar_pedido", cobro)) return;
      if (con_tarjeta) {
        v.efectivo = abono;
        v.tarjeta = true;
      }
      ++hechos_[con_tarjeta ? "pedido de mesa con abono y el resto con tarjeta" : "pedido de mesa"];
    }
    EXPECT_EQ(a_centavos(sql_num("SELECT COALESCE(SUM(total), 0) FROM ventas WHERE id > " + antes)), f.total)
        << paso_ << ": the sales of table order " << pedido;
    EXPECT_EQ(a_centavos(sql_num("SELECT COALESCE(SUM(iva), 0) FROM ventas WHERE id > " + antes)), f.iva)
        << paso_ << ": the VAT of the sales of table order " << pedido;
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas WHERE id > " + antes), v.partes) << paso_ << ": sales of table order";
    v.id = sql_int("SELECT COALESCE(MIN(id), 0) FROM ventas WHERE id > " + antes);
    for (const auto& l : lineas) libro_.productos[l.producto].stock -= l.cantidad;
    ventana().esperado += v.efectivo - abono;
    asentar(std::move(v), 0);
  }

  // The serials of the units sold by serial a charge takes (per product, as
  // a part of a split bill lists them), the first ones available, as the
  // picker offers them.
  json series_de(const json& por_serie) {
    json out = json::array();
    for (const auto& u : por_serie) {
      const int64_t id = u["producto_id"].get<int64_t>();
      auto disponibles = exigir(ventana(), "series_disponibles", {{"productoId", id}});
      json seriales = json::array();
      const auto n = static_cast<size_t>(std::llround(u["unidades"].get<double>()));
      for (size_t i = 0; disponibles && i < n && i < disponibles->size(); ++i) seriales.push_back((*disponibles)[i]["serial"]);
      out.push_back({{"producto_id", id}, {"seriales", seriales}});
    }
    return out;
  }

  // The repair shop at the window: an order received with its parts, cash
  // advanced on it (the drawer's at once), then charged (its sale applies
  // the advances and the customer pays the rest in cash) or cancelled (the
  // advances go back from the drawer).
  void orden_de_servicio(std::mt19937_64& azar) {
    if (!ventana().abierta) return;
    auto& ordenes = libro_.ordenes;
    const int que = static_cast<int>(azar() % 4);
    if (ordenes.empty() || que == 0) {
      OrdenSim o;
      const int n = 1 + static_cast<int>(azar() % 2);
      for (int i = 0; i < n; ++i) {
        LineaSim l{static_cast<size_t>(azar() % productos_comunes_), 1 + static_cast<int64_t>(azar() % 2)};
        const auto& p = libro_.productos[l.producto];
        bool repetida = false;
        for (const auto& x : o.lineas)
          repetida = repetida || x.producto == l.producto ||
                     (!opciones_.varias_lineas_por_tarifa && libro_.productos[x.producto].iva == p.iva);
        if (!p.incluye_iva && !repetida) o.lineas.push_back(l);
      }
      if (o.lineas.empty()) return;
      auto r = exigir(ventana(), "crear_orden_servicio",
                      {{"orden", {{"equipo_descripcion", "Licuadora " + std::to_string(ordenes.size() + 1)},
                                  {"problema_reportado", "No enciende"},
                                  {"cliente_id", libro_.clientes[azar() % libro_.clientes.size()].id}}}});
      if (!r) return;
      o.id = r->get<int64_t>();
      for (const auto& l : o.lineas) {
        const auto& p = libro_.productos[l.producto];
        if (!exigir(ventana(), "st_agregar_item_orden",
                    {{"ordenId", o.id}, {"productoId", p.id}, {"descripcion", p.nombre}, {"cantidad", l.cantidad},
                     {"precioUnitario", a_dolares(p.precio)}, {"ivaPorcentaje", p.iva}, {"esServicio", false}}))
          return;
      }
      o.total = cifras_de(o.lineas).total;
      auto t = exigir(ventana(), "st_total_orden", {{"ordenId", o.id}});
      if (t) {
        EXPECT_EQ(a_centavos((*t)["total"].get<double>()), o.total) << paso_ << ": total of repair order " << o.id;
      }
      ordenes.push_back(o);
      ++hechos_["orden de servicio"];
      return;
    }
    const size_t k = azar() % ordenes.size();
    OrdenSim& o = ordenes[k];
    if (que == 1 && o.abonado < o.total) {
      const Centavos monto = 1 + static_cast<Centavos>(azar() % static_cast<uint64_t>(o.total - o.abonado));
      if (!exigir(ventana(), "st_recibir_abono", {{"ordenId", o.id}, {"monto", a_dolares(monto)}, {"formaPago", "EFECTIVO"}}))
        return;
      o.abonado += monto;
      ventana().esperado += monto;
      ++hechos_["abono de orden"];
      return;
    }
    if (que == 2) {
      if (o.abonado > ventana().esperado) return;
      if (!exigir(ventana(), "st_cancelar_orden", {{"ordenId", o.id}})) return;
      ventana().esperado -= o.abonado;
      ordenes.erase(ordenes.begin() + static_cast<std::ptrdiff_t>(k));
      ++hechos_["orden cancelada"];
      return;
    }
    for (const auto& l : o.lineas)
      if (libro_.productos[l.producto].stock < l.cantidad) return;
    json cobro = {{"ordenId", o.id}};
    if (o.total > o.abonado) cobro["montoRecibido"] = a_dolares(o.total - o.abonado);
    auto r = exigir(ventana(), "cobrar_orden_servicio", cobro);
    if (!r) return;
    VentaSim v;
    v.id = r->get<int64_t>();
    v.caja = ventana().nombre;
    v.dia = dia_;
    v.lineas = o.lineas;
    const Cifras f = cifras_de(o.lineas);
    v.total = f.total;
    v.iva = f.iva;
    v.tasas = f.tasas;
    v.efectivo = f.total - o.abonado;
    v.mesa = true;
    EXPECT_EQ(a_centavos(sql_num("SELECT total FROM ventas WHERE id = " + std::to_string(v.id))), v.total)
        << paso_ << ": sale of repair order " << o.id;
    EXPECT_EQ(a_centavos(sql_num("SELECT iva FROM ventas WHERE id = " + std::to_string(v.id))), v.iva)
        << paso_ << ": VAT of the sale of repair order " << o.id;
    for (const auto& l : o.lineas) libro_.productos[l.producto].stock -= l.cantidad;
    ventana().esperado += v.efectivo;
    asentar(std::move(v), 0);
    ordenes.erase(ordenes.begin() + static_cast<std::ptrdiff_t>(k));
    ++hechos_["orden cobrada"];
  }

  // Delivery notes at the window: registered for a customer (no stock
  // moves), delivered whole or in part (what was received leaves the stock),
  // or refused, and a delivered one turned into a cash sale, which may then
  // be voided like any other.
  void guia_de_remision(std::mt19937_64& azar) {
    auto& guias = libro_.guias;
    if (guias.empty() || azar() % 3 == 0) {
      GuiaSim g;
      json items = json::array();
      const int n = 1 + static_cast<int>(azar() % 2);
      for (int i = 0; i < n; ++i) {
        LineaSim l{static_cast<size_t>(azar() % productos_comunes_), 2 + static_cast<int64_t>(azar() % 5)};
        const auto& p = libro_.productos[l.producto];
        bool repetida = false;
        for (const auto& x : g.lineas)
          repetida = repetida || x.producto == l.producto ||
                     (!opciones_.varias_lineas_por_tarifa && libro_.productos[x.producto].iva == p.iva);
        if (p.incluye_iva || repetida) continue;
        g.lineas.push_back(l);
        items.push_back(linea(p.id, static_cast<double>(l.cantidad), a_dolares(p.precio), p.iva));
      }
      if (g.lineas.empty()) return;
      json v = pedido(items, "EFECTIVO");
      v["cliente_id"] = libro_.clientes[azar() % libro_.clientes.size()].id;
      auto r = exigir(ventana(), "guardar_guia_remision", {{"venta", v}});
      if (!r) return;
      g.id = (*r)["venta"]["id"].get<int64_t>();
      EXPECT_EQ(a_centavos((*r)["venta"]["total"].get<double>()), cifras_de(g.lineas).total)
          << paso_ << ": total of delivery note " << g.id;
      guias.push_back(g);
      ++hechos_["guía"];
      return;
    }
    size_t k = azar() % guias.size();
    // A guide the authority holds is delivered in part now and then: its
    // signed lines stay, and what arrived is what leaves stock and is sold.
    const auto sellada = [&](const GuiaSim& x) {
      return sql_int("SELECT COALESCE(estado_sri, '') = 'AUTORIZADA' OR (estado_sri = 'PENDIENTE' AND xml_firmado IS "
                     "NOT NULL) FROM ventas WHERE id = " + std::to_string(x.id)) != 0;
    };
    for (size_t i = 0; i < guias.size(); ++i)
      if (!guias[i].entregada && sellada(guias[i]) && k % 2 == 0) k = i;
    GuiaSim& g = guias[k];
    if (!g.entregada) {
      if (azar() % 5 == 0) {
        if (!exigir(ventana(), "cambiar_estado_guia", {{"guiaId", g.id}, {"nuevoEstado", "RECHAZADA"}})) return;
        guias.erase(guias.begin() + static_cast<std::ptrdiff_t>(k));
        ++hechos_["guía rechazada"];
        return;
      }
      // Sometimes fewer units of the first line arrive.
      json recibidos = json::array();
      std::vector<LineaSim> entregado = g.lineas;
      const bool fija = sellada(g);
      const auto guardadas = [&] {
        return sql_text("SELECT group_concat(producto_id || 'x' || cantidad, ';') FROM (SELECT * FROM venta_detalles "
                        "WHERE venta_id = " + std::to_string(g.id) + " ORDER BY id)");
      };
      const std::string firmadas = guardadas();
      if (azar() % 2 == 0 || fija) entregado[0].cantidad -= 1 + static_cast<int64_t>(azar() % static_cast<uint64_t>(entregado[0].cantidad - 1));
      for (const auto& l : entregado) {
        if (libro_.productos[l.producto].stock < l.cantidad) return;
        recibidos.push_back({{"producto_id", libro_.productos[l.producto].id}, {"cantidad", l.cantidad}});
      }
      if (!exigir(ventana(), "cambiar_estado_guia",
                  {{"guiaId", g.id}, {"nuevoEstado", "ENTREGADA"}, {"itemsRecibidos", recibidos}}))
        return;
      for (const auto& l : entregado) libro_.productos[l.producto].stock -= l.cantidad;
      if (fija) {
        EXPECT_EQ(guardadas(), firmadas) << paso_ << ": the signed lines of delivery note " << g.id << " changed";
        if (entregado[0].cantidad != g.lineas[0].cantidad) ++hechos_["guía autorizada entregada en parte"];
      }
      g.lineas = entregado;
      g.entregada = true;
      ++hechos_["guía entregada"];
      return;
    }
    if (!ventana().abierta) return;
    const Cifras f = cifras_de(g.lineas);
    auto r = exigir(ventana(), "convertir_guia_a_venta",
                    {{"guiaId", g.id}, {"formaPago", "EFECTIVO"}, {"montoRecibido", a_dolares(f.total)}});
    if (!r) return;
    VentaSim v;
    v.id = (*r)["venta"]["id"].get<int64_t>();
    v.caja = ventana().nombre;
    v.dia = dia_;
    v.lineas = g.lineas;
    v.total = f.total;
    v.iva = f.iva;
    v.tasas = f.tasas;
    v.efectivo = f.total;
    EXPECT_EQ(a_centavos((*r)["venta"]["total"].get<double>()), v.total) << paso_ << ": sale of delivery note " << g.id;
    ventana().esperado += v.efectivo;
    asentar(std::move(v), 0);
    guias.erase(guias.begin() + static_cast<std::ptrdiff_t>(k));
    ++hechos_["guía convertida en venta"];
  }

  static std::string p_codigo(size_t i) { return "SIM-" + std::to_string(i + 1); }

  // The closing summary of a drawer's session gives the ledger's sales of
  // it: every sale not voided, what came by card and what was sold on credit.
  void resumen_de_la_sesion(const Cajero& c, int64_t caja_id) {
    const size_t k = static_cast<size_t>(&c - cajeros_.data());
    Centavos total = 0, fiado = 0;
    int64_t n = 0;
    for (const auto& v : libro_.ventas) {
      if (v.cajon != k || v.sesion != c.sesion || v.anulada) continue;
      total += v.total;
      n += v.partes;
      if (v.fiado) fiado += v.total;
    }
    auto r = exigir(ventana(), "obtener_resumen_caja", {{"cajaId", caja_id}});
    if (!r) return;
    EXPECT_EQ(a_centavos((*r)["total_ventas"].get<double>()), total) << paso_ << ": sales of the session of " << c.nombre;
    EXPECT_EQ((*r)["num_ventas"].get<int64_t>(), n) << paso_ << ": number of sales of the session of " << c.nombre;
    EXPECT_EQ(a_centavos((*r)["total_fiado"].get<double>()), fiado) << paso_ << ": credit sales of the session of " << c.nombre;
  }

  void cerrar_cajas() {
    for (auto& c : cajeros_) {
      if (!c.abierta || !c.cajon_propio()) continue;
      auto r = exigir(c, "cerrar_caja", {{"montoReal", a_dolares(c.esperado)}});
      c.abierta = false;
      if (!r) continue;
      EXPECT_EQ(a_centavos((*r)["caja"].value("monto_esperado", -1.0)), c.esperado)
          << paso_ << ": expected cash at closing of " << c.nombre;
      EXPECT_EQ(a_centavos((*r)["caja"].value("diferencia", -1.0)), 0) << paso_ << ": closing of " << c.nombre;
      resumen_de_la_sesion(c, (*r)["caja"]["id"].get<int64_t>());
    }
  }

  // ------------------------------------------------------------ the backup

  void respaldar() {
    if (!exigir(ventana(), "crear_respaldo", {{"nombre", "simulacion.db"}})) return;
    respaldo_ = libro_;
    respaldo_.esperado.clear();
    respaldo_.abierta.clear();
    respaldo_.sesion.clear();
    for (const auto& c : cajeros_) {
      respaldo_.esperado.push_back(c.esperado);
      respaldo_.sesion.push_back(c.sesion);
      respaldo_.abierta.push_back(c.abierta);
    }
    ciclo_respaldo_ = ciclo_;
    hay_respaldo_ = true;
  }

  // The backup comes back: the program starts again on it, every door signs
  // in again, and the ledger is what it was when the backup was taken.
  void restaurar() {
    if (!exigir(ventana(), "restaurar_respaldo", {{"respaldo", "simulacion.db"}})) return;
    detener_servidor();
    reiniciar();
    sesion_admin();
    arrancar_servidor();
    libro_ = respaldo_;
    ciclo_ = ciclo_respaldo_;
    for (size_t i = 0; i < cajeros_.size(); ++i) {
      cajeros_[i].esperado = libro_.esperado[i];
      cajeros_[i].sesion = libro_.sesion[i];
      cajeros_[i].abierta = libro_.abierta[i];
    }
    fondo_.clear();
    consultas_en_fondo();
    // The copy holds the till's session of that time, whose secret the till
    // no longer has (it signed in again since): an administrator takes the
    // till over, as the refusal asks.
    ASSERT_TRUE(cajeros_[1].llamar("iniciar_sesion", {{"pin", "8526"}}));
    iniciar_sesion_de_la_caja_de_red();
    iniciar_sesion_del_telefono();
    hay_respaldo_ = false;
    restaurado_ = true;
    historia_restaurada_ = true;
    ++hechos_["respaldo restaurado"];
  }

  // ------------------------------------------------------------ invariants

  // Every stored amount is in cents.
  void montos_en_centavos() {
    static const char* kMontos[][2] = {
        {"ventas", "total"},          {"ventas", "iva"},           {"ventas", "subtotal_sin_iva"},
        {"ventas", "subtotal_con_iva"}, {"ventas", "descuento"},    {"ventas", "cambio"},
        {"venta_detalles", "subtotal"}, {"pagos_venta", "monto"},  {"caja", "monto_esperado"},
        {"caja", "monto_ventas"},     {"caja", "diferencia"},      {"retiros_caja", "monto"},
        {"gastos", "monto"},          {"cuentas_por_cobrar", "saldo"}, {"pagos_cuenta", "monto"},
        {"compras", "subtotal"},      {"compras", "iva"},          {"compras", "total"},
        {"cuentas_por_pagar", "saldo"}, {"notas_credito", "total"}, {"notas_credito", "iva"},
        {"notas_credito", "subtotal_sin_iva"}, {"notas_credito", "subtotal_con_iva"},
        {"notas_credito", "monto_efectivo_devuelto"}, {"nota_credito_detalles", "subtotal"},
        {"retenciones_recibidas", "valor"},
    };
    for (const auto& m : kMontos) {
      const std::string t = m[0], col = m[1];
      const int64_t n = sql_int("SELECT COUNT(*) FROM " + t + " WHERE " + col + " IS NOT NULL AND ABS(" + col +
                                " * 100 - ROUND(" + col + " * 100)) > 1e-6");
      if (n != 0)
        ADD_FAILURE() << paso_ << ": " << n << " rows of " << t << "." << col << " not in cents, e.g. "
                      << sql_text("SELECT CAST(" + col + " AS TEXT) FROM " + t + " WHERE ABS(" + col +
                                  " * 100 - ROUND(" + col + " * 100)) > 1e-6 LIMIT 1");
    }
  }

  // The stock of every product equals the ledger's exactly (it is kept in
  // thousandths, so whole units stay whole), and its kardex runs without a
  // gap from movement to movement up to it. Four statements for all the
  // products, as (product id, figure) pairs.
  void stock_y_kardex() {
    const auto pares = [this](const std::string& q) {
      std::map<int64_t, double> m;
      std::istringstream in(sql_text("SELECT COALESCE(group_concat(x, ' '), '') FROM (" + q + ")"));
      for (std::string par; in >> par;) {
        const auto dos = par.find(':');
        m[std::stoll(par.substr(0, dos))] = std::stod(par.substr(dos + 1));
      }
      return m;
    };
    const auto stock = pares("SELECT id || ':' || printf('%.17g', stock_actual) AS x FROM productos");
    const auto series = pares(
        "SELECT producto_id || ':' || COUNT(*) AS x FROM numeros_serie WHERE estado = 'DISPONIBLE' GROUP BY producto_id");
    const auto ultimo = pares(
        "SELECT producto_id || ':' || printf('%.17g', stock_nuevo) AS x FROM movimientos_inventario WHERE id IN "
        "(SELECT MAX(id) FROM movimientos_inventario GROUP BY producto_id)");
    const auto saltos = pares(
        "SELECT producto_id || ':' || COUNT(*) AS x FROM (SELECT producto_id, stock_anterior, LAG(stock_nuevo) OVER "
        "(PARTITION BY producto_id ORDER BY id) AS previo FROM movimientos_inventario) WHERE previo IS NOT NULL AND "
        "ABS(stock_anterior - previo) > 1e-9 GROUP BY producto_id");
    const auto de = [](const std::map<int64_t, double>& m, int64_t id, double si_no) {
      const auto it = m.find(id);
      return it == m.end() ? si_no : it->second;
    };
    for (const auto& p : libro_.productos) {
      const double en_stock = de(stock, p.id, -1);
      EXPECT_EQ(en_stock, static_cast<double>(p.stock))
          << paso_ << ": stock of " << p.nombre << " is " << fmt::format("{:.17g}", en_stock) << ", not " << p.stock;
      if (p.por_serie) {
        EXPECT_EQ(de(series, p.id, 0), static_cast<double>(p.stock)) << paso_ << ": available serials of " << p.nombre;
      }
      EXPECT_EQ(de(saltos, p.id, 0), 0) << paso_ << ": kardex of " << p.nombre << " has a gap";
      const double fin = de(ultimo, p.id, static_cast<double>(p.stock));
      EXPECT_EQ(fin, static_cast<double>(p.stock))
          << paso_ << ": kardex of " << p.nombre << " ends at " << fmt::format("{:.17g}", fin) << ", not " << p.stock;
    }
  }

  // Each open drawer expects what the ledger expects, as its own cashier reads it.
  void efectivo_esperado() {
    // The history, read at the window once, shows each open drawer with the same one figure.
    std::optional<json> sesiones;
    for (auto& c : cajeros_) {
      const Cajero& k = cajeros_[c.cajon];
      if (!k.abierta) continue;
      auto r = exigir(c, "obtener_caja_abierta", json::object());
      if (!r) continue;
      ASSERT_TRUE(r->is_object()) << paso_ << ": " << c.nombre << " sees no open drawer";
      EXPECT_EQ(a_centavos(r->value("monto_esperado", -1.0)), k.esperado)
          << paso_ << ": expected cash of " << c.nombre;
      if (!sesiones) sesiones = exigir(ventana(), "listar_sesiones_caja", json::object());
      if (!sesiones) continue;
      bool vista = false;
      for (const auto& s : *sesiones) {
        if (s.value("id", int64_t{0}) != (*r)["id"].get<int64_t>()) continue;
        vista = true;
        EXPECT_EQ(a_centavos(s.value("monto_esperado", -1.0)), k.esperado)
            << paso_ << ": expected cash of " << c.nombre << " in the history";
      }
      EXPECT_TRUE(vista) << paso_ << ": the history lists no open drawer of " << c.nombre;
    }
  }

  void saldos() {
    for (const auto& cl : libro_.clientes) {
      EXPECT_EQ(a_centavos(sql_num("SELECT COALESCE(SUM(saldo), 0) FROM cuentas_por_cobrar WHERE cliente_id = " +
                                   std::to_string(cl.id) + " AND estado <> 'ANULADA'")),
                cl.saldo)
          << paso_ << ": balance of customer " << cl.id;
    }
    EXPECT_EQ(a_centavos(sql_num("SELECT COALESCE(SUM(saldo), 0) FROM cuentas_por_pagar WHERE proveedor_id = " +
                                 std::to_string(proveedor_))),
              libro_.deuda_proveedor)
        << paso_ << ": debt to the supplier";
    EXPECT_EQ(a_centavos(sql_num("SELECT COALESCE(SUM(monto), 0) FROM retiros_caja WHERE banco_id = " +
                                 std::to_string(banco_))),
              libro_.depositado)
        << paso_ << ": deposits to the bank";
  }

  // What the authority holds of each sale is what the ledger says it was
  // told; no sale voided or given back stands authorised without its note
  // of credit; no number of a series is on two documents, nor on one and
  // among the numbers given up.
  void documentos() {
    static const char* kEstado[] = {"", "AUTORIZADA", "PENDIENTE", "RECHAZADA"};
    for (const auto& v : libro_.ventas) {
      if (v.sri == Sri::Ninguno) continue;
      EXPECT_EQ(sql_text("SELECT COALESCE(estado_sri, '') FROM ventas WHERE id = " + std::to_string(v.id)),
                kEstado[static_cast<int>(v.sri)])
          << paso_ << ": state with the authority of sale " << v.id;
    }
    for (const auto& v : libro_.ventas) {
      if (v.nota_sri == Sri::Ninguno) continue;
      EXPECT_EQ(sql_text("SELECT COALESCE(estado_sri, '') FROM notas_credito WHERE id = " + std::to_string(v.nota)),
                kEstado[static_cast<int>(v.nota_sri)])
          << paso_ << ": state with the authority of note of credit " << v.nota;
    }
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas v WHERE (v.anulada = 1 OR v.estado = 'DEVUELTA') AND "
                      "v.estado_sri = 'AUTORIZADA' AND NOT EXISTS (SELECT 1 FROM notas_credito n WHERE n.venta_id = v.id)"),
              0)
        << paso_ << ": a sale voided or given back stands authorised without a note of credit";
    // A sale row holds an invoice's number or a guide's, each of its own serie.
    struct Numeros {
      const char *tabla, *col, *serie;
    };
    for (const auto& [tabla, col, serie] :
         {Numeros{"ventas", "numero_factura", "tipo_estado = 'GUIA_REMISION'"}, Numeros{"notas_credito", "numero", "''"},
          Numeros{"notas_credito", "numero_factura_nc", "''"}}) {
      const std::string t = tabla, c = col, k = serie;
      EXPECT_EQ(sql_text("SELECT COALESCE(group_concat(" + c + "), '') FROM (SELECT " + c + " FROM " + t + " WHERE " + c +
                         " IS NOT NULL AND " + c + " <> '' GROUP BY " + c + ", " + k + " HAVING COUNT(*) > 1)"),
                "")
          << paso_ << ": numbers of " << t << "." << c << " on two documents";
    }
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM pos_sri_numeros_descartados d JOIN ventas v ON v.numero_factura = d.numero "
                      "AND d.cod_doc = CASE WHEN v.tipo_estado = 'GUIA_REMISION' THEN '06' ELSE '01' END"),
              0)
        << paso_ << ": an invoice carries a number given up";
  }

  // One number, one document, across every series: an electronic number
  // (its document code, environment, establishment and point) is on one
  // document only, whichever table holds it; a note lists the number it was
  // authorised with; each electronic series runs from its first number to
  // the one before its counter with no gap (the numbers given up to the
  // authority included), so nothing else (an internal return) takes a number
  // from it; and the till's sales are numbered on its own point.
  // Where the run finds the electronic numbers of a kind of document, and the
  // counter they are drawn from (its test-environment twin ends in _PRUEBAS):
  // one part of a query of (cod, amb, numero, doc). Invoices and guides share
  // the sales' table and are told apart by their key. A kind added to the
  // table of a document's life without its place here fails the run.
  struct SerieSim {
    std::string numeros;
    std::string contador;
  };
  static std::optional<SerieSim> serie_de(reglas::TipoDocumento t, const std::string& ambiente) {
    using T = reglas::TipoDocumento;
    const std::string ventas = R"(
        SELECT SUBSTR(clave_acceso, 9, 2) AS cod, SUBSTR(clave_acceso, 24, 1) AS amb, numero_factura AS numero,
               'venta ' || id AS doc
          FROM ventas WHERE numero_factura IS NOT NULL AND clave_acceso IS NOT NULL)";
    // A document of its own table, numbered when it is signed.
    const auto propia = [](std::string_view cod, const char* tabla) {
      return fmt::format("SELECT '{0}' AS cod, SUBSTR(clave_acceso, 24, 1) AS amb, numero_factura AS numero, "
                         "'{1} ' || id AS doc FROM {1} "
                         "WHERE numero_factura IS NOT NULL AND clave_acceso IS NOT NULL",
                         cod, tabla);
    };
    switch (t) {
      case T::Factura: return SerieSim{ventas, "FACTURA"};
      case T::GuiaRemision: return SerieSim{ventas, "GUIA_REMISION"};
      // Notes by their key or, not yet emitted, by the environment they will
      // be emitted in.
      case T::NotaCredito:
        return SerieSim{R"(
        SELECT '04' AS cod, COALESCE(SUBSTR(clave_acceso, 24, 1), ')" + ambiente + R"(') AS amb, numero AS numero,
               'nota ' || id AS doc
          FROM notas_credito WHERE numero NOT LIKE 'DEV-%'
        UNION ALL
        SELECT '04', SUBSTR(clave_acceso, 24, 1), numero_factura_nc, 'nota ' || id
          FROM notas_credito WHERE numero_factura_nc IS NOT NULL AND clave_acceso IS NOT NULL)",
                        "NOTA_CREDITO"};
      case T::NotaDebito: return SerieSim{propia("05", "notas_debito"), "NOTA_DEBITO"};
      case T::LiquidacionCompra: return SerieSim{propia("03", "liquidaciones_compra"), "LIQUIDACION"};
      case T::ComprobanteRetencion: return SerieSim{propia("07", "retenciones_emitidas"), "RETENCION"};
      case T::DevolucionInterna: return std::nullopt;  // no electronic series: its numbers are DEV-…
    }
    return std::nullopt;
  }

  void una_numeracion() {
    // Every electronic number held, by the document that holds it, for every
    // kind of document the business sends to the authority.
    const std::string ambiente =
        sql_text("SELECT CASE WHEN value = 'produccion' THEN '2' ELSE '1' END FROM config WHERE key = 'sri_ambiente'");
    std::map<std::string, std::string> contador;  // the authority's code: its counter
    std::set<std::string> partes;
    for (const auto t : reglas::kTiposDocumento) {
      const auto& fila = reglas::fila_ciclo(t);
      auto serie = serie_de(t, ambiente);
      if (fila.cod_doc.empty()) continue;
      if (!serie) {
        ADD_FAILURE() << "the run does not know where the numbers of a " << fila.nombre << " are";
        continue;
      }
      contador[std::string(fila.cod_doc)] = serie->contador;
      partes.insert(serie->numeros);
    }
    std::string numeros;
    for (const auto& p : partes) numeros += (numeros.empty() ? "" : "\n        UNION ALL\n") + p;
    EXPECT_EQ(sql_text("SELECT COALESCE(group_concat(cod || '/' || amb || ' ' || numero, ', '), '') FROM (SELECT cod, "
                       "amb, numero FROM (" + numeros + ") GROUP BY cod, amb, numero HAVING COUNT(DISTINCT doc) > 1)"),
              "")
        << paso_ << ": one number of a series on two documents";
    EXPECT_EQ(sql_text("SELECT COALESCE(group_concat(numero || ' / ' || numero_factura_nc, ', '), '') FROM notas_credito "
                       "WHERE numero_factura_nc IS NOT NULL AND numero <> numero_factura_nc"),
              "")
        << paso_ << ": a note lists another number than the one it was numbered with by the authority";
    // Each series: its numbers (given up ones too) against its counter.
    const std::string usados = "SELECT cod, amb, SUBSTR(numero, 1, 7) AS punto, CAST(SUBSTR(numero, 9) AS INTEGER) AS n "
                               "FROM (" + numeros + ") UNION SELECT cod_doc, ambiente, SUBSTR(numero, 1, 7), "
                               "CAST(SUBSTR(numero, 9) AS INTEGER) FROM pos_sri_numeros_descartados";
    auto st_series = [&] {
      std::vector<std::tuple<std::string, std::string, std::string, int64_t, int64_t, int64_t>> out;
      auto db = ctx_.db->lock();
      auto st = db->prepare("SELECT cod, amb, punto, MIN(n), MAX(n), COUNT(DISTINCT n) FROM (" + usados +
                            ") GROUP BY cod, amb, punto");
      while (st.step()) out.emplace_back(st.text(0), st.text(1), st.text(2), st.i64(3), st.i64(4), st.i64(5));
      return out;
    }();
    for (const auto& [cod, amb, punto, menor, mayor, cuantos] : st_series) {
      const std::string serie = cod + "/" + amb + " " + punto;
      auto tipo = contador.find(cod);
      if (tipo == contador.end()) {
        ADD_FAILURE() << paso_ << ": a number of the series " << serie << " of no kind of document";
        continue;
      }
      EXPECT_EQ(cuantos, mayor - menor + 1) << paso_ << ": the series " << serie << " has a gap";
      EXPECT_EQ(sql_int("SELECT COALESCE((SELECT secuencial FROM secuenciales WHERE establecimiento_codigo = '" +
                        punto.substr(0, 3) + "' AND punto_emision_codigo = '" + punto.substr(4, 3) +
                        "' AND tipo_documento = '" + tipo->second + (amb == "2" ? "" : "_PRUEBAS") + "'), 0)"),
                mayor + 1)
          << paso_ << ": the counter of " << serie << " moved past its last document (a number spent elsewhere)";
    }
    // The sales notes are one series, the till's too: each number on one
    // sale, and every number from the first to the highest is a sale's, set
    // aside in a till's block or given back to be taken next.
    EXPECT_EQ(sql_text("SELECT COALESCE(group_concat(numero), '') FROM (SELECT numero FROM ventas WHERE numero LIKE "
                       "'NV-%' GROUP BY numero HAVING COUNT(*) > 1)"),
              "")
        << paso_ << ": a sales-note number on two sales";
    EXPECT_EQ(sql_text(R"(WITH RECURSIVE nv(x) AS (SELECT CAST(SUBSTR(numero, 4) AS INTEGER) FROM ventas
                                                   WHERE numero LIKE 'NV-%'),
                            n(x) AS (SELECT MIN(x) FROM nv UNION ALL SELECT x + 1 FROM n WHERE x < (SELECT MAX(x) FROM nv))
                          SELECT COALESCE(group_concat(x), '') FROM n
                          WHERE x NOT IN (SELECT x FROM nv) AND x NOT IN (SELECT numero FROM pos_numeros_devueltos)
                            AND NOT EXISTS (SELECT 1 FROM pos_bloques_de_numeros WHERE x BETWEEN siguiente AND hasta))"),
              "")
        << paso_ << ": numbers of the sales-note series that no sale holds, no till keeps and nobody takes next";
    // The till's sales are numbered on its own point (a delivery guide the
    // window registered and the till charged keeps the window's).
    EXPECT_EQ(sql_text("SELECT COALESCE(group_concat(v.numero || ' ' || COALESCE(v.establecimiento, '') || '-' || "
                       "COALESCE(v.punto_emision, '') || ' ' || COALESCE(v.observacion, ''), ', '), '') FROM ventas v "
                       "JOIN caja k ON k.id = v.caja_id WHERE k.terminal = 't:" + std::string(kTerminal) + "' AND "
                       "COALESCE(v.tipo_estado, '') <> 'GUIA_REMISION' AND (v.establecimiento IS NOT '" + std::string(kEstablecimientoDeLaCaja) +
                       "' OR v.punto_emision IS NOT '" + kPuntoDeLaCaja + "')"),
              "")
        << paso_ << ": a sale of the till numbered on another point";
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas WHERE numero_factura IS NOT NULL AND numero_factura NOT LIKE "
                      "establecimiento || '-' || punto_emision || '-%'"),
              0)
        << paso_ << ": an invoice numbered on another point than its sale's";
  }

  // A document's figure of up to six decimals ("2", "10.6964") in millionths.
  static __int128 millonesimas(const std::string& t) {
    const size_t punto = t.find('.');
    const bool negativo = !t.empty() && t[0] == '-';
    const std::string entero = t.substr(negativo ? 1 : 0, punto == std::string::npos ? std::string::npos : punto - (negativo ? 1 : 0));
    std::string dec = punto == std::string::npos ? "" : t.substr(punto + 1);
    while (dec.size() < 6) dec += '0';
    const __int128 m = static_cast<__int128>(entero.empty() ? 0 : std::stoll(entero)) * 1000000 + std::stoll(dec.substr(0, 6));
    return negativo ? -m : m;
  }

  // A document adds up inside, as the authority reads it: every line's
  // quantity x unit price - discount is its base to the cent; per rate, the
  // lines' bases and VAT add up to the rate's, whose VAT is within a cent of
  // its base times the rate; an invoice's total is its bases plus their VAT.
  void cuadra_por_dentro(const std::string& xml, const std::string& que) {
    std::map<std::string, std::pair<Centavos, Centavos>> lineas;
    for (const auto& d : bloques(xml, "detalle")) {
      const __int128 neto = millonesimas(d.at("cantidad")) * millonesimas(d.at("precioUnitario")) -
                            millonesimas(d.at("descuento")) * 1000000;
      // In cents, halves up: the product is in millionths of millionths.
      const __int128 paso = static_cast<__int128>(10000000000LL);
      const Centavos base = static_cast<Centavos>(neto >= 0 ? (2 * neto + paso) / (2 * paso) : -((-2 * neto + paso) / (2 * paso)));
      EXPECT_EQ(base, centavos_de_texto(d.at("precioTotalSinImpuesto")))
          << paso_ << ": " << que << ", " << d.at("cantidad") << " x " << d.at("precioUnitario") << " - " << d.at("descuento");
      auto& l = lineas[d.at("codigoPorcentaje")];
      l.first += centavos_de_texto(d.at("baseImponible"));
      l.second += centavos_de_texto(d.at("valor"));
    }
    std::map<std::string, std::pair<Centavos, Centavos>> tarifas;
    Centavos suma = 0;
    for (const auto& t : bloques(xml.substr(0, xml.find("<detalles>")), "totalImpuesto")) {
      if (!t.contains("baseImponible") || !t.contains("valor")) continue;
      const Centavos base = centavos_de_texto(t.at("baseImponible")), iva = centavos_de_texto(t.at("valor"));
      tarifas[t.at("codigoPorcentaje")] = {base, iva};
      suma += base + iva;
      const int tarifa = tarifa_de_codigo(t.at("codigoPorcentaje"));
      if (tarifa >= 0) { EXPECT_LE(std::llabs(iva * 100 - base * tarifa), 100) << paso_ << ": " << que << ", VAT " << iva << " on " << base; }
    }
    EXPECT_EQ(lineas, tarifas) << paso_ << ": " << que << ", the lines against their rates";
    if (auto i = xml.find("<importeTotal>"); i != std::string::npos) {
      EXPECT_EQ(centavos_de_texto(xml.substr(i + 14, xml.find('<', i + 14) - i - 14)), suma) << paso_ << ": " << que;
    }
  }

  // Every document sent to the authority declares, for each rate, the
  // ledger's base and VAT at that rate, and adds up inside; the notes of a
  // sale never give back more, per rate, than it charged.
  void iva_de_los_documentos() {
    std::map<int64_t, const VentaSim*> por_id;
    for (const auto& v : libro_.ventas) por_id[v.id] = &v;
    for (const char* tabla : {"ventas", "notas_credito"}) {
      const bool es_venta = std::string(tabla) == "ventas";
      int64_t& visto = es_venta ? xml_visto_venta_ : xml_visto_nota_;
      const std::string ids =
          sql_text(std::string("SELECT COALESCE(group_concat(id || ':' || ") + (es_venta ? "id" : "venta_id") +
                   "), '') FROM (SELECT * FROM " + tabla + " WHERE xml_firmado IS NOT NULL AND id > " +
                   std::to_string(visto) + " ORDER BY id)");
      std::stringstream lista(ids);
      for (std::string uno; std::getline(lista, uno, ',');) {
        const int64_t id = std::stoll(uno.substr(0, uno.find(':')));
        const int64_t venta = std::stoll(uno.substr(uno.find(':') + 1));
        visto = std::max(visto, id);
        if (!por_id.contains(venta)) continue;
        const VentaSim& v = *por_id[venta];
        const std::string xml = sql_text(std::string("SELECT xml_firmado FROM ") + tabla + " WHERE id = " + std::to_string(id));
        cuadra_por_dentro(xml, std::string(tabla) + " " + std::to_string(id));
        std::map<int, std::pair<Centavos, Centavos>> declarado;
        for (const auto& t : bloques(xml.substr(0, xml.find("<detalles>")), "totalImpuesto")) {
          if (!t.contains("baseImponible") || !t.contains("valor")) continue;
          const int tarifa = tarifa_de_codigo(t.count("codigoPorcentaje") ? t.at("codigoPorcentaje") : "");
          if (tarifa < 0) continue;
          declarado[tarifa].first += centavos_de_texto(t.at("baseImponible"));
          declarado[tarifa].second += centavos_de_texto(t.at("valor"));
        }
        EXPECT_EQ(declarado, v.tasas) << paso_ << ": base and VAT per rate of " << tabla << " " << id << " (sale "
                                      << v.id << "), stored: "
                                      << sql_text(std::string("SELECT subtotal_con_iva || ' + ' || iva || ' = ' || total FROM ") +
                                                  tabla + " WHERE id = " + std::to_string(id));
      }
    }
  }

  // The per-day totals the period reports read equal the sales' rows added
  // up. With `solo_dia`, only that day's rows of the tables kept per day are
  // compared, and the tables kept per week, month and year not at all: a
  // step writes today's rows, and the whole history of every table is
  // compared at each day's end (comparing it after every step made the run
  // cost the square of its days).
  void totales_por_dia(const std::string& solo_dia = "") {
    // The end of a comparison of rows keyed by `dia`: that day's only, or all.
    const std::string fin = solo_dia.empty() ? ") ORDER BY x)" : ") WHERE dia = '" + solo_dia + "' ORDER BY x)";
    // The rows' side of one day adds up that day's sales only: a table of
    // that name in front of the query stands for `ventas`. A row of the day
    // that came of another day's sale would show as a difference, never hide one.
    const std::string filas_de = solo_dia.empty() ? "" : filas_del_dia(solo_dia);
    const std::string q =
        "SELECT COALESCE(group_concat(x, ' '), '') FROM (SELECT dia || '|' || forma || ':' || ventas || '/' || total || "
        "'/' || sin_iva AS x FROM (";
    const std::string guardados = sql_text(q + "SELECT dia, forma, ventas, total, sin_iva FROM pos_ventas_dia" + fin);
    const std::string filas = sql_text(filas_de + q + POS_VENTAS_DIA_DE_LAS_FILAS + fin);
    EXPECT_EQ(guardados, filas) << paso_ << ": per-day totals of the sales";
    const std::string l =
        "SELECT COALESCE(group_concat(x, ' '), '') FROM (SELECT dia || '|' || producto_id || ':' || lineas || '/' || "
        "cantidad || '/' || ingreso || '/' || costo || '/' || sin_costo AS x FROM (";
    EXPECT_EQ(sql_text(l + "SELECT * FROM pos_ventas_dia_producto" + fin),
              sql_text(filas_de + l + POS_VENTAS_DIA_PRODUCTO_DE_LAS_FILAS + fin))
        << paso_ << ": per-day totals of the sold lines";
    // The same lines added up by month and by week, which the product reports read.
    if (solo_dia.empty())
      for (const auto& [clave, tabla, de_las_filas] :
           {std::tuple{"mes", "pos_ventas_mes_producto", POS_VENTAS_MES_PRODUCTO_DE_LAS_FILAS},
            std::tuple{"semana", "pos_ventas_semana_producto", POS_VENTAS_SEMANA_PRODUCTO_DE_LAS_FILAS}}) {
        const std::string m = std::string("SELECT COALESCE(group_concat(x, ' '), '') FROM (SELECT ") + clave +
                              " || '|' || producto_id || ':' || lineas || '/' || cantidad || '/' || ingreso || '/' || "
                              "costo || '/' || sin_costo AS x FROM (";
        EXPECT_EQ(sql_text(m + "SELECT * FROM " + tabla + ") ORDER BY x)"), sql_text(m + de_las_filas + ") ORDER BY x)"))
            << paso_ << ": " << tabla;
      }
    const std::string k = "SELECT COALESCE(group_concat(x, ' '), '') FROM (SELECT dia || ':' || lineas || '/' || costo AS x FROM (";
    EXPECT_EQ(sql_text(k + "SELECT dia, lineas, costo FROM pos_ventas_dia_costo" + fin),
              sql_text(filas_de + k + POS_VENTAS_DIA_COSTO_DE_LAS_FILAS + fin))
        << paso_ << ": per-day cost of the sold lines";
    const std::string f = "SELECT COALESCE(group_concat(x, ' '), '') FROM (SELECT dia || ':' || cuentas || '/' || credito AS x FROM (";
    EXPECT_EQ(sql_text(f + "SELECT dia, cuentas, credito FROM pos_fiado_dia" + fin), sql_text(filas_de + f + POS_FIADO_DIA_DE_LAS_FILAS + fin))
        << paso_ << ": per-day credit given";
    const std::string p =
        "SELECT COALESCE(group_concat(x, ' '), '') FROM (SELECT dia || '|' || forma || ':' || partes || '/' || monto AS x FROM (";
    EXPECT_EQ(sql_text(p + "SELECT dia, forma, partes, monto FROM pos_ventas_dia_partes" + fin),
              sql_text(filas_de + p + POS_PARTES_DIA_DE_LAS_FILAS + fin))
        << paso_ << ": per-day parts of the split sales";
    cajeros_e_iva_por_dia(solo_dia);
  }

  // The sales of one local day (a moment written with an offset is filed by
  // what it writes), as a table that stands for `ventas` in the query after it.
  static std::string filas_del_dia(const std::string& dia) {
    return "WITH ventas AS (SELECT * FROM main.ventas WHERE date(fecha) = '" + dia + "' OR substr(fecha, 1, 10) = '" +
           dia + "') ";
  }

  // The cashiers' figures, the declared sales per rate and the money book's
  // sales kept per day equal the rows added up; with `solo_dia`, as above.
  void cajeros_e_iva_por_dia(const std::string& solo_dia) {
    struct Tabla {
      const char* nombre;
      const char* fila;  // a row as text
      const char* de_las_filas;
      bool por_dia;  // keyed by `dia`
    };
    const Tabla tablas[] = {
        {"pos_ventas_dia_cajero", "dia || '|' || cajero || ':' || autorizadas", POS_CAJERO_DIA_DE_LAS_FILAS, true},
        {"pos_ventas_dia_cajero_producto", "dia || '|' || cajero || '|' || producto_id || ':' || lineas || '/' || cantidad",
         POS_CAJERO_PRODUCTO_DIA_DE_LAS_FILAS, true},
        {"pos_ventas_mes_cajero_producto", "mes || '|' || cajero || '|' || producto_id || ':' || lineas || '/' || cantidad",
         POS_CAJERO_PRODUCTO_MES_DE_LAS_FILAS, false},
        {"pos_ventas_anio_cajero_producto", "anio || '|' || cajero || '|' || producto_id || ':' || lineas || '/' || cantidad",
         POS_CAJERO_PRODUCTO_ANIO_DE_LAS_FILAS, false},
        {"pos_ventas_dia_iva", "dia || ':' || documentos || '/' || base_0 || '/' || base_gravada || '/' || iva",
         POS_IVA_DIA_DE_LAS_FILAS, true},
        {"pos_ventas_dia_iva_tarifa", "dia || '|' || tarifa || ':' || documentos || '/' || base || '/' || iva",
         POS_IVA_TARIFA_DIA_DE_LAS_FILAS, true},
        {"pos_ventas_dia_libro", "dia || ':' || ventas || '/' || total", POS_LIBRO_DIA_DE_LAS_FILAS, true},
        {"pos_movimientos_dia",
         "dia || ':' || movimientos || '/' || entradas || '/' || salidas || '/' || valor_entradas || '/' || valor_salidas",
         POS_KARDEX_DIA_DE_LAS_FILAS, false},
    };
    for (const auto& t : tablas) {
      if (!solo_dia.empty() && !t.por_dia) continue;
      const std::string fin = solo_dia.empty() ? ") ORDER BY x)" : ") WHERE dia = '" + solo_dia + "' ORDER BY x)";
      const std::string filas_de = solo_dia.empty() ? "" : filas_del_dia(solo_dia);
      const std::string q = std::string("SELECT COALESCE(group_concat(x, ' '), '') FROM (SELECT ") + t.fila + " AS x FROM (";
      EXPECT_EQ(sql_text(q + "SELECT * FROM " + t.nombre + fin), sql_text(filas_de + q + t.de_las_filas + fin))
          << paso_ << ": " << t.nombre;
    }
  }

  // After a step: the kept totals of today (see totales_por_dia), unless the
  // step restored a backup, which brings back the whole history.
  void comprobar_el_paso() { comprobar_todo(historia_restaurada_ ? "" : dia_); historia_restaurada_ = false; }
  void comprobar_todo(const std::string& solo_dia = "") {
    totales_por_dia(solo_dia);
    montos_en_centavos();
    stock_y_kardex();
    efectivo_esperado();
    saldos();
    documentos();
    una_numeracion();
    iva_de_los_documentos();
    ciclo_de_los_documentos();
  }

  // The day's report gives the ledger's totals.
  void reporte_del_dia() {
    Centavos total = 0;
    int64_t n = 0;
    for (const auto& v : libro_.ventas) {
      const int s = venta_cuenta_en(v, dia_);
      total += s * v.total;
      n += s * v.partes;
    }
    auto r = exigir(ventana(), "resumen_diario", {{"fecha", dia_}});
    if (!r) return;
    EXPECT_EQ(a_centavos((*r)["total_ventas"].get<double>()), total) << dia_ << ": sales of the day " << r->dump();
    EXPECT_EQ((*r)["num_ventas"].get<int64_t>(), n) << dia_ << ": number of sales of the day";
  }

  // The period's reports give the ledger's month: the sales that count
  // (every sale not voided), their base and VAT per rate, what was given
  // back, spent and bought.
  void reportes_del_mes(const std::string& mes, const std::string& ultimo_dia) {
    const std::string desde = mes + "-01";
    Centavos total = 0, base = 0, iva = 0, base_0 = 0, gravada = 0, dev_base = 0, dev_gravada = 0, dev_iva = 0;
    Centavos fiado = 0;
    int64_t n = 0;
    for (const auto& v : libro_.ventas) {
      // A sale voided in a later month counts in its own and comes off the
      // void's, the credit it gave as well.
      const int s = venta_cuenta_en(v, mes);
      n += s * v.partes;
      total += s * v.total;
      if (v.fiado) fiado += s * v.total;
      base += s * (v.total - v.iva);
      // The month's VAT counts an invoice once the authority authorised it,
      // as the ATS declares it; a sales note as it was sold.
      if (s != 0 && (!v.factura || v.sri == Sri::Autorizada)) {
        iva += s * v.iva;
        for (const auto& [tasa, bi] : v.tasas) (tasa == 0 ? base_0 : gravada) += s * bi.first;
      }
    }
    // And the debit notes the authority authorised, as the ATS declares them.
    for (const auto& d : ciclo_) {
      if (d.tipo != reglas::TipoDocumento::NotaDebito || d.anulada || d.dia.substr(0, 7) != mes ||
          estado_sri_de(d) != reglas::EstadoCiclo::Autorizada)
        continue;
      iva += d.iva;
      (d.iva == 0 ? base_0 : gravada) += d.base;
    }
    for (const auto& v : libro_.ventas) {
      if (v.devuelta && v.dia_nota.substr(0, 7) == mes) dev_base += v.total - v.iva;
      // The VAT given back is that of the notes the authority authorised,
      // the ones the ATS declares.
      if (v.nota_autorizada && v.dia_nota.substr(0, 7) == mes) {
        dev_iva += v.iva;
        for (const auto& [tasa, bi] : v.tasas)
          if (tasa > 0) dev_gravada += bi.first;
      }
    }
    Centavos gastos = 0, iva_compras = 0;
    for (const auto& g : libro_.gastos)
      if (g.dia.substr(0, 7) == mes) gastos += g.monto;
    // The purchases the ATS declares: those with the supplier's invoice (an
    // informal one gives no VAT credit) and the authorised settlements.
    for (const auto& c : libro_.compras)
      if (c.dia.substr(0, 7) == mes && c.con_factura) iva_compras += c.iva;
    iva_compras += sql_int("SELECT COALESCE(SUM(CAST(ROUND(iva * 100) AS INTEGER)), 0) FROM liquidaciones_compra "
                           "WHERE estado_sri = 'AUTORIZADA' AND anulada = 0 AND substr(fecha_emision, 1, 7) = '" +
                           mes + "'");

    if (auto r = exigir(ventana(), "resumen_periodo", {{"fechaInicio", desde}, {"fechaFin", ultimo_dia}})) {
      EXPECT_EQ(a_centavos((*r)["total_ventas"].get<double>()), total) << paso_ << ": sales of the period";
      EXPECT_EQ((*r)["num_ventas"].get<int64_t>(), n) << paso_ << ": number of sales of the period";
      EXPECT_EQ(a_centavos((*r)["total_gastos"].get<double>()), gastos) << paso_ << ": expenses of the period";
      EXPECT_EQ(a_centavos((*r)["total_fiado"].get<double>()), fiado) << paso_ << ": credit given in the period";
    }
    if (auto r = exigir(ventana(), "reporte_utilidad", {{"fechaInicio", desde}, {"fechaHasta", ultimo_dia}})) {
      EXPECT_EQ(a_centavos((*r)["ventas_brutas"].get<double>()), base) << paso_ << ": sales before VAT";
      EXPECT_EQ((*r)["num_ventas"].get<int64_t>(), n) << paso_ << ": number of sales of the profit statement";
      EXPECT_EQ(a_centavos((*r)["total_gastos"].get<double>()), gastos) << paso_ << ": expenses of the profit statement";
      EXPECT_EQ(a_centavos((*r)["total_devoluciones"].get<double>()), dev_base) << paso_ << ": returns before VAT";
    }
    if (auto r = exigir(ventana(), "reporte_balance", {{"fechaInicio", desde}, {"fechaHasta", ultimo_dia}})) {
      EXPECT_EQ(a_centavos((*r)["total_gastos"].get<double>()), gastos) << paso_ << ": expenses of the balance";
    }
    const int anio = std::stoi(mes.substr(0, 4)), m = std::stoi(mes.substr(5, 2));
    if (auto r = exigir(ventana(), "reporte_iva_mensual", {{"anio", anio}, {"mes", m}})) {
      EXPECT_EQ(a_centavos((*r)["ventas_0"].get<double>()), base_0) << paso_ << ": sales at 0 % " << r->dump();
      EXPECT_EQ(a_centavos((*r)["iva_ventas"].get<double>()), iva) << paso_ << ": VAT of the sales";
      EXPECT_EQ(a_centavos((*r)["nc_base"].get<double>()), dev_gravada) << paso_ << ": taxed base given back";
      EXPECT_EQ(a_centavos((*r)["nc_iva"].get<double>()), dev_iva) << paso_ << ": VAT given back";
      EXPECT_EQ(a_centavos((*r)["iva_compras"].get<double>()), iva_compras) << paso_ << ": VAT of the purchases";
      Centavos por_tarifa = 0;
      for (const auto& t : (*r)["ventas_por_tarifa"]) por_tarifa += a_centavos(t["base"].get<double>());
      EXPECT_EQ(por_tarifa, base_0 + gravada) << paso_ << ": the bases per rate of the VAT report";
    }
  }

  // The month's ATS follows its schema, and declares the ledger's
  // authorised invoices (less their authorised notes of credit) and
  // purchases.
  void cierre_del_mes(const std::string& mes, const std::string& ultimo_dia) {
    paso_ = "semilla " + std::to_string(semilla_) + ", cierre del mes " + mes;
    reportes_del_mes(mes, ultimo_dia);
    const int anio = std::stoi(mes.substr(0, 4)), m = std::stoi(mes.substr(5, 2));
    auto r = exigir(ventana(), "contabilidad_generar_ats", {{"anio", anio}, {"mes", m}});
    if (!r) return;
    const std::string xml = (*r)["xml"].get<std::string>();
    const auto ruta = dir_.path() / ("ats-" + mes + ".xml");
    std::ofstream(ruta, std::ios::binary) << xml;
    auto x = ejecutar({"xmllint", "--noout", "--nonet", "--schema", std::string(POS_SOURCE_DIR) + "/tests/xsd/ats.xsd",
                       ruta.string()});
    EXPECT_EQ(x.codigo, 0) << paso_ << ": the ATS does not follow its schema: " << x.salida;

    Centavos base_fact = 0, iva_fact = 0, base_nc = 0, iva_nc = 0;
    int64_t facturas = 0;
    for (const auto& v : libro_.ventas) {
      if (v.dia.substr(0, 7) != mes || v.sri != Sri::Autorizada || v.anulada) continue;
      ++facturas;
      base_fact += v.total - v.iva;
      iva_fact += v.iva;
    }
    for (const auto& v : libro_.ventas) {
      if (v.nota_autorizada && v.dia_nota.substr(0, 7) == mes) {
        base_nc += v.total - v.iva;
        iva_nc += v.iva;
      }
    }
    Centavos base_xml_fact = 0, iva_xml_fact = 0, base_xml_nc = 0, iva_xml_nc = 0, comprobantes = 0, debitos = 0;
    for (const auto& d : bloques(xml, "detalleVentas")) {
      const Centavos base = centavos_de_texto(d.at("baseNoGraIva")) + centavos_de_texto(d.at("baseImponible")) +
                            centavos_de_texto(d.at("baseImpGrav"));
      const Centavos iva = centavos_de_texto(d.at("montoIva"));
      if (d.at("tipoComprobante") == "04") {
        base_xml_nc += base;
        iva_xml_nc += iva;
      } else if (d.at("tipoComprobante") == "05") {
        // Debit notes: the run's documents sent to the authority, checked with them.
        debitos += std::stoll(d.at("numeroComprobantes"));
      } else {
        base_xml_fact += base;
        iva_xml_fact += iva;
        comprobantes += std::stoll(d.at("numeroComprobantes"));
      }
    }
    EXPECT_EQ(comprobantes, facturas) << paso_ << ": invoices in the ATS";
    EXPECT_EQ(debitos, sql_int("SELECT COUNT(*) FROM notas_debito WHERE estado_sri = 'AUTORIZADA' AND anulada = 0 AND "
                               "substr(fecha_emision, 1, 7) = '" + mes + "'"))
        << paso_ << ": authorised debit notes in the ATS";
    EXPECT_EQ(base_xml_fact, base_fact) << paso_ << ": base of the invoices in the ATS";
    EXPECT_EQ(iva_xml_fact, iva_fact) << paso_ << ": VAT of the invoices in the ATS";
    EXPECT_EQ(base_xml_nc, base_nc) << paso_ << ": base of the notes of credit in the ATS";
    EXPECT_EQ(iva_xml_nc, iva_nc) << paso_ << ": VAT of the notes of credit in the ATS";

    Centavos base_compras = 0, iva_compras = 0, n_compras = 0;
    for (const auto& c : libro_.compras) {
      if (c.dia.substr(0, 7) != mes || !c.con_factura) continue;
      ++n_compras;
      base_compras += c.base;
      iva_compras += c.iva;
    }
    Centavos base_xml_compras = 0, iva_xml_compras = 0, liquidaciones = 0;
    auto compras = bloques(xml, "detalleCompras");
    // Purchase settlements: the run's documents sent to the authority, checked with them.
    std::erase_if(compras, [&](const auto& d) { return d.at("tipoComprobante") == "03" && ++liquidaciones; });
    EXPECT_EQ(liquidaciones, sql_int("SELECT COUNT(*) FROM liquidaciones_compra WHERE estado_sri = 'AUTORIZADA' AND "
                                     "anulada = 0 AND substr(fecha_emision, 1, 7) = '" + mes + "'"))
        << paso_ << ": authorised purchase settlements in the ATS";
    for (const auto& d : compras) {
      base_xml_compras += centavos_de_texto(d.at("baseNoGraIva")) + centavos_de_texto(d.at("baseImponible")) +
                          centavos_de_texto(d.at("baseImpGrav")) + centavos_de_texto(d.at("baseImpExe"));
      iva_xml_compras += centavos_de_texto(d.at("montoIva"));
    }
    EXPECT_EQ(static_cast<Centavos>(compras.size()), n_compras) << paso_ << ": purchases in the ATS";
    // A supplier's invoice issued before the day it was imported: registered
    // in this month with its own emission day.
    for (const auto& c : libro_.compras) {
      if (c.dia.substr(0, 7) != mes || c.emision.empty()) continue;
      const auto fila = std::find_if(compras.begin(), compras.end(), [&](const auto& d) {
        return d.at("establecimiento") == "002" && d.at("secuencial") == c.secuencial;
      });
      if (fila == compras.end()) {
        ADD_FAILURE() << paso_ << ": the supplier's invoice " << c.secuencial << " imported on " << c.dia
                      << " is not in its month's ATS";
        continue;
      }
      const auto ddmm = [](const std::string& d) { return d.substr(8, 2) + "/" + d.substr(5, 2) + "/" + d.substr(0, 4); };
      EXPECT_EQ(fila->at("fechaRegistro"), ddmm(c.dia)) << paso_ << ": registration of " << c.secuencial;
      EXPECT_EQ(fila->at("fechaEmision"), ddmm(c.emision)) << paso_ << ": emission of " << c.secuencial;
    }

    // A live voucher is declared on its purchase's line; an annulled one
    // among the voided documents, with its own code, and not on the line.
    const auto anulados = bloques(xml, "detalleAnulados");
    size_t anuladas = 0;
    for (const auto& r : libro_.retenciones) {
      if (r.dia.substr(0, 7) != mes) continue;
      const std::map<std::string, std::string>* linea = nullptr;
      for (const auto& d : compras)
        if (d.at("establecimiento") == "002" && d.at("secuencial") == r.secuencial_compra) linea = &d;
      if (!linea) {
        ADD_FAILURE() << paso_ << ": the purchase " << r.secuencial_compra << " of a voucher is not in the ATS";
        continue;
      }
      if (r.anulada) {
        ++anuladas;
        EXPECT_FALSE(linea->contains("estabRetencion1")) << paso_ << ": an annulled voucher on its purchase's line";
        const bool declarado = std::any_of(anulados.begin(), anulados.end(), [&](const auto& a) {
          return a.at("tipoComprobante") == "07" && a.at("establecimiento") == r.estab && a.at("puntoEmision") == r.pto &&
                 a.at("secuencialInicio") == r.sec && a.at("secuencialFin") == r.sec && a.at("autorizacion") == r.autorizacion;
        });
        EXPECT_TRUE(declarado) << paso_ << ": the annulled voucher " << r.sec << " among the voided documents";
      } else {
        const std::string fecha = r.dia.substr(8, 2) + "/" + r.dia.substr(5, 2) + "/" + r.dia.substr(0, 4);
        const std::vector<std::string> esperado = {r.estab, r.pto, r.sec, r.autorizacion, fecha};
        std::vector<std::string> visto;
        for (const char* campo : {"estabRetencion1", "ptoEmiRetencion1", "secRetencion1", "autRetencion1", "fechaEmiRet1"})
          visto.push_back(linea->contains(campo) ? linea->at(campo) : "(sin " + std::string(campo) + ")");
        EXPECT_EQ(visto, esperado) << paso_ << ": the voucher on the line of purchase " << r.secuencial_compra;
      }
    }
    // The vouchers the run sent to the authority on their own and annulled once authorised.
    for (const auto& d : ciclo_)
      if (d.tipo == reglas::TipoDocumento::ComprobanteRetencion && d.anulada)
        anuladas += static_cast<size_t>(sql_int("SELECT COUNT(*) FROM retenciones_emitidas WHERE id = " +
                                                std::to_string(d.id) + " AND anulada = 1 AND estado_sri = 'AUTORIZADA' "
                                                "AND substr(fecha_emision, 1, 7) = '" + mes + "'"));
    const auto vouchers = std::count_if(anulados.begin(), anulados.end(), [](const auto& a) { return a.at("tipoComprobante") == "07"; });
    EXPECT_EQ(static_cast<size_t>(vouchers), anuladas) << paso_ << ": annulled vouchers among the voided documents";
    EXPECT_EQ(base_xml_compras, base_compras) << paso_ << ": base of the purchases in the ATS";
    EXPECT_EQ(iva_xml_compras, iva_compras) << paso_ << ": VAT of the purchases in the ATS";

    // The month's VAT report reads the same purchase documents as the ATS,
    // settlements included, with the same bases.
    Centavos base_0_ats = 0, gravada_ats = 0, iva_ats = 0;
    for (const auto& d : bloques(xml, "detalleCompras")) {
      const Centavos signo = d.at("tipoComprobante") == "04" ? -1 : 1;
      base_0_ats += signo * centavos_de_texto(d.at("baseImponible"));
      gravada_ats += signo * centavos_de_texto(d.at("baseImpGrav"));
      iva_ats += signo * centavos_de_texto(d.at("montoIva"));
    }
    if (auto iva = exigir(ventana(), "reporte_iva_mensual", {{"anio", anio}, {"mes", m}})) {
      EXPECT_EQ(a_centavos((*iva)["compras_0"].get<double>()), base_0_ats) << paso_ << ": purchases at 0 %, VAT report and ATS";
      EXPECT_EQ(a_centavos((*iva)["total_compras"].get<double>()) - a_centavos((*iva)["compras_0"].get<double>()),
                gravada_ats)
          << paso_ << ": taxed purchases, VAT report and ATS";
      EXPECT_EQ(a_centavos((*iva)["iva_compras"].get<double>()), iva_ats) << paso_ << ": VAT of the purchases, VAT report and ATS";
    }
  }


  // ------------------------------------------------------------ the other documents sent to the authority

  // Once a day a debit note, a purchase settlement, a withholding voucher or
  // an open delivery guide goes to the authority under one of its answers,
  // and a void or an edit races it: during a slow reception or after the
  // answer. What the books then hold is what the one table of a document's
  // life allows. Drawn from their own sequence, so the rest of a seed's run
  // is the same with them or without.
  struct DocSriSim {
    reglas::TipoDocumento tipo;
    int64_t id = 0;
    int64_t compra = 0;  // a voucher's purchase
    bool anulada = false;
    std::string dia;              // a debit note's day, base and VAT (at 15 %, or none)
    Centavos base = 0, iva = 0;
  };

  static const char* tabla_de(reglas::TipoDocumento t) {
    switch (t) {
      case reglas::TipoDocumento::NotaDebito: return "notas_debito";
      case reglas::TipoDocumento::LiquidacionCompra: return "liquidaciones_compra";
      case reglas::TipoDocumento::ComprobanteRetencion: return "retenciones_emitidas";
      default: return "ventas";
    }
  }
  reglas::EstadoCiclo estado_sri_de(const DocSriSim& d) {
    const std::string fila = std::string(" FROM ") + tabla_de(d.tipo) + " WHERE id = " + std::to_string(d.id);
    return reglas::estado_ciclo(sql_text("SELECT COALESCE(estado_sri, 'NO_APLICA')" + fila),
                                sql_int("SELECT xml_firmado IS NOT NULL" + fila) != 0);
  }

  // A new document of kind `t`, ready to go; nothing when there is none to send.
  std::optional<DocSriSim> documento_por_enviar(reglas::TipoDocumento t) {
    using T = reglas::TipoDocumento;
    DocSriSim d{t};
    const auto& cliente = libro_.clientes[azar_ciclo_() % libro_.clientes.size()];
    if (t == T::NotaDebito) {
      const bool con_iva = azar_ciclo_() % 2 == 0;
      d.base = 100 + static_cast<Centavos>(azar_ciclo_() % 500);
      d.iva = con_iva ? (d.base * 15 + 50) / 100 : 0;
      d.dia = dia_;
      auto r = exigir(ventana(), "contabilidad_crear_nota_debito",
                      {{"input", {{"cliente_id", cliente.id},
                                  {"num_doc_modificado", "001-001-000000001"},
                                  {"aplica_iva", con_iva},
                                  {"motivos", json::array({{{"razon", "Intereses por mora"}, {"valor", a_dolares(d.base)}}})}}}});
      if (!r) return std::nullopt;
      d.id = r->get<int64_t>();
    } else if (t == T::LiquidacionCompra) {
      auto r = exigir(ventana(), "contabilidad_crear_liquidacion_compra",
                      {{"input", {{"proveedor_id", proveedor_},
                                  {"forma_pago", "EFECTIVO"},
                                  {"items", json::array({{{"descripcion", "Maíz"}, {"cantidad", 2},
                                                          {"precio_unitario", 3.35}, {"iva_porcentaje", 0}}})}}}});
      if (!r) return std::nullopt;
      d.id = r->get<int64_t>();
    } else if (t == T::ComprobanteRetencion) {
      // A purchase of the books paid at once with the supplier's invoice (a
      // voucher on a credit purchase would lower what the books owe).
      const int64_t antes = sql_int("SELECT COALESCE(MAX(id), 0) FROM compras");
      comprar(azar_ciclo_);
      d.compra = sql_int("SELECT COALESCE(MAX(id), 0) FROM compras");
      if (d.compra == antes ||
          sql_int("SELECT es_credito = 0 AND tipo_documento = 'FACTURA' FROM compras WHERE id = " +
                  std::to_string(d.compra)) == 0)
        return std::nullopt;
      const double base = sql_num("SELECT subtotal FROM compras WHERE id = " + std::to_string(d.compra));
      auto r = exigir(ventana(), "contabilidad_crear_retencion",
                      {{"input", {{"compra_id", d.compra},
                                  {"items", json::array({{{"tipo", "RENTA"}, {"codigo_sri", "312"}, {"base_imponible", base},
                                                          {"porcentaje", 1},
                                                          {"valor", a_dolares(dividir_mitad_arriba(a_centavos(base), 100))}}})}}}});
      if (!r) return std::nullopt;
      d.id = (*r)["id"].get<int64_t>();
    } else {
      std::vector<int64_t> abiertas;
      for (const auto& g : libro_.guias)
        if (sql_int("SELECT xml_firmado IS NULL AND COALESCE(estado_sri, 'NO_APLICA') <> 'AUTORIZADA' FROM ventas "
                    "WHERE id = " + std::to_string(g.id)) != 0)
          abiertas.push_back(g.id);
      if (abiertas.empty()) return std::nullopt;
      d.id = abiertas[azar_ciclo_() % abiertas.size()];
      if (!exigir(ventana(), "guia_guardar_datos_sri",
                  {{"guiaId", d.id},
                   {"datos", {{"transportista", "Transportes Andinos"}, {"ruc_transportista", "0912345678"},
                              {"dir_partida", "Bodega central"}, {"motivo_traslado", "Venta"},
                              {"placa", "PBC-0123"}, {"direccion_destino", "Calle 9"}}}}))
        return std::nullopt;
    }
    return d;
  }

  Result<json> emitir_sim(const DocSriSim& d) {
    using T = reglas::TipoDocumento;
    switch (d.tipo) {
      case T::NotaDebito: return ventana().llamar("contabilidad_emitir_nota_debito_sri", {{"id", d.id}});
      case T::LiquidacionCompra: return ventana().llamar("contabilidad_emitir_liquidacion_compra_sri", {{"id", d.id}});
      case T::ComprobanteRetencion: return ventana().llamar("contabilidad_emitir_retencion_sri", {{"id", d.id}});
      default: return ventana().llamar("emitir_guia_remision_sri", {{"guiaId", d.id}});
    }
  }

  // The void (or for a guide, sometimes the edit) raced against the document:
  // refused exactly when the table refuses it in state `e`.
  void carrera(DocSriSim& d, reglas::EstadoCiclo e, const std::string& cuando) {
    using T = reglas::TipoDocumento;
    reglas::Evento ev = reglas::Evento::Anular;
    std::string comando;
    json args = {{"id", d.id}};
    if (d.tipo == T::NotaDebito) comando = "contabilidad_anular_nota_debito";
    if (d.tipo == T::LiquidacionCompra) comando = "contabilidad_anular_liquidacion_compra";
    if (d.tipo == T::ComprobanteRetencion) {
      if (azar_ciclo_() % 2 == 0) {
        comando = "contabilidad_anular_retencion";
      } else {
        ev = reglas::Evento::AnularSustento;
        comando = "anular_compra";
        args = {{"id", d.compra}, {"motivo", "error"}};
      }
    }
    if (d.tipo == T::GuiaRemision) {
      ev = reglas::Evento::Editar;
      comando = "guia_guardar_datos_sri";
      args = {{"guiaId", d.id}, {"datos", {{"placa", "XYZ-9999"}, {"direccion_destino", "Otra ciudad"}}}};
      // Voiding a guide the sale's books hold is raced only where it is refused.
      if (!reglas::permite(T::GuiaRemision, e, reglas::Evento::Anular) && azar_ciclo_() % 2 == 0) {
        ev = reglas::Evento::Anular;
        comando = "anular_venta";
        args = {{"ventaId", d.id}, {"motivo", "no sale el camión"}};
      }
    }
    const bool permitido = reglas::permite(d.tipo, e, ev);
    // A purchase of the books is voided here only where the void is refused.
    if (ev == reglas::Evento::AnularSustento && permitido) return;
    auto r = ventana().llamar(comando, args);
    EXPECT_EQ(r.has_value(), permitido) << paso_ << ": " << comando << " " << cuando << " "
                                        << (r ? r->dump() : r.error().texto());
    if (r && ev == reglas::Evento::Anular) d.anulada = true;
    ++hechos_[std::string(reglas::fila_ciclo(d.tipo).nombre) + (permitido ? " cambiada " : " negada ") + cuando];
  }

  void ciclo_del_dia() {
    using T = reglas::TipoDocumento;
    static constexpr T kTipos[] = {T::NotaDebito, T::LiquidacionCompra, T::ComprobanteRetencion, T::GuiaRemision};
    const T t = kTipos[azar_ciclo_() % std::size(kTipos)];
    paso_ = "semilla " + std::to_string(semilla_) + ", " + dia_ + " " + std::string(reglas::fila_ciclo(t).nombre) +
            " al SRI";
    auto doc = documento_por_enviar(t);
    if (!doc) return;
    DocSriSim& d = *doc;
    // An authorisation number of the authority's form (ten digits).
    const std::string aut = std::to_string(3000000000LL + d.id);
    const auto recibida = AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA"));
    const auto autorizado = AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", aut, kFechaAutorizacion));
    const int respuesta = static_cast<int>(azar_ciclo_() % 7);
    sri_.olvidar_guion();
    // The business may already withhold (the shop is set up as an agent): its setting comes back as it was.
    const int64_t era_agente = sql_int("SELECT COALESCE(MAX(es_agente_retencion), 0) FROM contabilidad_config");
    if (t == T::ComprobanteRetencion) sql("UPDATE contabilidad_config SET es_agente_retencion = 1");
    if (respuesta == 6) {
      // A slow reception: the race comes while the authority holds the document.
      sri_.retener_otra_vez();
      sri_.recepcion(AccionSri::retener(FakeSri::respuesta_recepcion("RECIBIDA")));
      sri_.autorizacion(autorizado);
      const auto recibidas = sri_.peticiones_a(kRutaRecepcion);
      auto emision = std::async(std::launch::async, [&] { return emitir_sim(d); });
      if (sri_.esperar_peticiones(kRutaRecepcion, recibidas + 1)) {
        EXPECT_EQ(estado_sri_de(d), reglas::EstadoCiclo::EnSri) << paso_;
        carrera(d, reglas::EstadoCiclo::EnSri, "durante una recepción lenta");
      } else {
        ADD_FAILURE() << paso_ << ": the document never reached the authority";
      }
      sri_.soltar();
      auto r = emision.get();
      EXPECT_TRUE(r.has_value()) << paso_ << ": " << (r ? "" : r.error().texto());
    } else {
      const std::string rechazo = "<ns2:mensaje><ns2:identificador>56</ns2:identificador><ns2:mensaje>ERROR EN "
                                  "DIFERENCIAS</ns2:mensaje><ns2:tipo>ERROR</ns2:tipo></ns2:mensaje>";
      switch (respuesta) {
        case 0: sri_.recepcion(recibida); sri_.autorizacion(autorizado); break;
        case 1:
          sri_.recepcion(recibida);
          sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")));
          break;
        case 2:
          sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("35", "ARCHIVO NO CUMPLE ESTRUCTURA XML", "")));
          break;
        case 3:
          sri_.recepcion(recibida);
          sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("NO AUTORIZADO", "", "", rechazo)));
          break;
        case 4: sri_.recepcion(recibida); sri_.autorizacion(AccionSri::cortar()); break;
        default:
          sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("45", "SECUENCIAL REGISTRADO", "")));
          sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_clave_desconocida("")));
          sri_.recepcion(recibida);
          sri_.autorizacion(autorizado);
      }
      auto r = emitir_sim(d);
      EXPECT_TRUE(r.has_value()) << paso_ << ": " << (r ? "" : r.error().texto());
      carrera(d, estado_sri_de(d), "tras la respuesta");
    }
    consultas_en_fondo();
    // Left with the authority, it is asked about again, and authorised.
    if (!d.anulada && estado_sri_de(d) == reglas::EstadoCiclo::EnSri) {
      sri_.olvidar_guion();
      sri_.autorizacion(autorizado);
      auto r = emitir_sim(d);
      EXPECT_TRUE(r.has_value()) << paso_ << ": " << (r ? "" : r.error().texto());
      EXPECT_EQ(estado_sri_de(d), reglas::EstadoCiclo::Autorizada) << paso_;
      consultas_en_fondo();
    }
    sri_.olvidar_guion();
    if (t == T::ComprobanteRetencion)
      sql("UPDATE contabilidad_config SET es_agente_retencion = " + std::to_string(era_agente));
    ciclo_.push_back(d);
    ++hechos_[std::string(reglas::fila_ciclo(t).nombre) + " enviada al SRI"];
  }

  // No document the authority authorised stands void in the books unless its
  // kind's annulment is recorded here (a voucher, annulled at the portal); a
  // purchase is never voided under an authorised voucher; nothing sent
  // changed what it says; each document is as the run left it.
  void ciclo_de_los_documentos() {
    for (const char* t : {"notas_debito", "liquidaciones_compra"})
      EXPECT_EQ(sql_int(std::string("SELECT COUNT(*) FROM ") + t + " WHERE estado_sri = 'AUTORIZADA' AND anulada = 1"), 0)
          << paso_ << ": " << t << " authorised by the authority and void in the books";
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM compras c JOIN retenciones_emitidas re ON re.compra_id = c.id "
                      "WHERE c.estado = 'ANULADA' AND re.estado_sri = 'AUTORIZADA' AND re.anulada = 0"),
              0)
        << paso_ << ": a purchase voided under its authorised withholding voucher";
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas WHERE tipo_estado = 'GUIA_REMISION' AND xml_firmado IS NOT NULL "
                      "AND guia_placa IS NOT NULL AND instr(xml_firmado, '<placa>' || guia_placa || '</placa>') = 0"),
              0)
        << paso_ << ": a guide sent to the authority says another plate than the books";
    for (const auto& d : ciclo_)
      EXPECT_EQ(sql_int(std::string("SELECT COALESCE(anulada, 0) FROM ") + tabla_de(d.tipo) + " WHERE id = " +
                        std::to_string(d.id)) != 0,
                d.anulada)
          << paso_ << ": void mark of " << reglas::fila_ciclo(d.tipo).nombre << " " << d.id;
  }

  std::vector<DocSriSim> ciclo_, ciclo_respaldo_;
  std::mt19937_64 azar_ciclo_;
  std::mt19937_64 azar_descuento_;

  // ------------------------------------------------------------ the run

  // ------------------------------------------------------------ closed months and credit limits

  // What the month's reports say, as a person reads them: sales, returns,
  // expenses and VAT of the period.
  json cifras_del_mes(const std::string& mes, const std::string& ultimo_dia) {
    const std::string desde = mes + "-01";
    const int anio = std::stoi(mes.substr(0, 4)), m = std::stoi(mes.substr(5, 2));
    json c = json::object();
    if (auto r = exigir(ventana(), "resumen_periodo", {{"fechaInicio", desde}, {"fechaFin", ultimo_dia}}))
      for (const char* k : {"total_ventas", "num_ventas", "total_gastos", "total_fiado"})
        c[std::string("resumen.") + k] = (*r)[k];
    if (auto r = exigir(ventana(), "reporte_utilidad", {{"fechaInicio", desde}, {"fechaHasta", ultimo_dia}}))
      for (const char* k : {"ventas_brutas", "num_ventas", "total_gastos", "total_devoluciones"})
        c[std::string("utilidad.") + k] = (*r)[k];
    if (auto r = exigir(ventana(), "reporte_iva_mensual", {{"anio", anio}, {"mes", m}}))
      for (const char* k : {"ventas_0", "iva_ventas", "nc_base", "nc_iva", "iva_compras", "ventas_por_tarifa"})
        c[std::string("iva.") + k] = (*r)[k];
    return c;
  }

  // What every period report of the registry (comandos_de_periodo) says of
  // the month, by command, what a document says of itself today left out
  // (cifras_del_periodo); those that by nature answer what stands today
  // (comandos_de_hoy) are not asked. Each must answer.
  std::map<std::string, json> reportes_de_periodo(const std::string& mes, const std::string& ultimo_dia) {
    const PeriodoPedido p{mes + "-01", ultimo_dia, std::stoi(mes.substr(0, 4)), std::stoi(mes.substr(5, 2))};
    const std::map<std::string, json> propios = {{"productoId", libro_.productos[0].id}, {"bancoId", banco_}};
    std::map<std::string, json> out;
    for (const auto& [comando, campos] : comandos_de_periodo(reg_.typescript())) {
      if (comandos_de_hoy().contains(comando)) continue;
      std::string falta;
      const auto args = argumentos_del_periodo(comando, campos, p, propios, &falta);
      if (!args) {
        ADD_FAILURE() << paso_ << ": " << comando << ": the field " << falta << " has no value here";
        continue;
      }
      auto r = exigir(ventana(), comando, *args);
      if (!r) continue;
      json cifras = cifras_del_periodo(*r);
      // What customers withheld on the month's invoices is declared with
      // them, and a customer hands the voucher in days later, perhaps in
      // the next month: the ATS of a month declares it from the day it is
      // registered on, so it is left out of what must stay as it was.
      if (comando == "contabilidad_generar_ats" && cifras.contains("xml") && cifras["xml"].is_string()) {
        static const std::regex kRetenidoPorElCliente("<valorRet(Iva|Renta)>[^<]*</valorRet(Iva|Renta)>");
        cifras["xml"] = std::regex_replace(cifras["xml"].get<std::string>(), kRetenidoPorElCliente, "");
      }
      out[comando] = std::move(cifras);
    }
    return out;
  }

  // The program stops while documents are with the authority (invoices,
  // credit notes and the other kinds it sends, in process or with their
  // answer lost) and starts again: the polls its emissions had started die
  // with it. At start-up it asks about each of them, as its start does
  // (emision::consultar_pendientes), and each poll settles its document:
  // nobody sends one again.
  void reinicio_con_documentos_en_el_sri() {
    size_t en_sri = 0;
    for (const auto& v : libro_.ventas)
      en_sri += static_cast<size_t>(v.sri == Sri::Pendiente) + static_cast<size_t>(v.nota_sri == Sri::Pendiente);
    for (const auto& d : ciclo_) en_sri += static_cast<size_t>(estado_sri_de(d) == reglas::EstadoCiclo::EnSri);
    if (en_sri == 0) return;
    paso_ = "semilla " + std::to_string(semilla_) + ", " + dia_ + " reinicio con " + std::to_string(en_sri) +
            " documento(s) en el SRI";
    fondo_.clear();
    consultas_en_fondo();
    detener_servidor();
    reiniciar();
    sesion_admin();
    arrancar_servidor();
    sri_.olvidar_guion();
    const size_t enviados = sri_.peticiones_a(kRutaRecepcion);
    EXPECT_EQ(emision::consultar_pendientes(ctx_), en_sri) << paso_ << ": documents asked about at start-up";
    auto fondo = consultas_en_fondo();
    sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "4000000000", kFechaAutorizacion)),
                      static_cast<int>(fondo.size()));
    for (auto& t : fondo) EXPECT_EQ(completar(std::move(t)), "AUTORIZADA") << paso_;
    esperas();
    EXPECT_EQ(sri_.peticiones_a(kRutaRecepcion), enviados) << paso_ << ": a document was sent again";
    sri_.olvidar_guion();
    for (auto& v : libro_.ventas) {
      if (v.sri == Sri::Pendiente) v.sri = Sri::Autorizada;
      if (v.nota_sri == Sri::Pendiente) {
        v.nota_sri = Sri::Autorizada;
        v.nota_autorizada = true;
      }
    }
    for (const auto& d : ciclo_)
      EXPECT_NE(estado_sri_de(d), reglas::EstadoCiclo::EnSri)
          << paso_ << ": " << reglas::fila_ciclo(d.tipo).nombre << " " << d.id << " still with the authority";
    reiniciado_ = true;
    ++hechos_["reinicio con documentos en el SRI"];
    hechos_["documento resuelto tras el reinicio"] += static_cast<int>(fondo.size());
  }
  bool reiniciado_ = false;

  // A closed month asked again after the later months' sales, returns,
  // payments and purchases gives the figures it gave at its close, and
  // those the ledger keeps for it (events counted in the month they
  // happened); so does every other period report of the registry.
  void meses_cerrados_otra_vez() {
    for (const auto& [mes, ultimo_dia, al_cerrar, reportes] : meses_cerrados_) {
      paso_ = "semilla " + std::to_string(semilla_) + ", " + dia_ + ", el mes " + mes + " pedido otra vez";
      const json ahora = cifras_del_mes(mes, ultimo_dia);
      for (const auto& [k, v] : al_cerrar.items())
        EXPECT_EQ(ahora.value(k, json()), v) << paso_ << ": " << k << " changed after the month closed: "
                                             << json::diff(v, ahora.value(k, json())).dump();
      reportes_del_mes(mes, ultimo_dia);
      const auto otra_vez = reportes_de_periodo(mes, ultimo_dia);
      for (const auto& [comando, antes] : reportes) {
        const auto it = otra_vez.find(comando);
        if (it == otra_vez.end()) continue;  // its refusal is already a failure
        EXPECT_EQ(it->second, antes) << paso_ << ": " << comando << " changed after the month closed: "
                                     << json::diff(antes, it->second).dump();
      }
      ++hechos_["mes cerrado pedido otra vez"];
    }
  }

  // A customer who may owe 5.00 and no more is refused a credit sale of
  // 10.00, and the refusal records nothing the ledger does not hold.
  void credito_sobre_el_limite() {
    paso_ = "semilla " + std::to_string(semilla_) + ", crédito sobre el límite, " + dia_;
    const int64_t cliente = cliente_nuevo("Cliente con tope", cedula_valida(60), {{"permite_credito", true},
                                                                                   {"limite_credito", 5.0}});
    const auto& p = libro_.productos[4];  // Gaseosa, 1.00 with VAT inside
    json items = json::array({linea(p.id, 10, std::round(a_dolares(p.precio) / (1 + p.iva / 100.0) * 1e6) / 1e6, p.iva)});
    json venta = pedido(items, "CREDITO");
    venta["es_fiado"] = true;
    venta["cliente_id"] = cliente;
    rechazado(ventana(), "registrar_venta", {{"venta", venta}},
              "La venta a crédito de $10.00 supera el crédito disponible de 'Cliente con tope': su límite es $5.00, "
              "ya debe $0.00 y le quedan $5.00.");
    ++hechos_["venta a crédito sobre el límite rechazada"];
  }

  struct MesCerrado {
    std::string mes, ultimo_dia;
    json cifras;
    std::map<std::string, json> reportes;  // every period report's answer at the month's end
  };
  std::vector<MesCerrado> meses_cerrados_;

  void correr(uint64_t semilla, int dias) {
    semilla_ = semilla;
    std::mt19937_64 azar(semilla);
    azar_ciclo_.seed(semilla ^ 0xC1C10D0Cu);
    azar_descuento_.seed(semilla ^ 0xDE5C0E7Au);
    azar_mes_.seed(semilla ^ 0x3E5A7A5Du);
    montar_tienda(azar);
    if (HasFatalFailure()) return;
    // The day of the backup, and of its restore.
    const int dia_respaldo = dias > 1 ? static_cast<int>(azar() % static_cast<uint64_t>(dias - 1)) : -1;
    std::string mes_actual;
    for (int d = 0; d < dias && !HasFatalFailure(); ++d) {
      const std::time_t manana = *reloj::local_a_epoch("2026-03-02 08:00:00") + d * 86400;
      reloj::fijar(manana);
      char buf[16];
      std::tm tm{};
      localtime_r(&manana, &tm);
      std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
      const std::string ayer = dia_;
      dia_ = buf;
      if (!mes_actual.empty() && dia_.substr(0, 7) != mes_actual) {
        cierre_del_mes(mes_actual, ayer);
        if (HasFailure()) return;
        meses_cerrados_.push_back({mes_actual, ayer, cifras_del_mes(mes_actual, ayer), reportes_de_periodo(mes_actual, ayer)});
      }
      const bool mes_nuevo = !mes_actual.empty() && dia_.substr(0, 7) != mes_actual;
      mes_actual = dia_.substr(0, 7);
      // The first morning each drawer starts with its change; later ones
      // with what the last closing counted, as the opening asks.
      for (auto& c : cajeros_)
        if (c.cajon_propio()) abrir(c, d == 0 ? 2000 + static_cast<Centavos>(azar() % 3000) : c.esperado);
      if (mes_nuevo) anular_del_mes_pasado();
      if (HasFailure()) return;
      const int pasos = 25 + static_cast<int>(azar() % 15);
      const int paso_respaldo = d == dia_respaldo ? static_cast<int>(azar() % pasos) : -1;
      const int paso_restaurar = d == dia_respaldo + 1 ? static_cast<int>(azar() % pasos) : -1;
      for (int s = 0; s < pasos; ++s) {
        reloj::avanzar(std::chrono::minutes(5 + static_cast<int>(azar() % 15)));
        auto& c = cajeros_[azar() % cajeros_.size()];
        const int que = static_cast<int>(azar() % 30);
        paso_ = "semilla " + std::to_string(semilla) + ", " + dia_ + " paso " + std::to_string(s) + " (" + c.nombre + ")";
        if (s == paso_respaldo) {
          paso_ += " respaldo";
          respaldar();
        } else if (s == paso_restaurar && hay_respaldo_) {
          paso_ += " restauración";
          restaurar();
        } else if (que < 11) {
          paso_ += " venta";
          vender(c, azar);
        } else if (que < 13) {
          paso_ += " anulación";
          anular_una(c, azar);
        } else if (que < 14) {
          paso_ += " gasto";
          gastar(c, azar);
        } else if (que < 15) {
          paso_ += " retiro";
          retirar_efectivo(c, azar);
        } else if (que < 16) {
          paso_ += " ingreso";
          ingresar_efectivo(c, azar);
        } else if (que < 18) {
          paso_ += " cobro";
          cobrar_fiado(c, azar);
        } else if (que < 20) {
          paso_ += " compra";
          if (azar() % 3 == 0) comprar_por_xml(azar);
          else comprar(azar);
        } else if (que < 22) {
          paso_ += " devolución";
          devolver_una(azar);
        } else if (que < 24) {
          paso_ += " mesa";
          pedido_de_mesa(azar);
        } else if (que < 26) {
          paso_ += " servicio técnico";
          orden_de_servicio(azar);
        } else if (que < 28) {
          paso_ += " guía";
          guia_de_remision(azar);
        } else {
          paso_ += " SRI pendiente";
          resolver_pendiente(azar);
        }
        comprobar_el_paso();
        if (HasFailure()) return;  // the first difference is the one worth reading
      }
      // Once, from the middle of the run on: the first day that leaves
      // documents with the authority.
      if (!reiniciado_ && dias > 1 && d >= dias / 2) reinicio_con_documentos_en_el_sri();
      ciclo_del_dia();
      comprobar_todo();
      if (HasFailure()) return;
      if (d == 0) credito_sobre_el_limite();
      reloj::fijar(manana + 10 * 3600);
      paso_ = "semilla " + std::to_string(semilla) + ", cierre del " + dia_;
      cerrar_cajas();
      // The till's cashier signs out (what the till's block left goes back) and in again.
      exigir(cajeros_[1], "cerrar_sesion", json::object());
      iniciar_sesion_de_la_caja_de_red();
      reporte_del_dia();
      comprobar_todo();
      if (HasFailure()) return;
      // Every earlier month answers what it answered at its end.
      meses_cerrados_otra_vez();
      if (HasFailure()) return;
    }
    if (!mes_actual.empty()) cierre_del_mes(mes_actual, dia_);
    meses_cerrados_otra_vez();
    std::string resumen;
    for (const auto& [que, n] : hechos_) resumen += "  " + que + ": " + std::to_string(n) + "\n";
    std::cout << "Semilla " << semilla << ", " << dias << " días:\n" << resumen;
  }

  // What the run's sales and returns may be.
  struct Opciones {
    // Several lines of one VAT rate on a sale (else at most one line per rate).
    bool varias_lineas_por_tarifa = true;
    // The whole of a credit sale with a withholding given back.
    bool devolver_retenidas = true;
    // Sales paid wholly by card given back (those paid partly by card are).
    bool devolver_pagadas_con_tarjeta = true;
    // Line, sale and payment-method discounts on some of the window's sales.
    bool descuentos = true;
  } opciones_;

  std::unique_ptr<ServidorLan> servidor_;
  std::thread hilo_;
  int puerto_ = 0;
  Libro libro_, respaldo_;
  bool hay_respaldo_ = false, restaurado_ = false;
  bool historia_restaurada_ = false;  // since the last check
  std::vector<Cajero> cajeros_;
  std::vector<int64_t> mesas_;
  size_t productos_comunes_ = 0;  // the products every step sells; those after them only the tables
  std::map<int64_t, std::vector<Tarea<std::string>>> fondo_;  // background polls per sale
  int64_t proveedor_ = 0, banco_ = 0, telefono_id_ = 0;
  std::string token_telefono_;
  std::string secreto_caja_;  // the till's session secret
  int operaciones_telefono_ = 0;
  bool repetir_en_el_telefono_ = false;
  std::map<std::string, int> hechos_;  // what the run did, by kind, for its summary
  int64_t xml_visto_venta_ = 0, xml_visto_nota_ = 0;
  uint64_t semilla_ = 0;
  std::string dia_;
  std::string paso_;
};

// The fixed seeds: each runs clean once every fault it found is mended. A
// run is its seed, its days and the shapes of sale it draws from together
// (the day of the backup comes from the first two), so each case keeps the
// shapes it found its fault with. They found:
// - purchases stored off cents, 10 x 4.35 at 15 %, and a sale's VAT rounded
//   line by line instead of on each rate's base, 5 x 1.89 and 2 x 1.89 at
//   15 % giving 1.99 where 13.23 at 15 % is 1.98 (seed 1 on its first day);
// - the whole of a credit sale the customer withheld part of, given back,
//   handing the withheld amount back in cash from the drawer, which never
//   took it (seed 2 over 40 days, 2026-03-30: 0.13 too much);
// - a table's cash advance left out of the drawer's expected cash until the
//   order was charged, where a repair order's counts when it comes in (seed
//   1, its first advance);
// - a bill split in parts selling each line in fractions (a third of a dish
//   to each of three guests), the stock keeping the binary remainders of
//   their sum: 204.00000000000003 where 204 units are left (seed 34,
//   2026-03-03);
// - the whole of a sale paid by card, given back, handed back in cash from
//   the window's drawer, which never took it (seed 3, 2026-03-03: 1.14);
// - the note of credit of a whole invoice, sent to the authority, declaring
//   1.71 of VAT on its base of 11.30 at 15 %, whose VAT is the 1.70 the note
//   stores (seed 4 over 40 days, 2026-03-05);
// - a withholding voucher voided while the authority held it in a slow
//   reception, then authorised by it and void in the books (seed 5 over 4
//   days, which also races a guide and a purchase settlement; a debit note
//   voided so in seed 20261218 above);
// - a start of the program (its restart with documents left with the
//   authority) giving the delivery guides of a closed month a drawer's
//   session, so that month's listings changed (seed 74031 over 40 days,
//   2026-04-02).
struct CasoFijo {
  const char* nombre;
  uint64_t semilla;
  int dias;
  bool varias_lineas_por_tarifa;
  bool devolver_retenidas;
  bool devolver_pagadas_con_tarjeta;
  bool descuentos = false;
};
class SimulacionFija : public SimulacionTienda, public ::testing::WithParamInterface<CasoFijo> {};

TEST_P(SimulacionFija, LosLibrosCuadranConElRegistroPropio) {
  opciones_.varias_lineas_por_tarifa = GetParam().varias_lineas_por_tarifa;
  opciones_.devolver_retenidas = GetParam().devolver_retenidas;
  opciones_.devolver_pagadas_con_tarjeta = GetParam().devolver_pagadas_con_tarjeta;
  opciones_.descuentos = GetParam().descuentos;
  correr(GetParam().semilla, GetParam().dias);
}

INSTANTIATE_TEST_SUITE_P(
    Semillas, SimulacionFija,
    ::testing::Values(CasoFijo{"VariasLineasPorTarifa", 1, 3, true, false, false},
                      CasoFijo{"VariasLineasPorTarifaOtraSemilla", 20261218, 3, true, false, false},
                      CasoFijo{"UnaLineaPorTarifa", 1, 3, false, false, false},
                      CasoFijo{"DevolucionDeVentaRetenidaDevuelveLoRetenidoEnEfectivo", 2, 40, true, true, false},
                      CasoFijo{"AbonoDeMesaFueraDelEfectivoEsperado", 1, 3, false, false, false},
                      CasoFijo{"StockConRestosDeLasCuentasDivididas", 34, 15, true, false, false},
                      CasoFijo{"DevolucionPagadaConTarjetaSaleEnEfectivoDeLaCaja", 3, 4, false, false, true},
                      CasoFijo{"NotaDeCreditoDeclaraOtroIvaQueSuBasePorLaTarifa", 4, 40, true, true, false},
                      CasoFijo{"RetencionYGuiaCambiadasMientrasElSriDecide", 5, 4, true, true, true},
                      // Line, sale and cash payment-method discounts on the window's sales.
                      CasoFijo{"DescuentosDeLineaDeVentaYPorFormaDePago", 4242, 3, true, true, true, true},
                      CasoFijo{"UnArranqueNoLeDaCajaALasGuiasDeUnMesCerrado", 74031, 40, true, true, true, true}),
    [](const auto& i) { return std::string(i.param.nombre); });

// The longer run, with the seed and days given by the environment, draws
// every shape of sale and return.
TEST_F(SimulacionTienda, SemillaDelEntorno) {
  const char* semilla = std::getenv("SIMULACION_SEMILLA");
  if (!semilla) GTEST_SKIP() << "SIMULACION_SEMILLA no está definida";
  const char* dias = std::getenv("SIMULACION_DIAS");
  correr(std::strtoull(semilla, nullptr, 10), dias ? std::atoi(dias) : 30);
}

}  // namespace
}  // namespace pos::test

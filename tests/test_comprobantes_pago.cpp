// Payment vouchers: the listings of sales, sale payments, transfers to
// verify, receivable payments, bank movements and cash movements say whether
// each payment has a voucher but never carry its picture; the picture of one
// payment is asked for by its owner; vouchers kept by older versions still
// show; a deposit voucher is kept only when it is a picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_ventas_fixture.hpp"
#include "util/imagen.hpp"

namespace pos::test {
namespace {

// The first bytes of a PNG file followed by `relleno` zero bytes: content
// the voucher check takes for a picture.
std::string png(size_t relleno) { return std::string("\x89PNG\r\n\x1a\n", 8) + std::string(relleno, '\0'); }
std::string dato(const std::string& bytes, const std::string& tipo = "image/png") {
  return "data:" + tipo + ";base64," + codificar_base64(bytes);
}

class ComprobantesPago : public VentasTest {
 protected:
  ComprobantesPago() {
    // Cash in the drawer for the deposits below to take to the bank.
    caja_ = caja_abierta(1000);
    banco_ = cuenta_banco_nueva("Banco Pichincha");
    producto_ = producto("CEMENTO", 100000);
  }

  void cajero() { sesion_como(7, "CAJERA ANA", "CAJERO"); }

  // A sale paid whole by transfer with `voucher`.
  int64_t venta_transferencia(const std::string& voucher) {
    json v = pedido(json::array({linea(producto_, 1, 10)}), "TRANSFERENCIA");
    v["banco_id"] = banco_;
    v["referencia_pago"] = "TRF-1";
    v["comprobante_imagen"] = voucher;
    return vender_id(v);
  }

  // A sale paid $1 in cash and $1 by transfer `partes` times, each transfer
  // with `voucher`.
  int64_t venta_mixta(const std::string& voucher, int partes) {
    json pagos = json::array({{{"forma_pago", "EFECTIVO"}, {"monto", 1}}});
    for (int i = 0; i < partes; ++i)
      pagos.push_back({{"forma_pago", "TRANSFERENCIA"},
                       {"monto", 1},
                       {"banco_id", banco_},
                       {"referencia", "P-" + std::to_string(i)},
                       {"comprobante_imagen", voucher}});
    json v = pedido(json::array({linea(producto_, 1, partes + 1.0)}), "MIXTO");
    v["pagos"] = pagos;
    return vender_id(v);
  }

  // A credit sale's receivable of `monto`.
  int64_t cuenta(double monto) {
    const int64_t cli = cliente_con_credito("CLIENTE" + std::to_string(++clientes_));
    json v = pedido(json::array({linea(producto_, 1, monto)}), "CREDITO");
    v["cliente_id"] = cli;
    v["es_fiado"] = true;
    const int64_t venta = vender_id(v);
    return sql_int("SELECT id FROM cuentas_por_cobrar WHERE venta_id = " + std::to_string(venta));
  }

  // A transfer paying $1 of receivable `cuenta_id` with `voucher`. Returns its id.
  int64_t cobro(int64_t cuenta_id, const std::string& voucher) {
    ok("registrar_pago_cuenta", {{"pago",
                                  {{"cuenta_id", cuenta_id},
                                   {"monto", 1},
                                   {"forma_pago", "TRANSFERENCIA"},
                                   {"banco_id", banco_},
                                   {"numero_comprobante", "C-1"},
                                   {"comprobante_imagen", voucher}}}});
    return sql_int("SELECT MAX(id) FROM pagos_cuenta");
  }

  // A deposit of this session's cash to the bank with `voucher`; with a
  // reference it is deposited at once, without one it waits in transit.
  int64_t deposito(const std::string& voucher, bool con_referencia) {
    json args = {{"cajaId", caja_}, {"monto", 1}, {"bancoId", banco_}, {"comprobanteImagen", voucher}};
    if (con_referencia) args["referencia"] = "DEP-1";
    return ok("registrar_deposito_cierre", args)["id"].get<int64_t>();
  }

  int64_t caja_ = 0, banco_ = 0, producto_ = 0;
  int clientes_ = 0;
};

// Every listing of many vouchers of about 2 MB each answers in a few
// kilobytes: each element says it has a voucher, and its picture is null.
TEST_F(ComprobantesPago, LosListadosDicenQueHayComprobanteSinLlevarLaImagen) {
  constexpr int kVouchers = 21;
  const std::string voucher = dato(png(2'000'000));
  std::vector<int64_t> ventas, cobros, depositos;
  for (int i = 0; i < kVouchers; ++i) ventas.push_back(venta_transferencia(voucher));
  const int64_t mixta = venta_mixta(voucher, kVouchers);
  const int64_t cuenta_id = cuenta(1000);
  cajero();  // a cashier's collections wait for the administrator
  for (int i = 0; i < kVouchers; ++i) cobros.push_back(cobro(cuenta_id, voucher));
  sesion_admin();
  for (int i = 0; i < kVouchers; ++i) depositos.push_back(deposito(voucher, i % 2 == 0));
  // The administrator's transfers count as verified at once; these wait, so
  // that the list of transfers still waiting has them too.
  sql("UPDATE ventas SET pago_estado = 'REGISTRADO' WHERE pago_estado = 'VERIFICADO'");
  sql("UPDATE pagos_venta SET pago_estado = 'REGISTRADO' WHERE pago_estado = 'VERIFICADO'");
  ASSERT_GT(sql_int("SELECT SUM(length(comprobante_imagen)) FROM ventas"), 40'000'000);

  const std::string hoy = sql_text("SELECT date('now', 'localtime')");
  struct Listado {
    std::string comando;
    json args;
    std::string lista;       // the key of the elements inside the reply; empty: the reply is the list
    int con_comprobante;     // elements that say they have a voucher
  };
  const std::vector<Listado> listados = {
      {"listar_pagos_pendientes_confirmacion", json::object(), "", kVouchers},
      {"obtener_cuenta_detalle", {{"id", cuenta_id}}, "pagos", kVouchers},
      {"listar_pagos_venta", {{"ventaId", mixta}}, "", kVouchers},
      {"listar_transferencias_verificacion", json::object(), "", 2 * kVouchers},
      {"detalle_transferencias_pendientes", json::object(), "", 0},
      {"listar_movimientos_bancarios", {{"bancoId", nullptr}, {"fechaDesde", hoy}, {"fechaHasta", hoy}}, "",
       4 * kVouchers},
      {"listar_retiros_caja", {{"cajaId", caja_}}, "", kVouchers},
      {"listar_depositos_en_transito", json::object(), "", kVouchers / 2},
      {"listar_ventas_dia", {{"fecha", hoy}}, "", 0},
      {"listar_ventas_sesion_caja", json::object(), "", 0},
      {"listar_ventas_periodo", {{"fechaInicio", hoy}, {"fechaFin", hoy}}, "", 0},
  };
  for (const auto& l : listados) {
    SCOPED_TRACE(l.comando);
    const json r = ok(l.comando, l.args);
    EXPECT_LT(r.dump().size(), 100'000u);
    const json& lista = l.lista.empty() ? r : r.at(l.lista);
    ASSERT_TRUE(lista.is_array());
    EXPECT_FALSE(lista.empty());
    int con = 0;
    for (const auto& e : lista) {
      if (e.contains("comprobante_imagen")) {
        EXPECT_TRUE(e["comprobante_imagen"].is_null());
      }
      if (e.value("tiene_comprobante", false)) ++con;
    }
    EXPECT_EQ(con, l.con_comprobante);
  }

  // The detail of one bank movement says it too, without the picture.
  const int64_t parte =
      sql_int("SELECT MIN(id) FROM pagos_venta WHERE forma_pago = 'TRANSFERENCIA' AND venta_id = " + std::to_string(mixta));
  for (const auto& [tipo, id] : std::vector<std::pair<std::string, int64_t>>{
           {"VENTA", ventas[0]}, {"PAGO_VENTA", parte}, {"COBRO_CREDITO", cobros[0]}, {"RETIRO_CAJA", depositos[0]}}) {
    SCOPED_TRACE(tipo);
    const json d = ok("obtener_detalle_movimiento_bancario", {{"tipo", tipo}, {"origenId", id}});
    EXPECT_LT(d.dump().size(), 10'000u);
    EXPECT_TRUE(d["comprobante_imagen"].is_null());
    EXPECT_EQ(d["tiene_comprobante"], true);
    // And the picture is one command away.
    EXPECT_EQ(ok("obtener_comprobante_pago", {{"tipo", tipo}, {"id", id}}), voucher);
  }
}

// A payment without a voucher says so in the listings and in the detail.
TEST_F(ComprobantesPago, UnPagoSinComprobanteLoDice) {
  const int64_t venta = venta_transferencia("");
  const int64_t cuenta_id = cuenta(100);
  cajero();
  const int64_t pago = cobro(cuenta_id, "  ");
  sesion_admin();
  EXPECT_EQ(ok("listar_pagos_pendientes_confirmacion")[0]["tiene_comprobante"], false);
  EXPECT_EQ(ok("obtener_cuenta_detalle", {{"id", cuenta_id}})["pagos"][0]["tiene_comprobante"], false);
  EXPECT_EQ(ok("listar_transferencias_verificacion")[0]["tiene_comprobante"], false);
  EXPECT_EQ(ok("obtener_detalle_movimiento_bancario", {{"tipo", "VENTA"}, {"origenId", venta}})["tiene_comprobante"],
            false);
  EXPECT_EQ(err("obtener_comprobante_pago", {{"tipo", "VENTA"}, {"id", venta}}),
            "Este pago no tiene imagen de comprobante.");
  EXPECT_EQ(err("obtener_comprobante_pago", {{"tipo", "COBRO_CREDITO"}, {"id", pago}}),
            "Este pago no tiene imagen de comprobante.");
}

// The picture of each owner's voucher, as it was stored by this version or
// by an older one; a stored value that is not a picture is not answered.
TEST_F(ComprobantesPago, ElComprobanteSeObtienePorSuDueno) {
  const std::string bytes = png(300);
  const std::string actual = dato(bytes);
  const int64_t venta = venta_transferencia(actual);
  const int64_t mixta = venta_mixta(actual, 1);
  const int64_t parte =
      sql_int("SELECT id FROM pagos_venta WHERE forma_pago = 'TRANSFERENCIA' AND venta_id = " + std::to_string(mixta));
  const int64_t pago = cobro(cuenta(50), actual);
  const int64_t dep = deposito(actual, true);
  struct Dueno {
    std::string tipo, tabla;
    int64_t id;
  };
  const std::vector<Dueno> duenos = {{"VENTA", "ventas", venta},
                                     {"PAGO_VENTA", "pagos_venta", parte},
                                     {"PAGO_MIXTO", "pagos_venta", parte},
                                     {"COBRO_CREDITO", "pagos_cuenta", pago},
                                     {"RETIRO_CAJA", "retiros_caja", dep}};
  for (const auto& d : duenos) {
    SCOPED_TRACE(d.tipo);
    EXPECT_EQ(ok("obtener_comprobante_pago", {{"tipo", d.tipo}, {"id", d.id}}), actual);
    EXPECT_EQ(err("obtener_comprobante_pago", {{"tipo", d.tipo}, {"id", 987654}}).find("No se encontró"), 0u);
  }

  // What older versions stored, written straight into each owner's row.
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(301, 'j');
  const std::string b64 = codificar_base64(jpeg);
  std::string url_segura = b64;
  for (char& c : url_segura) c = c == '+' ? '-' : c == '/' ? '_' : c;
  while (!url_segura.empty() && url_segura.back() == '=') url_segura.pop_back();
  const std::string como_jpeg = "data:image/jpeg;base64," + b64;
  const std::string no_imagen =
      "El comprobante guardado no es una imagen que se pueda mostrar (PNG, JPEG, GIF, WebP o BMP). Revise el pago con "
      "el número de referencia.";
  const std::string sin_imagen = "Este pago no tiene imagen de comprobante.";
  struct Guardado {
    std::optional<std::string> valor;
    std::string imagen;  // the answer; empty: refused with `error`
    std::string error;
  };
  const std::vector<Guardado> guardados = {
      {b64, como_jpeg, ""},
      {b64.substr(0, 40) + "\n" + b64.substr(40) + "\n", como_jpeg, ""},
      {"data:application/octet-stream;base64," + b64, como_jpeg, ""},
      {"data:;base64," + b64, como_jpeg, ""},
      {url_segura, como_jpeg, ""},
      {dato(png(5'000'000)), dato(png(5'000'000)), ""},  // kept before the size limit existed
      {dato("<svg xmlns=\"http://www.w3.org/2000/svg\"><script>alert(1)</script></svg>", "image/svg+xml"), "",
       no_imagen},
      {"data:text/html,<script>alert(1)</script>", "", no_imagen},
      {"javascript:alert(1)", "", no_imagen},
      {"C:\\Users\\ana\\comprobante.png", "", no_imagen},
      {"https://ejemplo.test/c.png", "", no_imagen},
      {"", "", sin_imagen},
      {std::nullopt, "", sin_imagen},
  };
  for (const auto& d : duenos) {
    for (const auto& g : guardados) {
      SCOPED_TRACE(d.tipo + " " + g.valor.value_or("NULL").substr(0, 50));
      sql("UPDATE " + d.tabla + " SET comprobante_imagen = " +
          (g.valor ? "'" + *g.valor + "'" : std::string("NULL")) + " WHERE id = " + std::to_string(d.id));
      if (g.error.empty())
        EXPECT_EQ(ok("obtener_comprobante_pago", {{"tipo", d.tipo}, {"id", d.id}}), g.imagen);
      else
        EXPECT_EQ(err("obtener_comprobante_pago", {{"tipo", d.tipo}, {"id", d.id}}), g.error);
    }
  }

  EXPECT_EQ(err("obtener_comprobante_pago", {{"tipo", "PAGO_PROVEEDOR"}, {"id", 1}}),
            "Tipo de comprobante no soportado: PAGO_PROVEEDOR");
  sin_sesion();
  EXPECT_EQ(err("obtener_comprobante_pago", {{"tipo", "VENTA"}, {"id", venta}}), "Debe iniciar sesión");
}

// A deposit's voucher, given when the cash goes to the bank or when the
// deposit is confirmed, is kept only when it is a picture under the size
// limit; a refused one leaves nothing written.
TEST_F(ComprobantesPago, ElComprobanteDeUnDepositoSoloEsUnaImagen) {
  const std::string no_imagen =
      "El comprobante debe ser una foto o imagen (PNG, JPEG, GIF, WebP o BMP). Elija la imagen del comprobante otra "
      "vez.";
  const std::string grande = "El comprobante pesa más de 3 MB. Tome la foto de nuevo o elija una imagen más liviana.";
  struct Caso {
    std::string valor;
    std::string error;     // empty: accepted
    std::string guardado;  // what is stored when accepted
  };
  const std::vector<Caso> casos = {
      {dato("<svg xmlns=\"http://www.w3.org/2000/svg\"><script>alert(1)</script></svg>", "image/svg+xml"), no_imagen,
       ""},
      {dato("<script>alert(1)</script>", "text/html"), no_imagen, ""},
      {"data:text/html,<script>alert(1)</script>", no_imagen, ""},
      {"javascript:alert(1)", no_imagen, ""},
      {"data:image/png;base64," + std::string(15 * 1024 * 1024, 'A'), grande, ""},
      {dato(png(3 * 1024 * 1024)), grande, ""},
      {dato(png(64)), "", dato(png(64))},
      {codificar_base64(png(64)), "", dato(png(64))},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor.substr(0, 60));
    const int64_t antes = contar("retiros_caja");
    json args = {{"cajaId", caja_}, {"monto", 5}, {"bancoId", banco_}, {"referencia", "D-9"},
                 {"comprobanteImagen", c.valor}};
    // The confirmation of a deposit in transit takes a voucher too.
    const int64_t transito = deposito("", false);
    json confirmar = {{"retiroId", transito}, {"referencia", "D-10"}, {"comprobanteImagen", c.valor}};
    if (c.error.empty()) {
      const int64_t id = ok("registrar_deposito_cierre", args)["id"].get<int64_t>();
      EXPECT_EQ(sql_text("SELECT comprobante_imagen FROM retiros_caja WHERE id = " + std::to_string(id)), c.guardado);
      ok("confirmar_deposito", confirmar);
      EXPECT_EQ(sql_text("SELECT estado || '|' || comprobante_imagen FROM retiros_caja WHERE id = " +
                         std::to_string(transito)),
                "DEPOSITADO|" + c.guardado);
    } else {
      EXPECT_EQ(err("registrar_deposito_cierre", args), c.error);
      EXPECT_EQ(contar("retiros_caja"), antes + 1);  // only the deposit in transit
      EXPECT_EQ(err("confirmar_deposito", confirmar), c.error);
      EXPECT_EQ(sql_text("SELECT estado || '|' || COALESCE(comprobante_imagen, '-') FROM retiros_caja WHERE id = " +
                         std::to_string(transito)),
                "EN_TRANSITO|-");
    }
  }
}

}  // namespace
}  // namespace pos::test

// Reading and writing of the sale records as the front end sends and receives
// them, and the free-form payment list.
#include <gtest/gtest.h>

#include "ventas/ventas.hpp"
#include "records/ventas.hpp"
#include "support/fixture.hpp"

namespace pos::test {
namespace {

// Checks how sale records are read from JSON and written back, how three commands report a bad
// sale, and how the looser payment list is parsed. Most cases start from minima() and alter it
// with con() and sin(), then compare the refusal text that this helper takes from ReadError, where
// empty means accepted. Records are strict and name the path of the offending field, while
// leer_pagos_cobro drops entries it cannot use. The command test goes through the fixture and its
// database; the others work on values in memory.
template <class R>
std::string motivo_de_rechazo(const json& v) {
  try {
    rec::read<R>(v);
  } catch (const rec::ReadError& e) {
    return e.what();
  }
  return "";
}

// Starting point for the cases: it reads without error and leaves the optional fields out, so a
// refusal comes from the change a case makes.
json minima() {
  return json{{"items", json::array()}, {"forma_pago", "EFECTIVO"}, {"monto_recibido", 0},
              {"descuento", 0},         {"tipo_documento", "NOTA_VENTA"}, {"es_fiado", false}};
}
// Takes base by value and returns it, so calls can be nested, as in con(sin(minima(),
// "forma_pago"), "formaPago", "EFECTIVO").
json con(json base, const char* k, json v) {
  base[k] = std::move(v);
  return base;
}
// Erasing a key that is not there does nothing, so a misspelled name would leave the sale
// unchanged.
json sin(json base, const char* k) {
  base.erase(k);
  return base;
}

TEST(RegistrosVenta, MotivosDeRechazoDeUnaVenta) {
  // Values in field order, with null in two optional places. It ends at es_fiado, the last
  // required field, which is why 8 is the minimum.
  json ocho = json::array({nullptr, json::array(), "EFECTIVO", 0, 0, "NOTA_VENTA", nullptr, false});
  json siete = ocho;
  siete.erase(siete.size() - 1);
  json diecinueve = ocho;
  // 8 plus 11 makes 19, one more than the 18 allowed.
  for (int i = 0; i < 11; ++i) diecinueve.push_back(nullptr);
  // Worth noting among the cases: 0 and 1 do not stand in for booleans; 9223372036854775808 is one
  // above the int64_t maximum and is refused, not wrapped; unknown keys are ignored, so formaPago
  // leaves forma_pago missing. Nested errors carry the full path with list indexes, counted from
  // 0.
  struct Caso {
    json entrada;
    std::string motivo;
  } casos[] = {
      {minima(), ""},
      {sin(minima(), "es_fiado"), "Falta el campo «es_fiado»"},
      {con(minima(), "es_fiado", 1), "El campo «es_fiado» debe ser verdadero o falso, no un número entero"},
      {con(minima(), "es_fiado", 0), "El campo «es_fiado» debe ser verdadero o falso, no un número entero"},
      {sin(minima(), "items"), "Falta el campo «items»"},
      {sin(sin(minima(), "items"), "es_fiado"), "Falta el campo «items»"},
      {con(minima(), "cliente_id", 5.0), "El campo «cliente_id» debe ser un número entero, no un número con decimales"},
      {con(minima(), "cliente_id", nullptr), ""},
      {con(minima(), "cliente_id", json::parse("9223372036854775808")),
       "El campo «cliente_id» está fuera del rango admitido"},
      {con(minima(), "monto_recibido", "10"), "El campo «monto_recibido» debe ser un número, no un texto"},
      {con(minima(), "usuario", "quien sea"), ""},
      {con(sin(minima(), "forma_pago"), "formaPago", "EFECTIVO"), "Falta el campo «forma_pago»"},
      {con(minima(), "items", json::array({json::object()})), ""},
      {con(minima(), "items", json::array({json{{"cantidad", nullptr}}})), "El campo «items[0].cantidad» debe ser un número, no nulo"},
      {con(minima(), "items", json::array({json{{"factor_unidad", nullptr}, {"cantidad_presentacion", nullptr}}})), ""},
      {con(minima(), "items", json::array({"x"})), "El campo «items[0]» debe ser un objeto, no un texto"},
      {con(minima(), "items", json::array({json{{"combo_seleccion", json::array({json{{"producto_hijo_id", nullptr},
                                                                                   {"cantidad", 1}}})}}})),
       "El campo «items[0].combo_seleccion[0].producto_hijo_id» debe ser un número entero, no nulo"},
      {con(minima(), "pagos", json::array({json{{"forma_pago", "EFECTIVO"}}})), "Falta el campo «pagos[0].monto»"},
      {con(minima(), "pagos", json::array({json::object()})), "Falta el campo «pagos[0].forma_pago»"},
      {con(minima(), "pagos", json::array({json::array({"EFECTIVO"})})),
       "La lista «pagos[0]» tiene 1 elementos y se admiten de 2 a 6"},
      {con(minima(), "pagos", json{{"forma_pago", "EFECTIVO"}, {"monto", 1}}), "El campo «pagos» debe ser una lista, no un objeto"},
      {ocho, ""},
      {siete, "La lista enviada tiene 7 elementos y se admiten de 8 a 18"},
      {diecinueve, "La lista enviada tiene 19 elementos y se admiten de 8 a 18"},
      {json(nullptr), "Los datos enviados deben ser un objeto, no nulo"},
  };
  for (const auto& c : casos) EXPECT_EQ(motivo_de_rechazo<NuevaVenta>(c.entrada), c.motivo) << c.entrada.dump();
}

TEST(RegistrosVenta, ValoresLeidos) {
  auto v = rec::read<NuevaVenta>(minima());
  EXPECT_FALSE(v.cliente_id);
  EXPECT_TRUE(v.items.empty());
  // One check over all the optionals: it fails if any is set, without telling which.
  EXPECT_FALSE(v.observacion || v.banco_id || v.referencia_pago || v.comprobante_imagen || v.tipo_estado ||
               v.guia_placa || v.guia_chofer || v.guia_transportista || v.guia_direccion_destino || v.pagos);
  // An integer is accepted where the field is a double.
  EXPECT_EQ(rec::read<NuevaVenta>(con(minima(), "monto_recibido", 10)).monto_recibido, 10.0);
  // Absent and null payments are no list; an empty array is an empty list.
  EXPECT_FALSE(rec::read<NuevaVenta>(con(minima(), "pagos", nullptr)).pagos);
  auto vacia = rec::read<NuevaVenta>(con(minima(), "pagos", json::array())).pagos;
  ASSERT_TRUE(vacia);
  EXPECT_TRUE(vacia->empty());

  // An empty object is a valid detail, since each field is either optional or has a default.
  auto d = rec::read<VentaDetalle>(json::object());
  EXPECT_FALSE(d.producto_id);
  EXPECT_EQ(d.cantidad, 0.0);
  EXPECT_EQ(d.precio_unitario, 0.0);
  EXPECT_FALSE(d.factor_unidad);
  // A single element fills the first field, id, and nothing else; even the empty array below is
  // accepted.
  auto uno = rec::read<VentaDetalle>(json::array({1}));
  EXPECT_EQ(uno.id, 1);
  EXPECT_FALSE(uno.producto_id);
  EXPECT_EQ(rec::read<VentaDetalle>(json::array()).cantidad, 0.0);

  auto combo = rec::read<ComboSeleccion>(json::array({4, 2}));
  EXPECT_EQ(combo.producto_hijo_id, 4);
  EXPECT_EQ(combo.cantidad, 2.0);
  EXPECT_FALSE(combo.grupo_id);
  // Two required fields and an optional third give the range 2 to 3.
  EXPECT_EQ(motivo_de_rechazo<ComboSeleccion>(json::array({4})), "La lista enviada tiene 1 elementos y se admiten de 2 a 3");

  auto nc = rec::read<NuevaNotaCredito>(
      json{{"venta_id", 3}, {"motivo", "roto"}, {"items", json::array({json{{"producto_id", 2}, {"cantidad", 1}}})}});
  EXPECT_EQ(nc.items[0].producto_id, 2);
  EXPECT_EQ(nc.items[0].precio_unitario, 0.0);
  // When the minimum and maximum are equal, the message gives one number instead of a range.
  EXPECT_EQ(motivo_de_rechazo<NuevaNotaCredito>(json::array({3, "roto"})),
            "La lista enviada tiene 2 elementos y se admiten 3");
  EXPECT_EQ(motivo_de_rechazo<NuevaNotaCredito>(json{{"venta_id", 3}, {"items", json::array()}}), "Falta el campo «motivo»");
}

TEST(RegistrosVenta, ClaveRepetidaSeRechaza) {
  // The two values disagree, and the reader refuses rather than choosing one. The text goes
  // through rec::parse_json so that the repeat reaches the reader.
  EXPECT_EQ(motivo_de_rechazo<NuevaVenta>(rec::parse_json(
                R"({"items":[],"forma_pago":"A","monto_recibido":0,"descuento":0,"tipo_documento":"X","es_fiado":false,"es_fiado":true})")),
            "El campo «es_fiado» está repetido");
}

TEST(RegistrosVenta, FormaEscrita) {
  VentaDetalle d;
  d.id = 4;
  d.cantidad = 10;
  d.precio_unitario = 2.5;
  d.combo_seleccion = std::vector<ComboSeleccion>{{7, 1, std::nullopt}};
  // The writer reports fields as they stand and computes nothing: subtotal stays 0.0 although 10
  // units at 2.5 were set.
  EXPECT_EQ(rec::write(d).dump(),
            R"({"id":4,"venta_id":null,"producto_id":null,"nombre_producto":null,"cantidad":10.0,)"
            R"("precio_unitario":2.5,"descuento":0.0,"iva_porcentaje":0.0,"subtotal":0.0,"info_adicional":null,)"
            R"("unidad_id":null,"unidad_nombre":null,"factor_unidad":null,"lote_id":null,)"
            R"("combo_seleccion":[{"producto_hijo_id":7,"cantidad":1.0,"grupo_id":null}],"presentacion_id":null,)"
            R"("cantidad_presentacion":null,"series":null})");
  // What is written reads back the same.
  EXPECT_EQ(rec::write(rec::read<VentaDetalle>(rec::write(d))).dump(), rec::write(d).dump());

  VentaCompleta vc;
  vc.venta.numero = "NV-000000001";
  vc.venta.total = 12;
  auto j = rec::write(vc);
  // Guards the number of keys the front end receives; adding or removing a field of the written
  // sale means updating this count.
  EXPECT_EQ(j["venta"].size(), 33u);
  EXPECT_EQ(j["venta"]["total"].dump(), "12.0");
  EXPECT_TRUE(j["venta"]["cliente_id"].is_null());
  EXPECT_TRUE(j["cliente_nombre"].is_null());
  // An empty list is written as [], not null.
  EXPECT_EQ(j["detalles"], json::array());

  ReparacionAnulacion r;
  r.items_ya_correctos = 2;
  EXPECT_EQ(rec::write(r).dump(),
            R"({"venta_numero":"","items_reparados":[],"items_ya_correctos":2,"items_omitidos_servicio":0})");
  EXPECT_EQ(rec::write(VerificacionAnulacion{}).dump(),
            R"({"venta_numero":"","anulada":true,"fecha_anulacion":null,"items":[],"todo_correcto":true})");
  EXPECT_EQ(rec::write(ResumenGuias{}).dump(),
            R"({"abiertas":0,"cerradas":0,"total_pendiente":0.0,"total_cerrado":0.0})");
}

// Has its own name because GoogleTest does not allow TEST and TEST_F to share a suite name.
class RegistrosVentaComando : public PosTest {};

TEST_F(RegistrosVentaComando, LaLecturaFallaAntesDeCadaComando) {
  // Called before any command, and the replies expected below are still the field errors, so
  // reading the arguments has to come first.
  sin_sesion();
  for (const char* cmd : {"registrar_venta", "guardar_borrador", "guardar_cotizacion"}) {
    std::string c = cmd;
    EXPECT_EQ(err(c, json::object()), "Falta el campo «venta»");
    EXPECT_EQ(err(c, json{{"venta", nullptr}}), "El campo «venta» debe ser un objeto, no nulo");
    // The argument's name is prefixed to the path, giving venta.items where a direct read says
    // items.
    EXPECT_EQ(err(c, json{{"venta", sin(minima(), "items")}}), "Falta el campo «venta.items»");
  }
  // None of the nine refused calls may leave a row in ventas.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 0);
}

// A request whose fields are wrong in several ways names the key that sorts
// first among the values that do not fit, before any missing field.
// Needs the record reader to check present values in key order before
// required fields (it checks them in field order today).
TEST(RegistrosVenta, ValorMalFormadoAntesQueCampoFaltante) {
  EXPECT_EQ(motivo_de_rechazo<NuevaVenta>(con(con(minima(), "descuento", "1"), "forma_pago", 5)),
            "El campo «descuento» debe ser un número, no un texto");
  EXPECT_EQ(motivo_de_rechazo<NuevaVenta>(con(sin(minima(), "items"), "descuento", "1")), "El campo «descuento» debe ser un número, no un texto");
}

TEST(PagosCobro, ListaLibreDePagos) {
  auto leer = [](const char* texto) { return leer_pagos_cobro(json::parse(texto)); };
  EXPECT_TRUE(leer("[]").empty());
  // Unusable entries are skipped without an error: amounts that are zero, negative, text or
  // absent, and elements that are not objects.
  EXPECT_TRUE(leer(R"([{"monto":0},{"monto":-1},{"monto":"5"},{},null,3,"x",[1]])").empty());
  EXPECT_TRUE(leer(R"({"monto":5})").empty());

  // The method comes from forma_pago if it is text, then from forma, then falls back to EFECTIVO.
  // So the number 5 gives way to CHEQUE, but an empty string counts as text and is kept.
  auto p = leer(R"([{"forma":"TRANSFERENCIA","monto":1},{"monto":2},{"forma_pago":5,"forma":"CHEQUE","monto":3},
                    {"forma_pago":"","monto":0.01}])");
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0].forma_pago, "TRANSFERENCIA");
  EXPECT_EQ(p[1].forma_pago, "EFECTIVO");
  EXPECT_EQ(p[2].forma_pago, "CHEQUE");
  EXPECT_EQ(p[3].forma_pago, "");
  EXPECT_EQ(p[3].monto, 0.01);

  // referencia wins over referencia_pago. A bank id is taken only from an integer that fits: 3.0,
  // "3" and 18446744073709551615 leave it unset, yet all six payments are kept.
  auto r = leer(R"([{"monto":1,"referencia":"A","referencia_pago":"B"},{"monto":1,"referencia_pago":"B"},
                    {"monto":1,"banco_id":3},{"monto":1,"banco_id":3.0},{"monto":1,"banco_id":"3"},
                    {"monto":1,"banco_id":18446744073709551615}])");
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[0].referencia, "A");
  EXPECT_EQ(r[1].referencia, "B");
  EXPECT_EQ(r[2].banco_id, 3);
  EXPECT_FALSE(r[3].banco_id);
  EXPECT_FALSE(r[4].banco_id);
  EXPECT_FALSE(r[5].banco_id);
  EXPECT_FALSE(r[2].referencia);

  // The zero entry drops out and the rest keep their order, so four entries become three.
  auto orden = leer(R"([{"monto":1,"forma_pago":"A"},{"monto":0},{"monto":2,"forma_pago":"B"},{"monto":3,"forma_pago":"C"}])");
  ASSERT_EQ(orden.size(), 3u);
  EXPECT_EQ(orden[0].forma_pago + orden[1].forma_pago + orden[2].forma_pago, "ABC");
}

}  // namespace
}  // namespace pos::test

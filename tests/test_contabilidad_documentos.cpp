// Debit notes and purchase settlements as records, through the command
// boundary: creation (totals in cents, header and lines written whole or not
// at all, refusals of amounts that cannot be), who may create and void them,
// the date-range listings and voiding.
#include <gtest/gtest.h>

#include "sri/importes.hpp"
#include "support/fixture.hpp"

namespace pos::test {
namespace {

// Creates, previews, lists and voids debit notes and purchase settlements by command, then checks
// the stored rows with SQL. The constructor signs in a cashier who holds both families'
// permissions and inserts one customer and one supplier, whose ids the input builders put into
// each document. Builders return plain JSON, so a test can erase or overwrite a field before
// passing it to crear_nota or crear_liquidacion, which return the new id. Amounts are checked
// against figures worked by hand, against importes_documento, or between preview and stored row.
class DocumentosContables : public PosTest {
 protected:
  DocumentosContables() {
    // Debit notes are customers' documents (the credit notes' permission),
    // settlements purchases': she keeps both.
    sesion_como(7, "Lucía Contable", "CAJERO", R"({"gestionar_compras": true, "crear_nota_credito": true})");
    sql("INSERT INTO clientes (nombre, identificacion, tipo_identificacion) VALUES ('Ferretería Sur', '1790011111001', "
        "'RUC')");
    // Reading the highest id right after the insert finds the new customer without assuming that
    // the table was empty.
    cliente_ = sql_int("SELECT MAX(id) FROM clientes");
    sql("INSERT INTO proveedores (nombre, ruc, tipo_identificacion) VALUES ('Juan Agricultor', '1712345678', 'CEDULA')");
    proveedor_ = sql_int("SELECT MAX(id) FROM proveedores");
  }

  // The invoice number carries blanks on purpose: creation has to trim them before storing it, as
  // the first test checks.
  json nota(json motivos, bool aplica_iva = true) {
    return {{"cliente_id", cliente_}, {"num_doc_modificado", " 001-001-000000123 "}, {"aplica_iva", aplica_iva},
            {"motivos", std::move(motivos)}};
  }
  static json motivo(const std::string& razon, double valor) { return {{"razon", razon}, {"valor", valor}}; }
  json liquidacion(json items) { return {{"proveedor_id", proveedor_}, {"items", std::move(items)}}; }
  // With the defaults a line has no discount and a zero rate, so its total is just quantity times
  // price.
  static json item(double cantidad, double precio, double descuento = 0, double iva = 0) {
    return {{"descripcion", "Maíz"}, {"cantidad", cantidad}, {"precio_unitario", precio}, {"descuento", descuento},
            {"iva_porcentaje", iva}};
  }
  int64_t crear_nota(const json& input) { return ok("contabilidad_crear_nota_debito", {{"input", input}}).get<int64_t>(); }
  int64_t crear_liquidacion(const json& input) {
    return ok("contabilidad_crear_liquidacion_compra", {{"input", input}}).get<int64_t>();
  }
  // Reads one column as text, so a null shows as '<null>' and cannot be confused with an empty
  // string. Real columns keep their decimal point, which is why expected values look like "24.0"
  // while flags look like "1". Table and column names are pasted into the SQL, so pass only
  // literals.
  std::string col(const std::string& tabla, int64_t id, const std::string& c) {
    return sql_text("SELECT COALESCE(CAST(" + c + " AS TEXT), '<null>') FROM " + tabla + " WHERE id = " +
                    std::to_string(id));
  }

  int64_t cliente_ = 0, proveedor_ = 0;
};

TEST_F(DocumentosContables, NotaDeDebitoGuardaSusMotivosYTotalesEnCentavos) {
  int64_t id = crear_nota(nota(json::array({motivo("  Intereses por mora ", 10), motivo("Gastos de cobranza", 2.5)})));
  EXPECT_EQ(col("notas_debito", id, "total_sin_impuestos"), "12.5");
  // 15 % of 12.50 is 1.875: charged to the cent.
  EXPECT_EQ(col("notas_debito", id, "iva"), "1.88");
  EXPECT_EQ(col("notas_debito", id, "valor_total"), "14.38");
  EXPECT_EQ(col("notas_debito", id, "aplica_iva"), "1");
  EXPECT_EQ(col("notas_debito", id, "num_doc_modificado"), "001-001-000000123");
  EXPECT_EQ(col("notas_debito", id, "usuario"), "Lucía Contable");
  EXPECT_EQ(col("notas_debito", id, "estado_sri"), "NO_APLICA");
  EXPECT_EQ(col("notas_debito", id, "numero"), "<null>");
  // The inner ORDER BY fixes the order in which group_concat joins the reasons. The first one was
  // sent with blanks around it and is expected without them.
  EXPECT_EQ(sql_text("SELECT group_concat(razon || '=' || valor, ';') FROM (SELECT razon, valor FROM "
                     "nota_debito_motivos WHERE nota_debito_id = " + std::to_string(id) + " ORDER BY id)"),
            "Intereses por mora=10.0;Gastos de cobranza=2.5");

  json sin_iva = nota(json::array({motivo("Intereses", 10), motivo("Cobranza", 2.5)}));
  // Leaving the flag out means no VAT: the total equals the base, 12.5, and the stored flag is 0.
  sin_iva.erase("aplica_iva");
  int64_t id2 = crear_nota(sin_iva);
  EXPECT_EQ(col("notas_debito", id2, "iva"), "0.0");
  EXPECT_EQ(col("notas_debito", id2, "valor_total"), "12.5");
  EXPECT_EQ(col("notas_debito", id2, "aplica_iva"), "0");
}

TEST_F(DocumentosContables, LiquidacionGuardaLineasYTotalesPorTarifa) {
  // The first line is 2 x 10 - 1 = 19 and carries 2.85 of VAT at 15 %; the second adds 5 at rate
  // zero. That gives a subtotal of 24, VAT of 2.85 and a total of 26.85.
  json in = liquidacion(json::array({item(2, 10, 1, 15), item(1, 5)}));
  // The second line loses its optional fields, which must be stored as 0.0 and not as null. A
  // missing codigo, as in the first line, does stay null.
  in["items"][1].erase("descuento");
  in["items"][1].erase("iva_porcentaje");
  in["items"][1]["codigo"] = "MZ-1";
  int64_t id = crear_liquidacion(in);
  EXPECT_EQ(col("liquidaciones_compra", id, "subtotal_sin_impuestos"), "24.0");
  EXPECT_EQ(col("liquidaciones_compra", id, "total_descuento"), "1.0");
  EXPECT_EQ(col("liquidaciones_compra", id, "iva"), "2.85");
  EXPECT_EQ(col("liquidaciones_compra", id, "total"), "26.85");
  EXPECT_EQ(col("liquidaciones_compra", id, "forma_pago"), "EFECTIVO");
  EXPECT_EQ(col("liquidaciones_compra", id, "usuario"), "Lucía Contable");
  EXPECT_EQ(sql_text("SELECT group_concat(COALESCE(codigo, '<null>') || ':' || cantidad || 'x' || precio_unitario || "
                     "'-' || descuento || '@' || iva_porcentaje, ';') FROM (SELECT * FROM liquidacion_compra_detalles "
                     "WHERE liquidacion_id = " + std::to_string(id) + " ORDER BY id)"),
            "<null>:2.0x10.0-1.0@15.0;MZ-1:1.0x5.0-0.0@0.0");

  // Cents at every rate: 3 x 0.35 at 12 % is 1.05 + 0.13, nothing like 0.126.
  json otra = liquidacion(json::array({item(3, 0.35, 0, 12), item(1, 10, 0, 5)}));
  // An empty payment method is kept as sent; only an omitted one becomes EFECTIVO, as in the
  // document above.
  otra["forma_pago"] = "";
  int64_t id2 = crear_liquidacion(otra);
  // The second line adds 5 % of 10, so VAT is 0.13 + 0.50 = 0.63 and the total 11.05 + 0.63 =
  // 11.68.
  EXPECT_EQ(col("liquidaciones_compra", id2, "iva"), "0.63");
  EXPECT_EQ(col("liquidaciones_compra", id2, "total"), "11.68");
  EXPECT_EQ(col("liquidaciones_compra", id2, "forma_pago"), "");
}

// A debit note's amounts are the one rule's for its reasons, each a line at
// the note's rate: the form, the stored note and importes_documento agree on
// every case, half cents and many small reasons included.
TEST_F(DocumentosContables, NotaDeDebitoSigueLaReglaDeImportesDeTodoDocumento) {
  // The small sets tell rounding per document from rounding per reason. At 15 %, three reasons of
  // 0.10 give 0.045, charged as 0.05, where rounding each would give 0.06; five of 0.01 give
  // 0.0075, charged as 0.01, where rounding each would give 0. Values such as 1.005 have no exact
  // binary form, so they test the rounding of the reason itself.
  const std::vector<std::vector<double>> casos = {
      {10, 2.5}, {0.10, 0.10, 0.10}, {0.03}, {1.005, 2.675}, {33.33, 33.33, 33.34}, {0.01, 0.01, 0.01, 0.01, 0.01}};
  for (const auto& valores : casos)
    for (bool aplica_iva : {true, false}) {
      std::vector<LineaComprobanteSri> lineas;
      json motivos = json::array();
      for (double v : valores) {
        LineaComprobanteSri l;
        l.cantidad = 1;
        // The rule gets the value already rounded to cents, while the commands below get v as it
        // is. They agree only if the commands round each reason before adding.
        l.precio_unitario = round_cents(v);
        l.iva_porcentaje = aplica_iva ? kTarifaIvaGeneral : 0;
        lineas.push_back(l);
        motivos.push_back(motivo("Cargo", v));
      }
      const auto regla = importes_documento(lineas, 0);
      // Stops the test here on an empty result, because regla is dereferenced in the comparisons
      // below.
      ASSERT_TRUE(regla.has_value());
      SCOPED_TRACE(json(valores).dump() + (aplica_iva ? " con IVA" : " sin IVA"));
      const json t = ok("contabilidad_calcular_nota_debito", {{"valores", valores}, {"aplicaIva", aplica_iva}});
      // Both sides are compared as whole cents, so the binary noise of a double cannot decide the
      // result.
      EXPECT_EQ(a_centavos(t["base"].get<double>()), regla->base);
      EXPECT_EQ(a_centavos(t["iva"].get<double>()), regla->iva);
      EXPECT_EQ(a_centavos(t["total"].get<double>()), regla->total);
      const int64_t id = crear_nota(nota(motivos, aplica_iva));
      EXPECT_EQ(a_centavos(std::stod(col("notas_debito", id, "iva"))), regla->iva);
      EXPECT_EQ(a_centavos(std::stod(col("notas_debito", id, "valor_total"))), regla->total);
    }
}

// The forms show what the back end would store, read from it while they are
// written: each case's figures are those the document stores once created.
TEST_F(DocumentosContables, LosFormulariosMuestranLoQueSeGuardara) {
  // The total is worked out by hand. Comparing only the preview with the stored row would miss an
  // error that both share.
  struct CasoLiquidacion {
    const char* nombre;
    json items;
    double total;
  };
  // In the first case 3.30 at 15 % is 0.495, charged as 0.50, which makes 3.80. In the second,
  // 3.30 at rate zero plus 0.30 and its 0.05 of VAT makes 3.65.
  const CasoLiquidacion liquidaciones[] = {
      {"tres por 1.10 al 15 %", json::array({item(3, 1.10, 0, 15)}), 3.80},
      // 0.30 at 15 % is 0.05 of VAT, not three times 0.02.
      {"lineas de diez centavos", json::array({item(3, 1.10), item(1, 0.10, 0, 15), item(1, 0.10, 0, 15),
                                                item(1, 0.10, 0, 15)}),
       3.65},
      {"con descuento y dos tarifas", json::array({item(2, 10, 1, 15), item(1, 5)}), 26.85},
  };
  for (const auto& c : liquidaciones) {
    SCOPED_TRACE(c.nombre);
    const json t = ok("contabilidad_calcular_liquidacion_compra", {{"items", c.items}});
    EXPECT_DOUBLE_EQ(t["total"].get<double>(), c.total);
    const int64_t id = crear_liquidacion(liquidacion(c.items));
    // Comparing whole objects also pins the set of keys: a figure added to the preview or missing
    // from it fails here.
    EXPECT_EQ(t, json({{"subtotal", std::stod(col("liquidaciones_compra", id, "subtotal_sin_impuestos"))},
                       {"descuento", std::stod(col("liquidaciones_compra", id, "total_descuento"))},
                       {"iva", std::stod(col("liquidaciones_compra", id, "iva"))},
                       {"total", std::stod(col("liquidaciones_compra", id, "total"))}}));
  }
  // The preview refuses an impossible line instead of showing a figure for it, and the message
  // counts products from 1.
  EXPECT_EQ(err("contabilidad_calcular_liquidacion_compra", {{"items", json::array({item(0, 5)})}}),
            "La cantidad del producto 1 debe ser mayor a 0");

  for (bool aplica_iva : {true, false}) {
    SCOPED_TRACE(aplica_iva ? "con IVA" : "sin IVA");
    // The preview takes its flag as aplicaIva, a command argument, while the note's input object
    // spells it aplica_iva.
    const json t = ok("contabilidad_calcular_nota_debito", {{"valores", {10, 2.5}}, {"aplicaIva", aplica_iva}});
    const int64_t id = crear_nota(nota(json::array({motivo("Intereses", 10), motivo("Cobranza", 2.5)}), aplica_iva));
    EXPECT_EQ(t, json({{"base", std::stod(col("notas_debito", id, "total_sin_impuestos"))},
                       {"tarifa_iva", aplica_iva ? 15.0 : 0.0},
                       {"iva", std::stod(col("notas_debito", id, "iva"))},
                       {"total", std::stod(col("notas_debito", id, "valor_total"))}}));
  }
}

TEST_F(DocumentosContables, CreacionRechazaLoQueNoPuedeSerYNoDejaNada) {
  // The field empieza holds only the beginning of the expected message, since some errors go on
  // with details, such as the cause after "Error creando liquidación: ".
  struct Caso {
    std::string comando;
    json input;
    std::string empieza;
  };
  // This note lacks both its reasons and its invoice number. The expected message is the one about
  // reasons, which fixes which check answers first.
  json sin_nada = nota(json::array());
  sin_nada["num_doc_modificado"] = "  ";
  json sin_factura = nota(json::array({motivo("Intereses", 1)}));
  sin_factura["num_doc_modificado"] = " \t ";
  json factura_mal_escrita = nota(json::array({motivo("Intereses", 1)}));
  // The number has the right three parts but lacks the zeros that pad them to 3, 3 and 9 digits.
  factura_mal_escrita["num_doc_modificado"] = "1-1-123";
  json sin_cliente = nota(json::array({motivo("Intereses", 1)}));
  // The input is well formed but no customer has this id, so the refusal comes under the general
  // creation error and not from a field check.
  sin_cliente["cliente_id"] = 999;
  json sin_proveedor = liquidacion(json::array({item(1, 1)}));
  sin_proveedor["proveedor_id"] = 999;
  // Several cases sit just past a limit. Reasons of 5 and -1 still add up to 4, so the negative
  // one must be refused by itself; a single reason of 0 is refused through the note's total. The
  // discount of 10.01 exceeds a line worth 2 x 5 = 10 by one cent, and 7 % is not negative but has
  // no SRI code.
  const Caso casos[] = {
      {"contabilidad_crear_nota_debito", sin_nada, "Agregue al menos un motivo (cargo) a la nota de débito"},
      {"contabilidad_crear_nota_debito", sin_factura, "Indique el número de la factura sobre la que se cobra"},
      {"contabilidad_crear_nota_debito", factura_mal_escrita,
       "El número de la factura (1-1-123) debe escribirse como 001-001-000000123"},
      {"contabilidad_crear_nota_debito", nota(json::array({motivo("Intereses", 5), motivo("Rebaja", -1)})),
       "El valor del motivo 2"},
      {"contabilidad_crear_nota_debito", nota(json::array({motivo("   ", 5)})), "Escriba la razón del motivo 1"},
      {"contabilidad_crear_nota_debito", nota(json::array({motivo("Nada", 0)})), "El total de la nota de débito"},
      {"contabilidad_crear_nota_debito", sin_cliente, "Error creando nota de débito: "},
      {"contabilidad_crear_liquidacion_compra", liquidacion(json::array()), "Agregue al menos un producto"},
      {"contabilidad_crear_liquidacion_compra", liquidacion(json::array({item(-1, 5)})), "La cantidad del producto 1"},
      {"contabilidad_crear_liquidacion_compra", liquidacion(json::array({item(0, 5)})), "La cantidad del producto 1"},
      {"contabilidad_crear_liquidacion_compra", liquidacion(json::array({item(1, 5), item(1, -5)})),
       "El precio unitario del producto 2"},
      {"contabilidad_crear_liquidacion_compra", liquidacion(json::array({item(2, 5, 10.01)})),
       "El descuento del producto 1"},
      {"contabilidad_crear_liquidacion_compra", liquidacion(json::array({item(2, 5, -1)})),
       "El descuento del producto 1"},
      {"contabilidad_crear_liquidacion_compra", liquidacion(json::array({item(2, 5, 0, -15)})),
       "El IVA del producto 1"},
      {"contabilidad_crear_liquidacion_compra", liquidacion(json::array({item(2, 5, 0, 7)})),
       "Tarifa de IVA de 7% sin código del SRI"},
      {"contabilidad_crear_liquidacion_compra", sin_proveedor, "Error creando liquidación: "},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.input.dump());
    std::string e = err(c.comando, {{"input", c.input}});
    EXPECT_TRUE(e.starts_with(c.empieza)) << e;
  }
  // Counts cannot be negative, so a sum of 0 proves that all four tables are empty after the
  // refusals.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM notas_debito") + sql_int("SELECT COUNT(*) FROM liquidaciones_compra") +
                sql_int("SELECT COUNT(*) FROM nota_debito_motivos") +
                sql_int("SELECT COUNT(*) FROM liquidacion_compra_detalles"),
            0);
  // A discount of the whole line is fine: the line is free.
  crear_liquidacion(liquidacion(json::array({item(2, 5, 10)})));
}

TEST_F(DocumentosContables, CabeceraYLineasSeGuardanJuntasONada) {
  // The triggers reject a row by its text, and each document below carries that text in its second
  // line, after a valid one. RAISE(ABORT) undoes only the failing statement, so the header and the
  // first line disappear only if the command rolls back the whole creation.
  sql("CREATE TRIGGER romper_motivo BEFORE INSERT ON nota_debito_motivos WHEN NEW.razon = 'romper' "
      "BEGIN SELECT RAISE(ABORT, 'motivo roto'); END");
  sql("CREATE TRIGGER romper_linea BEFORE INSERT ON liquidacion_compra_detalles WHEN NEW.descripcion = 'romper' "
      "BEGIN SELECT RAISE(ABORT, 'linea rota'); END");
  std::string e1 = err("contabilidad_crear_nota_debito",
                       {{"input", nota(json::array({motivo("Intereses", 1), motivo("romper", 2)}))}});
  // The trigger's own text follows the command's prefix, so the cause reaches the caller.
  EXPECT_EQ(e1, "Error guardando motivo: motivo roto");
  json rota = liquidacion(json::array({item(1, 1), item(1, 2)}));
  rota["items"][1]["descripcion"] = "romper";
  EXPECT_EQ(err("contabilidad_crear_liquidacion_compra", {{"input", rota}}), "Error guardando detalle: linea rota");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM notas_debito") + sql_int("SELECT COUNT(*) FROM nota_debito_motivos") +
                sql_int("SELECT COUNT(*) FROM liquidaciones_compra") +
                sql_int("SELECT COUNT(*) FROM liquidacion_compra_detalles"),
            0);
}

TEST_F(DocumentosContables, CrearYAnularPidenSesionYPermiso) {
  // Both documents are created while the fixture's user is still signed in, so the void and issue
  // calls below have real ids to be refused on.
  int64_t nd = crear_nota(nota(json::array({motivo("Intereses", 1)})));
  int64_t liq = crear_liquidacion(liquidacion(json::array({item(1, 1)})));
  struct Llamada {
    std::string comando;
    json args;
    // The other family's permission, which opens nothing here.
    std::string otro_permiso;
    std::string sin_permiso;
  };
  // Each set grants one family's permission along with ordinary sales, and is used against the
  // other family's commands.
  const std::string de_compras = R"({"crear_venta": true, "gestionar_compras": true})";
  const std::string de_notas = R"({"crear_venta": true, "crear_nota_credito": true})";
  const Llamada llamadas[] = {
      {"contabilidad_crear_nota_debito", {{"input", nota(json::array({motivo("Intereses", 1)}))}}, de_compras,
       "No tiene permiso para notas de débito"},
      {"contabilidad_anular_nota_debito", {{"id", nd}}, de_compras, "No tiene permiso para notas de débito"},
      {"contabilidad_emitir_nota_debito_sri", {{"id", nd}}, de_compras, "No tiene permiso para notas de débito"},
      {"contabilidad_crear_liquidacion_compra", {{"input", liquidacion(json::array({item(1, 1)}))}}, de_notas,
       "No tiene permiso para documentos contables"},
      {"contabilidad_anular_liquidacion_compra", {{"id", liq}}, de_notas, "No tiene permiso para documentos contables"},
      {"contabilidad_emitir_liquidacion_compra_sri", {{"id", liq}}, de_notas,
       "No tiene permiso para documentos contables"},
  };
  // Each command is tried without a session, then as a cashier with neither permission, then with
  // only the other family's. The issue commands must be refused in the same way, before they do
  // any work.
  for (const auto& l : llamadas) {
    SCOPED_TRACE(l.comando);
    sin_sesion();
    EXPECT_EQ(err(l.comando, l.args), "Debe iniciar sesión para trabajar con documentos contables");
    sesion_como(8, "Pedro Cajero", "CAJERO", R"({"crear_venta": true})");
    EXPECT_TRUE(err(l.comando, l.args).starts_with(l.sin_permiso)) << l.comando;
    sesion_como(8, "Pedro Cajero", "CAJERO", l.otro_permiso);
    EXPECT_TRUE(err(l.comando, l.args).starts_with(l.sin_permiso)) << l.comando;
  }
  // The count is still the one document created at the top, so no refused creation left a row; the
  // flags below show that no refused void took effect.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM notas_debito"), 1);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM liquidaciones_compra"), 1);
  EXPECT_EQ(col("notas_debito", nd, "anulada"), "0");
  EXPECT_EQ(col("liquidaciones_compra", liq, "anulada"), "0");

  // An administrator holds every key; the user recorded is the one signed in.
  sesion_admin();
  int64_t otra = crear_nota(nota(json::array({motivo("Intereses", 1)})));
  EXPECT_EQ(col("notas_debito", otra, "usuario"), "ADMINISTRADOR");
}

// "Not found" answers a document that is not there, never a read that
// failed: with the table broken, voiding and printing are internal errors.
TEST_F(DocumentosContables, UnaLecturaFallidaNoEsUnDocumentoInexistente) {
  struct Caso {
    std::string tabla, no_encontrada;
    std::vector<std::string> comandos;
  };
  const Caso casos[] = {
      {"liquidaciones_compra", "Liquidación no encontrada",
       {"contabilidad_anular_liquidacion_compra", "contabilidad_generar_ride_liquidacion_pdf"}},
      {"notas_debito", "Nota de débito no encontrada",
       {"contabilidad_anular_nota_debito", "contabilidad_generar_ride_nota_debito_pdf"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tabla);
    for (const auto& comando : c.comandos) {
      // Uses invoke instead of err because the second half needs the error's type as well as its
      // text.
      auto r = invoke(comando, {{"id", 4242}});
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().texto(), c.no_encontrada) << comando;
    }
    // The table is dropped only after the missing id has been tried on it intact. The same id then
    // gives an internal error, so the two answers can be told apart.
    sql("DROP TABLE " + c.tabla);
    for (const auto& comando : c.comandos) {
      SCOPED_TRACE(comando);
      auto r = invoke(comando, {{"id", 4242}});
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().tipo, TipoError::Interno) << r.error().texto();
      EXPECT_NE(r.error().texto(), c.no_encontrada);
    }
  }
}

TEST_F(DocumentosContables, AnularRespetaLasAutorizadas) {
  // Gathers what differs between the two families, so that one loop checks the same voiding rules
  // on both; crear builds a fresh document through the fixture's helpers.
  struct Tipo {
    std::string tabla, comando, no_encontrada, autorizada, ya_anulada;
    std::function<int64_t()> crear;
  };
  const Tipo tipos[] = {
      {"notas_debito", "contabilidad_anular_nota_debito", "Nota de débito no encontrada",
       "No se puede anular una nota de débito autorizada por el SRI", "La nota de débito ya está anulada",
       [&] { return crear_nota(nota(json::array({motivo("Intereses", 1)}))); }},
      {"liquidaciones_compra", "contabilidad_anular_liquidacion_compra", "Liquidación no encontrada",
       "No se puede anular una liquidación autorizada por el SRI", "La liquidación ya está anulada",
       [&] { return crear_liquidacion(liquidacion(json::array({item(1, 1)}))); }},
  };
  for (const auto& t : tipos) {
    SCOPED_TRACE(t.tabla);
    EXPECT_EQ(err(t.comando, {{"id", 4242}}), t.no_encontrada);
    // Three separate documents are needed because voiding is final here: one for each SRI state
    // that is set next.
    int64_t autorizada = t.crear(), minusculas = t.crear(), pendiente = t.crear();
    sql("UPDATE " + t.tabla + " SET estado_sri = 'AUTORIZADA' WHERE id = " + std::to_string(autorizada));
    // The match on AUTORIZADA is exact, so the row in lower case is voided just like the pending
    // one.
    sql("UPDATE " + t.tabla + " SET estado_sri = 'autorizada' WHERE id = " + std::to_string(minusculas));
    sql("UPDATE " + t.tabla + " SET estado_sri = 'PENDIENTE' WHERE id = " + std::to_string(pendiente));
    EXPECT_EQ(err(t.comando, {{"id", autorizada}}), t.autorizada);
    EXPECT_EQ(col(t.tabla, autorizada, "anulada"), "0");
    for (int64_t id : {minusculas, pendiente}) {
      EXPECT_TRUE(ok(t.comando, {{"id", id}}).is_null());
      EXPECT_EQ(col(t.tabla, id, "anulada"), "1");
    }
    // A voided one is not voided again: its list offers no "Anular".
    EXPECT_EQ(err(t.comando, {{"id", pendiente}}), t.ya_anulada);
    // Voiding sets only the anulada flag; the SRI state stays as it was.
    EXPECT_EQ(col(t.tabla, pendiente, "estado_sri"), "PENDIENTE");
  }
}

TEST_F(DocumentosContables, ListadosPorRangoDeDiasIncluyenAnuladas) {
  int64_t a = crear_nota(nota(json::array({motivo("Intereses", 1)})));
  int64_t b = crear_nota(nota(json::array({motivo("Intereses", 2)})));
  int64_t c = crear_nota(nota(json::array({motivo("Intereses", 3)})));
  int64_t fuera = crear_nota(nota(json::array({motivo("Intereses", 4)})));
  // Two notes share the last second of the range, so only the id can order them: the later one, b,
  // comes first. Note c sits on the first second and fuera one second past the end, which tests
  // both limits of a range given in days.
  sql("UPDATE notas_debito SET fecha_emision = '2024-05-31 23:59:59' WHERE id IN (" + std::to_string(a) + ", " +
      std::to_string(b) + ")");
  sql("UPDATE notas_debito SET fecha_emision = '2024-05-01 00:00:00', anulada = 1 WHERE id = " + std::to_string(c));
  sql("UPDATE notas_debito SET fecha_emision = '2024-06-01 00:00:00' WHERE id = " + std::to_string(fuera));
  json l = ok("contabilidad_listar_notas_debito", {{"fechaDesde", "2024-05-01"}, {"fechaHasta", "2024-05-31"}});
  // Must stop the test on a wrong size, since the lines below index the list.
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0]["id"], b);
  EXPECT_EQ(l[1]["id"], a);
  EXPECT_EQ(l[2]["id"], c);
  EXPECT_EQ(l[2]["anulada"], true);
  EXPECT_EQ(l[0]["anulada"], false);
  EXPECT_EQ(l[0]["cliente_nombre"], "Ferretería Sur");
  EXPECT_EQ(l[0]["num_doc_modificado"], "001-001-000000123");
  // The first row is b, whose reason of 2 carries 0.30 of VAT.
  EXPECT_EQ(l[0]["valor_total"], 2.3);
  EXPECT_EQ(l[0]["estado_sri"], "NO_APLICA");
  EXPECT_TRUE(l[0]["numero"].is_null());
  EXPECT_TRUE(l[0]["numero_factura"].is_null());
  // A reversed range or an empty start date gives an empty list, not an error.
  for (const auto& [desde, hasta] : {std::pair{"2024-05-31", "2024-05-01"}, std::pair{"", "2024-05-31"}})
    EXPECT_EQ(ok("contabilidad_listar_notas_debito", {{"fechaDesde", desde}, {"fechaHasta", hasta}}).size(), 0u);

  // A supplier without a tax number must still appear in the listing, with null in that field.
  sql("UPDATE proveedores SET ruc = NULL WHERE id = " + std::to_string(proveedor_));
  int64_t liq = crear_liquidacion(liquidacion(json::array({item(2, 10, 1, 15)})));
  sql("UPDATE liquidaciones_compra SET fecha_emision = '2024-05-31 23:59:59' WHERE id = " + std::to_string(liq));
  // The same day at both ends covers that whole day, including a settlement stamped at 23:59:59.
  json ll = ok("contabilidad_listar_liquidaciones_compra", {{"fechaDesde", "2024-05-31"}, {"fechaHasta", "2024-05-31"}});
  ASSERT_EQ(ll.size(), 1u);
  EXPECT_EQ(ll[0]["proveedor_nombre"], "Juan Agricultor");
  EXPECT_TRUE(ll[0]["proveedor_ruc"].is_null());
  // The line is 2 x 10 - 1 = 19, plus 2.85 of VAT at 15 %.
  EXPECT_EQ(ll[0]["total"], 21.85);
  EXPECT_EQ(ll[0]["estado_sri"], "NO_APLICA");
  EXPECT_EQ(ok("contabilidad_listar_liquidaciones_compra", {{"fechaDesde", "2024-06-01"}, {"fechaHasta", "2024-05-01"}})
                .size(),
            0u);
}

}  // namespace
}  // namespace pos::test

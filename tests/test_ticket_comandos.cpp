// The printing commands at the command boundary: tickets and credit notes to
// a capturing printer, ticket and report PDFs written and "opened", the
// closing report printed, and the printer list with its cache.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>

#include "pdf/salida.hpp"
#include "printing/impresora.hpp"
#include "support/fixture.hpp"
#include "test_pdf_herramientas.hpp"

namespace pos::test {
namespace {

using test_impresion::comparar_golden;
using test_impresion::texto_pdf;

// Records every job and answers the printer list; a job can be made to fail.
class ImpresoraDePrueba : public impresion::ServicioImpresion {
 public:
  struct Trabajo {
    std::string impresora;
    std::vector<uint8_t> datos;
  };
  std::vector<Trabajo> trabajos;
  std::vector<std::string> instaladas{"EPSON TM-T20", "Oficina"};
  std::optional<std::string> error_envio;
  std::optional<std::string> error_lista;
  int listados = 0;
  std::function<void()> durante_trabajo;

  Result<void> enviar_raw(const std::string& impresora, const std::vector<uint8_t>& datos) override {
    if (durante_trabajo) durante_trabajo();
    if (error_envio) return fail(*error_envio);
    trabajos.push_back({impresora, datos});
    return {};
  }
  Result<std::vector<std::string>> listar() override {
    ++listados;
    if (error_lista) return fail(*error_lista);
    return instaladas;
  }
};

class ComandosImpresion : public PosTest {
 protected:
  ComandosImpresion() {
    impresora_ = std::make_shared<ImpresoraDePrueba>();
    impresion::fijar_servicio_impresion(impresora_);
    pdf::fijar_abridor_documentos([this](const std::string& r) {
      abiertos_.push_back(r);
      return abrir_ok_;
    });
    sesion_admin();
    sql(R"(INSERT OR REPLACE INTO config (key, value) VALUES
             ('nombre_negocio', 'Panadería Ñandú'), ('ruc', '1790012345001'), ('direccion', 'Av. Amazonas'),
             ('regimen', 'RIMPE_POPULAR'), ('impresora', 'EPSON TM-T20'), ('telefono', ''), ('abrir_cajon', '1');
           INSERT INTO clientes (id, tipo_identificacion, identificacion, nombre) VALUES (2, 'CEDULA', '1712345678', 'José Peñafiel');
           INSERT INTO categorias (id, nombre) VALUES (1, 'Panadería');
           INSERT INTO productos (id, nombre, precio_venta, categoria_id, tipo_producto) VALUES
             (1, 'Pan de yuca', 0.25, 1, 'SIMPLE'), (2, 'Café pasado', 1.5, NULL, 'SIMPLE'),
             (3, 'Desayuno completo', 4, NULL, 'COMBO_FIJO');
           INSERT INTO producto_componentes (producto_padre_id, producto_hijo_id, cantidad, orden) VALUES (3, 2, 1, 1), (3, 1, 2, 0);
           INSERT INTO ventas (id, numero, cliente_id, fecha, subtotal_sin_iva, subtotal_con_iva, iva, total, forma_pago,
                               monto_recibido, cambio, tipo_documento, tipo_estado)
             VALUES (10, '001-001-000000010', 2, '2025-03-01 09:15:00', 1.00, 8.00, 1.20, 10.20, 'EFECTIVO', 20, 9.80,
                     'NOTA_VENTA', 'COMPLETADA');
           INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, descuento, iva_porcentaje, subtotal)
             VALUES (10, 1, 4, 0.25, 0, 0, 1.00), (10, 3, 2, 4, 0, 15, 8.00);)");
  }
  ~ComandosImpresion() override {
    impresion::fijar_servicio_impresion(nullptr);
    pdf::fijar_abridor_documentos(nullptr);
  }

  void caja_abierta() {
    sql(R"(INSERT INTO caja (id, fecha_apertura, monto_inicial, monto_ventas, monto_esperado, estado, usuario)
           VALUES (1, '2025-03-01 08:00:00', 50, 10.20, 60.20, 'ABIERTA', 'ana'))");
  }

  std::shared_ptr<ImpresoraDePrueba> impresora_;
  std::vector<std::string> abiertos_;
  bool abrir_ok_ = true;
};

std::string texto(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

TEST_F(ComandosImpresion, TicketDeVentaALaImpresora) {
  EXPECT_EQ(ok("imprimir_ticket", {{"ventaId", 10}}), "Ticket impreso correctamente");
  ASSERT_EQ(impresora_->trabajos.size(), 1u);
  EXPECT_EQ(impresora_->trabajos[0].impresora, "EPSON TM-T20");
  comparar_golden("ticket_comando_venta.bin", impresora_->trabajos[0].datos);
  // The same sale printed twice gives the same bytes, drawer pulse included.
  ok("imprimir_ticket", {{"ventaId", 10}});
  EXPECT_EQ(impresora_->trabajos[1].datos, impresora_->trabajos[0].datos);
}

TEST_F(ComandosImpresion, ComboRepetidoYPagoMixtoEnMinusculas) {
  sql(R"(UPDATE ventas SET forma_pago = 'Mixto' WHERE id = 10;
         INSERT INTO cuentas_banco (id, nombre) VALUES (1, 'Banco Pichincha');
         INSERT INTO pagos_venta (venta_id, forma_pago, monto, banco_id, referencia) VALUES
           (10, 'EFECTIVO', 5.20, NULL, NULL), (10, 'TRANSFER', 5, 1, 'T-9');
         INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, iva_porcentaje, subtotal)
           VALUES (10, 3, 1, 4, 15, 4);)");
  ok("imprimir_ticket", {{"ventaId", 10}});
  auto t = texto(impresora_->trabajos.at(0).datos);
  EXPECT_NE(t.find("Forma pago: MIXTO"), std::string::npos);
  EXPECT_NE(t.find("    Banco: Banco Pichincha\n    Ref: T-9\n"), std::string::npos);
  // Components in display order under both lines of the combo: x quantity of the line.
  EXPECT_NE(t.find("  + Pan de yuca x4\n  + Caf\x82 pasado x2\n"), std::string::npos);
  EXPECT_NE(t.find("  + Pan de yuca x2\n  + Caf\x82 pasado x1\n"), std::string::npos);
}

TEST_F(ComandosImpresion, SinImpresoraOVentaInexistente) {
  for (const char* q : {"DELETE FROM config WHERE key = 'impresora'",
                        "INSERT OR REPLACE INTO config (key, value) VALUES ('impresora', '')"}) {
    sql(q);
    EXPECT_EQ(err("imprimir_ticket", {{"ventaId", 10}}), "No hay impresora configurada. Vaya a Configuración.");
    EXPECT_EQ(err("imprimir_reporte_caja", {{"cajaId", 1}}), "Caja no encontrada: Query returned no rows");
  }
  EXPECT_TRUE(impresora_->trabajos.empty());
  EXPECT_EQ(err("imprimir_ticket", {{"ventaId", 999}}), "Query returned no rows");
  EXPECT_EQ(err("imprimir_ticket_pdf", {{"ventaId", 999}}), "Query returned no rows");
  EXPECT_TRUE(abiertos_.empty());
}

TEST_F(ComandosImpresion, FalloDeLaImpresoraLlegaTalCual) {
  impresora_->error_envio = "Error al imprimir: No se pudo enviar datos a la impresora 'EPSON TM-T20': not found";
  EXPECT_EQ(err("imprimir_ticket", {{"ventaId", 10}}), *impresora_->error_envio);
}

// While the printer works, other commands reach the database.
TEST_F(ComandosImpresion, ImprimeSinRetenerLaBaseDeDatos) {
  bool otra_consulta = false;
  impresora_->durante_trabajo = [&] {
    auto f = std::async(std::launch::async, [&] {
      auto db = ctx_.db->lock();
      return db->scalar_i64("SELECT COUNT(*) FROM ventas");
    });
    otra_consulta = f.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  };
  caja_abierta();
  ok("imprimir_ticket", {{"ventaId", 10}});
  EXPECT_TRUE(otra_consulta);
  otra_consulta = false;
  ok("imprimir_reporte_caja", {{"cajaId", 1}});
  EXPECT_TRUE(otra_consulta);
}

TEST_F(ComandosImpresion, TicketPdfEnCarpetaPrivadaConNombreUnico) {
  sql("UPDATE ventas SET numero = '001/002:3' WHERE id = 10");
  auto a = ok("imprimir_ticket_pdf", {{"ventaId", 10}}).get<std::string>();
  auto b = ok("imprimir_ticket_pdf", {{"ventaId", 10}}).get<std::string>();
  EXPECT_NE(a, b);
  std::filesystem::path p(a);
  EXPECT_EQ(p.parent_path(), dir_.path() / "tmp");
  EXPECT_TRUE(p.filename().string().starts_with("Ticket-001-002-3-")) << p;
  EXPECT_EQ(p.extension(), ".pdf");
  EXPECT_EQ(abiertos_, (std::vector<std::string>{a, b}));
  EXPECT_FALSE(std::filesystem::exists(a)) << "imprimir de nuevo reemplaza la copia anterior";
  p = b;
  auto txt = texto_pdf(p);
  for (std::string s : {"Panadería Ñandú", "NOTA DE VENTA", "No: 001/002:3", "Cliente: José Peñafiel", "Pan de yuca",
                        "Desayuno completo", "IVA 15%:", "$10.20", "Pago: EFECTIVO"})
    EXPECT_NE(txt.find(s), std::string::npos) << s << "\n" << txt;
  // A viewer that cannot start is an error; the file stays written.
  abrir_ok_ = false;
  auto e = err("imprimir_ticket_pdf", {{"ventaId", 10}});
  EXPECT_TRUE(e.starts_with("Error abriendo PDF: ")) << e;
  EXPECT_TRUE(std::filesystem::exists(abiertos_.back()));
}

TEST_F(ComandosImpresion, NotaDeCredito) {
  sql(R"(INSERT INTO notas_credito (id, numero, venta_id, cliente_id, fecha, motivo, subtotal_sin_iva, subtotal_con_iva, iva,
                                    total, estado_sri, metodo_reembolso, monto_efectivo_devuelto, monto_transfer_devuelto)
         VALUES (4, 'NC-001-000004', 10, 2, '2025-03-02 10:00:00', 'Producto dañado', 1.00, 0, 0, 1.00, 'PENDIENTE',
                 'EFECTIVO', 1.00, 0);
         INSERT INTO nota_credito_detalles (nota_credito_id, producto_id, cantidad, precio_unitario, subtotal)
         VALUES (4, 1, 4, 0.25, 1.00), (4, 77, 1, 5, 5);)");
  EXPECT_EQ(ok("imprimir_ticket_nc", {{"ncId", 4}}), "Nota de crédito impresa correctamente");
  auto t = texto(impresora_->trabajos.at(0).datos);
  EXPECT_NE(t.find("NOTA DE CREDITO\n"), std::string::npos);
  EXPECT_NE(t.find("No. NC-001-000004\n"), std::string::npos);
  EXPECT_NE(t.find("Cliente: Jos\x82 Pe\xA4" "afiel\n"), std::string::npos);
  EXPECT_NE(t.find("  Producto da\xA4" "ado\n"), std::string::npos);
  EXPECT_NE(t.find("Pan de yuca"), std::string::npos);
  EXPECT_EQ(t.find("    5.00"), std::string::npos) << "una línea cuyo producto ya no existe no se imprime";
  EXPECT_NE(t.find("Reembolso: Efectivo\n"), std::string::npos);
  EXPECT_EQ(err("imprimir_ticket_nc", {{"ncId", 99}}), "Nota de crédito no encontrada");
  sql("DELETE FROM config WHERE key = 'impresora'");
  EXPECT_EQ(err("imprimir_ticket_nc", {{"ncId", 4}}),
            "No hay impresora térmica configurada. Use 'Imprimir PDF' en su lugar.");
}

TEST_F(ComandosImpresion, ReporteDeCajaImpresoYEnPdf) {
  caja_abierta();
  ok("imprimir_reporte_caja", {{"cajaId", 1}});
  ok("imprimir_reporte_caja", {{"cajaId", 1}, {"detallado", nullptr}});
  ok("imprimir_reporte_caja", {{"cajaId", 1}, {"detallado", true}});
  ASSERT_EQ(impresora_->trabajos.size(), 3u);
  auto totales = texto(impresora_->trabajos[0].datos);
  EXPECT_TRUE(totales.starts_with("\x1B@\x1C.\x1Bt\x02"));
  EXPECT_NE(totales.find("CIERRE DE CAJA"), std::string::npos);
  EXPECT_NE(totales.find("Total Ventas:" + std::string(29, ' ') + "$10.20\n"), std::string::npos);
  EXPECT_EQ(totales.find("DETALLE VENTAS"), std::string::npos);
  EXPECT_EQ(impresora_->trabajos[1].datos, impresora_->trabajos[0].datos);
  EXPECT_NE(texto(impresora_->trabajos[2].datos).find("DETALLE VENTAS"), std::string::npos);
  EXPECT_EQ(ok("imprimir_reporte_caja", {{"cajaId", 1}}), "Reporte de caja impreso correctamente");

  auto ruta = ok("imprimir_reporte_caja_pdf", {{"cajaId", 1}}).get<std::string>();
  std::filesystem::path p(ruta);
  EXPECT_EQ(p.parent_path(), dir_.path() / "tmp");
  EXPECT_TRUE(p.filename().string().starts_with("ReporteCaja-1-")) << p;
  EXPECT_EQ(abiertos_.back(), ruta);
  auto txt = texto_pdf(p);
  for (std::string s : {"Panadería Ñandú", "REPORTE DE CIERRE DE CAJA", "Cajero:", "$10.20", "001-001-000000010",
                        "José Peñafiel", "Panadería:", "DIFERENCIA: $0.00"})
    EXPECT_NE(txt.find(s), std::string::npos) << s << "\n" << txt;
  std::size_t antes = abiertos_.size();
  EXPECT_EQ(err("imprimir_reporte_caja_pdf", {{"cajaId", 42}}), "Caja no encontrada: Query returned no rows");
  EXPECT_EQ(abiertos_.size(), antes);
}

TEST_F(ComandosImpresion, ListaDeImpresorasYSuCache) {
  EXPECT_EQ(ok("listar_impresoras"), (json{"EPSON TM-T20", "Oficina"}));
  EXPECT_EQ(ok("listar_impresoras_cached"), (json{"EPSON TM-T20", "Oficina"}));
  EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'impresoras_cache'"), "EPSON TM-T20\nOficina");
  int antes = impresora_->listados;
  impresora_->instaladas = {"Nueva"};
  EXPECT_EQ(ok("listar_impresoras_cached"), (json{"EPSON TM-T20", "Oficina"})) << "responde desde la copia";
  EXPECT_EQ(impresora_->listados, antes);
  EXPECT_EQ(ok("refrescar_impresoras"), (json{"Nueva"}));
  EXPECT_EQ(ok("listar_impresoras_cached"), (json{"Nueva"}));
  // A failure leaves the copy as it was.
  impresora_->error_lista = "No se pudo conectar con el servicio de impresión (CUPS)";
  EXPECT_EQ(err("refrescar_impresoras"), *impresora_->error_lista);
  EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'impresoras_cache'"), "Nueva");
  // No printers: an empty copy, which counts as no copy.
  impresora_->error_lista.reset();
  impresora_->instaladas.clear();
  EXPECT_EQ(ok("refrescar_impresoras"), json::array());
  antes = impresora_->listados;
  EXPECT_EQ(ok("listar_impresoras_cached"), json::array());
  EXPECT_EQ(impresora_->listados, antes + 1);
  // A stored copy is split as it is, empty names included.
  sql("INSERT OR REPLACE INTO config (key, value) VALUES ('impresoras_cache', 'A\n\nB')");
  EXPECT_EQ(ok("listar_impresoras_cached"), (json{"A", "", "B"}));
}

}  // namespace
}  // namespace pos::test

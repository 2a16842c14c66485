// The printing commands at the command boundary: tickets and credit notes to
// a capturing printer, ticket and report PDFs written and "opened", the
// closing report printed, and the printer list with its cache.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>

#include <cups/cups.h>
#include <stdlib.h>

#include "fakes/servidor_ipp.hpp"
#include "fakes/servidor_mudo.hpp"
#include "pdf/salida.hpp"
#include "printing/impresora.hpp"
#include "support/tienda.hpp"
#include "test_pdf_herramientas.hpp"

namespace pos::test {
namespace {

using test_impresion::comparar_golden;
using test_impresion::cuadre_impreso;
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
    if (error_envio) return fail(TipoError::Invalido, *error_envio);
    trabajos.push_back({impresora, datos});
    return {};
  }
  Result<std::vector<std::string>> listar() override {
    ++listados;
    if (error_lista) return fail(TipoError::Invalido, *error_lista);
    return instaladas;
  }
};

class ComandosImpresion : public TiendaTest {
 protected:
  ComandosImpresion() {
    impresora_ = std::make_shared<ImpresoraDePrueba>();
    impresion::fijar_servicio_impresion(ctx_, impresora_);
    pdf::fijar_abridor_documentos(ctx_, [this](const std::string& r) {
      abiertos_.push_back(r);
      return abrir_ok_;
    });
    sesion_admin();
    configurar({{"nombre_negocio", "Panadería Ñandú"},
                {"ruc", "1790012344001"},
                {"direccion", "Av. Amazonas"},
                {"regimen", "RIMPE_POPULAR"},
                {"impresora", "EPSON TM-T20"},
                {"telefono", ""},
                {"abrir_cajon", "1"}});
    // Customer 2, with the identification the tickets print.
    cliente_guardado(2, "CEDULA", "1712345678", "José Peñafiel");
    const int64_t panaderia = categoria_nueva("Panadería");
    // Products 1 to 3; the breakfast is a fixed combo of two rolls and a coffee.
    producto_nuevo("Pan de yuca", 0.25, 1000, 0.1, {{"categoria_id", panaderia}, {"tipo_producto", "SIMPLE"}});
    producto_nuevo("Café pasado", 1.5, 1000, 0.5, {{"tipo_producto", "SIMPLE"}});
    producto_nuevo("Desayuno completo", 4, 0, 0, {{"tipo_producto", "COMBO_FIJO"}});
    ok("guardar_combo_estructura",
       {{"productoPadreId", 3},
        {"grupos", json::array()},
        {"componentes", json::array({{{"producto_padre_id", 3}, {"producto_hijo_id", 2}, {"cantidad", 1}, {"orden", 1}},
                                     {{"producto_padre_id", 3}, {"producto_hijo_id", 1}, {"cantidad", 2}, {"orden", 0}}})}});
    // Sale 10 of an earlier day with the figures the tickets print.
    venta_con_cifras("id, numero, cliente_id, fecha, subtotal_sin_iva, subtotal_con_iva, iva, total, forma_pago, "
                     "monto_recibido, cambio, tipo_documento, tipo_estado",
                     "10, '001-001-000000010', 2, '2025-03-01 09:15:00', 1.00, 8.00, 1.20, 10.20, 'EFECTIVO', 20, "
                     "9.80, 'NOTA_VENTA', 'COMPLETADA'");
    lineas_con_cifras(10, "producto_id, cantidad, precio_unitario, descuento, iva_porcentaje, subtotal",
                      {"1, 4, 0.25, 0, 0, 1.00", "3, 2, 4, 0, 15, 8.00"});
  }
  ~ComandosImpresion() override {
    impresion::fijar_servicio_impresion(ctx_, nullptr);
    pdf::fijar_abridor_documentos(ctx_, nullptr);
  }

  // Session 1, opened by ana on the sale's day and still open, as its running
  // figures stood after the sale.
  void caja_abierta() {
    sesion_guardada("id, fecha_apertura, monto_inicial, monto_ventas, monto_esperado, estado, usuario",
                    "1, '2025-03-01 08:00:00', 50, 10.20, 60.20, 'ABIERTA', 'ana'");
  }
  // The same session closed that evening, its count matching the expected cash.
  void caja_cerrada() {
    sesion_guardada("id, fecha_apertura, fecha_cierre, monto_inicial, monto_ventas, monto_esperado, monto_real, "
                    "diferencia, estado, usuario",
                    "1, '2025-03-01 08:00:00', '2025-03-01 20:00:00', 50, 10.20, 60.20, 60.20, 0, 'CERRADA', 'ana'");
  }

  std::shared_ptr<ImpresoraDePrueba> impresora_;
  std::vector<std::string> abiertos_;
  bool abrir_ok_ = true;
};

std::string texto_del_ticket(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

TEST_F(ComandosImpresion, TicketDeVentaALaImpresora) {
  EXPECT_EQ(ok("imprimir_ticket", {{"ventaId", 10}}), "Ticket impreso correctamente");
  ASSERT_EQ(impresora_->trabajos.size(), 1u);
  EXPECT_EQ(impresora_->trabajos[0].impresora, "EPSON TM-T20");
  comparar_golden("ticket_comando_venta.bin", impresora_->trabajos[0].datos);
  // A reprint gives the same bytes without the drawer pulse: the drawer
  // opened once, for the print that took the sale's cash.
  ok("imprimir_ticket", {{"ventaId", 10}});
  const auto& primero = impresora_->trabajos[0].datos;
  const std::vector<uint8_t> pulso{0x1B, 0x70, 0x00, 0x19, 0x78};
  ASSERT_GT(primero.size(), pulso.size());
  ASSERT_TRUE(std::equal(pulso.begin(), pulso.end(), primero.end() - pulso.size()));
  EXPECT_EQ(impresora_->trabajos[1].datos, std::vector<uint8_t>(primero.begin(), primero.end() - pulso.size()));
}

// The drawer opens for the first ticket of a completed sale that took cash,
// and for nothing else; a print that could not be sent leaves the opening
// to the next one.
TEST_F(ComandosImpresion, ElCajonSeAbreUnaVezPorVentaEnEfectivo) {
  const std::vector<uint8_t> pulso{0x1B, 0x70, 0x00, 0x19, 0x78};
  auto abre = [&](int64_t venta) {
    const size_t antes = impresora_->trabajos.size();
    auto r = reg_.invoke(ctx_, "imprimir_ticket", json{{"ventaId", venta}});
    EXPECT_TRUE(r) << (r ? "" : r.error().texto());
    EXPECT_EQ(impresora_->trabajos.size(), antes + 1);
    const auto& b = impresora_->trabajos.back().datos;
    return b.size() >= pulso.size() && std::equal(pulso.begin(), pulso.end(), b.end() - pulso.size());
  };
  struct Caso {
    int64_t id;
    const char* forma;
    const char* tipo_documento;
    const char* tipo_estado;
    bool abre;
  };
  const Caso casos[] = {
      {20, "TARJETA", "NOTA_VENTA", "COMPLETADA", false},     {21, "TRANSFER", "NOTA_VENTA", "COMPLETADA", false},
      {22, "CREDITO", "NOTA_VENTA", "COMPLETADA", false},     {23, "CHEQUE", "NOTA_VENTA", "COMPLETADA", false},
      {24, "EFECTIVO", "COTIZACION", "COTIZACION", false},    {25, "EFECTIVO", "BORRADOR", "BORRADOR", false},
      {26, "EFECTIVO", "NOTA_VENTA", "COMPLETADA", true},
  };
  for (const auto& c : casos) {
    venta_con_cifras("id, numero, cliente_id, fecha, subtotal_sin_iva, subtotal_con_iva, iva, total, forma_pago, "
                     "monto_recibido, cambio, tipo_documento, tipo_estado",
                     fmt::format("{}, 'NV-{:09}', 2, '2025-03-01 10:00:00', 1.00, 0, 0, 1.00, '{}', 1, 0, '{}', '{}'",
                                 c.id, c.id, c.forma, c.tipo_documento, c.tipo_estado));
    lineas_con_cifras(c.id, "producto_id, cantidad, precio_unitario, descuento, iva_porcentaje, subtotal",
                      {"1, 4, 0.25, 0, 0, 1.00"});
    EXPECT_EQ(abre(c.id), c.abre) << c.forma << " " << c.tipo_documento;
    EXPECT_FALSE(abre(c.id)) << "una reimpresión no abre el cajón: " << c.forma << " " << c.tipo_documento;
  }
  // A sale whose ticket could not be sent opens the drawer at the next print.
  venta_con_cifras("id, numero, cliente_id, fecha, subtotal_sin_iva, subtotal_con_iva, iva, total, forma_pago, "
                   "monto_recibido, cambio, tipo_documento, tipo_estado",
                   "30, 'NV-000000030', 2, '2025-03-01 10:00:00', 1.00, 0, 0, 1.00, 'EFECTIVO', 1, 0, 'NOTA_VENTA', "
                   "'COMPLETADA'");
  lineas_con_cifras(30, "producto_id, cantidad, precio_unitario, descuento, iva_porcentaje, subtotal",
                    {"1, 4, 0.25, 0, 0, 1.00"});
  impresora_->error_envio = "Impresora apagada";
  EXPECT_FALSE(reg_.invoke(ctx_, "imprimir_ticket", json{{"ventaId", 30}}));
  impresora_->error_envio.reset();
  EXPECT_TRUE(abre(30));
  EXPECT_FALSE(abre(30));
}

// The printer is a service of the installation's context: a second context
// (another installation in the same process) prints to its own.
TEST_F(ComandosImpresion, CadaContextoImprimeEnSuPropiaImpresora) {
  Context otro;
  otro.db = ctx_.db;
  otro.sesion = ctx_.sesion;
  otro.data_dir = ctx_.data_dir;
  auto otra = std::make_shared<ImpresoraDePrueba>();
  otra->instaladas = {"Otra"};
  impresion::fijar_servicio_impresion(otro, otra);
  ASSERT_TRUE(reg_.invoke(otro, "imprimir_ticket", {{"ventaId", 10}}));
  EXPECT_EQ(otra->trabajos.size(), 1u);
  EXPECT_TRUE(impresora_->trabajos.empty());
  ok("imprimir_ticket", {{"ventaId", 10}});
  EXPECT_EQ(impresora_->trabajos.size(), 1u);
  EXPECT_EQ(otra->trabajos.size(), 1u);
  EXPECT_EQ(*reg_.invoke(otro, "listar_impresoras"), (json{"Otra"}));
}

TEST_F(ComandosImpresion, ComboRepetidoYPagoMixtoEnMinusculas) {
  // Paid in two parts, its form stored in mixed case as older versions did,
  // and a second line of the combo.
  ajustar_venta(10, "forma_pago = 'Mixto'");
  const int64_t banco = cuenta_banco_nueva("Banco Pichincha");
  parte_de_pago_antigua(10, "EFECTIVO", 5.20);
  ajustar("pagos_venta", parte_de_pago_antigua(10, "TRANSFER", 5),
          "banco_id = " + std::to_string(banco) + ", referencia = 'T-9'");
  lineas_con_cifras(10, "producto_id, cantidad, precio_unitario, iva_porcentaje, subtotal", {"3, 1, 4, 15, 4"});
  ok("imprimir_ticket", {{"ventaId", 10}});
  auto t = texto_del_ticket(impresora_->trabajos.at(0).datos);
  EXPECT_NE(t.find("Forma pago: MIXTO"), std::string::npos);
  EXPECT_NE(t.find("    Banco: Banco Pichincha\n    Ref: T-9\n"), std::string::npos);
  // Components in display order under both lines of the combo: x quantity of the line.
  EXPECT_NE(t.find("  + Pan de yuca x4\n  + Caf\x82 pasado x2\n"), std::string::npos);
  EXPECT_NE(t.find("  + Pan de yuca x2\n  + Caf\x82 pasado x1\n"), std::string::npos);
}

// A reprint shows the components the combo line took when it was sold, with
// the line's quantities, even after the combo was redefined; a flexible
// combo shows the customer's own choice.
TEST_F(ComandosImpresion, ReimpresionDeUnComboMuestraLoVendido) {
  caja_abierta();
  const int64_t menu = producto_nuevo("Menu", 3, 0, 0, {{"tipo_producto", "COMBO_FLEXIBLE"}});
  json elegido = linea(menu, 1, 3);
  elegido["combo_seleccion"] = json::array({json{{"producto_hijo_id", 2}, {"cantidad", 2}}});
  const int64_t id = vender_id(pedido(json::array({linea(3, 2, 4), elegido}), "EFECTIVO", 11));
  // The breakfast becomes three coffees and nothing else.
  ok("guardar_combo_estructura",
     {{"productoPadreId", 3},
      {"grupos", json::array()},
      {"componentes", json::array({{{"producto_padre_id", 3}, {"producto_hijo_id", 2}, {"cantidad", 3}, {"orden", 0}}})}});
  ok("imprimir_ticket", {{"ventaId", id}});
  auto t = texto_del_ticket(impresora_->trabajos.at(0).datos);
  const auto desayuno = t.find("Desayuno completo");
  const auto menu_en = t.find("Menu ");
  ASSERT_NE(desayuno, std::string::npos) << t;
  ASSERT_NE(menu_en, std::string::npos) << t;
  // Two breakfasts as sold: four rolls and two coffees.
  const std::string bajo_desayuno = t.substr(desayuno, menu_en - desayuno);
  EXPECT_NE(bajo_desayuno.find("  + Pan de yuca x4\n"), std::string::npos) << t;
  EXPECT_NE(bajo_desayuno.find("  + Caf\x82 pasado x2\n"), std::string::npos) << t;
  EXPECT_EQ(t.find("x6"), std::string::npos) << t;
  // The menu's own choice, right under its line.
  EXPECT_EQ(t.find("  + Caf\x82 pasado x2\n", menu_en), t.find('\n', menu_en) + 1) << t;
}

// A reprint shows the products as they were sold, under the names and codes
// they had then, on the printer, in the ticket and sales-note PDFs and in the
// sale read back; lines recorded before sales kept names show today's.
TEST_F(ComandosImpresion, ReimpresionMuestraElNombreConElQueSeVendio) {
  caja_abierta();
  producto_actualizado(1, {{"codigo", "PY-1"}});
  const int64_t id = vender_id(pedido(json::array({linea(1, 4, 0.25), linea(2, 1, 1.5)}), "EFECTIVO", 5));
  producto_actualizado(1, {{"nombre", "Pan de almidón"}, {"codigo", "PA-9"}});
  producto_actualizado(2, {{"nombre", "Café americano"}});

  ok("imprimir_ticket", {{"ventaId", id}});
  const std::string ticket = texto_del_ticket(impresora_->trabajos.at(0).datos);
  EXPECT_NE(ticket.find("Pan de yuca"), std::string::npos) << ticket;
  EXPECT_NE(ticket.find("Caf\x82 pasado"), std::string::npos) << ticket;
  EXPECT_EQ(ticket.find("almid"), std::string::npos) << ticket;
  EXPECT_EQ(ticket.find("americano"), std::string::npos) << ticket;

  const std::string pdf_ticket = texto_pdf(ok("imprimir_ticket_pdf", {{"ventaId", id}}).get<std::string>());
  ok("generar_nota_venta_pdf", {{"ventaId", id}});
  const std::string pdf_nota = texto_pdf(abiertos_.back());
  for (const std::string* t : {&pdf_ticket, &pdf_nota}) {
    EXPECT_NE(t->find("Pan de yuca"), std::string::npos) << *t;
    EXPECT_NE(t->find("Café pasado"), std::string::npos) << *t;
    EXPECT_EQ(t->find("almidón"), std::string::npos) << *t;
    EXPECT_EQ(t->find("americano"), std::string::npos) << *t;
  }
  EXPECT_NE(pdf_nota.find("PY-1"), std::string::npos) << pdf_nota;
  EXPECT_EQ(pdf_nota.find("PA-9"), std::string::npos) << pdf_nota;

  const json leida = ok("obtener_venta", {{"id", id}});
  ASSERT_EQ(leida["detalles"].size(), 2u);
  EXPECT_EQ(leida["detalles"][0]["nombre_producto"], "Pan de yuca");
  EXPECT_EQ(leida["detalles"][1]["nombre_producto"], "Café pasado");

  // Sale 10's lines were stored without the names: today's names.
  ok("imprimir_ticket", {{"ventaId", 10}});
  const std::string antigua = texto_del_ticket(impresora_->trabajos.back().datos);
  EXPECT_NE(antigua.find("Pan de almid"), std::string::npos) << antigua;
  EXPECT_EQ(antigua.find("Pan de yuca"), std::string::npos) << antigua;
}

// The cents of the last amount on the first line of `t` holding `etiqueta`
// (a "$" before it or not); nothing when no line holds it.
std::optional<int64_t> centavos_en(const std::string& t, const std::string& etiqueta) {
  auto p = t.find(etiqueta);
  if (p == std::string::npos) return std::nullopt;
  std::string resto = t.substr(p + etiqueta.size(), t.find('\n', p) - p - etiqueta.size());
  auto inicio = resto.find_last_of(" $");
  if (inicio == std::string::npos) return std::nullopt;
  return std::llround(std::stod(resto.substr(inicio + 1)) * 100);
}

// A sale with a discount of its own prints Subtotal (the sum of the printed
// lines), the discount the person gave, and its invoice's bases and VAT,
// which add up to the total; the discount is what the lines with their VAT
// lost. On the printer and in the PDF.
TEST_F(ComandosImpresion, VentaConDescuentoImprimeTotalesQueSuman) {
  caja_abierta();
  // Each line's VAT rate is its product's.
  const int64_t cafe = producto_nuevo("Café con IVA", 2.35, 100, 0.5, {{"iva_porcentaje", 15.0}});
  const int64_t te = producto_nuevo("Té al 5", 5.00, 100, 0.5, {{"iva_porcentaje", 5.0}});
  const int64_t jugo =
      producto_nuevo("Jugo con IVA incluido", 3.50, 100, 0.5, {{"iva_porcentaje", 15.0}, {"incluye_iva", true}});
  auto linea = [](int64_t producto, double cantidad, double precio, double descuento, double iva) {
    return json{{"producto_id", producto}, {"cantidad", cantidad}, {"precio_unitario", precio},
                {"descuento", descuento}, {"iva_porcentaje", iva}};
  };
  struct Caso {
    const char* nombre;
    json items;
    double descuento;
    int64_t antes_del_descuento;  // the lines with their VAT, in cents
    const char* rotulo_iva;       // the VAT row's label on the printer and in the PDF
    const char* rotulo_base_pdf;
  } casos[] = {
      // 3 x 2.35 at 15 % is 7.05 + 1.06 and the other line 0.90: 9.01.
      {"dos tarifas", json::array({linea(cafe, 3, 2.35, 0, 15), linea(1, 4, 0.25, 0.10, 0)}), 1.00, 901,
       "IVA 15%:", "Subtotal 15%:"},
      {"0.25 al 5 %", json::array({linea(te, 1, 5.00, 0, 5)}), 0.25, 525, "IVA 5%:", "Subtotal 5%:"},
      // The shelf's 3.50 with VAT, sent net of it as the sale screen sends it.
      {"0.25 con IVA incluido al 15 %", json::array({linea(jugo, 1, 3.043478, 0, 15)}), 0.25, 350, "IVA 15%:",
       "Subtotal 15%:"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    impresora_->trabajos.clear();
    json venta{{"items", c.items},         {"forma_pago", "EFECTIVO"},      {"monto_recibido", 0},
               {"descuento", c.descuento}, {"tipo_documento", "NOTA_VENTA"}, {"es_fiado", false}};
    const int64_t id = ok("registrar_venta", {{"venta", venta}})["venta"]["id"];
    auto fila = [&](const std::string& columna) {
      return std::llround(sql_num("SELECT " + columna + " FROM ventas WHERE id = " + std::to_string(id)) * 100);
    };
    const int64_t lineas =
        std::llround(sql_num("SELECT SUM(subtotal) FROM venta_detalles WHERE venta_id = " + std::to_string(id)) * 100);
    // The sale keeps the discount the person gave.
    EXPECT_EQ(fila("descuento"), std::llround(c.descuento * 100));

    struct Impreso {
      std::string nombre, texto, subtotal_iva;
    };
    ok("imprimir_ticket", {{"ventaId", id}});
    const std::string pdf = ok("imprimir_ticket_pdf", {{"ventaId", id}}).get<std::string>();
    ASSERT_EQ(impresora_->trabajos.size(), 1u);
    const Impreso impresos[] = {
        {"impresora", texto_del_ticket(impresora_->trabajos.at(0).datos), "Subtotal IVA:"},
        {"pdf", texto_pdf(pdf), c.rotulo_base_pdf},
    };
    for (const auto& i : impresos) {
      SCOPED_TRACE(i.nombre);
      const auto& t = i.texto;
      auto subtotal = centavos_en(t, "Subtotal:"), descuento = centavos_en(t, "Descuento:"),
           base_iva = centavos_en(t, i.subtotal_iva),
           iva = centavos_en(t, c.rotulo_iva), total = centavos_en(t, "TOTAL:");
      ASSERT_TRUE(subtotal && descuento && base_iva && iva && total) << t;
      // The PDF leaves out a base of 0.
      const int64_t base0 = centavos_en(t, "Subtotal 0%:").value_or(0);
      // In the order they are read: the subtotal and its discount above the bases.
      EXPECT_LT(t.find("Subtotal:"), t.find("Descuento:")) << t;
      EXPECT_LT(t.find("Descuento:"), t.find(i.subtotal_iva)) << t;
      EXPECT_EQ(*subtotal, lineas);
      EXPECT_EQ(*descuento, std::llround(c.descuento * 100));
      EXPECT_EQ(*total + *descuento, c.antes_del_descuento);
      EXPECT_EQ(base0 + *base_iva + *iva, *total);
      EXPECT_EQ(*descuento, fila("descuento"));
      EXPECT_EQ(base0, fila("subtotal_sin_iva"));
      EXPECT_EQ(*base_iva, fila("subtotal_con_iva"));
      EXPECT_EQ(*iva, fila("iva"));
      EXPECT_EQ(*total, fila("total"));
    }
  }
}

TEST_F(ComandosImpresion, SinImpresoraOVentaInexistente) {
  for (bool borrada : {true, false}) {
    if (borrada) sql("DELETE FROM config WHERE key = 'impresora'");
    else configurar({{"impresora", ""}});
    EXPECT_EQ(err("imprimir_ticket", {{"ventaId", 10}}), "No hay impresora configurada. Vaya a Configuración.");
    EXPECT_EQ(err("imprimir_reporte_caja", {{"cajaId", 1}}), "Caja no encontrada");
  }
  EXPECT_TRUE(impresora_->trabajos.empty());
  EXPECT_EQ(err("imprimir_ticket", {{"ventaId", 999}}), "Venta no encontrada");
  EXPECT_EQ(err("imprimir_ticket_pdf", {{"ventaId", 999}}), "Venta no encontrada");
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
  caja_cerrada();
  ok("imprimir_ticket", {{"ventaId", 10}});
  EXPECT_TRUE(otra_consulta);
  otra_consulta = false;
  ok("imprimir_reporte_caja", {{"cajaId", 1}});
  EXPECT_TRUE(otra_consulta);
}

// The PDF ticket prints each line's amount as the sale stored it (3 x 10.555
// is 31.665, stored as 31.67), so the lines add up to the printed subtotal.
TEST_F(ComandosImpresion, TicketPdfImprimeElImporteGuardadoDeCadaLinea) {
  caja_abierta();
  json venta{{"items", json::array({{{"producto_id", 2}, {"cantidad", 3}, {"precio_unitario", 10.555},
                                     {"descuento", 0}, {"iva_porcentaje", 0}}})},
             {"forma_pago", "EFECTIVO"},
             {"monto_recibido", 40},
             {"descuento", 0},
             {"tipo_documento", "NOTA_VENTA"},
             {"es_fiado", false}};
  const int64_t id = ok("registrar_venta", {{"venta", venta}})["venta"]["id"];
  EXPECT_EQ(sql_num("SELECT subtotal FROM venta_detalles WHERE venta_id = " + std::to_string(id)), 31.67);
  const std::string txt = texto_pdf(ok("imprimir_ticket_pdf", {{"ventaId", id}}).get<std::string>());
  EXPECT_NE(txt.find("31.67"), std::string::npos) << txt;
  EXPECT_EQ(txt.find("31.66"), std::string::npos) << txt;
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
  // The person is told the file's name, never where it lies on this machine.
  EXPECT_TRUE(e.ends_with("El archivo quedó guardado como " + std::filesystem::path(abiertos_.back()).filename().string())) << e;
  EXPECT_EQ(e.find('/'), std::string::npos) << e;
}

TEST_F(ComandosImpresion, NotaDeCredito) {
  // Note 4 of the stored sale 10, with a line whose product no longer exists.
  nota_credito_con_cifras("id, numero, venta_id, cliente_id, fecha, motivo, subtotal_sin_iva, subtotal_con_iva, iva, "
                          "total, estado_sri, metodo_reembolso, monto_efectivo_devuelto, monto_transfer_devuelto",
                          "4, 'NC-001-000004', 10, 2, '2025-03-02 10:00:00', 'Producto dañado', 1.00, 0, 0, 1.00, "
                          "'PENDIENTE', 'EFECTIVO', 1.00, 0",
                          {"1, 4, 0.25, 1.00", "77, 1, 5, 5"});
  EXPECT_EQ(ok("imprimir_ticket_nc", {{"ncId", 4}}), "Nota de crédito impresa correctamente");
  auto t = texto_del_ticket(impresora_->trabajos.at(0).datos);
  EXPECT_NE(t.find("NOTA DE CR\x90" "DITO\n"), std::string::npos);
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
  caja_cerrada();
  ok("imprimir_reporte_caja", {{"cajaId", 1}});
  ok("imprimir_reporte_caja", {{"cajaId", 1}, {"detallado", nullptr}});
  ok("imprimir_reporte_caja", {{"cajaId", 1}, {"detallado", true}});
  ASSERT_EQ(impresora_->trabajos.size(), 3u);
  auto totales = texto_del_ticket(impresora_->trabajos[0].datos);
  EXPECT_TRUE(totales.starts_with("\x1B@\x1C.\x1Bt\x02"));
  EXPECT_NE(totales.find("CIERRE DE CAJA"), std::string::npos);
  EXPECT_NE(totales.find("Total Ventas:" + std::string(29, ' ') + "$10.20\n"), std::string::npos);
  EXPECT_EQ(totales.find("DETALLE VENTAS"), std::string::npos);
  EXPECT_EQ(impresora_->trabajos[1].datos, impresora_->trabajos[0].datos);
  EXPECT_NE(texto_del_ticket(impresora_->trabajos[2].datos).find("DETALLE VENTAS"), std::string::npos);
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
  EXPECT_EQ(err("imprimir_reporte_caja_pdf", {{"cajaId", 42}}), "Caja no encontrada");
  EXPECT_EQ(abiertos_.size(), antes);
}

// What a session's state allows, as the history gives it with each row, and
// that both closing-report commands accept exactly that: an open session has
// no closing report yet.
TEST_F(ComandosImpresion, ElHistorialOfreceElReporteDeCierreQueLosComandosAceptan) {
  struct Caso {
    const char* nombre;
    std::function<void()> guardar;
    bool reporte_cierre;
  };
  const Caso casos[] = {{"abierta", [this] { caja_abierta(); }, false},
                        {"cerrada", [this] { caja_cerrada(); }, true}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    sql("DELETE FROM caja");
    c.guardar();
    auto l = ok("listar_sesiones_caja", json::object());
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0]["acciones"], (json{{"reporte_cierre", c.reporte_cierre}}));
    for (const char* comando : {"imprimir_reporte_caja", "imprimir_reporte_caja_pdf"}) {
      SCOPED_TRACE(comando);
      const size_t impresos = impresora_->trabajos.size(), abiertos = abiertos_.size();
      auto r = invoke(comando, {{"cajaId", 1}});
      EXPECT_EQ(r.has_value(), c.reporte_cierre);
      if (!r) {
        EXPECT_EQ(r.error().texto(), "La caja aún está abierta: el reporte de cierre se emite al cerrarla");
        EXPECT_EQ(impresora_->trabajos.size(), impresos);
        EXPECT_EQ(abiertos_.size(), abiertos);
      }
    }
  }
}

// A reprint of a voided sale cannot pass for a valid receipt.
TEST_F(ComandosImpresion, ReimpresionDeVentaAnuladaDiceAnulada) {
  caja_abierta();
  ok("imprimir_ticket", {{"ventaId", 10}});
  EXPECT_EQ(texto_del_ticket(impresora_->trabajos.at(0).datos).find("ANULADA"), std::string::npos);
  EXPECT_EQ(texto_pdf(ok("imprimir_ticket_pdf", {{"ventaId", 10}}).get<std::string>()).find("ANULADA"),
            std::string::npos);

  ok("anular_venta", {{"ventaId", 10}, {"motivo", "El cliente devolvió todo"}});
  ok("imprimir_ticket", {{"ventaId", 10}});
  auto t = texto_del_ticket(impresora_->trabajos.at(1).datos);
  // Large print, right under the title and number, before the sale's data.
  auto marca = t.find("\x1B!0ANULADA\n");
  ASSERT_NE(marca, std::string::npos) << t;
  EXPECT_LT(t.find("No. 001-001-000000010"), marca);
  EXPECT_LT(marca, t.find("Fecha: "));
  auto txt = texto_pdf(ok("imprimir_ticket_pdf", {{"ventaId", 10}}).get<std::string>());
  auto en_pdf = txt.find("ANULADA");
  ASSERT_NE(en_pdf, std::string::npos) << txt;
  EXPECT_LT(txt.find("NOTA DE VENTA"), en_pdf);
  EXPECT_LT(en_pdf, txt.find("Pan de yuca"));
}

// The printed cash count adds up to the expected cash it shows, with the
// cash-ins as income, once the session is closed (a deposit registered after
// the count is listed but not counted). While it is open there is no closing
// report yet.
TEST_F(ComandosImpresion, CuadreDelReporteSumaElMontoEsperado) {
  sql("DELETE FROM ventas; DELETE FROM venta_detalles; DELETE FROM caja;");
  const int64_t banco = cuenta_banco_nueva("Banco Pichincha");
  int64_t id = TiendaTest::caja_abierta(100);
  vender(pedido(json::array({linea(2, 10, 2)}), "EFECTIVO", 20));
  gasto_sin_cifra_de_caja(id, 8, "Limpieza", "Cloro");
  ok("registrar_ingreso_caja", {{"monto", 5}, {"motivo", "Cambio de monedas"}});
  ok("registrar_retiro", {{"monto", 12}, {"motivo", "Pago de hielo"}});
  double esperado = ok("obtener_caja_abierta").at("monto_esperado").get<double>();
  ASSERT_DOUBLE_EQ(esperado, 105);

  auto revisar = [&](const std::string& cuando, int64_t esperado_centavos) {
    impresora_->trabajos.clear();
    ok("imprimir_reporte_caja", {{"cajaId", id}, {"detallado", true}});
    auto t = texto_del_ticket(impresora_->trabajos.at(0).datos);
    auto pdf = texto_pdf(ok("imprimir_reporte_caja_pdf", {{"cajaId", id}}).get<std::string>());
    for (const auto& [forma, txt] : {std::pair{"texto", t}, std::pair{"pdf", pdf}}) {
      auto c = cuadre_impreso(txt);
      EXPECT_EQ(c.esperado, esperado_centavos) << cuando << " " << forma << "\n" << txt;
      EXPECT_EQ(c.suma, c.esperado) << cuando << " " << forma << "\n" << txt;
      EXPECT_EQ(txt.find("Otros ajustes"), std::string::npos) << cuando << " " << forma;
      EXPECT_EQ(txt.find("-$5.00"), std::string::npos) << "el ingreso no es un retiro: " << cuando << " " << forma;
      EXPECT_NE(txt.find("+$5.00"), std::string::npos) << cuando << " " << forma;
      EXPECT_NE(txt.find("INGRESOS DE CAJA"), std::string::npos) << cuando << " " << forma;
    }
    return t;
  };
  for (const char* comando : {"imprimir_reporte_caja", "imprimir_reporte_caja_pdf"})
    EXPECT_EQ(err(comando, {{"cajaId", id}}), "La caja aún está abierta: el reporte de cierre se emite al cerrarla")
        << comando;

  ok("cerrar_caja", {{"montoReal", 105}});
  // The closing's deposit comes later (here in the same second as the count).
  ok("registrar_deposito_cierre", {{"cajaId", id}, {"monto", 50}, {"bancoId", banco}, {"referencia", "DEP-1"}});
  auto cerrada = revisar("cerrada", 10500);
  EXPECT_NE(cerrada.find("(+) Ingresos de caja:" + std::string(22, ' ') + "$5.00\n"), std::string::npos) << cerrada;
  EXPECT_NE(cerrada.find("(-) Retiros:" + std::string(30, ' ') + "$12.00\n"), std::string::npos) << cerrada;
  EXPECT_NE(cerrada.find("Total Retiros (2):" + std::string(23, ' ') + "-$62.00\n"), std::string::npos) << cerrada;
  EXPECT_NE(cerrada.find("DEPOSITOS A BANCO"), std::string::npos);
}

// A closed session's printed count takes the collections of its own span:
// one made later, in the next session, is the next one's.
TEST_F(ComandosImpresion, UnCobroDespuesDelCierreNoEntraEnElCuadreDeLaSesion) {
  sql("DELETE FROM ventas; DELETE FROM venta_detalles; DELETE FROM caja;");
  const int64_t ana = cliente_con_credito("Ana Cliente", "1710034065");
  const int64_t primera = TiendaTest::caja_abierta(100);
  const int64_t fiada = venta_fiada(json::array({linea(2, 10, 2)}), ana);
  ok("cerrar_caja", {{"montoReal", 100}});
  TiendaTest::caja_abierta(100);
  cobrar(cuenta_por_cobrar_de(fiada), 7);
  // An hour after the closing, not in its very second.
  sql("UPDATE pagos_cuenta SET fecha = datetime('now', 'localtime', '+1 hour')");

  impresora_->trabajos.clear();
  ok("imprimir_reporte_caja", {{"cajaId", primera}, {"detallado", true}});
  const auto t = texto_del_ticket(impresora_->trabajos.at(0).datos);
  const auto c = cuadre_impreso(t);
  EXPECT_EQ(c.esperado, 10000) << t;
  EXPECT_EQ(c.suma, c.esperado) << t;
  EXPECT_EQ(t.find("Cobros efectivo"), std::string::npos) << t;
  EXPECT_EQ(t.find("Otros ajustes"), std::string::npos) << t;
}

// Through the CUPS client library to a print server on 127.0.0.1: the ticket
// goes as one raw job to the queue of the destination, and the printer list
// is the server's.
TEST_F(ComandosImpresion, ImprimeEnUnServidorDeImpresion) {
  ServidorIpp ipp({"EPSON TM-T20", "Oficina"});
  setenv("CUPS_SERVER", ipp.servidor().c_str(), 1);
  cupsSetServer(ipp.servidor().c_str());
  impresion::fijar_servicio_impresion(ctx_, impresion::servicio_cups());
  sql("UPDATE config SET value = 'EPSON TM-T20/copia' WHERE key = 'impresora'");
  EXPECT_EQ(ok("imprimir_ticket", {{"ventaId", 10}}), "Ticket impreso correctamente");
  auto trabajos = ipp.trabajos();
  ASSERT_EQ(trabajos.size(), 1u);
  EXPECT_EQ(trabajos[0].cola, "EPSON%20TM-T20");  // the queue, in the URI's spelling
  EXPECT_EQ(trabajos[0].nombre, "Zarquentovila Ticket");
  EXPECT_EQ(trabajos[0].formato, "application/vnd.cups-raw");
  EXPECT_TRUE(trabajos[0].terminado);
  EXPECT_FALSE(trabajos[0].usuario.empty());
  comparar_golden("ticket_comando_venta.bin", trabajos[0].datos);
  EXPECT_EQ(ok("listar_impresoras"), (json{"EPSON TM-T20", "Oficina"}));
  unsetenv("CUPS_SERVER");
  cupsSetServer(nullptr);
}

// A print server that accepts the connection and never answers: every call
// to it gives up within one deadline, with a text that says so.
TEST_F(ComandosImpresion, ServidorDeImpresionQueNoRespondeSeAbandona) {
  ServidorMudo mudo;
  std::string servidor = "127.0.0.1:" + std::to_string(mudo.puerto());
  setenv("CUPS_SERVER", servidor.c_str(), 1);
  cupsSetServer(servidor.c_str());
  caja_cerrada();
  struct Caso {
    std::string comando;
    json args;
    std::string error;
  };
  // The deadline is the test's, just over a second (CUPS looks at it about
  // once a second); the text rounds it up to whole seconds.
  const std::string sin_respuesta = "l servicio de impresión (CUPS) no respondió en 2 segundos";
  const Caso casos[] = {
      {"imprimir_ticket", {{"ventaId", 10}}, "Error al imprimir: e" + sin_respuesta},
      {"imprimir_reporte_caja", {{"cajaId", 1}}, "Error al imprimir: e" + sin_respuesta},
      {"listar_impresoras", json::object(), "E" + sin_respuesta},
      {"refrescar_impresoras", json::object(), "E" + sin_respuesta},
  };
  impresion::fijar_servicio_impresion(ctx_, impresion::servicio_cups(std::chrono::milliseconds(1100)));
  for (const auto& c : casos) {
    auto antes = std::chrono::steady_clock::now();
    EXPECT_EQ(err(c.comando, c.args), c.error) << c.comando;
    // One deadline for the whole call, however many requests CUPS makes.
    EXPECT_LT(std::chrono::steady_clock::now() - antes, std::chrono::seconds(8)) << c.comando;
  }
  EXPECT_GE(mudo.conexiones(), 4);
  // The service the program uses waits ten seconds.
  EXPECT_EQ(impresion::kEsperaCups, std::chrono::seconds(10));
  unsetenv("CUPS_SERVER");
  cupsSetServer(nullptr);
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
  impresora_->instaladas = {"A", "", "B"};
  ok("refrescar_impresoras");
  EXPECT_EQ(ok("listar_impresoras_cached"), (json{"A", "", "B"}));
}

}  // namespace
}  // namespace pos::test

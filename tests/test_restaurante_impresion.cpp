// The pre-bill and the kitchen tickets: their bytes for a thermal printer
// (accents and ñ in the printer's code page, emoji left out), the one
// raw-printing path, and the PDF a virtual printer gets.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pdf/salida.hpp"
#include "printing/codigo_pagina.hpp"
#include "printing/impresora.hpp"
#include "restaurante/impresion_restaurante.hpp"
#include "support/restaurante.hpp"

namespace pos::test {
namespace {

using namespace std::string_literals;
using restaurante::DatosComanda;
using restaurante::EstacionComanda;

// Checks two layers of printing, the generators that turn an order into printer bytes and the
// commands that choose where those bytes go. The byte tests compare whole documents, built from
// shared pieces for the start, the rules and the cut, so a change in one control code fails each
// test that uses it. The command tests swap in a recorder for the printer and another for the
// document opener, and look at what each received. Byte vectors become strings here so that a
// mismatch prints as text and joins with the expected pieces.
std::string bytes_de(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// ESC/POS start: reset the printer, leave Kanji mode, select code page 2, which is PC850. The
// accents expected below (é as 82, Ñ as A5) hold only under that page. The s suffix on these
// literals matters wherever they contain a 00 byte, since a plain C string would end there.
const std::string kInicio = "\x1B\x40\x1C\x2E\x1B\x74\x02"s;
const std::string kDoble = std::string(48, '=') + "\n";
const std::string kSimple = std::string(48, '-') + "\n";

// Only the fields set here differ from PedidoItem's defaults. The station defaults to the kitchen,
// and a line without a note keeps an empty optional.
PedidoItem linea_impresa(int64_t id, const std::string& nombre, double cantidad, double precio, const std::string& destino = "COCINA",
                 std::optional<std::string> nota = std::nullopt) {
  PedidoItem l;
  l.id = id;
  l.producto_nombre = nombre;
  l.cantidad = cantidad;
  l.precio_unit = precio;
  l.destino_preparacion = destino;
  l.info_adicional = std::move(nota);
  return l;
}

TEST(ImpresionRestaurante, PreCuentaByteAByte) {
  PedidoDetalle d;
  d.pedido.id = 7;
  d.pedido.mesero_nombre = "Ana";
  d.pedido.comensales = 2;
  d.pedido.fecha_apertura = "2026-01-01 20:00:00";
  d.mesa_nombre = "Mesa 1";
  d.zona_nombre = "Salón";
  // Two Agua lines at the same price, 1 and 2 units, must come out as one row of 3 for 3.00. The
  // input starts with Ñoquis and the paper ends with it, so the rows do not follow the order of
  // entry.
  d.items = {linea_impresa(1, "Ñoquis", 2, 4.5, "COCINA", "sin queso 🧀"), linea_impresa(2, "Agua", 1, 1),
             linea_impresa(3, "Crème brûlée 🍮", 1, 3.25), linea_impresa(4, "Agua", 2, 1)};
  // 3.00 + 3.25 + 9.00, the three printed rows, make 15.25.
  d.subtotal = 15.25;
  d.total = 15.25;
  // A logo that is not an image adds no bytes and does not stop the document, which goes from the
  // start codes to the business name.
  restaurante::Ajustes cfg = {{"nombre_negocio", "Café Ñandú"}, {"direccion", "Av. Amazonas"}, {"telefono", "0999"},
                              {"logo_negocio", "no es una imagen"}};
  // A hex escape takes in each hex digit that follows it, so a literal is split where the next
  // letter could be one: "\xA5" "and" keeps the a out of the escape. The note keeps the space that
  // stood before its emoji.
  const std::string esperado =
      kInicio + "\x1B\x61\x01\x1B\x45\x01\x1B\x21\x30" "Caf\x82 \xA5" "and\xA3\n\x1B\x21\x00\x1B\x45\x00"s +
      "Av. Amazonas\nTel: 0999\n\x1B\x61\x00"s + kDoble +
      "\x1B\x61\x01\x1B\x45\x01\x1B\x21\x10PRE-CUENTA\n\x1B\x21\x00\x1B\x45\x00\x1B\x61\x00"s + kSimple +
      "Mesa: Mesa 1 (Sal\xA2n)\nMesero: Ana\nComensales: 2\nApertura: 2026-01-01 20:00:00\nPedido: #7\n"s + kSimple +
      "\x1B\x45\x01" "PRODUCTO                CANT   P.UNIT    SUBTOT\n\x1B\x45\x00"s + kSimple +
      "Agua                       3     1.00      3.00\n"
      "Cr\x8Ame br\x96l\x82" "e               1     3.25      3.25\n"
      "\xA5oquis                     2     4.50      9.00\n"s
      "  sin queso \n" +
      kDoble + "Subtotal:                                 $15.25\n" +
      "\x1B\x45\x01\x1B\x21\x30\x1B\x61\x01TOTAL: $15.25\n\x1B\x21\x00\x1B\x45\x00\x1B\x61\x00"s + kSimple +
      "\x1B\x61\x01\x1B\x45\x01" "ESTE DOCUMENTO NO ES UN\nCOMPROBANTE FISCAL\n\x1B\x45\x00"s +
      "Solicite su factura al pagar\n\x1B\x61\x00"s + kDoble + "\x1B\x61\x01Gracias por su visita!\n\x1B\x61\x00"s +
      "\x1B\x64\x04\x1D\x56\x00"s;
  EXPECT_EQ(bytes_de(restaurante::generar_pre_cuenta_texto(d, cfg)), esperado);
}

const DatosComanda kDatos{7, "Mesa 1", "Salón", "Ana", "20:15:00"};

// One line with a note, the same wine on two lines, and one DIRECTO line that belongs on no
// ticket.
std::vector<PedidoItem> lineas_comanda() {
  return {linea_impresa(1, "Sopa", 1, 3, "COCINA", "sin sal"), linea_impresa(2, "Vino", 2, 6, "BARRA"), linea_impresa(3, "Agua", 1, 1, "DIRECTO"),
          linea_impresa(4, "Vino", 1, 6, "BARRA")};
}

// The title goes in as it is, so it must already be in the printer's code page; plain ASCII titles
// are.
std::string encabezado_comanda(const std::string& titulo) {
  return kInicio + "\x1B\x61\x01\x1B\x45\x01\x1B\x21\x30"s + titulo + "\n\x1B\x21\x00\x1B\x45\x00\x1B\x61\x00"s + kDoble +
         "\x1B\x61\x01\x1B\x45\x01\x1B\x21\x10MESA: Mesa 1 (Sal\xA2n)\n\x1B\x21\x00\x1B\x45\x00\x1B\x61\x00"s +
         "Mesero: Ana\nHora: 20:15:00 - Pedido #7\n" + kSimple;
}

const std::string kSopa =
    "\x1B\x45\x01\x1B\x21\x10" "1x  \x1B\x21\x00Sopa\n\x1B\x45\x00\x1B\x45\x01    -> sin sal\n\x1B\x45\x00\n"s;
// Feeds five lines and then cuts, where the pre-bill feeds four.
const std::string kFin = "\x1B\x64\x05\x1D\x56\x00"s;

TEST(ImpresionRestaurante, ComandaCombinadaByteAByte) {
  auto b = restaurante::generar_comanda_texto(kDatos, lineas_comanda(), EstacionComanda::Comanda, {});
  ASSERT_TRUE(b);
  // The footer counts printed rows, not units or order lines: one soup and wine 2 + 1 are three
  // lines and four units, yet it says 2. The [BARRA] mark tells the stations apart on the shared
  // ticket.
  const std::string esperado = encabezado_comanda("COMANDA") + kSopa +
                               "\x1B\x45\x01\x1B\x21\x10" "3x  \x1B\x21\x00Vino [BARRA]\n\x1B\x45\x00\n"s + kDoble +
                               "\x1B\x61\x01" "2 \xA1" "tem(s) - 20:15:00\n\x1B\x61\x00"s + kFin;
  EXPECT_EQ(bytes_de(*b), esperado);
}

TEST(ImpresionRestaurante, ComandasSeparadasPorEstacion) {
  // On its own station's ticket the wine carries no mark, and each footer counts that station's
  // rows alone.
  auto cocina = restaurante::generar_comanda_texto(kDatos, lineas_comanda(), EstacionComanda::Cocina, {});
  auto barra = restaurante::generar_comanda_texto(kDatos, lineas_comanda(), EstacionComanda::Barra, {});
  ASSERT_TRUE(cocina && barra);
  EXPECT_EQ(bytes_de(*cocina), encabezado_comanda("COCINA") + kSopa + kDoble +
                                   "\x1B\x61\x01" "1 \xA1" "tem(s) - 20:15:00\n\x1B\x61\x00"s + kFin);
  EXPECT_EQ(bytes_de(*barra), encabezado_comanda("BARRA") +
                                  "\x1B\x45\x01\x1B\x21\x10" "3x  \x1B\x21\x00Vino\n\x1B\x45\x00\n"s + kDoble +
                                  "\x1B\x61\x01" "1 \xA1" "tem(s) - 20:15:00\n\x1B\x61\x00"s + kFin);
  // With nothing to prepare there is no ticket at all, rather than one with a header and no rows.
  EXPECT_FALSE(restaurante::generar_comanda_texto(kDatos, {linea_impresa(3, "Agua", 1, 1, "DIRECTO")}, EstacionComanda::Comanda, {}));
}

// What the printer's code page lacks is written with its nearest letters,
// and pictographs are left out rather than printed as '?'.
TEST(ImpresionRestaurante, LoQueLaPaginaDeCodigosNoTieneSeTranslitera) {
  std::vector<uint8_t> out;
  // The spaces on both sides of a dropped picture stay, hence the double space after "dz". The
  // cook is two emoji tied by a joiner, and the joiner must go as well.
  impresion::agregar_pc850(out, "Łódź 🍕 Đồ ăn ñ 👨‍🍳!");
  EXPECT_EQ(bytes_de(out), "L\xA2" "dz  Do an \xA4 !");
  EXPECT_EQ(impresion::sin_pictogramas("Té 🍵 frío ☕️"), "Té  frío ");
}

TEST(ImpresionRestaurante, ImpresorasVirtuales) {
  // An empty name, meaning no printer set, counts as virtual; a name made of spaces does not.
  for (const char* v : {"", "Microsoft Print to PDF", "Microsoft XPS Document Writer", "OneNote (Desktop)", "Fax"})
    EXPECT_TRUE(restaurante::es_impresora_virtual(v)) << v;
  for (const char* r : {"EPSON TM-T20III", "POS-80", "   "}) EXPECT_FALSE(restaurante::es_impresora_virtual(r)) << r;
}

// ---------------------------------------------------------------- through the commands

class Impresoras : public impresion::ServicioImpresion {
 public:
  // Records the job and reports success, so these tests do not cover a printer that fails.
  Result<void> enviar_raw(const std::string& impresora, const std::vector<uint8_t>& datos) override {
    std::lock_guard l(mu);
    trabajos.emplace_back(impresora, bytes_de(datos));
    return {};
  }
  Result<std::vector<std::string>> listar() override { return std::vector<std::string>{}; }
  std::mutex mu;
  // Printer name and bytes, in order of sending. The tests read it without the lock, once the
  // command has returned.
  std::vector<std::pair<std::string, std::string>> trabajos;
};

class ImprimirMesa : public RestauranteTest {
 protected:
  void SetUp() override {
    impresion::fijar_servicio_impresion(ctx_, impresoras);
    // Returning true tells the command that the document opened; no viewer starts during the
    // tests.
    pdf::fijar_abridor_documentos(ctx_, [this](const std::string& ruta) {
      abiertos.push_back(ruta);
      return true;
    });
    int64_t m = mesa("Mesa 1");
    p = abrir(m);
    sopa = item(p, plato("Sopa", 3), 1);
    vino = item(p, plato("Vino", 6, 0, false, "BARRA"), 2);
  }
  void ajuste(const std::string& clave, const std::string& valor) {
    sql("INSERT OR REPLACE INTO config (key, value) VALUES ('" + clave + "', '" + valor + "')");
  }
  // Shared between the fixture and the context, so the tests can read what the commands sent.
  std::shared_ptr<Impresoras> impresoras = std::make_shared<Impresoras>();
  std::vector<std::string> abiertos;
  int64_t p = 0, sopa = 0, vino = 0;
};

TEST_F(ImprimirMesa, LaPreCuentaVaALaImpresoraOAUnPdf) {
  ajuste("impresora", "POS-80");
  EXPECT_EQ(ok("rest_imprimir_pre_cuenta", {{"pedidoId", p}}), "Pre-cuenta impresa");
  ASSERT_EQ(impresoras->trabajos.size(), 1u);
  EXPECT_EQ(impresoras->trabajos[0].first, "POS-80");
  EXPECT_NE(impresoras->trabajos[0].second.find("PRE-CUENTA"), std::string::npos);

  ajuste("impresora", "Microsoft Print to PDF");
  auto r = ok("rest_imprimir_pre_cuenta", {{"pedidoId", p}}).get<std::string>();
  // Only the start of the message is compared. The space in "Mesa 1" becomes an underscore in the
  // PDF's name.
  EXPECT_EQ(r.rfind("PDF generado y abierto: PreCuenta-MesaMesa_1-Ped" + std::to_string(p), 0), 0u) << r;
  ASSERT_EQ(abiertos.size(), 1u);
  // Still the one job from before: a virtual printer gets a PDF and no raw bytes.
  EXPECT_EQ(impresoras->trabajos.size(), 1u);

  int64_t vacio = abrir(mesa("Mesa 2"));
  EXPECT_EQ(err("rest_imprimir_pre_cuenta", {{"pedidoId", vacio}}), "El pedido no tiene ítems: no hay nada que imprimir");
}

TEST_F(ImprimirMesa, LasComandasVanACadaEstacion) {
  ajuste("impresora_cocina", "COCINA-80");
  ajuste("impresora_barra", "BARRA-58");
  ajuste("comanda_modo_separado", "1");
  // Both stations have lines, so two jobs go out, kitchen first.
  EXPECT_EQ(ok("rest_imprimir_comanda_cocina", {{"pedidoId", p}}), "🍳 Cocina impresa + 🍷 Barra impresa");
  ASSERT_EQ(impresoras->trabajos.size(), 2u);
  EXPECT_EQ(impresoras->trabajos[0].first, "COCINA-80");
  EXPECT_EQ(impresoras->trabajos[1].first, "BARRA-58");

  ajuste("comanda_modo_separado", "0");
  // itemsIds narrows the ticket to the lines named; left out, as above, the whole order is
  // printed.
  EXPECT_EQ(ok("rest_imprimir_comanda_cocina", {{"pedidoId", p}, {"itemsIds", {vino}}}), "🍽 Comanda impresa");
  EXPECT_NE(impresoras->trabajos.back().second.find("Vino [BARRA]"), std::string::npos);

  // Without a configured printer the ticket falls back to a PDF. The pattern removes the kitchen
  // and bar names together.
  sql("DELETE FROM config WHERE key LIKE 'impresora%'");
  EXPECT_EQ(ok("rest_imprimir_comanda_cocina", {{"pedidoId", p}}), "📄 🍽 Comanda PDF abierto");
  EXPECT_EQ(abiertos.size(), 1u);
  // An empty list is refused instead of being read as "all", and it gets a different message from
  // ids that match no line.
  EXPECT_EQ(err("rest_imprimir_comanda_cocina", {{"pedidoId", p}, {"itemsIds", json::array()}}),
            "No se indicaron ítems para imprimir");
  EXPECT_EQ(err("rest_imprimir_comanda_cocina", {{"pedidoId", p}, {"itemsIds", {9999}}}),
            "No hay ítems para imprimir la comanda");
}

}  // namespace
}  // namespace pos::test

// Costs and what is worked out from them (profit, margins, a stock's value
// at cost) reach only whoever holds `ver_costos`: every command's reply and
// every export's file is walked on two shops that differ only in a product's
// cost, as a user holding every other permission. Whatever that user reads
// is the same in both shops; an administrator reads each cost report
// differently in each, so the walk holds a cost in every report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/guards.hpp"
#include "platform/data_dir.hpp"
#include "red/exportacion_en_servidor.hpp"
#include "support/argumentos_declarados.hpp"
#include "support/tienda.hpp"
#include "test_pdf_herramientas.hpp"
#include "util/xlsx_reader.hpp"

namespace pos::test {
namespace {

// The names under which a reply carries a cost or a figure worked out from
// one; a reply type holding one of them is a cost report, which this walk
// must read whole.
const std::set<std::string> kCamposDeCosto = {
    "precio_costo", "costo",         "costo_unitario", "costo_ventas",     "costo_pmp",      "costo_ultimo",
    "costo_usado",  "utilidad",      "utilidad_bruta", "utilidad_neta",    "utilidad_potencial", "margen",
    "margen_bruto", "margen_neto",   "margen_pct",     "valor_costo",      "valor_total_costo", "valor_inventario",
    "hijo_precio_costo"};

// Commands that wait on outside services, print, or reach this machine's
// devices: none answers the shop's figures.
bool fuera_del_recorrido(const CommandRegistry& reg, const std::string& nombre) {
  static const std::set<std::string> fuera = {"refrescar_impresoras", "listar_impresoras", "abrir_cajon",
                                              "imprimir_ticket_raw", "imprimir_prueba", "imprimir_ticket_pdf",
                                              // These open the PDF in this machine's viewer.
                                              "imprimir_reporte_caja_pdf", "generar_cotizacion_pdf",
                                              "generar_nota_venta_pdf"};
  return reg.modo(nombre) == Modo::Async || fuera.contains(nombre);
}

// One shop of a product "Pan" (price 2.50, category "Panadería") bought in at
// `costo`, two sales of it (3 and 2 units) and its stock movements, with a
// user holding every permission but `ver_costos`.
class TiendaConCosto : public TiendaTest {
 public:
  explicit TiendaConCosto(double costo) {
    sesion_admin();
    caja_ = caja_abierta(20);
    categoria_ = categoria_nueva("Panadería");
    pan_ = producto_nuevo("Pan", 2.5, 0, costo, {{"categoria_id", categoria_}});
    ok("registrar_movimiento", {{"productoId", pan_}, {"tipo", "ENTRADA"}, {"cantidad", 500}, {"motivo", "compra"},
                                {"costoUnitario", costo}});
    venta_ = vender_id(pedido(json::array({linea(pan_, 3, 2.5)}), "EFECTIVO", 7.5));
    vender_id(pedido(json::array({linea(pan_, 2, 2.5)}), "EFECTIVO", 5));
    // A combo of two loaves, a pack of six at six loaves' cost, and a
    // product sold below zero: the reports of combos, packs and negative
    // stock each have a cost to show.
    combo_ = producto_nuevo("Combo Pan", 4.5, 0, 0, {{"tipo_producto", "COMBO_FIJO"}});
    componente_nuevo(combo_, pan_, 2);
    json packs = ok("listar_presentaciones_producto", {{"productoId", pan_}});
    packs.push_back({{"producto_id", pan_}, {"nombre", "Funda de 6"}, {"factor", 6}, {"precio_costo", costo * 6}});
    for (const auto& g : ok("guardar_presentaciones_producto", {{"productoId", pan_}, {"presentaciones", packs}}))
      presentacion_ = g.at("id").get<int64_t>();
    negativo_ = producto_nuevo("Pan Integral", 3, 0, costo);
    // A sale of yesterday, for the summaries of the day before.
    const int64_t de_ayer = vender_id(pedido(json::array({linea(pan_, 1, 2.5)}), "EFECTIVO", 2.5));
    ajustar_venta(de_ayer, "fecha = datetime(fecha, '-1 day')");
    costo_ = costo;
    ajustar("productos", negativo_, "stock_actual = -4");
    json claves = json::object();
    for (const auto& p : ok("obtener_permisos_disponibles"))
      if (p.at(0) != "ver_costos") claves[p.at(0).get<std::string>()] = true;
    permisos_ = claves.dump();
    usuario_ = usuario_nuevo("Sin Costos", "4321", "CAJERO", permisos_);
  }
  void TestBody() override {}

  void como_quien_no_ve_costos() { sesion_como(usuario_, "Sin Costos", "CAJERO", permisos_); }
  void como_admin() { sesion_admin(); }

  // Arguments for a command from its declared fields: the shop's rows where
  // an id is asked, the widest period, the product's name where a text is
  // searched, a file of its own where a file is written.
  json argumentos(const std::string& comando, const std::vector<CampoDeclarado>& campos,
                  const std::string& quien) const {
    json a = json::object();
    for (const auto& c : campos) {
      std::string k = c.clave;
      for (auto& ch : k) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      const bool lista = c.tipo.find("[]") != std::string::npos;
      const bool numero = c.tipo.starts_with("number") && !lista;
      const bool texto = c.tipo.starts_with("string") && !lista;
      if (lista && c.tipo.starts_with("number") && k.find("producto") != std::string::npos)
        a[c.clave] = json::array({pan_});
      else if (lista && c.tipo.starts_with("number") && k.find("categoria") != std::string::npos)
        a[c.clave] = json::array({categoria_});
      else if (lista && c.opcional) continue;
      else if (lista) a[c.clave] = json::array();
      else if (k == "limite") a[c.clave] = 1000;
      else if (k == "ruta") a[c.clave] = quien + "-" + comando + "." + formato_de(campos);
      else if (k == "formato") a[c.clave] = "csv";
      else if (texto && (k.find("inicio") != std::string::npos || k.find("desde") != std::string::npos))
        a[c.clave] = "2000-01-01";
      else if (texto && (k.find("fin") != std::string::npos || k.find("hasta") != std::string::npos))
        a[c.clave] = "2100-12-31";
      else if (texto && k.find("fecha") != std::string::npos) a[c.clave] = hoy();
      else if (texto && (k == "termino" || k == "busqueda" || k == "texto" || k == "q")) a[c.clave] = "Pan";
      else if (numero && k.find("producto") != std::string::npos) a[c.clave] = pan_;
      else if (numero && k.find("categoria") != std::string::npos) a[c.clave] = categoria_;
      else if (numero && k.find("venta") != std::string::npos) a[c.clave] = venta_;
      else if (numero && (k.find("caja") != std::string::npos || k.find("sesion") != std::string::npos)) a[c.clave] = caja_;
      else if (numero && k.find("usuario") != std::string::npos) a[c.clave] = usuario_;
      else if (numero && k == "id") a[c.clave] = pan_;
      else if (c.opcional) continue;
      else if (numero) a[c.clave] = 1;
      else if (c.tipo.starts_with("boolean")) a[c.clave] = false;
      else if (texto) a[c.clave] = "";
    }
    // A null in the table leaves the argument out.
    const json mas = propios(comando, quien);
    for (const auto& [k, v] : mas.items())
      if (v.is_null()) a.erase(k);
      else a[k] = v;
    return a;
  }

  // The arguments a command needs that its fields' names do not tell: the
  // rows it reads of its own kind, a text of its own list of values.
  json propios(const std::string& comando, const std::string& quien) const {
    json pack = {{"id", presentacion_}, {"producto_id", pan_}, {"nombre", "Funda de 6"}, {"factor", 6}};
    // Whoever may not see costs sends none, and the stored one is kept.
    if (quien == "admin") pack["precio_costo"] = costo_ * 6;
    const std::map<std::string, json> tabla = {
        {"registrar_movimiento", {{"tipo", "ENTRADA"}, {"motivo", "recorrido"}, {"costoUnitario", costo_}}},
        {"listar_combo_componentes", {{"productoPadreId", combo_}}},
        {"listar_combo_grupos", {{"productoPadreId", combo_}}},
        {"stock_combo", {{"productoPadreId", combo_}}},
        {"info_combo_resumen", {{"productoId", combo_}}},
        {"guardar_presentaciones_producto", {{"productoId", pan_}, {"presentaciones", json::array({pack})}}},
        {"reporte_kardex_multi",
         {{"categorias", json::array({categoria_})}, {"productos", json::array({pan_})}, {"despuesProductoId", nullptr},
          {"despuesFecha", nullptr}}},
        // The page's own table: the same in both shops, whoever asks.
        {"exportar_tabla_pdf", {{"encabezados", json::array({"Producto"})}, {"filas", json::array({json::array({"Pan"})})}}},
        {"exportar_tabla_xlsx", {{"encabezados", json::array({"Producto"})}, {"filas", json::array({json::array({"Pan"})})}}},
    };
    const auto it = tabla.find(comando);
    return it == tabla.end() ? json::object() : it->second;
  }

  static std::string formato_de(const std::vector<CampoDeclarado>& campos) {
    for (const auto& c : campos)
      if (c.clave == "formato") return "csv";
    return "dat";
  }

  static std::string hoy() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[16];
    std::strftime(b, sizeof b, "%Y-%m-%d", &tm);
    return b;
  }

  // What a person reads of a file this shop's exports wrote: the text of a
  // PDF, the cells of a spreadsheet, the bytes of anything else.
  std::string contenido_generado(const std::string& nombre) const {
    const auto ruta = carpeta_generados(ctx_.data_dir) / nombre;
    std::ifstream in(ruta, std::ios::binary);
    if (!in) return {};
    std::stringstream ss;
    ss << in.rdbuf();
    std::string bytes = ss.str();
    if (bytes.starts_with("%PDF")) return test_impresion::texto_pdf(ruta);
    if (bytes.starts_with("PK")) {
      auto hoja = leer_hoja_calculo_bytes(bytes);
      if (!hoja) return bytes;
      std::string out;
      for (const auto& fila : *hoja) {
        for (const auto& celda : fila) out += texto_de_celda(celda) + "\t";
        out += "\n";
      }
      return out;
    }
    return bytes;
  }

  CommandRegistry& registro() { return reg_; }
  Result<json> llamar(const std::string& n, const json& a) { return invoke(n, a); }

  int64_t caja_ = 0, categoria_ = 0, pan_ = 0, venta_ = 0, usuario_ = 0, combo_ = 0, presentacion_ = 0, negativo_ = 0;
  double costo_ = 0;
  std::string permisos_;
};

// The numbers of two replies that differ, with where they stand: texts may
// differ (moments, names of files), amounts may not.
void cifras_distintas(const json& a, const json& b, const std::string& donde, std::vector<std::string>& out) {
  if (a.is_number() && b.is_number()) {
    if (a.get<double>() != b.get<double>()) out.push_back(donde + ": " + a.dump() + " / " + b.dump());
    return;
  }
  if (a.is_object() && b.is_object()) {
    for (const auto& [k, v] : a.items()) {
      if (!b.contains(k)) {
        out.push_back(donde + "." + k + " solo en una");
        continue;
      }
      cifras_distintas(v, b.at(k), donde + "." + k, out);
    }
    return;
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) {
      out.push_back(donde + ": listas de " + std::to_string(a.size()) + " y " + std::to_string(b.size()));
      return;
    }
    for (size_t i = 0; i < a.size(); ++i) cifras_distintas(a[i], b[i], donde + "[" + std::to_string(i) + "]", out);
    return;
  }
  if (a.type() != b.type()) out.push_back(donde + ": " + a.dump() + " / " + b.dump());
}

// The keys of `claves` a reply holds at any depth.
void claves_presentes(const json& j, const std::set<std::string>& claves, const std::string& donde,
                      std::vector<std::string>& out) {
  if (j.is_object()) {
    for (const auto& [k, v] : j.items()) {
      if (claves.contains(k)) out.push_back(donde + "." + k);
      claves_presentes(v, claves, donde + "." + k, out);
    }
  } else if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i) claves_presentes(j[i], claves, donde + "[" + std::to_string(i) + "]", out);
  }
}

// The lines of two files' text that differ, moments aside ("Generado:" lines).
std::vector<std::string> lineas_distintas(const std::string& a, const std::string& b) {
  const auto lineas = [](const std::string& t) {
    std::vector<std::string> out;
    std::istringstream in(t);
    std::string l;
    // The two shops are made a moment apart: a moment written in a line (a
    // movement's or a sale's) may fall on either side of a second.
    static const std::regex momento(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
    while (std::getline(in, l))
      if (l.find("Generado") == std::string::npos) out.push_back(std::regex_replace(l, momento, "<momento>"));
    return out;
  };
  const auto la = lineas(a), lb = lineas(b);
  std::vector<std::string> out;
  for (size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
    const std::string x = i < la.size() ? la[i] : "", y = i < lb.size() ? lb[i] : "";
    if (x != y) out.push_back(x + "  |  " + y);
  }
  return out;
}

class CostosOcultosTest : public ::testing::Test {};

// Every command, called alike on both shops by the user who may not see
// costs: its reply's amounts are the same in both and it holds no cost
// field; every export writes the same file in both, or refuses as one that
// exists only to show costs. Each command whose reply type can carry a cost
// answers, and an administrator reads it differently in each shop.
TEST_F(CostosOcultosTest, NingunaRespuestaNiArchivoDejaVerUnCostoSinVerCostos) {
  TiendaConCosto a(1.37), b(1.91);
  const std::string ts = a.registro().typescript();
  const auto campos = campos_de_comandos(ts);
  const auto de_costo = comandos_cuya_respuesta_lleva(ts, kCamposDeCosto);
  const auto exportaciones = exportaciones_registradas();
  const std::set<std::string> son_exportacion(exportaciones.begin(), exportaciones.end());
  ASSERT_FALSE(de_costo.empty());

  // The cost reports as an administrator: each answers, differently in each shop.
  for (const auto& nombre : de_costo) {
    if (fuera_del_recorrido(a.registro(), nombre)) continue;
    SCOPED_TRACE(nombre);
    a.como_admin();
    b.como_admin();
    const json args_a = a.argumentos(nombre, campos.at(nombre), "admin");
    const json args_b = b.argumentos(nombre, campos.at(nombre), "admin");
    auto ra = a.llamar(nombre, args_a);
    auto rb = b.llamar(nombre, args_b);
    // A cost report the walk cannot feed fails it: its arguments come from
    // the table of each command's own (TiendaConCosto::propios).
    if (!ra.has_value() || !rb.has_value()) {
      ADD_FAILURE() << args_a.dump() << ": " << (ra ? rb.error().texto() : ra.error().texto());
      continue;
    }
    std::vector<std::string> distintas;
    cifras_distintas(*ra, *rb, nombre, distintas);
    EXPECT_FALSE(distintas.empty()) << "the shop holds no cost this report shows: " << args_a.dump() << " "
                                    << ra->dump().substr(0, 400);
  }

  size_t respondidos = 0;
  std::vector<std::string> sin_respuesta_de_costo;
  // The cost reports first, before the commands that change the shop.
  std::vector<std::string> orden(de_costo.begin(), de_costo.end());
  for (const auto& n : a.registro().names())
    if (!de_costo.contains(n)) orden.push_back(n);
  for (const auto& nombre : orden) {
    if (fuera_del_recorrido(a.registro(), nombre)) continue;
    SCOPED_TRACE(nombre);
    a.como_quien_no_ve_costos();
    b.como_quien_no_ve_costos();
    const json args_a = a.argumentos(nombre, campos.at(nombre), "sin-costos");
    const json args_b = b.argumentos(nombre, campos.at(nombre), "sin-costos");
    auto ra = a.llamar(nombre, args_a);
    auto rb = b.llamar(nombre, args_b);
    ASSERT_EQ(ra.has_value(), rb.has_value()) << (ra ? rb.error().texto() : ra.error().texto());
    if (!ra) {
      // An export that exists only to show costs refuses; a cost report does
      // not. Every other export writes its file: the walk reads it whole.
      if (de_costo.contains(nombre) || son_exportacion.contains(nombre))
        sin_respuesta_de_costo.push_back(nombre + ": " + ra.error().texto());
      EXPECT_EQ(ra.error().texto(), rb.error().texto());
      continue;
    }
    ++respondidos;
    std::vector<std::string> distintas;
    cifras_distintas(*ra, *rb, nombre, distintas);
    EXPECT_TRUE(distintas.empty()) << ::testing::PrintToString(distintas);
    std::vector<std::string> claves;
    claves_presentes(*ra, kCamposDeCosto, nombre, claves);
    EXPECT_TRUE(claves.empty()) << ::testing::PrintToString(claves);
    if (son_exportacion.contains(nombre) && args_a.contains("ruta")) {
      const std::string archivo = args_a.at("ruta").get<std::string>();
      const std::string fa = a.contenido_generado(archivo), fb = b.contenido_generado(archivo);
      EXPECT_FALSE(fa.empty()) << archivo;
      const auto lineas = lineas_distintas(fa, fb);
      EXPECT_TRUE(lineas.empty()) << ::testing::PrintToString(lineas);
    }
  }
  EXPECT_GT(respondidos, 0u);
  // A cost report or an export refuses the user only when it exists to show costs.
  for (const auto& r : sin_respuesta_de_costo)
    EXPECT_NE(r.find(kTextoSinVerCostos), std::string::npos) << r;
}

}  // namespace
}  // namespace pos::test

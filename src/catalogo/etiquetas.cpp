/*
 * Turns a list of product ids into a PDF sheet of price labels and opens it. The command reads
 * each product under the database lock, builds its label and repeats it as many times as asked.
 * The lock ends before the page is laid out and rendered. Names are shortened only once the page
 * is known, because their limit depends on the label width. A product that cannot be read ends the
 * command before any PDF is rendered.
 */
#include "catalogo/etiquetas.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <vector>

#include "pdf/salida.hpp"
#include "printing/guardar_pdf.hpp"
#include "db/filas.hpp"
#include "printing/etiquetas_pdf.hpp"
#include "records/catalogo.hpp"

namespace pos {

namespace {

struct GenerarEtiquetasPdfArgs {
  EtiquetaConfig config;
  POS_RECORD(GenerarEtiquetasPdfArgs, POS_ALL, POS_REQ(config))
};

struct ProductoEtiqueta {
  std::string nombre;
  std::string codigo;  // the barcode data: the product's barcode, else its code
  double precio = 0;
};

// A product as stored, for its label.
struct FilaProductoEtiqueta {
  std::string nombre;
  std::string codigo;
  std::optional<std::string> codigo_barras;
  double precio_venta = 0;
  POS_RECORD(FilaProductoEtiqueta, POS_ALL, POS_REQ(nombre), POS_REQ(codigo), POS_OPT(codigo_barras),
             POS_REQ(precio_venta))
};

// The price starts as precio_venta and gives way only to a row in the chosen list: 100 with a list
// price of 90 gives 90, and 100 without such a row stays 100. A DbError is not caught here; the
// caller turns it into a result.
Result<ProductoEtiqueta> producto_de_la_etiqueta(Conn& c, int64_t id, std::optional<int64_t> lista) {
  ProductoEtiqueta p;
  auto st = c.prepare(
      "SELECT nombre, COALESCE(codigo, '') AS codigo, codigo_barras, precio_venta FROM productos WHERE id = ?1");
  st.bind_all(id);
  if (!st.step()) return fail(Error::no_encontrado("Producto no encontrado"));
  auto f = filas::leer<FilaProductoEtiqueta>(st, filas::Rigor::Libre);
  p.nombre = std::move(f.nombre);
  const auto& barras = f.codigo_barras;
  // An empty stored barcode counts as none: codigo "P0007" with codigo_barras "" gives a label
  // that carries P0007.
  p.codigo = barras && !barras->empty() ? *barras : f.codigo;
  p.precio = f.precio_venta;
  if (lista) {
    auto precio = c.scalar_num("SELECT precio FROM precios_producto WHERE producto_id = ?1 AND lista_precio_id = ?2", id,
                               *lista);
    if (precio) p.precio = *precio;
  }
  return p;
}

// The name of one sheet: its time down to the millisecond and a number no
// other sheet of this run has, so two sheets made together never share a
// name (the later one would replace the earlier, perhaps still open, file).
std::string nombre_de_hoja() {
  // Shared by all calls in the process; the atomic increment gives two simultaneous calls
  // different numbers.
  static std::atomic<uint64_t> siguiente{1};
  const auto ahora = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(ahora);
  // Keeps only the milliseconds within the second, padded to three digits below: 42 ms after
  // 09:05:07 reads 090507042.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(ahora.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[32];
  std::strftime(b, sizeof b, "%Y%m%d_%H%M%S", &tm);
  return fmt::format("Etiquetas_{}{:03}_{}", b, ms, siguiente.fetch_add(1));
}

// The sheet is written among the user's private documents and opened there;
// it never lands in a folder nobody chose.
Result<std::string> generar_etiquetas_pdf(Context& ctx, GenerarEtiquetasPdfArgs a) {
  const auto& cfg = a.config;
  std::vector<impresion::Etiqueta> etiquetas;
  {
    auto db = ctx.db->lock();
    for (int64_t id : cfg.producto_ids) {
      // Declared outside the try so it can be checked after it; both the normal path and the catch
      // overwrite this first value.
      Result<ProductoEtiqueta> p = fail(TipoError::Invalido, "");
      try {
        p = producto_de_la_etiqueta(*db, id, cfg.lista_precio_id);
      } catch (const DbError& e) {
        p = fail(TipoError::Interno, e.what());
      }
      if (!p && p.error().tipo == TipoError::NoEncontrado)
        return fail(p.error().con_texto("Producto " + std::to_string(id) + " no encontrado"));
      // Failures other than a missing product keep their own text behind the product's id.
      if (!p) return fail(p.error().con_prefijo("Producto " + std::to_string(id) + " no encontrado: "));
      impresion::Etiqueta e;
      e.codigo = p->codigo;
      e.precio = p->precio;
      e.mostrar_precio = cfg.mostrar_precio;
      e.mostrar_codigo = cfg.mostrar_codigo;
      e.nombre = p->nombre;
      // Done once per product, after the code is set and before the copies are made, so each copy
      // carries the result.
      e = impresion::barras_de_etiqueta(std::move(e));
      // Copies of one product are consecutive; a count of 0 or less adds none.
      for (int64_t k = 0; k < cfg.cantidad_por_producto; ++k) etiquetas.push_back(e);
    }
  }
  // Limited before the narrowing to int, so a huge 64-bit value cannot wrap: 5000000000 becomes 7.
  const int columnas = static_cast<int>(std::clamp<int64_t>(cfg.columnas, -1, 7));
  auto pagina = impresion::pagina_de_preset(cfg.preset, columnas, cfg.ancho_mm, cfg.alto_mm, cfg.margen_top_mm,
                                            cfg.margen_left_mm);
  // The width of one label, with the right margin taken as equal to the left: a 210 mm page with 5
  // mm margins and 2 columns gives 100 mm.
  const auto limite =
      impresion::medidas_de_etiqueta((pagina.pagina.ancho_mm - 2 * pagina.margen_izquierda) / pagina.columnas)
          .limite_nombre;
  for (auto& e : etiquetas) e.nombre = impresion::nombre_corto(e.nombre, limite);

  auto fuentes = pdf::resolver_directorio_fuentes();
  // The loaded family is not used further; loading it first gives a missing font its own message
  // instead of a general rendering error.
  if (auto fam = pdf::Familia::cargar(fuentes); !fam) return fail(fam.error().con_prefijo("No se encontró fuente para etiquetas: "));
  auto bytes = impresion::renderizar_etiquetas_pdf(pagina, etiquetas, fuentes);
  if (!bytes) return fail(bytes.error().con_prefijo("Error generando PDF: "));
  return guardar_y_abrir_pdf(ctx, nombre_de_hoja(), *bytes, "Error generando PDF: ",
                             AbrirPdf::Obligatorio);
}

}  // namespace

void register_etiquetas(CommandRegistry& reg) { reg.add(Declaracion{"generar_etiquetas_pdf", Modo::Sync, Area::Inventario}.con_permiso("gestionar_productos"), generar_etiquetas_pdf); }

}  // namespace pos

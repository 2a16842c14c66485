/*
 * Builds three inventory files from the database: a CSV of the active products, and a workbook and
 * a PDF of the valued inventory. The CSV streams rows from a prepared query straight to the
 * writer, and blanks the cost cell for people who may not see costs. The other two refuse those
 * people, then load every row and total into memory through consultar_inventario_valorizado and
 * lay out that one result. A progress object counts the rows written and can end an export early
 * with an error. Each export is a command registered with its own permission.
 */
#include "inventario/inventario_exportar.hpp"

#include <fmt/format.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

#include "app/guards.hpp"
#include "db/filas.hpp"
#include "pdf/documento.hpp"
#include "pdf/fuentes.hpp"
#include "pdf/tabla_enmarcada.hpp"
#include "platform/archivo_exportado.hpp"
#include "platform/csv_exportado.hpp"
#include "platform/libro_exportado.hpp"
#include "platform/data_dir.hpp"
#include "red/exportacion_en_servidor.hpp"
#include "inventario/inventario_valorizado.hpp"
#include "util/csv.hpp"
#include "util/fecha_local.hpp"
#include "util/texto.hpp"
#include "util/money.hpp"
#include "util/xlsx_escritor.hpp"
#include "util/etiquetas_codigo.hpp"

namespace pos {

namespace {

// ------------------------------------------------------------------ CSV

struct ExportarInventarioCsvArgs {
  std::string ruta;
  POS_RECORD(ExportarInventarioCsvArgs, POS_ALL, POS_REQ(ruta))
};

// Services are listed here too, marked Si or No, while the valued inventory leaves them out. The
// LEFT JOIN keeps products without a category, which come out with an empty category cell.
constexpr const char* kSelectCsvInventario = R"(SELECT p.codigo AS codigo, p.nombre AS nombre,
       COALESCE(c.nombre, '') AS categoria, p.precio_costo AS precio_costo, p.precio_venta AS precio_venta,
       p.iva_porcentaje AS iva_porcentaje, p.stock_actual AS stock_actual, p.stock_minimo AS stock_minimo,
       p.unidad_medida AS unidad_medida, CASE WHEN p.es_servicio = 1 THEN 'Si' ELSE 'No' END AS es_servicio
  FROM productos p
  LEFT JOIN categorias c ON p.categoria_id = c.id
 WHERE p.activo = 1
 ORDER BY p.nombre)";

// The ten headings stand in the order of `campos` in linea_csv_inventario; a column added, dropped
// or moved in one must change in the other, since nothing ties them together.
constexpr const char* kCabeceraCsvInventario =
    "Código;Nombre;Categoría;P. Costo;P. Venta;IVA %;Stock Actual;Stock Mínimo;Unidad;Es Servicio\n";

// A figure that rounds to zero is written 0.00, never -0.00 (a sold-out
// product's value is -0 when its stock went below zero at no cost).
double sin_menos_cero(double v, double mitad) { return std::abs(v) < mitad ? 0.0 : v; }
// The threshold is half of the last decimal shown: -0.004 is under 0.005 and becomes 0.00, while
// -0.02 passes through and keeps its sign.
std::string dos_decimales_sin_menos_cero(double v) { return fmt::format("{:.2f}", sin_menos_cero(v, 0.005)); }
// An absent figure is written as 0.00, not as an empty cell, so an empty cost cell in the CSV
// means the cost was withheld.
std::string dos_decimales_sin_menos_cero(std::optional<double> v) { return dos_decimales_sin_menos_cero(v.value_or(0)); }
std::string celda_entera(std::optional<double> v) { return fmt::format("{:.0f}", sin_menos_cero(v.value_or(0), 0.5)); }

// One product as a CSV line into `linea` (reused from line to line). Texts
// are the shop's own and may start like a formula; numbers are ours. The cost
// cell stays empty for whoever may not see costs.
void linea_csv_inventario(const FilaCsvInventario& f, bool con_costo, std::string& linea) {
  // An absent text becomes an empty field. The ';' given here has to be the separator used in the
  // joining loop below, or a text holding that character would be quoted for the wrong one.
  auto texto = [](const std::optional<std::string>& t) { return campo_csv(t.value_or(""), ';'); };
  // The withheld cost still takes its place in the array, so the later columns stay under their
  // headings: a product sold at 1.50 gives "...;;1.50;..." for whoever may not see costs.
  const std::string campos[] = {texto(f.codigo),
                                texto(f.nombre),
                                texto(f.categoria),
                                con_costo ? dos_decimales_sin_menos_cero(f.precio_costo) : std::string(),
                                dos_decimales_sin_menos_cero(f.precio_venta),
                                celda_entera(f.iva_porcentaje),
                                dos_decimales_sin_menos_cero(f.stock_actual), dos_decimales_sin_menos_cero(f.stock_minimo), texto(f.unidad_medida),
                                texto(f.es_servicio)};
  // The buffer still holds the previous product's line, so it must be emptied before anything is
  // appended.
  linea.clear();
  for (std::size_t i = 0; i < std::size(campos); ++i) {
    if (i) linea += ';';
    linea += campos[i];
  }
  linea += '\n';
}

// The catalogue is stepped through the name index and written line by line
// into a temporary file beside the chosen one, which takes its place only
// when every line is written: a failing query leaves no file behind.
Result<std::string> exportar_inventario_csv(Context& ctx, ExportarInventarioCsvArgs a) {
  // Decided once for the whole file, so every line treats the cost column alike.
  const bool con_costo = ve_costos(ctx);
  // A reading connection: the tills keep selling while the file is written.
  auto db = ctx.db->lectura();
  // The same condition as the export query, so the expected total counts the same products. It
  // only feeds the progress; the closing message uses the number the writer returns.
  const int64_t total = db->scalar_i64("SELECT COUNT(*) FROM productos WHERE activo = 1").value_or(0);
  auto st = db->prepare(kSelectCsvInventario);
  std::string cabecera(kCabeceraCsvInventario);
  cabecera.pop_back();  // the writer ends the heading's line
  std::string linea;
  auto n = escribir_csv(ctx, a.ruta, cabecera, st,
                        [&](const Stmt& st) {
                          // `linea` lives outside the lambda and is filled again for each row;
                          // what is returned is a copy, so the next row cannot alter a line
                          // already handed over.
                          linea_csv_inventario(filas::leer<FilaCsvInventario>(st, filas::Rigor::Tipada), con_costo, linea);
                          return linea;
                        },
                        total);
  if (!n) return fail(n.error());
  return std::to_string(*n) + " productos exportados";
}

// ------------------------------------------------------ valued inventory

struct ExportarInventarioArgs {
  std::string ruta;
  // These three share one type and filtros() passes them by position, so their order there must
  // follow the fields of FiltrosInventario; a swap would still compile.
  std::optional<std::string> categoria_nombre;
  std::optional<std::string> busqueda;
  std::optional<std::string> estado_filtro;
  POS_RECORD(ExportarInventarioArgs, POS_ALL, POS_REQ(ruta), POS_OPT(categoria_nombre), POS_OPT(busqueda),
             POS_OPT(estado_filtro))
  FiltrosInventario filtros() const { return {categoria_nombre, busqueda, estado_filtro}; }
};

// Decides only whether the file's heading names the category; the rows are filtered by the query.
// Absent, empty and "TODAS" all count as no filter, and the comparison is exact, so "todas" would
// be taken for a category's name.
bool filtra_categoria(const FiltrosInventario& f) {
  return f.categoria_nombre && !f.categoria_nombre->empty() && *f.categoria_nombre != "TODAS";
}
bool filtra_estado(const FiltrosInventario& f) { return f.estado_filtro && !f.estado_filtro->empty() && *f.estado_filtro != "TODOS"; }

// The valued rows, read on a reading connection: the tills keep selling
// while they are read and while the file is built.
Result<InventarioValorizado> inventario_de(Context& ctx, const FiltrosInventario& f) {
  // The connection handle is local and ends with this call; the files are then built from the rows
  // in memory.
  auto db = ctx.db->lectura();
  return consultar_inventario_valorizado(*db, f);
}

// ---- spreadsheet

struct FormatosInventario {
  // These formats belong to the workbook that created them and are freed with it, so the pointers
  // must not be kept after it closes or used in another workbook.
  lxw_format* titulo;
  lxw_format* cabecera;
  lxw_format* dinero;
  lxw_format* cantidad;
  lxw_format* negrita;
  lxw_format* total;
  lxw_format* sin_stock;
  lxw_format* bajo;
};

// Called once per workbook, so all cells share this one set instead of adding formats row by row.
FormatosInventario formatos_inventario(lxw_workbook* wb) {
  FormatosInventario f{};
  f.titulo = workbook_add_format(wb);
  format_set_bold(f.titulo);
  format_set_font_size(f.titulo, 14);
  format_set_font_color(f.titulo, LXW_COLOR_WHITE);
  format_set_pattern(f.titulo, LXW_PATTERN_SOLID);
  format_set_bg_color(f.titulo, 0x3B82F6);
  f.cabecera = formato_cabecera(wb, 0xE5E7EB, std::nullopt);
  f.dinero = formato_dinero(wb);
  f.cantidad = workbook_add_format(wb);
  format_set_num_format(f.cantidad, "#,##0.00");
  f.negrita = workbook_add_format(wb);
  format_set_bold(f.negrita);
  f.total = workbook_add_format(wb);
  format_set_bold(f.total);
  format_set_num_format(f.total, "$#,##0.00");
  format_set_pattern(f.total, LXW_PATTERN_SOLID);
  format_set_bg_color(f.total, 0xDBEAFE);
  f.sin_stock = workbook_add_format(wb);
  format_set_bold(f.sin_stock);
  format_set_font_color(f.sin_stock, LXW_COLOR_RED);
  f.bajo = workbook_add_format(wb);
  format_set_font_color(f.bajo, 0xD97706);
  return f;
}

// Fills the "Inventario" sheet. The writer's complaints about single cells,
// the merge or the sizes do not stop the export.
Result<void> llenar_libro_inventario(lxw_workbook* wb, const InventarioValorizado& inv, const FiltrosInventario& fil,
                                     AvanceExportacion& avance) {
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Inventario");
  // The one writer failure checked in this function: without a sheet there is nothing to write to.
  if (!ws) return fail(TipoError::Interno, "No se pudo crear la hoja Inventario");
  const auto f = formatos_inventario(wb);
  worksheet_set_row(ws, 0, 24, nullptr);
  // The merge spans columns 0 to 10, the width of the eleven headings, and has to grow or shrink
  // with them.
  worksheet_merge_range(ws, 0, 0, 0, 10, "INVENTARIO VALORIZADO", f.titulo);
  worksheet_write_string(ws, 1, 0, linea_generado().c_str(), nullptr);
  // `r` is the next free row, counted from zero; a filter line takes a row only when its filter is
  // active. With no filter it stays 2, so the headings go to row 3 and the products start at row
  // 4; with category and state both set, they go to rows 5 and 6.
  lxw_row_t r = 2;
  if (filtra_categoria(fil)) worksheet_write_string(ws, r++, 0, ("Categoría: " + *fil.categoria_nombre).c_str(), nullptr);
  if (filtra_estado(fil)) worksheet_write_string(ws, r++, 0, ("Estado: " + etiqueta_codigo(*fil.estado_filtro)).c_str(), nullptr);
  static const char* const kCabeceras[] = {"Código",       "Producto",     "Categoría",   "Stock Actual",
                                           "Stock Mínimo", "Precio Costo", "Precio Venta", "Valor Costo",
                                           "Valor Venta",  "Utilidad Pot.", "Estado"};
  escribir_cabecera(ws, r + 1, kCabeceras, f.cabecera);
  lxw_row_t fila = r + 2;
  for (const auto& p : inv.filas) {
    worksheet_write_string(ws, fila, 0, p.codigo.c_str(), nullptr);
    worksheet_write_string(ws, fila, 1, p.nombre.c_str(), nullptr);
    worksheet_write_string(ws, fila, 2, p.categoria.c_str(), nullptr);
    // Seven figures for columns 3 to 9, in heading order: the index c = 0 lands the stock in
    // column 3 and c = 6 the potential profit in column 9, leaving column 10 for the state.
    const std::pair<double, lxw_format*> cifras[] = {
        {p.stock_actual, f.cantidad}, {p.stock_minimo, f.cantidad}, {p.precio_costo, f.dinero},
        {p.precio_venta, f.dinero},   {p.valor_costo, f.dinero},    {p.valor_venta, f.dinero},
        {p.utilidad_potencial, f.dinero}};
    for (lxw_col_t c = 0; c < std::size(cifras); ++c)
      worksheet_write_number(ws, fila, 3 + c, cifras[c].first, cifras[c].second);
    // The stored state codes become readable labels; a code other than these three is shown as OK.
    if (p.estado_stock == "STOCK_NEGATIVO") worksheet_write_string(ws, fila, 10, "Negativo", f.sin_stock);
    else if (p.estado_stock == "SIN_STOCK") worksheet_write_string(ws, fila, 10, "Sin stock", f.sin_stock);
    else if (p.estado_stock == "BAJO") worksheet_write_string(ws, fila, 10, "Bajo", f.bajo);
    else worksheet_write_string(ws, fila, 10, "OK", f.negrita);
    ++fila;
    // This `r` hides the row counter above. An error from the progress count stops the filling and
    // becomes the result of the whole export.
    if (auto r = avance.fila(); !r) return r;
  }
  // One row is left blank under the last product. The totals in columns 7, 8 and 9 sit below cost
  // value, sale value and potential profit; with no products they are still written, as zeros.
  const lxw_row_t totales = fila + 1;
  worksheet_write_string(ws, totales, 6, "TOTAL:", f.negrita);
  worksheet_write_number(ws, totales, 7, inv.total_costo, f.total);
  worksheet_write_number(ws, totales, 8, inv.total_venta, f.total);
  worksheet_write_number(ws, totales, 9, inv.total_venta - inv.total_costo, f.total);
  fijar_anchos_columnas(ws, {12, 30, 18, 11, 11, 12, 12, 12, 12, 12, 12});
  return {};
}

Result<std::nullptr_t> exportar_inventario_xlsx(Context& ctx, ExportarInventarioArgs a) {
  // The valued inventory is its costs.
  if (!ve_costos(ctx)) return fail(TipoError::Prohibido, kTextoSinVerCostos);
  const auto fil = a.filtros();
  auto inv = inventario_de(ctx, fil);
  // A failed read returns here, before the workbook is begun.
  if (!inv) return fail(inv.error());
  auto n = escribir_libro(ctx, a.ruta, static_cast<int64_t>(inv->filas.size()), false, "Error guardando XLSX: ",
                          [&](lxw_workbook* wb, AvanceExportacion& avance) {
                            // The sheet is filled from the rows already read; `fil` is the same
                            // set of filters that chose them, so the heading lines describe the
                            // rows below.
                            return llenar_libro_inventario(wb, *inv, fil, avance);
                          });
  if (!n) return fail(n.error());
  return nullptr;
}

// ---- PDF

Result<std::vector<uint8_t>> pdf_inventario(const InventarioValorizado& inv, const FiltrosInventario& fil,
                                            AvanceExportacion& avance) {
  auto fam = pdf::Familia::cargar(pdf::resolver_directorio_fuentes());
  if (!fam) return fail(fam.error().con_prefijo("Error cargando fuentes: "));
  // An A4 sheet on its side, in millimetres, to give nine columns room.
  pdf::Documento doc(pdf::Pagina{297, 210}, pdf::Margenes::iguales(10), *fam, "Inventario Valorizado", 10);
  const auto gris = [](double pt) { return pdf::regular(pt, pdf::Alinear::Centro); };
  doc.parrafo("INVENTARIO VALORIZADO", pdf::negrita(16, pdf::Alinear::Centro));
  doc.parrafo(linea_generado(), gris(10));
  // Gathers only the active filters, so the line is left out when there are none. Category
  // "Bebidas" with the search "cola" gives "Filtros: Categoría: Bebidas | Búsqueda: cola".
  std::vector<std::string> partes;
  if (filtra_categoria(fil)) partes.push_back("Categoría: " + *fil.categoria_nombre);
  if (filtra_estado(fil)) partes.push_back("Estado: " + etiqueta_codigo(*fil.estado_filtro));
  if (fil.busqueda && !fil.busqueda->empty()) partes.push_back("Búsqueda: " + *fil.busqueda);
  if (!partes.empty()) {
    std::string linea = "Filtros: ";
    for (size_t i = 0; i < partes.size(); ++i) linea += (i ? " | " : "") + partes[i];
    doc.parrafo(linea, gris(10));
  }
  doc.espacio(1);

  const auto izq = [](std::string t, bool neg, double pt) {
    return pdf::Celda{std::move(t), neg ? pdf::negrita(pt) : pdf::regular(pt)};
  };
  const auto der = [](std::string t, bool neg, double pt) {
    return pdf::Celda{std::move(t), neg ? pdf::negrita(pt, pdf::Alinear::Derecha) : pdf::regular(pt, pdf::Alinear::Derecha)};
  };
  // Nine widths, one for each cell of the heading and of the product rows; the three lists must
  // change together.
  pdf::TablaEnmarcada tabla(doc, **fam, {1, 4, 2, 1, 1, 2, 2, 2, 2});
  (void)tabla.encabezado({izq("Código", true, 9), izq("Producto", true, 9), izq("Categoría", true, 9), der("Stock", true, 9),
                    der("Min", true, 9), der("P.Costo", true, 9), der("P.Venta", true, 9), der("V.Costo", true, 9),
                    der("V.Venta", true, 9)});
  for (const auto& p : inv.filas) {
    (void)tabla.fila({izq(p.codigo, false, 8), izq(p.nombre, false, 8), izq(p.categoria, false, 8),
                der(dos_decimales_sin_menos_cero(p.stock_actual), false, 8), der(dos_decimales_sin_menos_cero(p.stock_minimo), false, 8),
                der(dinero(p.precio_costo), false, 8), der(dinero(p.precio_venta), false, 8),
                der(dinero(p.valor_costo), false, 8), der(dinero(p.valor_venta), false, 8)});
    // Stopping here discards a document that exists only in memory; the output file has not been
    // prepared yet.
    if (auto r = avance.fila(); !r) return fail(r.error());
  }
  doc.espacio(1);
  doc.parrafo(fmt::format("TOTAL AL COSTO: {}     TOTAL AL PRECIO VENTA: {}     UTILIDAD POTENCIAL: {}",
                          dinero(inv.total_costo), dinero(inv.total_venta), dinero(inv.total_venta - inv.total_costo)),
              pdf::negrita(10, pdf::Alinear::Derecha));
  auto bytes = doc.terminar();
  if (!bytes) return fail(bytes.error().con_prefijo("Error PDF: "));
  return bytes;
}

Result<std::nullptr_t> exportar_inventario_pdf(Context& ctx, ExportarInventarioArgs a) {
  // The valued inventory is its costs.
  if (!ve_costos(ctx)) return fail(TipoError::Prohibido, kTextoSinVerCostos);
  const auto fil = a.filtros();
  auto inv = inventario_de(ctx, fil);
  if (!inv) return fail(inv.error());
  // Built after the read, because the progress needs the number of rows.
  AvanceExportacion avance(ctx, a.ruta, static_cast<int64_t>(inv->filas.size()));
  auto bytes = pdf_inventario(*inv, fil, avance);
  if (!bytes) return fail(bytes.error());
  // The PDF is complete in memory by now, so an error in fonts, layout or progress never reaches
  // the output file.
  auto archivo = ArchivoExportado::preparar(ctx.data_dir, ctx.db->path(), a.ruta);
  if (!archivo) return fail(archivo.error().con_prefijo("Error PDF: "));
  std::FILE* out = archivo->flujo();
  if (!out || std::fwrite(bytes->data(), 1, bytes->size(), out) != bytes->size())
    return fail(TipoError::Interno, "Error PDF: " + texto_error_so(errno));
  // The order matters: the progress gets its last chance to stop the export before completar(),
  // and completion is reported only after completar() has succeeded.
  if (auto r = avance.antes_de_completar(); !r) return fail(r.error());
  if (auto r = archivo->completar(); !r) return fail(r.error().con_prefijo("Error PDF: "));
  avance.completada();
  return nullptr;
}

}  // namespace

// The valued inventory's own walk, so the files hold what its tab shows.
Result<InventarioValorizado> consultar_inventario_valorizado(Conn& c, const FiltrosInventario& f) {
  InventarioValorizado inv;
  // Summed as whole cents because doubles drift: 0.10 + 0.20 gives 0.30000000000000004, while 10 +
  // 20 is exactly 30 cents. The stock value in resumen_inventario is summed by the same walk and
  // rule, so a change here should be matched there.
  int64_t costo = 0, venta = 0;
  recorrer_inventario_valorizado(c, f, nullptr, [&](ProductoValorizado&& p, double) {
    costo += a_centavos(p.valor_costo);
    venta += a_centavos(p.valor_venta);
    // The fields are filled by position, and several neighbours are plain doubles, so two swapped
    // figures would compile unnoticed. The name and state are moved out of `p`, which must not be
    // read for them afterwards.
    inv.filas.push_back({p.codigo.value_or(""), std::move(p.nombre), p.categoria.value_or(""), p.stock_actual,
                         p.stock_minimo, p.precio_costo, p.precio_venta, p.valor_costo, p.valor_venta,
                         std::move(p.estado_stock), p.utilidad_potencial});
    return true;
  });
  inv.total_costo = de_centavos(costo);
  inv.total_venta = de_centavos(venta);
  return inv;
}

void register_inventario_exportar(CommandRegistry& reg) {
  // The CSV asks for the product permission and hides costs cell by cell. The two valued exports
  // ask for the reports permission, and their functions also refuse anyone who may not see costs,
  // so that permission alone is not enough.
  add_exportacion(reg, Declaracion{"exportar_inventario_csv", Modo::Sync, Area::Reportes}.con_permiso("gestionar_productos"),
                  exportar_inventario_csv);
  add_exportacion(reg, Declaracion{"exportar_inventario_xlsx", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes"),
                  exportar_inventario_xlsx);
  add_exportacion(reg, Declaracion{"exportar_inventario_pdf", Modo::Sync, Area::Reportes}.con_permiso("ver_reportes"),
                  exportar_inventario_pdf);
}

}  // namespace pos

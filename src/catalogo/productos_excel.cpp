// Product spreadsheets: the import, the export and the import template.
#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>

#include "app/guards.hpp"
#include "catalogo/productos.hpp"
#include "db/filas_productos.hpp"
#include "platform/libro_exportado.hpp"
#include "red/exportacion_en_servidor.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"
#include "util/xlsx_escritor.hpp"
#include "util/xlsx_reader.hpp"

namespace pos {

namespace {

// ---------------------------------------------------------------- writing

Result<void> verificar(lxw_error e) {
  // Turns the library's error code into a Result, so that a writing step can stop at the first
  // failure and pass on the library's own text.
  if (e != LXW_NO_ERROR) return fail(TipoError::Interno, lxw_strerror(e));
  return {};
}

// Formats in libxlsxwriter belong to the workbook that created them: make one set for each
// workbook, do not free them, and do not use them after it is closed.
struct Formatos {
  lxw_format* azul;
  lxw_format* verde;
  lxw_format* dinero;
};

Formatos crear_formatos(lxw_workbook* wb) {
  return {formato_cabecera(wb, 0x2563EB), formato_cabecera(wb, 0x16A34A), formato_dinero(wb)};
}

// The headers as a person reads them; the import matches them without their
// accents (clave_de_cabecera), so sheets written before them import too.
const char* const kColumnasFijas[] = {"código",        "código_barras",  "nombre",        "descripción",
                                      "categoría",     "precio_costo",   "precio_venta",  "iva_porcentaje",
                                      "incluye_iva",   "stock_actual",   "stock_mínimo",  "unidad_medida",
                                      "es_servicio",   "requiere_serie", "requiere_caducidad", "lote",
                                      "fecha_caducidad"};
// Must equal the number of entries in kColumnasFijas. It is also the zero-based index of the first
// price-list column, so the first list lands in sheet column R. The export's cell numbers, the
// widths and the template's sample rows all rely on the same order of headings.
constexpr int kNumFijas = 17;

// A price list that has a column of its own in the sheet.
struct ListaColumna {
  int64_t id = 0;
  std::string nombre;
  POS_RECORD(ListaColumna, POS_ALL, POS_REQ(id), POS_REQ(nombre))
};

// Active lists other than the default, in ascending id. Lists without a name are skipped.
std::vector<ListaColumna> listas_para_columnas(Conn& c) {
  std::vector<ListaColumna> out;
  // The default list gets no column because precio_venta stands for it, as the template's
  // instructions say. The order by id keeps headings and prices aligned, and it decides which list
  // the import falls back on when precio_venta is empty.
  auto st = c.prepare(R"(SELECT id, nombre FROM listas_precios
                         WHERE activo = 1 AND es_default = 0 AND nombre IS NOT NULL ORDER BY id)");
  while (st.step()) out.push_back(filas::leer<ListaColumna>(st, filas::Rigor::Libre));
  return out;
}

// "precio_" + the list's name with every space as "_".
std::string cabecera_lista(const std::string& nombre) {
  // "Mayorista VIP" becomes "precio_Mayorista_VIP". The import builds its expected headings with
  // this same function, so a change here alters both what is written and what is recognised.
  std::string h = "precio_";
  for (char c : nombre) h += (c == ' ') ? '_' : c;
  return h;
}

// Without `con_costo` the cost column has no heading, so the sheet read back
// in leaves every cost as it is.
Result<void> escribir_cabeceras(lxw_worksheet* ws, const Formatos& f, const std::vector<ListaColumna>& listas,
                                bool con_costo = true) {
  for (int i = 0; i < kNumFijas; ++i) {
    // The comparison goes through string_view so that it compares the text; two const char* would
    // compare addresses.
    lxw_format* fmt = std::string_view(kColumnasFijas[i]) == "incluye_iva" ? f.verde : f.azul;
    // The cost column keeps its place even without its heading, so the fixed cell numbers of the
    // later columns still hold.
    const char* titulo = !con_costo && std::string_view(kColumnasFijas[i]) == "precio_costo" ? "" : kColumnasFijas[i];
    if (auto r = verificar(worksheet_write_string(ws, 0, static_cast<lxw_col_t>(i), titulo, fmt)); !r)
      return r;
  }
  for (size_t k = 0; k < listas.size(); ++k) {
    std::string h = cabecera_lista(listas[k].nombre);
    // List k goes to column 17 + k, the same position the export uses for its prices.
    if (auto r = verificar(worksheet_write_string(ws, 0, static_cast<lxw_col_t>(kNumFijas + k), h.c_str(), f.verde)); !r)
      return r;
  }
  return {};
}

void anchos(lxw_worksheet* ws, size_t listas, double ancho_nombre) {
  // The vector has at least 17 entries even with no price lists, so the fixed indices below are
  // always valid: 2 is the name, 3 the description and 16 the expiry date.
  std::vector<double> a(kNumFijas + listas, 15);
  a[2] = ancho_nombre;
  a[3] = 25;
  a[16] = 18;
  fijar_anchos_columnas(ws, a);
}

// A product as the exported sheet writes it, with the first batch in stock.
struct ProductoEnHoja {
  // Read with the record, but no cell of the sheet shows it; the import finds products by codigo.
  int64_t id = 0;
  std::optional<std::string> codigo;
  std::optional<std::string> codigo_barras;
  std::string nombre;
  std::optional<std::string> descripcion;
  // Can be a plain string because the query replaces a missing category with a text through
  // COALESCE; incluye_iva is treated likewise.
  std::string categoria;
  double precio_costo = 0;
  double precio_venta = 0;
  double iva_porcentaje = 0;
  int64_t incluye_iva = 0;
  double stock_actual = 0;
  double stock_minimo = 0;
  std::optional<std::string> unidad_medida;
  std::optional<int64_t> es_servicio;
  std::optional<int64_t> requiere_serie;
  std::optional<int64_t> requiere_caducidad;
  std::optional<std::string> lote;
  std::optional<std::string> fecha_caducidad;
  POS_RECORD(ProductoEnHoja, POS_ALL, POS_REQ(id), POS_OPT(codigo), POS_OPT(codigo_barras), POS_REQ(nombre),
             POS_OPT(descripcion), POS_REQ(categoria), POS_REQ(precio_costo), POS_REQ(precio_venta),
             POS_REQ(iva_porcentaje), POS_REQ(incluye_iva), POS_REQ(stock_actual), POS_REQ(stock_minimo),
             POS_OPT(unidad_medida), POS_OPT(es_servicio), POS_OPT(requiere_serie), POS_OPT(requiere_caducidad),
             POS_OPT(lote), POS_OPT(fecha_caducidad))
};

// The sheet's columns after the fixed ones: the price of each list, by the
// list's id bound as ?1, ?2, … in the order of `listas`.
std::string sql_productos_en_hoja(size_t listas) {
  // Selects 18 fixed columns, id included. The two batch subqueries must keep the same filter and
  // order, or the batch and the date could come from different rows.
  std::string sql = R"(SELECT p.id, p.codigo, p.codigo_barras, p.nombre, p.descripcion,
        COALESCE(c.nombre, '') AS categoria, p.precio_costo, p.precio_venta, p.iva_porcentaje,
        COALESCE(p.incluye_iva, 0) AS incluye_iva, p.stock_actual, p.stock_minimo, p.unidad_medida, p.es_servicio,
        p.requiere_serie, p.requiere_caducidad,
        (SELECT lote FROM lotes_caducidad WHERE producto_id = p.id AND cantidad > 0 ORDER BY fecha_caducidad ASC LIMIT 1)
          AS lote,
        (SELECT fecha_caducidad FROM lotes_caducidad WHERE producto_id = p.id AND cantidad > 0
           ORDER BY fecha_caducidad ASC LIMIT 1) AS fecha_caducidad)";
  // These columns have no alias and are read by position, so they must stay last. Two lists add
  // two subqueries, with ?1 and ?2.
  for (size_t k = 0; k < listas; ++k)
    sql += ",\n        (SELECT precio FROM precios_producto WHERE producto_id = p.id AND lista_precio_id = ?" +
           std::to_string(k + 1) + ")";
  // The LEFT JOIN keeps products that have no category, which an inner join would drop from the
  // sheet.
  sql += R"(
        FROM productos p LEFT JOIN categorias c ON p.categoria_id = c.id
        WHERE p.activo = 1 ORDER BY p.nombre)";
  return sql;
}

// The active products, each row written as it is read from a reading
// connection (the tills sell meanwhile), in the name index's order.
Result<std::string> exportar_productos_excel(Context& ctx, RutaExportacionArgs a) {
  // Decided once for the whole sheet, so the heading and the cells of the cost column agree.
  const bool con_costo = ve_costos(ctx);
  auto db = ctx.db->lectura();
  const std::vector<ListaColumna> listas = listas_para_columnas(*db);
  const int64_t total = db->scalar_i64("SELECT COUNT(*) FROM productos WHERE activo = 1").value_or(0);
  auto st = db->prepare(sql_productos_en_hoja(listas.size()));
  // Statement parameters count from 1 and the vector from 0, hence k + 1; the SQL numbers its
  // placeholders the same way.
  for (size_t k = 0; k < listas.size(); ++k) st.bind(static_cast<int>(k + 1), listas[k].id);
  auto n = escribir_libro(ctx, a.ruta, total, true, "Error guardando XLSX: ",
                          [&](lxw_workbook* wb, AvanceExportacion& avance) -> Result<void> {
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Productos");
    if (!ws) return fail(TipoError::Interno, "No se pudo crear la hoja Productos");
    Formatos fmt = crear_formatos(wb);
    anchos(ws, listas.size(), 35);
    if (auto r = escribir_cabeceras(ws, fmt, listas, con_costo); !r) return r;
    // Row 0 holds the headings.
    lxw_row_t fila = 1;
    // A cell the writer refuses (a text over the format's 32,767 characters) stays empty.
    auto texto = [&](lxw_col_t col, const std::string& v) { worksheet_write_string(ws, fila, col, v.c_str(), nullptr); };
    auto numero = [&](lxw_col_t col, double v, lxw_format* f) { worksheet_write_number(ws, fila, col, v, f); };
    const filas::Lector<ProductoEnHoja> lector(st, filas::Rigor::Convertida);
    // The list prices are the last columns of the query. With two lists there are 18 + 2 = 20
    // columns, and the first price is at index 18.
    const int primera_lista = st.columns() - static_cast<int>(listas.size());
    while (st.step()) {
      // A product without a name, a price, a rate or a stock level stops the
      // export, naming the column (the required fields, read Convertida).
      const ProductoEnHoja f = lector.leer();
      texto(0, f.codigo.value_or(""));
      texto(1, f.codigo_barras.value_or(""));
      texto(2, f.nombre);
      texto(3, f.descripcion.value_or(""));
      texto(4, f.categoria);
      // Without the right to see costs the cell is not written at all, so the file carries no cost
      // under the blank heading.
      if (con_costo) numero(5, f.precio_costo, fmt.dinero);
      numero(6, f.precio_venta, fmt.dinero);
      numero(7, f.iva_porcentaje, nullptr);
      numero(8, static_cast<double>(f.incluye_iva), nullptr);
      numero(9, f.stock_actual, nullptr);
      numero(10, f.stock_minimo, nullptr);
      texto(11, f.unidad_medida.value_or(""));
      numero(12, static_cast<double>(f.es_servicio.value_or(0)), nullptr);
      numero(13, static_cast<double>(f.requiere_serie.value_or(0)), nullptr);
      numero(14, static_cast<double>(f.requiere_caducidad.value_or(0)), nullptr);
      texto(15, f.lote.value_or(""));
      texto(16, f.fecha_caducidad.value_or(""));
      // A list with no price for the product gets no cell instead of a 0.
      for (size_t k = 0; k < listas.size(); ++k)
        if (auto precio = st.opt_num(primera_lista + static_cast<int>(k)))
          numero(static_cast<lxw_col_t>(kNumFijas + k), *precio, fmt.dinero);
      ++fila;
      // An error from the progress counter ends the export at this row.
      if (auto r = avance.fila(); !r) return r;
    }
    return {};
  });
  if (!n) return fail(n.error());
  return std::to_string(*n) + " productos exportados";
}

// The import template: the headings, four sample rows and the instructions.
Result<std::nullptr_t> exportar_plantilla_productos(Context& ctx, RutaExportacionArgs a) {
  std::vector<ListaColumna> listas;
  {
    // The inner block releases the lock as soon as the lists are read; the workbook is then
    // written without holding it.
    auto db = ctx.db->lock();
    listas = listas_para_columnas(*db);
  }
  // One entry per fixed column, in the order of kColumnasFijas. Figures are given as text, which
  // the import also accepts, since numero() reads text cells as numbers.
  static const char* const kMuestras[4][kNumFijas] = {
      {"P0001", "", "Producto ejemplo", "Descripción", "General", "1.00", "2.50", "15", "0", "100", "5", "UND", "0", "0",
       "0", "", ""},
      {"P0002", "", "Producto IVA incluido", "Precio ya trae IVA", "General", "0.87", "1.00", "15", "1", "50", "5",
       "UND", "0", "0", "0", "", ""},
      {"P0003", "", "Producto exento IVA", "Lácteos básicos", "Alimentos", "0.50", "0.80", "0", "0", "100", "10", "UND",
       "0", "0", "0", "", ""},
      {"P0004", "", "Yogurt", "Yogurt sabor fresa", "Lácteos", "0.50", "1.00", "15", "0", "20", "5", "UND", "0", "0",
       "1", "LOT-001", "2026-12-31"},
  };
  // These lines promise behaviour that importar_productos_excel carries out, such as generated
  // codes and updates by existing code, so the two must be changed together.
  static const char* const kInstrucciones[] = {
      "",
      "COLUMNAS OBLIGATORIAS: nombre",
      "COLUMNAS RECOMENDADAS: código, categoría, precio_costo, precio_venta",
      "",
      "iva_porcentaje: 0 (exento), 5, 12, 15. Si la deja vacía = 0 (sin IVA).",
      "incluye_iva: 0 = el precio NO incluye IVA (se suma al cobrar). 1 = precio ya trae IVA incluido.",
      "",
      "LISTAS DE PRECIOS:",
      "  - Las columnas verdes 'precio_<NombreLista>' permiten poner precio por cada lista.",
      "  - Si solo llena precio_venta y deja las demás vacías, ese precio se replica en todas las listas.",
      "  - Si llena una lista específica, ese precio rige para esa lista (precio_venta se usa para la lista DEFAULT).",
      "",
      "es_servicio: 1 = no descuenta stock, 0 = producto físico.",
      "requiere_serie: 1 = pide número de serie al vender (electrónicos, vehículos).",
      "requiere_caducidad: 1 = el producto vence, se debe controlar por lotes.",
      "lote / fecha_caducidad: solo si requiere_caducidad=1.",
      "",
      "El código se genera solo si lo deja vacío (P0001, P0002, ...).",
      "Si un código ya existe en el sistema, ese producto se ACTUALIZA en vez de duplicarse.",
  };
  // The 4 is the number of sample rows, repeated in the size of kMuestras and in the loop below;
  // keep the three equal.
  auto n = escribir_libro(ctx, a.ruta, 4, false, "Error guardando XLSX: ",
                          [&](lxw_workbook* wb, AvanceExportacion& avance) -> Result<void> {
    // Must be the first sheet added: the import reads sheet 0, whatever its name.
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Productos");
    if (!ws) return fail(TipoError::Interno, "No se pudo crear la hoja Productos");
    Formatos fmt = crear_formatos(wb);
    if (auto r = escribir_cabeceras(ws, fmt, listas); !r) return r;
    for (lxw_row_t f = 0; f < 4; ++f) {
      for (lxw_col_t c = 0; c < kNumFijas; ++c)
        if (auto r = verificar(worksheet_write_string(ws, f + 1, c, kMuestras[f][c], nullptr)); !r) return r;
      if (auto r = avance.fila(); !r) return r;
    }
    for (size_t k = 0; k < listas.size(); ++k) {
      char precio[32];
      // Sample prices drop by 0.20 from 2.50: the first list shows 2.30 and the second 2.10. Only
      // the first sample row gets them, so the other rows show the case where precio_venta serves
      // every list.
      std::snprintf(precio, sizeof precio, "%.2f", 2.5 + static_cast<double>(k + 1) * -0.2);
      worksheet_write_string(ws, 1, static_cast<lxw_col_t>(kNumFijas + k), precio, nullptr);
    }
    anchos(ws, listas.size(), 30);

    lxw_worksheet* ins = workbook_add_worksheet(wb, "Instrucciones");
    if (!ins) return fail(TipoError::Interno, "No se pudo crear la hoja Instrucciones");
    escribir_instrucciones(wb, ins, std::vector<std::string>(std::begin(kInstrucciones), std::end(kInstrucciones)));
    return {};
  });
  if (!n) return fail(n.error());
  return nullptr;
}

// ---------------------------------------------------------------- import

// What an import did: products created and updated, rows refused and why,
// batches registered, and the products kept in batches whose row gave no date.
struct ImportacionProductos {
  // Every row with a name ends in exactly one of creados, actualizados or errores, so their sum is
  // the number of rows handled. Rows without a name are in none of them.
  int64_t creados = 0;
  int64_t actualizados = 0;
  int64_t errores = 0;
  int64_t lotes_creados = 0;
  // Holds product names only, one for each accepted row that keeps batches but gave no date.
  std::vector<std::string> warnings_caducidad;
  // One entry per refused row, in the form "Fila 5: " followed by the reason.
  std::vector<std::string> mensajes;
  POS_RECORD(ImportacionProductos, POS_ALL, POS_REQ(creados), POS_REQ(actualizados), POS_REQ(errores),
             POS_REQ(lotes_creados), POS_REQ(warnings_caducidad), POS_REQ(mensajes))
};

// The columns the import reads, by header name.
struct Columnas {
  // Keys are headings normalised by clave_de_cabecera, and the values are zero-based cell
  // positions in a row.
  std::map<std::string, size_t> pos;
  // Tells whether the sheet has the column at all, not whether a given row has something in it.
  bool tiene(const std::string& k) const { return pos.contains(k); }
  const CeldaHoja* celda(const FilaHoja& f, const std::string& k) const {
    auto it = pos.find(k);
    // A row may hold fewer cells than the heading row; a cell beyond its end reads as missing. The
    // pointer returned otherwise points into the row and lasts only as long as it does.
    if (it == pos.end() || it->second >= f.size()) return nullptr;
    return &f[it->second];
  }
};

std::string texto_col(const Columnas& cols, const FilaHoja& f, const std::string& k) {
  const CeldaHoja* c = cols.celda(f, k);
  // A missing column and a missing cell both give empty text, so a caller that must tell them
  // apart has to ask tiene().
  return c ? texto_de_celda(*c) : "";
}

// A number cell's value, a text read as a number, else 0 (dates and other kinds too).
double numero(const CeldaHoja* c) {
  if (!c || c->es_fecha) return 0;
  if (c->tipo == CeldaHoja::Tipo::Numero || c->tipo == CeldaHoja::Tipo::Texto) return numero_de_celda(*c).value_or(0);
  return 0;
}

bool bandera(const CeldaHoja* c) {
  if (!c) return false;
  // The text is checked before the kind of cell, so a typed "1" counts as well as a number. The
  // numeric comparison below also accepts a 1 whose text is written differently.
  if (texto_de_celda(*c) == "1") return true;
  if (c->es_fecha) return false;
  auto n = numero_de_celda(*c);
  return n && *n == 1;
}

// Used for incluye_iva alone; the other yes/no columns go through bandera and accept just a 1.
bool bandera_amplia(const CeldaHoja* c) {
  if (bandera(c)) return true;
  if (!c) return false;
  std::string t = a_minusculas(texto_de_celda(*c));
  return t == "si" || t == "yes" || t == "true";
}

// The expiry date text of a row, by the kind of its cell.
std::string fecha_caducidad_de(const CeldaHoja* c) {
  if (!c) return "";
  switch (c->tipo) {
    case CeldaHoja::Tipo::Numero:
      if (c->es_fecha) return serial_excel_a_fecha(c->numero).value_or("");
      // A number without a date format still counts as a day serial within this range: 45000
      // becomes 2023-03-15. Outside it, the cell's own text is returned and left to the caller's
      // format check.
      if (c->numero >= 30000 && c->numero <= 100000) return serial_excel_a_fecha(c->numero).value_or("");
      return texto_de_celda(*c);
    case CeldaHoja::Tipo::Texto: {
      std::string t = recortar_blancos(c->texto);
      // Keeps the date part and drops a time after it: "2026-12-31T00:00:00" gives "2026-12-31".
      if (c->es_fecha) return t.substr(0, 10);
      // A serial typed as text is converted too; if the conversion fails, the text stays as it
      // was, so that an error message can quote it.
      if (auto n = serial_excel_de_texto(t)) return serial_excel_a_fecha(*n).value_or(t);
      return t;
    }
    default:
      // Any other kind of cell counts as no date, which leads to the warning and not to a refusal.
      return "";
  }
}

int64_t siguiente_codigo_importacion(Conn& c) {
  try {
    // Strips the P and takes the highest number plus one: with P0001 and P0012 the result is 13.
    // SQLite casts text without leading digits to 0, so such codes do not raise the maximum. It is
    // asked again for each new row, and so sees the codes of rows already imported.
    return c.scalar_i64(R"(SELECT COALESCE(MAX(CAST(REPLACE(codigo, 'P', '') AS INTEGER)), 0) + 1
                           FROM productos WHERE codigo LIKE 'P%')")
        .value_or(1);
  } catch (const DbError&) {
    return 1;
  }
}

std::string codigo_p(int64_t n) {
  std::string d = std::to_string(n);
  // Pads to at least four digits and never cuts: 13 gives "P0013" and 12345 gives "P12345".
  if (d.size() < 4) d.insert(0, 4 - d.size(), '0');
  return "P" + d;
}

// Finds the category without regard to case, or creates it. The import calls it inside the row's
// transaction, so a category created for a row that is later refused disappears with it.
int64_t id_categoria(Conn& c, const std::string& nombre) {
  std::optional<int64_t> id;
  try {
    id = c.scalar_i64("SELECT id FROM categorias WHERE LOWER(nombre) = LOWER(?1)", nombre);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    id = std::nullopt;
  }
  if (id) return *id;
  c.run("INSERT INTO categorias (nombre) VALUES (?1)", nombre);
  return c.last_insert_id();
}

// Gathers what one row did. The totals are raised from it only after the commit, so a refused row
// adds nothing but its error.
struct ResultadoFila {
  bool creado = false;
  bool lote = false;
  bool aviso = false;
};

struct ImportarProductosExcelArgs {
  std::vector<uint8_t> archivo_bytes{};
  POS_RECORD(ImportarProductosExcelArgs, POS_ALL, POS_REQ(archivo_bytes))
};

Result<ImportacionProductos> importar_productos_excel(Context& ctx, ImportarProductosExcelArgs args) {
  auto& bytes_v = args.archivo_bytes;
  std::string bytes(bytes_v.begin(), bytes_v.end());
  std::optional<std::string> usuario;
  // Without a session the name stays empty, and stock movements are written with no user.
  if (auto s = ctx.sesion->get()) usuario = s->nombre;

  // The file is read before the lock is taken: the tills sell meanwhile.
  auto libro = LibroXlsx::abrir(bytes);
  if (!libro) return fail(libro.error().con_prefijo("Error abriendo Excel: "));
  if (libro->hojas().empty()) return fail(TipoError::Invalido, "No se encontraron hojas en el archivo");
  // Only the first sheet is read; others, such as the template's instructions, are ignored.
  auto filas = libro->leer_hoja(0);
  if (!filas) return fail(filas.error().con_prefijo("Error leyendo hoja: "));
  if (filas->empty()) return fail(TipoError::Invalido, "Archivo vacío");

  Columnas cols;
  const auto& cab = (*filas)[0];
  for (size_t i = 0; i < cab.size(); ++i) {
    std::string h = clave_de_cabecera(texto_de_celda(cab[i]));
    if (!cols.pos.contains(h)) cols.pos[h] = i;  // the leftmost of equal headers counts
  }
  if (!cols.tiene("nombre")) return fail(TipoError::Invalido, "Columna 'nombre' es requerida");
  // Whoever may not see costs sets none: the column is read as absent.
  if (!ve_costos(ctx)) cols.pos.erase("precio_costo");

  // Rows are written in short chunks, each under the lock, with the waiting
  // commands let in between; each row in a savepoint of its own, so a refused
  // row leaves nothing of itself and the rest of the file goes on.
  ChunkedWrite escritura(*ctx.db, kFilasPorTramo);
  // This connection belongs to escritura and is to be used only until terminar().
  Conn& db = escritura.conn();

  std::vector<std::pair<int64_t, std::string>> listas;  // (list id, its column header)
  {
    for (const auto& l : listas_para_columnas(db)) {
      std::string col = clave_de_cabecera(cabecera_lista(l.nombre));
      // A list without a column in the sheet is left out here, so the import does not touch its
      // prices.
      if (cols.tiene(col)) listas.emplace_back(l.id, col);
    }
  }

  int64_t creados = 0, actualizados = 0, errores = 0, lotes_creados = 0;
  std::vector<std::string> avisos, mensajes;

  for (size_t r = 1; r < filas->size(); ++r) {
    const FilaHoja& f = (*filas)[r];
    // The row number as a person sees it in the spreadsheet: r = 1, just under the headings, is
    // reported as row 2.
    const int64_t n = static_cast<int64_t>(r) + 1;
    std::string nombre = texto_col(cols, f, "nombre");
    // A row without a name is passed over silently, neither counted nor reported.
    if (nombre.empty()) continue;
    // Asks about the column, not the cell. When an existing product is updated, an empty cell
    // under a present heading is therefore written as empty or 0; to keep the old values the whole
    // column must be left out.
    auto presente = [&](const char* k) { return cols.tiene(k); };

    std::string codigo = texto_col(cols, f, "codigo");
    std::string barras = texto_col(cols, f, "codigo_barras");
    std::string descripcion = texto_col(cols, f, "descripcion");
    std::string categoria = texto_col(cols, f, "categoria");
    double costo = numero(cols.celda(f, "precio_costo"));
    std::vector<std::pair<int64_t, double>> precios_lista;
    for (const auto& [lista, col] : listas) {
      double v = numero(cols.celda(f, col));
      // Keeps only prices above zero, as candidates for the fallback below; the raw cells are read
      // again for the checks.
      if (v > 0) precios_lista.emplace_back(lista, v);
    }
    // Kept apart from venta because the fallback replaces a negative figure, which must still
    // reach the check and refuse the row.
    const double venta_hoja = numero(cols.celda(f, "precio_venta"));
    double venta = venta_hoja;
    // Without a usable sale price, the first filled list supplies it: lists at 2.30 and 2.10 give
    // 2.30, the one with the lower id. With no list price either, the price is 0.
    if (!(venta > 0)) venta = precios_lista.empty() ? 0 : precios_lista.front().second;
    double iva = numero(cols.celda(f, "iva_porcentaje"));
    double stock = numero(cols.celda(f, "stock_actual"));
    double stock_min = numero(cols.celda(f, "stock_minimo"));
    bool incluye_iva = bandera_amplia(cols.celda(f, "incluye_iva"));
    bool servicio = bandera(cols.celda(f, "es_servicio"));
    bool serie = bandera(cols.celda(f, "requiere_serie"));
    bool caducidad = bandera(cols.celda(f, "requiere_caducidad"));
    std::string unidad = texto_col(cols, f, "unidad_medida");
    if (unidad.empty()) unidad = "UND";
    std::string lote = texto_col(cols, f, "lote");
    std::string fecha = fecha_caducidad_de(cols.celda(f, "fecha_caducidad"));

    try {
      // A figure no shop has (a slip of the keyboard, 1e300) refuses the row,
      // and so does a negative price or rate, as on the product's form.
      std::vector<std::pair<std::string_view, double>> precios = {
          {"precio_costo", costo}, {"precio_venta", venta_hoja}, {"precio_venta", venta}, {"iva_porcentaje", iva}};
      // Takes the cells afresh, since precios_lista has already dropped the negative ones that
      // must refuse the row.
      for (const auto& [lista, col] : listas) precios.emplace_back(col, numero(cols.celda(f, col)));
      for (const auto& [que, v] : precios)
        if (auto e = importe_no_negativo_invalido(que, v)) throw CommandError(*e);
      for (const auto& [que, v] : {std::pair<std::string_view, double>{"stock_actual", stock}, {"stock_minimo", stock_min}})
        if (auto e = importe_invalido(que, v)) throw CommandError(*e);

      // Opened after the checks on the figures, which need no database. An exception from here on
      // leaves the scope without a commit and undoes all the row wrote.
      Transaction fila_tx(db);
      ResultadoFila res;
      // The product this row updates (0: a new one), with what the sheet may
      // leave out.
      int64_t existente = 0;
      // Stays 0 for a new product, so its initial stock is recorded as a movement from 0.
      double stock_anterior = 0;
      // A product is matched by its code alone. A row without a code is treated as new, even if
      // its name or barcode already exists.
      if (!codigo.empty()) {
        try {
          auto st = db.prepare("SELECT id, stock_actual, requiere_caducidad FROM productos WHERE codigo = ?1");
          st.bind(1, codigo);
          if (st.step()) {
            // Only id, stock_actual and requiere_caducidad were selected, so no other field of p
            // may be relied on here.
            auto p = filas::leer<Producto>(st, filas::Rigor::Libre);
            existente = p.id.value_or(0);
            stock_anterior = p.stock_actual;
            // With no such column the product's own setting decides, so the date rules below still
            // apply to a product already kept in batches.
            if (!presente("requiere_caducidad")) caducidad = p.requiere_caducidad;
          }
        } catch (const DbError& e) {
          tolerar_fallo(e);
          existente = 0;
        }
      }
      // A new product always gets a stock figure; an existing one only if the sheet has the
      // column. The update, the movement and the batch all depend on this flag.
      bool escribe_stock = !existente || presente("stock_actual");
      if (caducidad) {
        if (fecha.empty()) {
          // Stock of a product kept in lots needs a lot: without a date it is written as 0.
          if (presente("stock_actual")) stock = 0;
          // A missing date is a warning and the row goes on, whereas a date that cannot be read
          // refuses the row.
          res.aviso = true;
        } else if (!es_fecha_iso(fecha)) {
          throw CommandError("Fecha de caducidad inválida: '" + fecha + "'. Formato esperado: YYYY-MM-DD");
        }
      }

      std::optional<int64_t> cat_id;
      // An existing product keeps its category when the column is absent, but moves to "General"
      // when the column is there and the cell is empty.
      if (!existente || presente("categoria")) cat_id = id_categoria(db, categoria.empty() ? "General" : categoria);
      std::optional<std::string> barras_db = barras.empty() ? std::nullopt : std::optional(barras);

      int64_t producto_id;
      if (existente) {
        // Only the columns the sheet has are written; the others keep their values.
        std::string sql = "UPDATE productos SET nombre = ?1, updated_at = datetime('now','localtime')";
        int idx = 1;
        std::vector<std::function<void(Stmt&)>> binds;
        // Adds a column and queues its value, because the statement can be prepared only once its
        // text is complete. Value and index are captured by copy, as idx goes on growing. With
        // only descripcion and stock_actual present, they get ?2 and ?3, and the id gets ?4.
        auto set = [&](const char* col, auto valor) {
          sql += std::string(", ") + col + " = ?" + std::to_string(++idx);
          binds.push_back([valor, i = idx](Stmt& st) { st.bind(i, valor); });
        };
        if (presente("descripcion")) set("descripcion", descripcion);
        if (cat_id) set("categoria_id", *cat_id);
        if (presente("precio_costo")) set("precio_costo", costo);
        // Writes venta, not the raw cell, so an empty price cell takes the fallback from the
        // lists. Without the column the stored price stays, even if lists are filled.
        if (presente("precio_venta")) set("precio_venta", venta);
        if (presente("iva_porcentaje")) set("iva_porcentaje", iva);
        if (presente("incluye_iva")) set("incluye_iva", incluye_iva);
        if (escribe_stock) set("stock_actual", stock);
        if (presente("stock_minimo")) set("stock_minimo", stock_min);
        if (presente("unidad_medida")) set("unidad_medida", unidad);
        if (presente("es_servicio")) set("es_servicio", servicio);
        if (presente("codigo_barras")) set("codigo_barras", barras_db);
        if (presente("requiere_serie")) set("requiere_serie", serie);
        if (presente("requiere_caducidad")) set("requiere_caducidad", caducidad);
        // This last increment leaves idx at the id's placeholder, which the bind after the loop
        // uses.
        sql += " WHERE id = ?" + std::to_string(++idx);
        auto st = db.prepare(sql);
        st.bind(1, nombre);
        for (auto& b : binds) b(st);
        st.bind(idx, existente);
        st.run();
        producto_id = existente;
      } else {
        // The code is generated only when the row gave none. A code in the sheet that matched no
        // product is stored as written.
        if (codigo.empty()) codigo = codigo_p(siguiente_codigo_importacion(db));
        db.run(R"(INSERT INTO productos (codigo, codigo_barras, nombre, descripcion, categoria_id, precio_costo,
                   precio_venta, iva_porcentaje, stock_actual, stock_minimo, unidad_medida, es_servicio, activo,
                   incluye_iva, requiere_serie, requiere_caducidad)
                   VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, 1, ?13, ?14, ?15))",
                codigo, barras_db, nombre, descripcion, cat_id, costo, venta, iva, stock, stock_min, unidad, servicio,
                incluye_iva, serie, caducidad);
        producto_id = db.last_insert_id();
        res.creado = true;
      }

      // Every stock change the import makes is on the product's stock card.
      if (escribe_stock && stock != stock_anterior) {
        double costo_mov = costo;
        // When the sheet gives no cost, or this user may not set one, the movement is valued at
        // the cost the product already has instead of 0.
        if (existente && !presente("precio_costo"))
          costo_mov = db.scalar_num("SELECT precio_costo FROM productos WHERE id = ?1", producto_id).value_or(0);
        // The quantity is a signed difference: from 10 to 25 writes 15, and from 10 to 4 writes
        // -6, both as AJUSTE. A new product with 25 writes INICIAL with 25.
        db.run(R"(INSERT INTO movimientos_inventario
                   (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, costo_unitario, motivo, usuario)
                   VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8))",
                producto_id, existente ? "AJUSTE" : "INICIAL", stock - stock_anterior, stock_anterior, stock, costo_mov,
                existente ? "Importación de productos desde Excel" : "Stock inicial (importación desde Excel)",
                usuario);
      }

      for (const auto& [lista, col] : listas) {
        double v = numero(cols.celda(f, col));
        // An empty or zero list cell takes the sale price, so a sheet that fills only precio_venta
        // sets every list it has a column for.
        double precio = v > 0 ? v : venta;
        // With no positive price from either source, the list keeps whatever price it had.
        if (!(precio > 0)) continue;
        try {
          db.run(R"(INSERT INTO precios_producto (producto_id, lista_precio_id, precio) VALUES (?1, ?2, ?3)
                     ON CONFLICT(producto_id, lista_precio_id) DO UPDATE SET precio = excluded.precio)",
                  producto_id, lista, precio);
        } catch (const DbError& e) {
          tolerar_fallo(e);
          // A price that cannot be written leaves that list as it was.
        }
      }

      if (caducidad && !fecha.empty() && stock > 0 && escribe_stock) {
        // A batch without a name is stored as NULL. The search below therefore uses IS, which
        // matches NULL with NULL where = would not.
        std::optional<std::string> lote_db = lote.empty() ? std::nullopt : std::optional(lote);
        // The same lot of the same product is registered once, however often the file is imported.
        bool ya = db.scalar_i64(R"(SELECT COUNT(*) FROM lotes_caducidad
                                    WHERE producto_id = ?1 AND lote IS ?2 AND fecha_caducidad = ?3)",
                                 producto_id, lote_db, fecha)
                      .value_or(0) > 0;
        if (!ya) {
          try {
            db.run(R"(INSERT INTO lotes_caducidad (producto_id, lote, fecha_caducidad, cantidad, cantidad_inicial)
                       VALUES (?1, ?2, ?3, ?4, ?4))",
                    producto_id, lote_db, fecha, stock);
            // Set only once the insert has succeeded; a tolerated failure leaves the product
            // imported and the batch uncounted.
            res.lote = true;
          } catch (const DbError& e) {
            tolerar_fallo(e);
          }
        }
      }
      // The counters and warnings come after the commit, so a failure in the commit itself is
      // reported as a refused row and not also counted as done.
      fila_tx.commit();
      if (res.creado) ++creados;
      else ++actualizados;
      if (res.lote) ++lotes_creados;
      if (res.aviso) avisos.push_back(nombre);
    } catch (const DbError& e) {
      tolerar_fallo(e);  // a row refused by the data is counted; a failing database ends the import
      ++errores;
      mensajes.push_back("Fila " + std::to_string(n) + ": " + e.what());
    } catch (const CommandError& e) {
      ++errores;
      mensajes.push_back("Fila " + std::to_string(n) + ": " + e.what());
    }
    // Called for accepted and refused rows alike, at a point where the row's own transaction has
    // already ended, so the chunk can be closed here.
    escritura.fila_hecha();
  }
  // Ends the last chunk, which is usually not full, before the result is returned.
  escritura.terminar();

  // The values are given by position and must follow the order of the fields in
  // ImportacionProductos.
  return ImportacionProductos{creados, actualizados, errores, lotes_creados, std::move(avisos), std::move(mensajes)};
}

}  // namespace

namespace detalle {
void register_productos_excel(CommandRegistry& reg) {
  // The permission here covers the whole command; whether costs may be read from the sheet is
  // asked separately, inside the handler, through ve_costos.
  reg.add(Declaracion{"importar_productos_excel", Modo::Sync, Area::Catalogo}.responde_resultado("how many products and lots an import created, updated and refused").lista_acotada("the rows of the caller's file").con_permiso("gestionar_productos"), importar_productos_excel);
  // A client till's server makes them: the catalogue is the shop's.
  add_exportacion(reg, Declaracion{"exportar_productos_excel", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos"),
                  exportar_productos_excel);
  add_exportacion(reg, Declaracion{"exportar_plantilla_productos", Modo::Sync, Area::Catalogo}.con_permiso("gestionar_productos"),
                  exportar_plantilla_productos);
}
}  // namespace detalle

}  // namespace pos

// Customer spreadsheets: export of the active customers, the import template
// and the import that creates or updates customers by identification.
#include <xlsxwriter.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "clientes/clientes.hpp"
#include "db/filas_clientes.hpp"
#include "platform/libro_exportado.hpp"
#include "reglas/identificacion.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"
#include "util/xlsx_escritor.hpp"
#include "util/xlsx_reader.hpp"

namespace pos {

namespace {

// ---------------------------------------------------------------- writing

Result<lxw_worksheet*> hoja_de_clientes(lxw_workbook* wb, const char* nombre) {
  lxw_worksheet* ws = workbook_add_worksheet(wb, nombre);
  if (!ws) return fail(TipoError::Interno, std::string("Error creando la hoja ") + nombre);
  return ws;
}

// The headers as a person reads them; the import matches them without their
// accents (clave_de_cabecera), so sheets written before them import too.
constexpr const char* kColumnasHojaClientes[] = {"tipo_identificación", "identificación", "nombre",         "categoría",
                                     "dirección",           "teléfono",       "email",          "permite_crédito",
                                     "días_crédito",        "límite_crédito", "descuento_pct"};

// A customer as the exported sheet writes it: an empty cell for what it lacks.
struct ClienteEnHoja {
  std::string tipo_identificacion;
  std::string identificacion;
  std::string nombre;
  std::string categoria;
  std::string direccion;
  std::string telefono;
  std::string email;
  int64_t permite_credito = 0;
  int64_t dias_credito = 0;
  double limite_credito = 0;
  double descuento_pct = 0;
  POS_RECORD(ClienteEnHoja, POS_ALL, POS_REQ(tipo_identificacion), POS_REQ(identificacion), POS_REQ(nombre),
             POS_REQ(categoria), POS_REQ(direccion), POS_REQ(telefono), POS_REQ(email), POS_REQ(permite_credito),
             POS_REQ(dias_credito), POS_REQ(limite_credito), POS_REQ(descuento_pct))
};

}  // namespace

// The active customers by name, each row written as it is read from a
// reading connection (the tills sell meanwhile).
Result<std::string> exportar_clientes_excel(Context& ctx, RutaExportacionArgs a) {
  auto db = ctx.db->lectura();
  const int64_t total = db->scalar_i64("SELECT COUNT(*) FROM clientes WHERE activo = 1").value_or(0);
  auto st = db->prepare(R"(SELECT c.tipo_identificacion, COALESCE(c.identificacion, '') AS identificacion, c.nombre,
                COALESCE(cc.nombre, '') as categoria, COALESCE(c.direccion, '') AS direccion,
                COALESCE(c.telefono, '') AS telefono, COALESCE(c.email, '') AS email,
                COALESCE(c.permite_credito, 0) AS permite_credito, COALESCE(c.dias_credito, 0) AS dias_credito,
                COALESCE(c.limite_credito, 0) AS limite_credito, COALESCE(c.descuento_pct, 0) AS descuento_pct
         FROM clientes c
         LEFT JOIN categorias_clientes cc ON cc.id = c.categoria_id
         WHERE c.activo = 1 ORDER BY c.nombre)");
  auto n = escribir_libro(ctx, a.ruta, total, true, "Error generando Excel: ",
                          [&](lxw_workbook* wb, AvanceExportacion& avance) -> Result<void> {
    auto ws = hoja_de_clientes(wb, "Clientes");
    if (!ws) return fail(ws.error());
    std::vector<double> anchos(11, 18);
    anchos[2] = 32;
    anchos[4] = 30;
    fijar_anchos_columnas(*ws, anchos);
    escribir_cabecera(*ws, 0, std::span(kColumnasHojaClientes, 11), formato_cabecera(wb, 0x2563EB));
    lxw_row_t fila = 1;
    const filas::Lector<ClienteEnHoja> lector(st, filas::Rigor::Libre);
    while (st.step()) {
      const ClienteEnHoja c = lector.leer();
      const std::string* textos[] = {&c.tipo_identificacion, &c.identificacion, &c.nombre, &c.categoria,
                                     &c.direccion,           &c.telefono,       &c.email};
      for (lxw_col_t col = 0; col < 7; ++col) worksheet_write_string(*ws, fila, col, textos[col]->c_str(), nullptr);
      worksheet_write_number(*ws, fila, 7, static_cast<double>(static_cast<int32_t>(c.permite_credito)), nullptr);
      worksheet_write_number(*ws, fila, 8, static_cast<double>(c.dias_credito), nullptr);
      worksheet_write_number(*ws, fila, 9, c.limite_credito, nullptr);
      worksheet_write_number(*ws, fila, 10, c.descuento_pct, nullptr);
      ++fila;
      if (auto r = avance.fila(); !r) return r;
    }
    return {};
  });
  if (!n) return fail(n.error());
  return std::to_string(*n) + " clientes exportados";
}

// The import template: the headings, three sample rows and the instructions
// with the shop's categories.
Result<std::nullptr_t> exportar_plantilla_clientes(Context& ctx, RutaExportacionArgs a) {
  std::vector<std::string> categorias;
  {
    auto db = ctx.db->lock();
    auto st = db->prepare("SELECT nombre FROM categorias_clientes WHERE activo = 1 ORDER BY es_default DESC");
    while (st.step())
      if (!st.is_null(0)) categorias.push_back(st.text(0));
  }
  std::string ejemplo = categorias.empty() ? "General" : categorias.front();

  const std::vector<std::vector<std::string>> muestras = {
      {"CEDULA", "0912345678", "Juan Pérez", ejemplo, "Av. 9 de Octubre 123", "0991234567", "juan.perez@ejemplo.com"},
      {"RUC", "0992345678001", "Empresa Ejemplo S.A.", ejemplo, "Andrés Marín y Aguirre", "042345678",
       "ventas@empresa-ejemplo.com"},
      {"CONSUMIDOR_FINAL", "9999999999999", "CONSUMIDOR FINAL", ejemplo, "", "", ""},
  };
  std::vector<std::string> lineas = {
      "",
      "COLUMNAS OBLIGATORIAS: nombre",
      "tipo_identificación: RUC, PASAPORTE, CONSUMIDOR_FINAL o CEDULA (la que se asigna si la deja vacía).",
      "identificación: cédula 10 dígitos, RUC 13 dígitos, pasaporte alfanumérico. Para CONSUMIDOR_FINAL use 9999999999999.",
      "categoría: nombre EXACTO de una categoría existente. Si la deja vacía se asigna la categoría DEFAULT.",
      "          Al asignar una categoría, el cliente HEREDA los valores de esa categoría (días de crédito, límite, "
      "descuento, etc.).",
      "",
      "CATEGORÍAS DISPONIBLES EN SU SISTEMA:",
  };
  for (const auto& c : categorias) lineas.push_back("  - " + c);

  auto n = escribir_libro(ctx, a.ruta, static_cast<int64_t>(muestras.size()), false, "Error generando Excel: ",
                          [&](lxw_workbook* wb, AvanceExportacion& avance) -> Result<void> {
    auto ws = hoja_de_clientes(wb, "Clientes");
    if (!ws) return fail(ws.error());
    escribir_cabecera(*ws, 0, std::span(kColumnasHojaClientes, 7), formato_cabecera(wb, 0x2563EB));
    for (size_t r = 0; r < muestras.size(); ++r) {
      for (size_t col = 0; col < muestras[r].size(); ++col)
        worksheet_write_string(*ws, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(col), muestras[r][col].c_str(),
                               nullptr);
      if (auto f = avance.fila(); !f) return f;
    }
    std::vector<double> anchos(7, 20);
    anchos[2] = 30;
    anchos[4] = 30;
    anchos[6] = 28;
    fijar_anchos_columnas(*ws, anchos);

    auto ins = hoja_de_clientes(wb, "Instrucciones");
    if (!ins) return fail(ins.error());
    escribir_instrucciones(wb, *ins, lineas);
    return {};
  });
  if (!n) return fail(n.error());
  return nullptr;
}

namespace {

// ---------------------------------------------------------------- import

// What an import did: customers created and updated, rows refused and why.
struct ImportacionClientes {
  int64_t creados = 0;
  int64_t actualizados = 0;
  int64_t errores = 0;
  std::vector<std::string> mensajes;
  POS_RECORD(ImportacionClientes, POS_ALL, POS_REQ(creados), POS_REQ(actualizados), POS_REQ(errores),
             POS_REQ(mensajes))
};

struct CategoriaImport {
  int64_t id = 0;
  bool permite_credito = false;
  int64_t dias_credito = 0;
  double limite_credito = 0;
  double descuento_pct = 0;
};

// Truncates toward zero, clamping to the 64-bit range (NaN gives 0).
int64_t a_entero(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

bool celda_solo_digitos(const std::string& s) {
  if (s.empty()) return false;
  for (char ch : s)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// The identification of a row. A number cell drops the one leading zero of
// the cédulas of provinces 01 to 09 (and of the RUCs built on them), so a
// cédula or RUC read from a number cell with 9 or 12 digits gets that zero
// back; any other length is kept as read, never padded further.
std::string identificacion_de_celda(const CeldaHoja& c, const std::string& tipo) {
  std::string t = texto_de_celda(c);
  if (c.tipo != CeldaHoja::Tipo::Numero || c.es_fecha || !celda_solo_digitos(t)) return t;
  if (tipo != "CEDULA" && tipo != "RUC") return t;
  if (t.size() == 9 || t.size() == 12) t.insert(0, 1, '0');
  return t;
}

struct ImportarClientesExcelArgs {
  std::vector<uint8_t> archivo_bytes{};
  POS_RECORD(ImportarClientesExcelArgs, POS_ALL, POS_REQ(archivo_bytes))
};

Result<ImportacionClientes> importar_clientes_excel(Context& ctx, ImportarClientesExcelArgs a) {
  auto& bytes = a.archivo_bytes;

  // The file is read before the lock is taken: the tills sell meanwhile.
  auto libro = LibroXlsx::abrir(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!libro) return fail(libro.error().con_prefijo("Error abriendo Excel: "));
  if (libro->hojas().empty()) return fail(TipoError::Invalido, "Archivo sin hojas");
  auto filas = libro->leer_hoja(0);
  if (!filas) return fail(filas.error().con_prefijo("Error leyendo: "));
  if (filas->empty() || (*filas)[0].empty()) return fail(TipoError::Invalido, "Archivo vacío");

  // Headers match whatever their case and surrounding blanks; the first of
  // two equal headers wins.
  std::map<std::string, size_t> pos_col;
  const auto& encabezado = (*filas)[0];
  for (size_t i = 0; i < encabezado.size(); ++i) pos_col.try_emplace(clave_de_cabecera(texto_de_celda(encabezado[i])), i);
  auto columna = [&](const char* nombre) -> std::optional<size_t> {
    auto it = pos_col.find(nombre);
    if (it == pos_col.end()) return std::nullopt;
    return it->second;
  };
  auto col_nombre = columna("nombre");
  if (!col_nombre) return fail(TipoError::Invalido, "Columna 'nombre' es obligatoria");
  auto col_tipo = columna("tipo_identificacion");
  auto col_ident = columna("identificacion");
  auto col_categoria = columna("categoria");
  auto col_direccion = columna("direccion");
  auto col_telefono = columna("telefono");
  auto col_email = columna("email");
  auto col_credito = columna("permite_credito");
  auto col_dias = columna("dias_credito");
  auto col_limite = columna("limite_credito");
  auto col_descuento = columna("descuento_pct");

  // Rows are written in short chunks, each under the lock, with the waiting
  // commands let in between.
  ChunkedWrite escritura(*ctx.db, kFilasPorTramo);
  Conn& db = escritura.conn();

  std::map<std::string, CategoriaImport> categorias;
  {
    auto st = db.prepare(std::string("SELECT ") + filas::kColumnasCategoriaCliente +
                          " FROM categorias_clientes WHERE activo = 1 AND nombre IS NOT NULL");
    while (st.step()) {
      auto cat = filas::leer_categoria_cliente(st);
      CategoriaImport c;
      c.id = cat.id.value_or(0);
      c.permite_credito = cat.permite_credito;
      c.dias_credito = cat.dias_credito;
      c.limite_credito = cat.limite_credito;
      c.descuento_pct = cat.descuento_pct;
      categorias[a_minusculas(cat.nombre)] = c;
    }
  }
  std::optional<int64_t> defecto;
  try {
    defecto = db.scalar_i64("SELECT id FROM categorias_clientes WHERE es_default = 1 AND activo = 1 LIMIT 1");
  } catch (const DbError&) {
  }

  int64_t creados = 0, actualizados = 0, errores = 0;
  std::vector<std::string> mensajes;
  for (size_t r = 1; r < filas->size(); ++r) {
    const FilaHoja& fila = (*filas)[r];
    const std::string n = std::to_string(r + 1);
    auto celda = [&](std::optional<size_t> col) -> const CeldaHoja* {
      if (!col || *col >= fila.size()) return nullptr;
      return &fila[*col];
    };
    auto texto = [&](std::optional<size_t> col) -> std::optional<std::string> {
      const CeldaHoja* c = celda(col);
      if (!col) return std::nullopt;
      return c ? texto_de_celda(*c) : std::string();
    };

    std::string nombre = texto(col_nombre).value_or("");
    if (nombre.empty()) continue;
    // The kind as the sheet gives it (perhaps none) and as it is stored.
    const std::string tipo_dado = a_mayusculas(texto(col_tipo).value_or(""));
    const std::string tipo = tipo_dado.empty() ? "CEDULA" : tipo_dado;
    std::optional<std::string> ident;
    if (const CeldaHoja* c = celda(col_ident)) {
      std::string t = identificacion_de_celda(*c, tipo);
      if (!t.empty()) ident = t;
    }
    // The same rule as the customer's form; without a kind in the sheet the
    // number's length tells a cédula from a RUC.
    if (ident) {
      if (auto e = identificacion_invalida(tipo_dado, *ident)) {
        mensajes.push_back("Fila " + n + ": " + *e);
        ++errores;
        continue;
      }
    }
    // Contact columns: nullopt when the sheet has no such column.
    auto direccion = texto(col_direccion);
    auto telefono = texto(col_telefono);
    auto email = texto(col_email);

    std::string cat_texto = texto(col_categoria).value_or("");
    std::optional<int64_t> categoria_id = defecto;
    CategoriaImport def;  // an empty category lends zeros, even the default's own values are not taken
    if (!cat_texto.empty()) {
      auto it = categorias.find(a_minusculas(cat_texto));
      if (it == categorias.end()) {
        mensajes.push_back("Fila " + n + ": categoría '" + cat_texto + "' no existe");
        ++errores;
        continue;
      }
      def = it->second;
      categoria_id = def.id;
    }

    bool permite = def.permite_credito;
    if (col_credito) {
      std::string t = texto(col_credito).value_or("");
      std::string m = a_minusculas(t);
      permite = t == "1" || m == "si" || m == "true";
    }
    auto numero = [&](std::optional<size_t> col) -> std::optional<double> {
      auto t = texto(col);
      if (!t || t->empty()) return std::nullopt;
      const CeldaHoja* c = celda(col);
      return c ? numero_de_celda(*c).value_or(0.0) : 0.0;
    };
    int64_t dias = def.dias_credito;
    if (auto v = numero(col_dias)) dias = a_entero(*v);
    double limite = numero(col_limite).value_or(def.limite_credito);
    double descuento = numero(col_descuento).value_or(def.descuento_pct);
    if (auto e = primer_importe_no_negativo_invalido({{"limite_credito", limite}, {"descuento_pct", descuento}})) {
      mensajes.push_back("Fila " + n + ": " + *e);
      ++errores;
      continue;
    }

    try {
      std::optional<int64_t> existente;
      if (ident) {
        try {
          existente = db.scalar_i64("SELECT id FROM clientes WHERE identificacion = ?1", *ident);
        } catch (const DbError&) {
        }
      }
      if (existente) {
        // Only what the sheet carries changes: a column that is not in the file
        // leaves the stored value as it is (contact data, kind of document,
        // category and credit terms alike).
        bool con_categoria = col_categoria.has_value();
        auto si = [](bool presente, auto v) { return presente ? std::optional(v) : std::nullopt; };
        db.run(R"(UPDATE clientes SET tipo_identificacion=COALESCE(?1, tipo_identificacion), nombre=?2,
                  direccion=COALESCE(?3, direccion), telefono=COALESCE(?4, telefono), email=COALESCE(?5, email),
                  categoria_id=CASE WHEN ?12 THEN ?6 ELSE categoria_id END,
                  permite_credito=COALESCE(?7, permite_credito), dias_credito=COALESCE(?8, dias_credito),
                  limite_credito=COALESCE(?9, limite_credito), descuento_pct=COALESCE(?10, descuento_pct),
                  updated_at=datetime('now','localtime')
           WHERE id=?11)",
                si(col_tipo.has_value(), tipo), nombre, direccion, telefono, email, categoria_id,
                si(con_categoria || col_credito.has_value(), permite), si(con_categoria || col_dias.has_value(), dias),
                si(con_categoria || col_limite.has_value(), limite),
                si(con_categoria || col_descuento.has_value(), descuento), *existente, con_categoria);
        ++actualizados;
      } else {
        db.run(R"(INSERT INTO clientes (tipo_identificacion, identificacion, nombre, direccion, telefono, email,
                  activo, categoria_id, permite_credito, dias_credito, limite_credito, descuento_pct)
           VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, ?7, ?8, ?9, ?10, ?11))",
                tipo, ident, nombre, direccion.value_or(""), telefono.value_or(""), email.value_or(""), categoria_id,
                permite, dias, limite, descuento);
        ++creados;
      }
    } catch (const DbError& e) {
      mensajes.push_back("Fila " + n + ": " + e.what());
      ++errores;
    }
    escritura.fila_hecha();
  }
  escritura.terminar();

  return ImportacionClientes{creados, actualizados, errores, std::move(mensajes)};
}

}  // namespace

void register_clientes_excel(CommandRegistry& reg) {
  // A client till's page asks its server: the customers are the shop's.
  reg.add(Declaracion{"importar_clientes_excel", Modo::Sync, Area::Clientes}.responde_resultado("how many customers an import created, updated and refused").lista_acotada("the rows of the caller's file").con_permiso("gestionar_clientes"), importar_clientes_excel);
}

}  // namespace pos

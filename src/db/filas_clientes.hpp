#pragma once
// The customer rows: customers, customer categories and delivery addresses,
// each column list beside its reader (db/filas.hpp). Read with Rigor::Libre:
// a row reads as SQLite converts it, a NULL in a required column as 0 or the
// empty text.
#include "db/database.hpp"
#include "db/filas.hpp"
#include "records/clientes.hpp"

namespace pos::filas {

// A customer `clientes c` with its price list `listas_precios lp` joined
// (kDesdeCliente). Credit values a customer never had read as none.
inline constexpr const char* kColumnasCliente = R"(c.id, c.tipo_identificacion, c.identificacion, c.nombre,
    c.direccion, c.telefono, c.email, c.activo, c.lista_precio_id, lp.nombre AS lista_precio_nombre, c.categoria_id,
    COALESCE(c.permite_credito, 0) AS permite_credito, COALESCE(c.dias_credito, 0) AS dias_credito,
    COALESCE(c.limite_credito, 0) AS limite_credito, COALESCE(c.descuento_pct, 0) AS descuento_pct)";
inline constexpr const char* kDesdeCliente =
    "FROM clientes c LEFT JOIN listas_precios lp ON lp.id = c.lista_precio_id";

inline Cliente leer_cliente(const Stmt& st) { return leer<Cliente>(st, Rigor::Libre); }

// A `categorias_clientes` row named without prefix.
inline constexpr const char* kColumnasCategoriaCliente = R"(id, nombre, descripcion, permite_credito, dias_credito,
    limite_credito, descuento_pct, lista_precio_id, requiere_ruc, es_default, activo)";

// A category row, or the columns of one a query names (the rest keep the
// record's defaults).
inline CategoriaCliente leer_categoria_cliente(const Stmt& st) { return leer<CategoriaCliente>(st, Rigor::Libre); }

// A `direcciones_cliente` row named without prefix.
inline constexpr const char* kColumnasDireccionCliente =
    "id, direccion, etiqueta, contacto_nombre, contacto_telefono, referencia";
inline DireccionCliente leer_direccion_cliente(const Stmt& st) { return leer<DireccionCliente>(st, Rigor::Libre); }

}  // namespace pos::filas

#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "db/database.hpp"

namespace pos {

// Where the schema pass is: step `paso` of `pasos` (from 1), its name as the
// window shows it, and for a step that walks a large table, the rows done of
// the rows to do (both 0 otherwise).
struct AvanceEsquema {
  int paso = 0;
  int pasos = 0;
  std::string nombre;
  int64_t filas_hechas = 0;
  int64_t filas_total = 0;
};

// Told, on the pass's own thread, at the start of every step and as a long
// step goes on. An exception it throws ends the pass there (as a failed step
// would).
using ObservadorEsquema = std::function<void(const AvanceEsquema&)>;

// Tells the observer of the schema pass running on this thread (if any) the
// rows its step has done of the rows it has to do.
void avisar_filas_del_paso(int64_t hechas, int64_t total);

// Creates every table and index that is missing, migrates older layouts and
// seeds defaults. Safe to repeat at every start. Throws DbError on the
// failures the pass treats as fatal. Caller holds the Database lock.
void crear_esquema(Conn& c, const ObservadorEsquema& observar = {});

// True when `indice` is an index that another index of its table repeats:
// the same key columns in the same order, direction and collation, the other
// one not partial. One that another only starts with is not (within equal
// keys it keeps its rows in id order, which the longer one does not); nor is
// a unique or partial index (it keeps a rule, or finds its few rows alone).
// False for an index that does not exist.
// Caller holds the Database lock.
bool indice_repetido(Conn& c, const std::string& indice);

// The names of the pass's steps, in order (what AvanceEsquema::nombre takes).
std::vector<std::string> pasos_del_esquema();

// True when the running totals of sold products (pos_vendido_por_producto)
// are whole: their triggers are in place. Otherwise the best sellers are
// added up from the sale lines. Caller holds the Database lock.
bool vendido_por_producto_al_dia(Conn& c);

// True when the per-day totals of the sales (pos_ventas_dia) are whole:
// their triggers are in place. Caller holds the Database lock.
bool ventas_por_dia_al_dia(Conn& c);

// Builds the per-day totals again from the sales' rows
// (POS_VENTAS_DIA_DE_LAS_FILAS), with their triggers, in one transaction.
// The schema pass runs it once, when they are not whole. Throws DbError.
// Caller holds the Database lock.
void reconstruir_ventas_por_dia(Conn& c);

// True when the credit given per day (pos_fiado_dia) and the split sales'
// parts per day (pos_ventas_dia_partes) are whole: their triggers are in
// place. Caller holds the Database lock.
bool cobros_por_dia_al_dia(Conn& c);

// Builds the credit given and the split sales' parts per day again from the
// rows (POS_FIADO_DIA_DE_LAS_FILAS, POS_PARTES_DIA_DE_LAS_FILAS), with their
// triggers, in one transaction. The schema pass runs it once, when they are
// not whole. Throws DbError. Caller holds the Database lock.
void reconstruir_cobros_por_dia(Conn& c);

// True when the sales report's figures per day (pos_ventas_dia_filtro,
// pos_ventas_dia_filtro_partes) are whole: their triggers are in place.
// Caller holds the Database lock.
bool filtro_por_dia_al_dia(Conn& c);

// Builds the sales report's figures per day again from the rows
// (POS_FILTRO_DIA_DE_LAS_FILAS, POS_FILTRO_PARTES_DIA_DE_LAS_FILAS), with
// their triggers, in one transaction. The schema pass runs it once, when
// they are not whole. Throws DbError. Caller holds the Database lock.
void reconstruir_filtro_por_dia(Conn& c);

}  // namespace pos

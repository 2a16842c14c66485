#pragma once
// The sold lines' totals per month and product (pos_ventas_mes_producto) and
// per week and product (pos_ventas_semana_producto): the per-day totals of
// the sold lines (pos_ventas_dia_producto) added up by month and by week,
// kept by that table's own triggers in the transaction that changes it, so a
// period's product reports read its whole months and weeks here and only a
// few days at its ends from the day table.
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "db/ventas_que_cuentan.hpp"

namespace pos {

// The figures a table of sold lines keeps beside its key (day or month, and
// product): how many lines, their quantity in millionths of a base unit,
// what they sold for in cents, what the lines with their own unit cost cost
// in millionths of a dollar and the quantity of those without.
#define POS_CIFRAS_DE_LINEAS_VENDIDAS                                                                    \
  R"(lineas INTEGER NOT NULL DEFAULT 0, cantidad INTEGER NOT NULL DEFAULT 0, ingreso INTEGER NOT NULL DEFAULT 0, )" \
  R"(costo INTEGER NOT NULL DEFAULT 0, sin_costo INTEGER NOT NULL DEFAULT 0)"

// The table `nombre` of the sold lines per day and product, keyed by them
// alone, every figure beside the key.
#define POS_CREAR_VENTAS_DIA_PRODUCTO(nombre)                                                              \
  "CREATE TABLE IF NOT EXISTS " nombre R"( (dia TEXT NOT NULL, producto_id INTEGER NOT NULL, )"              \
  POS_CIFRAS_DE_LINEAS_VENDIDAS R"(, PRIMARY KEY (dia, producto_id)) WITHOUT ROWID;)"

// The first day of the week (from Monday) of the day `d` in SQL, cut at its
// month's first day: a week of the totals per week never holds days of two
// months, so a period's whole months and its weeks never count a day twice.
#define POS_SEMANA_DEL_DIA(d) "max(date(" d ", '-6 days', 'weekday 1'), date(" d ", 'start of month'))"

// The same totals computed from the sales' rows: one row per month (its
// first day, 'YYYY-MM-01') and product, with the columns of the day table
// (POS_VENTAS_DIA_PRODUCTO_DE_LAS_FILAS) added up.
#define POS_VENTAS_MES_PRODUCTO_DE_LAS_FILAS                                                                      \
  "SELECT date(dia, 'start of month') AS mes, producto_id, SUM(lineas) AS lineas, SUM(cantidad) AS cantidad, "     \
  "SUM(ingreso) AS ingreso, SUM(costo) AS costo, SUM(sin_costo) AS sin_costo FROM (" POS_VENTAS_DIA_PRODUCTO_DE_LAS_FILAS \
  ") GROUP BY 1, 2"

// The same by week (its first day, POS_SEMANA_DEL_DIA) and product.
#define POS_VENTAS_SEMANA_PRODUCTO_DE_LAS_FILAS                                                                   \
  "SELECT " POS_SEMANA_DEL_DIA("dia") " AS semana, producto_id, SUM(lineas) AS lineas, SUM(cantidad) AS cantidad, " \
  "SUM(ingreso) AS ingreso, SUM(costo) AS costo, SUM(sin_costo) AS sin_costo FROM (" POS_VENTAS_DIA_PRODUCTO_DE_LAS_FILAS \
  ") GROUP BY 1, 2"

// True when the totals per month (per week) are whole: their triggers are
// in place. Caller holds the Database lock.
bool ventas_por_mes_al_dia(Conn& c);
bool ventas_por_semana_al_dia(Conn& c);

// Builds the totals per month and per week again from the per-day totals of
// the sold lines, with their triggers, each in one transaction (a savepoint
// inside the caller's). The per-day totals must be whole. Throws DbError.
// Caller holds the Database lock.
void reconstruir_ventas_por_mes(Conn& c);

// Drops the triggers of the totals per month and per week, so that
// rebuilding the day table does not add its rows one by one;
// reconstruir_ventas_por_mes makes them again. Throws DbError. Caller holds
// the Database lock.
void quitar_triggers_ventas_por_mes(Conn& c);

// The step of the schema pass: builds the totals per month, and those per
// week, when they are not whole; a failure is logged and the pass goes on.
void ventas_por_mes(Conn& c);

// The table a stretch of a period is read from, and the stretch: the keys
// from `desde` up to, not including, `hasta` ('YYYY-MM-DD', first days of
// months or weeks for those tables), added (`signo` 1) or taken off (-1).
enum class TablaDeLineas { mes, semana, dia };
struct TramoDelPeriodo {
  TablaDeLineas tabla;
  std::string desde, hasta;
  int signo = 1;
  bool operator==(const TramoDelPeriodo&) const = default;
};

// The days from `inicio` up to, not including, `fin` ('YYYY-MM-DD') cut into
// what reads the fewest rows: the whole months from the month table, in the
// months at either end their whole weeks (POS_SEMANA_DEL_DIA) from the week
// table, and the days left from the day table; a week mostly inside the
// period is read whole less the days it leaves out. Every day of the period
// is counted once and no other day. Nothing when either is no such date or
// `fin` is not after `inicio`.
std::vector<TramoDelPeriodo> tramos_del_periodo(const std::string& inicio, const std::string& fin);

// What the sold lines of one product (0: the lines without one) of a period
// add up to: the quantity in millionths of a base unit, what they sold for
// in cents, what the lines cost at the unit cost each kept when it was
// sold, in millionths of a dollar, and the quantity (in millionths) of
// those that kept none (0), which cost nothing.
struct VendidoEnEnteros {
  int64_t producto_id = 0;
  int64_t cantidad = 0;
  int64_t ingreso = 0;
  int64_t costo = 0;
  int64_t sin_costo = 0;
};

// The sold lines of the days `desde` to `hasta` (both included) summed per
// product, in the order of the products' ids: the period's stretches
// (tramos_del_periodo) from the month, week and day tables, each read along
// its key and added up here (a sort of the period's rows by product would
// cost more than reading them); a product with no line in the period is
// not listed. Nothing when either bound is no date. Throws
// DbError.
std::vector<VendidoEnEnteros> vendido_por_producto_en_meses(Conn& c, const std::string& desde, const std::string& hasta);

}  // namespace pos

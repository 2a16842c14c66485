#include "reglas/ventas.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "db/nombres.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos::reglas {

namespace {

// The columns of a CobradoPorForma: the sum of `monto` by the payment form
// in `forma`.
#define POS_POR_FORMA(forma, monto)                                                                         \
  "COALESCE(SUM(CASE WHEN UPPER(" forma ") = 'EFECTIVO' THEN " monto " END), 0) AS efectivo, "              \
  "COALESCE(SUM(CASE WHEN UPPER(" forma ") IN ('TRANSFER', 'TRANSFERENCIA') THEN " monto " END), 0) AS transferencia, " \
  "COALESCE(SUM(CASE WHEN UPPER(" forma ") = 'TARJETA' THEN " monto " END), 0) AS tarjeta, "                \
  "COALESCE(SUM(CASE WHEN UPPER(" forma ") = 'CHEQUE' THEN " monto " END), 0) AS cheque"

// The same columns of split sales' parts, an advance's part by its forms.
#define POS_PARTES_POR_FORMA(pv)                                                      \
  "TOTAL(" POS_PARTE_EN_FORMAS(pv, "'EFECTIVO'") ") AS efectivo, "                    \
  "TOTAL(" POS_PARTE_EN_FORMAS(pv, "'TRANSFER', 'TRANSFERENCIA'") ") AS transferencia, " \
  "TOTAL(" POS_PARTE_EN_FORMAS(pv, "'TARJETA'") ") AS tarjeta, "                      \
  "TOTAL(" POS_PARTE_EN_FORMAS(pv, "'CHEQUE'") ") AS cheque"

// The period of a CobradoPorForma: ?1 its start, ?2 its end or NULL. A NULL
// end leaves the range open (every date text sorts below a blob), so both
// bounds reach the date's index.
#define POS_EN_PERIODO(col) col " >= ?1 AND " col " < COALESCE(?2, x'')"

CobradoPorForma sumas_o_cero(Conn& c, std::string_view sql, const std::string& desde,
                             const std::optional<std::string>& hasta) {
  try {
    auto st = c.prepare(sql);
    st.bind_all(desde, hasta);
    if (st.step())
      return {st.opt_num(0).value_or(0.0), st.opt_num(1).value_or(0.0), st.opt_num(2).value_or(0.0),
              st.opt_num(3).value_or(0.0)};
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  return {};
}

}  // namespace

CobradoPorForma cobrado_por_forma(Conn& c, const std::string& desde, const std::optional<std::string>& hasta,
                                  VentasCobradas cuales) {
  const bool caja = cuales == VentasCobradas::DeLaCaja;
  // The business reports read whole sales from the days' totals, in cents.
  CobradoPorForma enteras;
  if (caja) {
    enteras = sumas_o_cero(c,
                           "SELECT " POS_POR_FORMA("forma_pago", "total") " FROM ventas WHERE " POS_EN_PERIODO(
                               "fecha") " AND " POS_VENTA_QUE_CUENTA_SIN_ESTADO(""),
                           desde, hasta);
  } else {
    const CobradoPorForma centavos = sumas_o_cero(
        c, "SELECT " POS_POR_FORMA("forma", "total") " FROM " POS_VENTAS_DIA_NETAS " WHERE " POS_EN_PERIODO("dia"), desde, hasta);
    for (const auto& f : kFormasDeCobro)
      enteras.*f.cobrado = de_centavos(static_cast<int64_t>(centavos.*f.cobrado));
  }
  // From the period's split sales to their parts (CROSS JOIN keeps that order).
  CobradoPorForma partes;
  if (caja) {
    partes = sumas_o_cero(c,
                          "SELECT " POS_PARTES_POR_FORMA("pv.") " FROM ventas v CROSS JOIN pagos_venta pv ON pv.venta_id = v.id "
                          "WHERE " POS_EN_PERIODO("v.fecha") " AND UPPER(v.forma_pago) IN ('MIXTO', 'ABONO') AND "
                          POS_VENTA_QUE_CUENTA_SIN_ESTADO("v."),
                          desde, hasta);
  } else {
    // The parts of a named form from the days' totals, in cents; the parts
    // advances cover from their rows: the period's split sales from their
    // own index, each looked up in the index of those parts.
    const CobradoPorForma centavos = sumas_o_cero(
        c, "SELECT " POS_POR_FORMA("forma", "monto") " FROM " POS_PARTES_DIA_NETAS " WHERE " POS_EN_PERIODO("dia"), desde,
        hasta);
    // The voids of such sales of earlier months take those parts off the
    // day of the void, in the same forms.
#define POS_PARTES_CUBIERTAS_POR_ABONOS                                                                       \
  "SELECT " POS_PARTES_POR_FORMA("pv.") " FROM ventas v CROSS JOIN pagos_venta pv ON pv.venta_id = v.id "     \
  "WHERE " POS_EN_PERIODO("v.fecha") " AND UPPER(v.forma_pago) IN ('MIXTO', 'ABONO') AND "                   \
  POS_VENTA_DEL_REPORTE("v.") " AND EXISTS (SELECT 1 FROM pagos_venta x INDEXED BY idx_pos_pagos_venta_abono " \
  "WHERE x.venta_id = v.id AND UPPER(x.forma_pago) = 'ABONO') AND UPPER(pv.forma_pago) = 'ABONO'"
    const CobradoPorForma abonos = sumas_o_cero(c, POS_PARTES_CUBIERTAS_POR_ABONOS, desde, hasta);
    const CobradoPorForma abonos_anulados =
        sumas_o_cero(c, POS_ANULADAS_EN_OTRO_MES_COMO_VENTAS " " POS_PARTES_CUBIERTAS_POR_ABONOS, desde, hasta);
#undef POS_PARTES_CUBIERTAS_POR_ABONOS
    for (const auto& f : kFormasDeCobro)
      partes.*f.cobrado = de_centavos(static_cast<int64_t>(centavos.*f.cobrado)) + abonos.*f.cobrado -
                          abonos_anulados.*f.cobrado;
  }
  return {round_cents(enteras.efectivo + partes.efectivo), round_cents(enteras.transferencia + partes.transferencia),
          round_cents(enteras.tarjeta + partes.tarjeta), round_cents(enteras.cheque + partes.cheque)};
}

std::string forma_pago_guardada(std::string_view forma_pago, bool a_credito) {
  return a_credito ? std::string("CREDITO") : std::string(forma_pago);
}

bool venta_a_credito(std::string_view forma_pago, bool es_fiado) {
  if (es_fiado) return true;
  const std::string f = a_mayusculas(recortar_blancos(forma_pago));
  return f == "CREDITO" || f == "FIADO";
}


double descuento_forma_pago(const DescuentoPorFormaPago& a, std::string_view metodo, double total) {
  if (!a.activo) return 0;
  const std::string m = a_mayusculas(metodo);
  double pct = 0;
  if (m == "EFECTIVO")
    pct = a.efectivo;
  else if (m == "TARJETA")
    pct = a.tarjeta;
  else if (m == "TRANSFER" || m == "TRANSFERENCIA")
    pct = a.transferencia;
  else if (m == "CREDITO" || m == "CRÉDITO" || m == "FIADO")
    pct = a.credito;
  else
    return 0;
  if (!(pct > 0)) return 0;
  if (a.minimo > 0 && total < a.minimo) return 0;
  return round_cents(total * pct / 100.0);
}

namespace {

constexpr int64_t kConsumidorFinal = 1;

// A customer's credit standing: whether their record allows credit, its
// ceiling (0: none), what they owe, and what a new credit sale may still
// reach when there is a ceiling.
struct CreditoCliente {
  bool permite = false;
  double limite = 0;
  double debe = 0;
  std::optional<double> disponible;
};

struct FichaCredito {
  bool existe = false;
  CreditoCliente credito;
};

FichaCredito leer_credito(Conn& c, std::optional<int64_t> cliente_id) {
  FichaCredito f;
  if (!cliente_id || *cliente_id == kConsumidorFinal) return f;
  auto st = c.prepare("SELECT COALESCE(permite_credito, 0), COALESCE(limite_credito, 0) FROM clientes WHERE id = ?1");
  st.bind_all(*cliente_id);
  if (!st.step()) return f;
  f.existe = true;
  f.credito.permite = st.opt_i64(0).value_or(0) != 0;
  f.credito.limite = round_cents(std::max(st.opt_num(1).value_or(0.0), 0.0));
  // Through idx_cuentas_cliente: only this customer's receivables are read.
  // Any receivable neither settled nor voided is owed, whatever older
  // versions called its state (partly paid, overdue).
  f.credito.debe = round_cents(
      c.scalar_num(
           "SELECT TOTAL(saldo) FROM cuentas_por_cobrar WHERE cliente_id = ?1 AND estado NOT IN ('PAGADA', 'ANULADA')",
           *cliente_id)
          .value_or(0.0));
  if (f.credito.limite > 0) f.credito.disponible = round_cents(std::max(f.credito.limite - f.credito.debe, 0.0));
  return f;
}

}  // namespace

std::optional<std::string> credito_rechazado(Conn& c, std::optional<int64_t> cliente_id, double monto) {
  const int64_t pide = a_centavos(monto);
  if (pide <= 0) return std::nullopt;
  if (!cliente_id || *cliente_id == kConsumidorFinal)
    return std::string(
        "Consumidor Final no puede comprar a crédito. Seleccione un cliente con crédito habilitado o cobre la venta con "
        "otra forma de pago.");
  const FichaCredito f = leer_credito(c, cliente_id);
  if (!f.existe) return std::string("El cliente de la venta no existe. Seleccione otro cliente.");
  const std::string nombre = nombre_cliente(c, *cliente_id).value_or("ID " + std::to_string(*cliente_id));
  if (!f.credito.permite)
    return fmt::format(
        "El cliente '{}' no tiene crédito habilitado. Cobre la venta con otra forma de pago o pida a un administrador "
        "que habilite el crédito en la ficha del cliente.",
        nombre);
  if (f.credito.disponible && pide > a_centavos(*f.credito.disponible))
    return fmt::format(
        "La venta a crédito de {} supera el crédito disponible de '{}': su límite es {}, ya debe {} y le quedan {}. "
        "Cobre la diferencia con otra forma de pago o pida a un administrador que amplíe el límite en la ficha del "
        "cliente.",
        dinero(de_centavos(pide)), nombre, dinero(f.credito.limite), dinero(f.credito.debe),
        dinero(*f.credito.disponible));
  return std::nullopt;
}

}  // namespace pos::reglas

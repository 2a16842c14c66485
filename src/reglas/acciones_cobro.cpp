#include "reglas/acciones_cobro.hpp"
#include "util/money.hpp"

namespace pos::reglas {

namespace {

// Balances and payments are compared with one cent to spare; the small epsilon
// keeps "exactly one cent" one cent after binary subtraction (100 − 99.99).
constexpr double kCentavo = 0.01;

}  // namespace

AccionesCuenta acciones_cuenta(std::string_view estado_cuenta) {
  return AccionesCuenta{.registrar_pago = estado_cuenta == "PENDIENTE"};
}

double saldo_admitido(std::string_view estado_cuenta, double saldo) {
  return acciones_cuenta(estado_cuenta).registrar_pago ? saldo : 0.0;
}

bool excede_saldo(double monto, double disponible) { return monto > disponible + kCentavo + kEps; }

AccionesPago acciones_pago(const EstadoPago& p) {
  const bool en_espera = p.estado == "PENDIENTE";
  return AccionesPago{.confirmar = en_espera && !excede_saldo(p.monto, saldo_admitido(p.estado_cuenta, p.saldo_cuenta)),
                      .rechazar = en_espera};
}

}  // namespace pos::reglas

#pragma once
// What a receivable's state and its payments' states let a person do. The
// commands that take, confirm or reject a payment refuse what this refuses,
// and the receivable screens offer only what it grants.
#include <string_view>

#include "records/clientes.hpp"

namespace pos::reglas {

// Only an open receivable ("PENDIENTE") takes payments; a settled ("PAGADA")
// or voided ("ANULADA") one takes none.
AccionesCuenta acciones_cuenta(std::string_view estado_cuenta);

// What a receivable in `estado_cuenta` with balance `saldo` can still take:
// its balance while open, nothing otherwise.
double saldo_admitido(std::string_view estado_cuenta, double saldo);

// True when `monto` goes beyond `disponible` by more than the cent of
// rounding the balances allow.
bool excede_saldo(double monto, double disponible);

// A payment with the receivable it belongs to.
struct EstadoPago {
  std::string_view estado;  // "PENDIENTE", "CONFIRMADO" or "RECHAZADO"
  double monto = 0;
  std::string_view estado_cuenta;
  double saldo_cuenta = 0;
};

// A waiting payment may be rejected; it may be confirmed only while its
// receivable still admits it (a receivable settled meanwhile by a cash
// payment or a withholding does not: confirming would record money the
// customer did not owe). A confirmed or rejected payment is final.
AccionesPago acciones_pago(const EstadoPago& p);

}  // namespace pos::reglas

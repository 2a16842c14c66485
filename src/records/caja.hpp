#pragma once
// Transfer records of the cash register and of the expenses paid from it:
// the session, its closing result, the session summary of the sales screen,
// the history lists, the cash movements, and the expense and closing-summary
// records that the expenses and printing areas answer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ajustes.hpp"
#include "records/record.hpp"

namespace pos {

// One cash-register session (a `caja` row).
struct Caja {
  std::optional<int64_t> id;
  std::optional<std::string> fecha_apertura;
  std::optional<std::string> fecha_cierre;
  double monto_inicial = 0;
  // Absent for whoever counts the drawer blind (ocultar_esperado).
  std::optional<double> monto_ventas = 0;
  std::optional<double> monto_esperado = 0;
  std::optional<double> monto_real;
  std::optional<double> diferencia;
  std::string estado;
  std::optional<std::string> usuario;
  std::optional<int64_t> usuario_id;
  std::optional<std::string> observacion;
  POS_RECORD(Caja, POS_ALL, POS_OPT(id), POS_OPT(fecha_apertura), POS_OPT(fecha_cierre), POS_REQ(monto_inicial),
             POS_OPT(monto_ventas), POS_OPT(monto_esperado), POS_OPT(monto_real), POS_OPT(diferencia), POS_REQ(estado),
             POS_OPT(usuario), POS_OPT(usuario_id), POS_OPT(observacion))
};

// The open session as its reader sees it (ocultar_esperado leaves out what a
// blind counter is not told).
struct CajaAbierta {
  std::optional<int64_t> id;
  std::optional<std::string> fecha_apertura;
  std::optional<std::string> fecha_cierre;
  double monto_inicial = 0;
  std::optional<double> monto_ventas;
  std::optional<double> monto_esperado;
  std::optional<double> monto_real;
  std::optional<double> diferencia;
  std::string estado;
  std::optional<std::string> usuario;
  std::optional<int64_t> usuario_id;
  std::optional<std::string> observacion;
  POS_RECORD(CajaAbierta, POS_ALL, POS_OPT(id), POS_OPT(fecha_apertura), POS_OPT(fecha_cierre), POS_REQ(monto_inicial),
             POS_OPT(monto_ventas), POS_OPT(monto_esperado), POS_OPT(monto_real), POS_OPT(diferencia), POS_REQ(estado),
             POS_OPT(usuario), POS_OPT(usuario_id), POS_OPT(observacion))

  static CajaAbierta de(const Caja& k) {
    return CajaAbierta{k.id,         k.fecha_apertura, k.fecha_cierre, k.monto_inicial, k.monto_ventas, k.monto_esperado,
                       k.monto_real, k.diferencia,     k.estado,       k.usuario,       k.usuario_id,   k.observacion};
  }
};

// The answer of a closing: the closed session and its figures.
struct ResumenCaja {
  Caja caja;
  double total_ventas = 0;
  int64_t num_ventas = 0;
  // The cash terms: absent for whoever counts the drawer blind (ocultar_esperado).
  std::optional<double> total_efectivo = 0;
  std::optional<double> total_gastos = 0;
  std::optional<double> total_cobros_efectivo = 0;
  double total_cobros_banco = 0;
  std::optional<double> total_retiros = 0;
  // Manual cash-ins: they add to the drawer, as withdrawals take from it.
  std::optional<double> total_ingresos = 0;
  POS_RECORD(ResumenCaja, POS_ALL, POS_REQ(caja), POS_REQ(total_ventas), POS_REQ(num_ventas), POS_OPT(total_efectivo),
             POS_OPT(total_gastos), POS_OPT(total_cobros_efectivo), POS_REQ(total_cobros_banco), POS_OPT(total_retiros),
             POS_OPT(total_ingresos))
};

// The fields of a period's sales totals, shared by the records that extend it.
#define POS_CAMPOS_RESUMEN_DIARIO POS_REQ(total_ventas), POS_REQ(num_ventas), POS_OPT(total_efectivo), \
    POS_REQ(total_transferencia), POS_REQ(total_tarjeta), POS_REQ(total_cheque), POS_REQ(total_fiado), POS_COSTO(POS_REQ(utilidad_bruta)), POS_REQ(total_notas_credito), \
    POS_REQ(num_notas_credito)

// Sales totals of a period (the cashier's working period, or a day). Every
// payment form a sale is taken in has its figure (reglas::kFormasDeCobro).
struct ResumenDiario {
  double total_ventas = 0;
  int64_t num_ventas = 0;
  // The cash sales: absent for whoever counts the drawer blind (ocultar_esperado).
  std::optional<double> total_efectivo = 0;
  double total_transferencia = 0;
  double total_tarjeta = 0;
  double total_cheque = 0;
  double total_fiado = 0;
  double utilidad_bruta = 0;
  double total_notas_credito = 0;
  int64_t num_notas_credito = 0;
  POS_RECORD(ResumenDiario, POS_ALL, POS_CAMPOS_RESUMEN_DIARIO)

};

// The fields of a row of `retiros_caja` in ascending key order; the state
// field given (with its trailing comma) goes where its key sorts.
#define POS_CAMPOS_MOVIMIENTO_CAJA(...) POS_OPT(banco_id), POS_OPT(banco_nombre), POS_REQ(caja_id), \
    POS_OPT(comprobante_imagen), __VA_ARGS__ POS_REQ(fecha), POS_REQ(id), POS_REQ(monto), POS_REQ(motivo), \
    POS_OPT(referencia), POS_REQ(tiene_comprobante), POS_REQ(tipo), POS_REQ(usuario), POS_OPT(usuario_id)

// A deposit still in transit: a cash movement without its state (every
// listed row is in transit, so no state key). The voucher picture stays out
// of the lists (null); `tiene_comprobante` says whether there is one.
struct DepositoEnTransito {
  std::optional<int64_t> banco_id;
  std::optional<std::string> banco_nombre;
  int64_t caja_id = 0;
  std::optional<std::string> comprobante_imagen;
  std::string fecha;
  int64_t id = 0;
  double monto = 0;
  std::string motivo;
  std::optional<std::string> referencia;
  bool tiene_comprobante = false;
  std::string tipo;
  std::string usuario;
  std::optional<int64_t> usuario_id;
  POS_RECORD(DepositoEnTransito, POS_ALL, POS_CAMPOS_MOVIMIENTO_CAJA())
};

// What a cash movement's deposit state lets the signed-in user do with it,
// as the back end decides it (reglas::acciones_movimiento_caja): the
// session's movement list offers exactly these. `confirmar`: confirm with
// its voucher that a deposit in transit reached the bank.
struct AccionesMovimientoCaja {
  bool confirmar = false;
  POS_RECORD(AccionesMovimientoCaja, POS_ALL, POS_REQ(confirmar))
};

// One row of `retiros_caja` as the session's movement list shows it: the
// movement, its deposit state and what that state allows.
struct MovimientoCaja : DepositoEnTransito {
  std::optional<AccionesMovimientoCaja> acciones;
  std::string estado;
  POS_RECORD(MovimientoCaja, POS_ALL, POS_OPT(acciones), POS_CAMPOS_MOVIMIENTO_CAJA(POS_REQ(estado),))
};

// What a session's state lets a person do with it from the history, as the
// back end decides it (reglas::acciones_sesion_caja): the history offers
// exactly these. `reporte_cierre`: print or download its closing report.
struct AccionesSesionCaja {
  bool reporte_cierre = false;
  POS_RECORD(AccionesSesionCaja, POS_ALL, POS_REQ(reporte_cierre))
};

// A past or current session in the history list, with what its state allows.
struct SesionCajaHistorial {
  int64_t id = 0;
  std::optional<std::string> fecha_apertura;
  std::optional<std::string> fecha_cierre;
  double monto_inicial = 0;
  // Absent for whoever counts the drawer blind (ocultar_esperado).
  std::optional<double> monto_ventas = 0;
  std::optional<double> monto_esperado = 0;
  std::optional<double> monto_real;
  std::optional<double> diferencia;
  std::string estado;
  std::optional<std::string> usuario_apertura;
  std::optional<int64_t> usuario_id;
  std::optional<std::string> usuario_cierre;
  std::optional<std::string> observacion;
  std::optional<std::string> motivo_descuadre;
  std::optional<std::string> motivo_diferencia_apertura;
  std::optional<int64_t> caja_anterior_id;
  std::optional<AccionesSesionCaja> acciones;
  POS_RECORD(SesionCajaHistorial, POS_ALL, POS_REQ(id), POS_OPT(fecha_apertura), POS_OPT(fecha_cierre),
             POS_REQ(monto_inicial), POS_OPT(monto_ventas), POS_OPT(monto_esperado), POS_OPT(monto_real),
             POS_OPT(diferencia), POS_REQ(estado), POS_OPT(usuario_apertura), POS_OPT(usuario_id),
             POS_OPT(usuario_cierre), POS_OPT(observacion), POS_OPT(motivo_descuadre),
             POS_OPT(motivo_diferencia_apertura), POS_OPT(caja_anterior_id), POS_OPT(acciones))
};

// A closing whose count differed from the expected cash.
struct CierreDescuadrado {
  int64_t caja_id = 0;
  std::optional<std::string> fecha_cierre;
  std::optional<std::string> fecha_apertura;
  double monto_inicial = 0;
  double monto_esperado = 0;
  std::optional<double> monto_real;
  std::optional<double> diferencia;
  std::optional<std::string> usuario;
  std::optional<std::string> motivo_descuadre;
  std::optional<std::string> motivo_diferencia_apertura;
  std::optional<std::string> observacion;
  POS_RECORD(CierreDescuadrado, POS_ALL, POS_REQ(caja_id), POS_OPT(fecha_cierre), POS_OPT(fecha_apertura),
             POS_REQ(monto_inicial), POS_REQ(monto_esperado), POS_OPT(monto_real), POS_OPT(diferencia),
             POS_OPT(usuario), POS_OPT(motivo_descuadre), POS_OPT(motivo_diferencia_apertura), POS_OPT(observacion))
};

struct DescuadresPorUsuario {
  std::string usuario;
  int64_t total_cierres_descuadrados = 0;
  double diferencia_neta = 0;
  double total_faltantes = 0;
  double total_sobrantes = 0;
  POS_RECORD(DescuadresPorUsuario, POS_ALL, POS_REQ(usuario), POS_REQ(total_cierres_descuadrados),
             POS_REQ(diferencia_neta), POS_REQ(total_faltantes), POS_REQ(total_sobrantes))
};

struct HistorialDescuadres {
  std::vector<CierreDescuadrado> cierres;
  int64_t total_descuadrados = 0;
  double total_faltantes = 0;
  double total_sobrantes = 0;
  double neto = 0;
  std::vector<DescuadresPorUsuario> por_usuario;
  POS_RECORD(HistorialDescuadres, POS_ALL, POS_REQ(cierres), POS_REQ(total_descuadrados), POS_REQ(total_faltantes),
             POS_REQ(total_sobrantes), POS_REQ(neto), POS_REQ(por_usuario))
};

// One entry of a session's audit log; the JSON columns travel as stored text.
struct EventoCaja {
  int64_t id = 0;
  std::string evento;
  std::optional<std::string> usuario;
  std::optional<int64_t> usuario_id;
  std::optional<std::string> valor_anterior;
  std::optional<std::string> valor_nuevo;
  std::optional<std::string> motivo;
  std::optional<std::string> metadatos;
  std::string timestamp;
  POS_RECORD(EventoCaja, POS_ALL, POS_REQ(id), POS_REQ(evento), POS_OPT(usuario), POS_OPT(usuario_id),
             POS_OPT(valor_anterior), POS_OPT(valor_nuevo), POS_OPT(motivo), POS_OPT(metadatos), POS_REQ(timestamp))
};

// The last closing with a count, and the cash still available from it.
struct UltimoCierre {
  int64_t caja_id = 0;
  double monto_real = 0;
  double monto_disponible = 0;
  double depositos_post_cierre = 0;
  std::optional<std::string> cerrada_at;
  std::optional<std::string> usuario_cierre;
  std::optional<double> diferencia_cierre;
  POS_RECORD(UltimoCierre, POS_ALL, POS_REQ(caja_id), POS_REQ(monto_real), POS_REQ(monto_disponible),
             POS_REQ(depositos_post_cierre), POS_OPT(cerrada_at), POS_OPT(usuario_cierre), POS_OPT(diferencia_cierre))
};

// ---------------------------------------------------------------- expenses

// An expense paid from the cash register.
struct Gasto {
  std::optional<int64_t> id;
  std::string descripcion;
  double monto = 0;
  std::optional<std::string> categoria;
  std::optional<std::string> fecha;
  std::optional<int64_t> caja_id;
  std::optional<std::string> observacion;
  bool es_recurrente = false;
  std::optional<int64_t> usuario_id;
  std::optional<std::string> usuario_nombre;
  std::optional<std::string> caja_estado;
  POS_RECORD(Gasto, 7, POS_OPT(id), POS_REQ(descripcion), POS_REQ(monto), POS_OPT(categoria), POS_OPT(fecha),
             POS_OPT(caja_id), POS_OPT(observacion), POS_DEF(es_recurrente), POS_OPT(usuario_id),
             POS_OPT(usuario_nombre), POS_OPT(caja_estado))
};

struct GastoPorCategoria {
  std::string categoria;
  double total = 0;
  int64_t count = 0;
  POS_RECORD(GastoPorCategoria, POS_ALL, POS_REQ(categoria), POS_REQ(total), POS_REQ(count))
};

struct GastoPorDia {
  std::string dia;
  double total = 0;
  int64_t count = 0;
  POS_RECORD(GastoPorDia, POS_ALL, POS_REQ(dia), POS_REQ(total), POS_REQ(count))
};

struct GastoPorUsuario {
  std::string usuario;
  double total = 0;
  int64_t count = 0;
  POS_RECORD(GastoPorUsuario, POS_ALL, POS_REQ(usuario), POS_REQ(total), POS_REQ(count))
};

struct ResumenGastos {
  double total = 0;
  int64_t count = 0;
  double promedio = 0;
  std::vector<GastoPorCategoria> por_categoria;
  std::vector<GastoPorDia> por_dia;
  std::vector<GastoPorUsuario> por_usuario;
  POS_RECORD(ResumenGastos, POS_ALL, POS_REQ(total), POS_REQ(count), POS_REQ(promedio), POS_REQ(por_categoria),
             POS_REQ(por_dia), POS_REQ(por_usuario))
};

// Expense and category lines of the balance and profit reports.
struct GastoCategoriaReporte {
  std::string categoria;
  double monto = 0;
  POS_RECORD(GastoCategoriaReporte, POS_ALL, POS_REQ(categoria), POS_REQ(monto))
};

struct UtilidadCategoria {
  std::string categoria;
  double ventas = 0;
  double costo = 0;
  double utilidad = 0;
  POS_RECORD(UtilidadCategoria, POS_ALL, POS_REQ(categoria), POS_REQ(ventas), POS_COSTO(POS_REQ(costo)), POS_COSTO(POS_REQ(utilidad)))
};

// ---------------------------------------------------------------- closing summary

struct VentaResumenCaja {
  std::string numero;
  std::string fecha;
  std::optional<std::string> cliente_nombre;
  std::string forma_pago;
  double total = 0;
  std::optional<std::string> desglose_pagos;
  std::string tipo_documento;
  int64_t anulada = 0;
  std::optional<std::string> usuario;
  POS_RECORD(VentaResumenCaja, POS_ALL, POS_REQ(numero), POS_REQ(fecha), POS_OPT(cliente_nombre), POS_REQ(forma_pago),
             POS_REQ(total), POS_OPT(desglose_pagos), POS_REQ(tipo_documento), POS_REQ(anulada), POS_OPT(usuario))
};

struct CobroResumenCaja {
  std::string fecha;
  std::string cliente_nombre;
  std::string forma_pago;
  double monto = 0;
  std::optional<std::string> banco_nombre;
  POS_RECORD(CobroResumenCaja, POS_ALL, POS_REQ(fecha), POS_REQ(cliente_nombre), POS_REQ(forma_pago), POS_REQ(monto),
             POS_OPT(banco_nombre))
};

struct GastoResumenCaja {
  std::string fecha;
  std::string categoria;
  std::string descripcion;
  double monto = 0;
  std::optional<std::string> usuario;  // the expenses query reads no user: always null
  POS_RECORD(GastoResumenCaja, POS_ALL, POS_REQ(fecha), POS_REQ(categoria), POS_REQ(descripcion), POS_REQ(monto),
             POS_OPT(usuario))
};

struct RetiroResumenCaja {
  int64_t id = 0;
  double monto = 0;
  std::string motivo;
  std::string usuario;
  std::string fecha;
  std::optional<std::string> banco_nombre;
  std::optional<std::string> referencia;
  std::string estado;
  POS_RECORD(RetiroResumenCaja, POS_ALL, POS_REQ(id), POS_REQ(monto), POS_REQ(motivo), POS_REQ(usuario), POS_REQ(fecha),
             POS_OPT(banco_nombre), POS_OPT(referencia), POS_REQ(estado))
};

struct DepositoResumenCaja {
  double monto = 0;
  std::optional<std::string> banco_nombre;
  std::optional<std::string> referencia;
  std::string estado;
  std::string fecha;
  POS_RECORD(DepositoResumenCaja, POS_ALL, POS_REQ(monto), POS_OPT(banco_nombre), POS_OPT(referencia), POS_REQ(estado),
             POS_REQ(fecha))
};

struct EventoResumenCaja {
  std::string timestamp;
  std::string evento;
  std::optional<std::string> usuario;
  std::optional<std::string> motivo;
  POS_RECORD(EventoResumenCaja, POS_ALL, POS_REQ(timestamp), POS_REQ(evento), POS_OPT(usuario), POS_OPT(motivo))
};

// Everything about one session, for the cash screen and the closing report.
// Sales figures count the real sales (sales notes and invoices, completed,
// not voided) of the session's period: from its opening to its closing, or
// without end while it is open. `ventas_por_categoria` is written as
// two-element arrays: category name, sum of line subtotals.
struct ResumenCierreCaja {
  Caja caja;
  double total_ventas = 0;
  int64_t num_ventas = 0;
  // The cash terms of the expected cash (these and the advances below):
  // absent for whoever counts the drawer blind (ocultar_esperado).
  std::optional<double> total_efectivo = 0;
  double total_transferencia = 0;
  double total_fiado = 0;
  std::optional<double> total_gastos = 0;
  std::optional<double> total_cobros_efectivo = 0;
  double total_cobros_banco = 0;
  std::optional<double> total_retiros = 0;
  std::optional<double> total_ingresos = 0;
  double total_notas_credito = 0;
  int64_t num_notas_credito = 0;
  std::string nombre_negocio = ajustes::kNombreNegocioImpreso;  // what reports print when no name is set
  std::string ruc;
  std::string direccion;
  std::vector<std::pair<std::string, double>> ventas_por_categoria;
  std::optional<std::string> motivo_diferencia_apertura;
  std::optional<std::string> motivo_descuadre;
  std::optional<std::string> usuario_cierre;
  std::optional<int64_t> caja_anterior_id;
  std::optional<double> monto_cierre_anterior;
  std::vector<EventoResumenCaja> eventos;
  std::vector<DepositoResumenCaja> depositos;
  double total_credito = 0;
  double total_tarjeta = 0;
  double total_cheque = 0;
  double total_otros = 0;
  int64_t num_ventas_credito = 0;
  int64_t num_ventas_transfer = 0;
  // The sales paid in cash, whole or in part.
  int64_t num_ventas_efectivo = 0;
  // Advances of service orders in cash: received, less those handed back and
  // those applied to cash sales (whose totals count whole).
  std::optional<double> total_abonos_servicio = 0;
  // Advances of table orders in cash: received, less those handed back and
  // those the session's sales count again as cash.
  std::optional<double> total_abonos_mesa = 0;
  // How many rows the session's lists hold: its expenses, its withdrawals
  // (deposits among them), its cash-ins and the collections of its period.
  // The rows themselves are read a page at a time, and by the reports as
  // they print them: a busy drawer has thousands.
  int64_t num_gastos = 0;
  int64_t num_retiros = 0;
  int64_t num_ingresos = 0;
  int64_t num_cobros = 0;
  POS_RECORD(ResumenCierreCaja, POS_ALL, POS_REQ(caja), POS_REQ(total_ventas), POS_REQ(num_ventas),
             POS_OPT(total_efectivo), POS_REQ(total_transferencia), POS_REQ(total_fiado), POS_OPT(total_gastos),
             POS_OPT(total_cobros_efectivo), POS_REQ(total_cobros_banco), POS_OPT(total_retiros),
             POS_OPT(total_ingresos), POS_REQ(total_notas_credito), POS_REQ(num_notas_credito),
             POS_REQ(nombre_negocio), POS_REQ(ruc), POS_REQ(direccion), POS_REQ(ventas_por_categoria),
             POS_OPT(motivo_diferencia_apertura), POS_OPT(motivo_descuadre), POS_OPT(usuario_cierre),
             POS_OPT(caja_anterior_id), POS_OPT(monto_cierre_anterior), POS_REQ(eventos), POS_REQ(depositos),
             POS_REQ(total_credito), POS_REQ(total_tarjeta), POS_REQ(total_cheque), POS_REQ(total_otros),
             POS_REQ(num_ventas_credito), POS_REQ(num_ventas_transfer), POS_REQ(num_ventas_efectivo),
             POS_OPT(total_abonos_servicio), POS_OPT(total_abonos_mesa), POS_REQ(num_gastos), POS_REQ(num_retiros),
             POS_REQ(num_ingresos), POS_REQ(num_cobros))
};

// What a reply leaves out for whoever counts the drawer blind: the figures
// that tell what the count should come to. They are the expected cash, the
// sales it adds up and a count's difference (which with the count tells it),
// and the terms of its sum (reglas::TerminosEfectivo): the cash sales, cash
// collections, manual income, expenses, withdrawals and cash advances. Every
// record a reply carries such a figure in has its overload here, and every
// figure it leaves out is named in this list.
inline constexpr std::string_view kCifrasDelEsperado[] = {
    "monto_esperado", "monto_ventas",  "diferencia",    "diferencia_cierre",     "total_efectivo",    "total_cobros_efectivo",
    "total_ingresos", "total_gastos", "total_retiros", "total_abonos_servicio", "total_abonos_mesa",
};
inline void ocultar_esperado(Caja& k) {
  k.monto_ventas.reset();
  k.monto_esperado.reset();
  k.diferencia.reset();
}
inline void ocultar_esperado(CajaAbierta& k) {
  k.monto_ventas.reset();
  k.monto_esperado.reset();
  k.diferencia.reset();
}
inline void ocultar_esperado(SesionCajaHistorial& s) {
  s.monto_ventas.reset();
  s.monto_esperado.reset();
  s.diferencia.reset();
}
inline void ocultar_esperado(ResumenCaja& r) {
  ocultar_esperado(r.caja);
  for (auto* t : {&r.total_efectivo, &r.total_gastos, &r.total_cobros_efectivo, &r.total_retiros, &r.total_ingresos})
    t->reset();
}
// The session summary of the sales screen: its cash sales.
inline void ocultar_esperado(ResumenDiario& r) { r.total_efectivo.reset(); }
// An audit event keeps the figures of its moment as JSON text: the closing's
// expected cash and difference, a grave difference's threshold and share.
inline void ocultar_esperado(EventoCaja& e) {
  for (auto* texto : {&e.valor_anterior, &e.valor_nuevo, &e.metadatos}) {
    if (!*texto) continue;
    auto j = nlohmann::json::parse(**texto, nullptr, false);
    if (!j.is_object()) continue;
    for (auto clave : kCifrasDelEsperado) j.erase(std::string(clave));
    for (const char* clave : {"umbral_monto", "pct_real"}) j.erase(clave);
    **texto = j.dump();
  }
}
inline void ocultar_esperado(ResumenCierreCaja& r) {
  ocultar_esperado(r.caja);
  for (auto* t : {&r.total_efectivo, &r.total_gastos, &r.total_cobros_efectivo, &r.total_retiros, &r.total_ingresos,
                  &r.total_abonos_servicio, &r.total_abonos_mesa})
    t->reset();
}
inline void ocultar_esperado(UltimoCierre& u) { u.diferencia_cierre.reset(); }
template <class T>
void ocultar_esperado(std::optional<T>& o) {
  if (o) ocultar_esperado(*o);
}
template <class T>
void ocultar_esperado(std::vector<T>& v) {
  for (auto& x : v) ocultar_esperado(x);
}

}  // namespace pos

#pragma once
// Transfer records of customers, customer categories and receivables, and the
// replies of the outside registries that the identity look-up reads.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.hpp"

namespace pos {

// A customer. The array form may stop after `lista_precio_nombre`: the credit
// fields at the end are optional.
struct Cliente {
  std::optional<int64_t> id;
  std::string tipo_identificacion;
  std::optional<std::string> identificacion;
  std::string nombre;
  std::optional<std::string> direccion;
  std::optional<std::string> telefono;
  std::optional<std::string> email;
  bool activo = true;
  std::optional<int64_t> lista_precio_id;
  std::optional<std::string> lista_precio_nombre;  // display only, never stored
  std::optional<int64_t> categoria_id;
  std::optional<bool> permite_credito;
  std::optional<int64_t> dias_credito;
  std::optional<double> limite_credito;
  std::optional<double> descuento_pct;
  POS_RECORD(Cliente, 10, POS_OPT(id), POS_REQ(tipo_identificacion), POS_OPT(identificacion), POS_REQ(nombre),
             POS_OPT(direccion), POS_OPT(telefono), POS_OPT(email), POS_REQ(activo), POS_OPT(lista_precio_id),
             POS_OPT(lista_precio_nombre), POS_OPT(categoria_id), POS_OPT(permite_credito), POS_OPT(dias_credito),
             POS_OPT(limite_credito), POS_OPT(descuento_pct))
};

// A customer category with the credit defaults its customers take.
struct CategoriaCliente {
  std::optional<int64_t> id;
  std::string nombre;
  std::optional<std::string> descripcion;
  bool permite_credito = false;
  int64_t dias_credito = 0;
  double limite_credito = 0;
  double descuento_pct = 0;
  std::optional<int64_t> lista_precio_id;
  bool requiere_ruc = false;
  bool es_default = false;
  bool activo = true;
  POS_RECORD(CategoriaCliente, POS_ALL, POS_OPT(id), POS_REQ(nombre), POS_OPT(descripcion), POS_REQ(permite_credito),
             POS_REQ(dias_credito), POS_REQ(limite_credito), POS_REQ(descuento_pct), POS_OPT(lista_precio_id),
             POS_REQ(requiere_ruc), POS_REQ(es_default), POS_REQ(activo))
};

// One remembered delivery address of a customer.
struct DireccionCliente {
  int64_t id = 0;
  std::string direccion;
  std::optional<std::string> etiqueta;
  std::optional<std::string> contacto_nombre;
  std::optional<std::string> contacto_telefono;
  std::optional<std::string> referencia;
  POS_RECORD(DireccionCliente, POS_ALL, POS_REQ(id), POS_REQ(direccion), POS_OPT(etiqueta), POS_OPT(contacto_nombre),
             POS_OPT(contacto_telefono), POS_OPT(referencia))
};

// ---------------------------------------------------------------- receivables

// What a payment's state lets an administrator do with it, as the back end
// decides it (reglas::acciones_pago): the receivable screens offer exactly
// these. `confirmar`: count it towards the balance; `rechazar`: refuse it.
struct AccionesPago {
  bool confirmar = false;
  bool rechazar = false;
  POS_RECORD(AccionesPago, POS_ALL, POS_REQ(confirmar), POS_REQ(rechazar))
};

// What a receivable's state lets a person do with it (reglas::acciones_cuenta).
// `registrar_pago`: take a payment on it.
struct AccionesCuenta {
  bool registrar_pago = false;
  POS_RECORD(AccionesCuenta, POS_ALL, POS_REQ(registrar_pago))
};

// One payment on a receivable. A screen sends its voucher picture in
// `comprobante_imagen`; a receivable's detail leaves the picture out (null)
// and says in `tiene_comprobante` whether there is one. `acciones` is filled
// by the detail and ignored when a payment is registered.
struct PagoCuenta {
  std::optional<int64_t> id;
  int64_t cuenta_id = 0;
  double monto = 0;
  std::optional<std::string> fecha;
  std::optional<std::string> observacion;
  std::string forma_pago;
  std::optional<int64_t> banco_id;
  std::optional<std::string> numero_comprobante;
  std::optional<std::string> comprobante_imagen;
  std::optional<bool> tiene_comprobante;
  std::optional<std::string> banco_nombre;
  std::optional<std::string> estado;
  std::optional<int64_t> confirmado_por;
  std::optional<std::string> fecha_confirmacion;
  std::optional<AccionesPago> acciones;
  POS_RECORD(PagoCuenta, POS_ALL, POS_OPT(id), POS_REQ(cuenta_id), POS_REQ(monto), POS_OPT(fecha), POS_OPT(observacion),
             POS_REQ(forma_pago), POS_OPT(banco_id), POS_OPT(numero_comprobante), POS_OPT(comprobante_imagen),
             POS_OPT(tiene_comprobante), POS_OPT(banco_nombre), POS_OPT(estado), POS_OPT(confirmado_por), POS_OPT(fecha_confirmacion),
             POS_OPT(acciones))
};

// A receivable, with what its state allows (filled by every read).
struct CuentaPorCobrar {
  std::optional<int64_t> id;
  int64_t cliente_id = 0;
  int64_t venta_id = 0;
  double monto_total = 0;
  double monto_pagado = 0;
  double saldo = 0;
  std::string estado;
  std::optional<std::string> fecha_vencimiento;
  std::optional<std::string> created_at;
  std::optional<AccionesCuenta> acciones;
  POS_RECORD(CuentaPorCobrar, POS_ALL, POS_OPT(id), POS_REQ(cliente_id), POS_REQ(venta_id), POS_REQ(monto_total),
             POS_REQ(monto_pagado), POS_REQ(saldo), POS_REQ(estado), POS_OPT(fecha_vencimiento), POS_OPT(created_at),
             POS_OPT(acciones))
};

// A receivable with its payments (output only).
struct CuentaPorCobrarDetalle {
  CuentaPorCobrar cuenta;
  std::string cliente_nombre;
  std::string venta_numero;
  std::vector<PagoCuenta> pagos;
  POS_RECORD(CuentaPorCobrarDetalle, POS_ALL, POS_REQ(cuenta), POS_REQ(cliente_nombre), POS_REQ(venta_numero),
             POS_REQ(pagos))
};

// One customer who owes: the sum of the balances of its open receivables.
struct ResumenDeudor {
  int64_t cliente_id = 0;
  std::string cliente_nombre;
  double total_deuda = 0;
  int64_t num_cuentas = 0;
  POS_RECORD(ResumenDeudor, POS_ALL, POS_REQ(cliente_id), POS_REQ(cliente_nombre), POS_REQ(total_deuda),
             POS_REQ(num_cuentas))
};

// An open receivable with the names its list shows.
struct CuentaPorCobrarConCliente {
  CuentaPorCobrar cuenta;
  std::string cliente_nombre;
  std::string venta_numero;
  POS_RECORD(CuentaPorCobrarConCliente, POS_ALL, POS_REQ(cuenta), POS_REQ(cliente_nombre), POS_REQ(venta_numero))
};

// ---------------------------------------------------------------- outside registries
// Keys are the services' own camelCase names; every field may be missing.

// Civil-registry person reply; `respuesta` 1 means the person was found.
struct SecapPersona {
  std::optional<int32_t> respuesta;
  std::optional<std::string> nombreCompleto;
  std::optional<std::string> nombres;
  std::optional<std::string> apellidos;
  POS_RECORD(SecapPersona, POS_ALL, POS_OPT(respuesta), POS_OPT(nombreCompleto), POS_OPT(nombres), POS_OPT(apellidos))
};

// A taxpayer of the tax authority's catalogue.
struct SriContribuyente {
  std::optional<std::string> razonSocial;
  std::optional<std::string> nombreComercial;
  std::optional<std::string> estadoContribuyente;
  POS_RECORD(SriContribuyente, POS_ALL, POS_OPT(razonSocial), POS_OPT(nombreComercial), POS_OPT(estadoContribuyente))
};

// One establishment of a taxpayer.
struct SriEstablecimiento {
  std::optional<std::string> numeroEstablecimiento;
  std::optional<std::string> calle;
  std::optional<std::string> numero;
  std::optional<std::string> interseccion;
  std::optional<std::string> barrio;
  std::optional<std::string> ciudadela;
  std::optional<std::string> descripcionCanton;
  std::optional<std::string> descripcionProvincia;
  std::optional<std::string> direccionCompleta;
  POS_RECORD(SriEstablecimiento, POS_ALL, POS_OPT(numeroEstablecimiento), POS_OPT(calle), POS_OPT(numero),
             POS_OPT(interseccion), POS_OPT(barrio), POS_OPT(ciudadela), POS_OPT(descripcionCanton),
             POS_OPT(descripcionProvincia), POS_OPT(direccionCompleta))
};

}  // namespace pos

#pragma once
// What the state of an order, a line, a part of a split bill or a table lets
// a person do now. Every command that refuses an action by such a state asks
// these, and the replies the screens read carry what they grant, so a button
// never leads to a refusal the state already decided.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/database.hpp"
#include "restaurante/restaurante.hpp"

namespace pos::restaurante {

// The facts of an order that decide what it allows.
struct EstadoPedido {
  std::string estado;
  int64_t partes = 0;           // parts of its split bill
  int64_t partes_cobradas = 0;  // of which charged
  int64_t items = 0;            // lines whose product exists
  int64_t sin_enviar = 0;       // of which not yet sent to the kitchen
  int64_t total = 0;            // cents of the sale that charging it registers
  int64_t abonado = 0;          // cents held in advance
};

// The facts of order `pedido_id`; nothing when there is no such order.
// Caller holds the Database lock.
std::optional<EstadoPedido> leer_estado_pedido(Conn& c, int64_t pedido_id);

// Fills `partes` and `partes_cobradas` of order `pedido_id`, for a caller
// that already read the other facts. Caller holds the lock.
void contar_partes(Conn& c, int64_t pedido_id, EstadoPedido& e);

// What the order allows. An open order (ABIERTO or CUENTA_PEDIDA) changes
// its lines, takes advances and is charged whole only while unsplit; it is
// cancelled, or its split undone, only while no part is charged.
AccionesPedido acciones_pedido(const EstadoPedido& e);

// A line may be taken off while the order's lines may change, unless the
// kitchen already has it (a line for direct dispatch never goes there).
AccionesItem acciones_item(const AccionesPedido& pedido, bool enviado_cocina, std::string_view destino);

// A pending part of an open order may be charged.
AccionesSubcuenta acciones_subcuenta(std::string_view estado_pedido, std::string_view estado_parte);

// A table is free when no open order is its own and it is joined to none:
// only then is an order opened on it or is it taken out of service.
AccionesMesa acciones_mesa(bool con_pedido_propio, bool unida);

// Whether table `mesa_id` has an open order of its own and whether it is
// joined to an open order. Caller holds the lock.
struct UsoMesa {
  bool con_pedido_propio = false;
  bool unida = false;
};
UsoMesa uso_mesa(Conn& c, int64_t mesa_id);

}  // namespace pos::restaurante

#pragma once
// The restaurant's printouts: the pre-bill of an order and the kitchen
// tickets of its lines, as ESC/POS bytes for a thermal printer (in its code
// page, what the page lacks transliterated) or as a narrow PDF when the
// printer is a virtual one.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/context.hpp"
#include "app/json.hpp"
#include "restaurante/restaurante.hpp"

namespace pos::restaurante {

using Ajustes = std::map<std::string, std::string>;

// True when no printer is named or the name is one of a driver that makes a
// file instead of paper (PDF, XPS, OneNote, fax, Microsoft Print).
bool es_impresora_virtual(std::string_view nombre);

// The pre-bill, 48 columns. Pure.
std::vector<uint8_t> generar_pre_cuenta_texto(const PedidoDetalle& d, const Ajustes& ajustes);
Result<std::vector<uint8_t>> generar_pre_cuenta_pdf(const PedidoDetalle& d, const Ajustes& ajustes);

// Which lines a kitchen ticket carries: the kitchen's, the bar's, or every
// line that needs preparing on one combined ticket.
enum class EstacionComanda { Cocina, Barra, Comanda };

// What a kitchen ticket shows of its order.
struct DatosComanda {
  int64_t pedido_id = 0;
  std::string mesa_nombre;
  std::optional<std::string> zona_nombre;
  std::optional<std::string> mesero_nombre;
  std::string hora;  // "HH:MM:SS", taken once by the caller
};

// The ticket of `estacion` for `lineas`; nothing when none of them belongs
// to the station. Pure.
std::optional<std::vector<uint8_t>> generar_comanda_texto(const DatosComanda& datos, const std::vector<PedidoItem>& lineas,
                                                          EstacionComanda estacion, const Ajustes& ajustes);
std::optional<Result<std::vector<uint8_t>>> generar_comanda_pdf(const DatosComanda& datos,
                                                                const std::vector<PedidoItem>& lineas,
                                                                EstacionComanda estacion, const Ajustes& ajustes);

// The commands' work: loads under the lock, prints after releasing it.
Result<std::string> imprimir_pre_cuenta(Context& ctx, int64_t pedido_id);
Result<std::string> imprimir_comanda_cocina(Context& ctx, int64_t pedido_id,
                                            const std::optional<std::vector<int64_t>>& items_ids);

}  // namespace pos::restaurante

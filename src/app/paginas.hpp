#pragma once
// The commands whose reply grows with the shop's data (sales, products,
// movements) and is therefore answered a page at a time: each with the most
// rows a page of it may hold. A caller names the size of its page with
// `limite`; the registry holds every call of these commands to their
// declared size (a larger size, or one below 0 that asks for every row, is
// the declared size), so no handler can forget it. Any other command's lists
// stay bounded on a busy shop's data: a suite walks every command whose
// reply holds a list, on a shop with more rows than a page, and fails for a
// list that grows without being one of these.
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace pos {

struct ComandoPaginado {
  std::string_view comando;
  int64_t tope;  // the most rows in any list of one reply
};

inline constexpr ComandoPaginado kComandosPaginados[] = {
    {"listar_ventas_periodo", 500},
    {"listar_productos_tactil", 500},
    {"listar_movimientos", 500},
    {"listar_documentos_recientes", 100},
    {"ultimas_ventas_dia", 100},
    {"productos_mas_vendidos", 500},
    {"productos_mas_vendidos_reporte", 500},
    {"reporte_productos_rentabilidad", 500},
    {"listar_clientes", 500},
    {"listar_ventas_sin_autorizar", 500},
    {"listar_cuentas_pagar", 500},
    {"listar_productos_stock_negativo", 500},
    {"listar_productos", 500},
    {"listar_productos_catalogo", 500},
    {"listar_proveedores", 500},
    {"listar_ventas_dia", 500},
    {"listar_ventas_sesion_caja", 500},
    {"listar_gastos_dia", 500},
    {"listar_gastos_rango", 500},
    {"listar_gastos_caja", 500},
    {"resumen_acreedores", 500},
    {"listar_compras", 500},
    {"listar_grupos_compras", 500},
    {"reporte_cxp_por_proveedor", 500},
    {"reporte_inventario_valorizado", 500},
    {"reporte_valuacion_inventario", 500},
    {"listar_todos_lotes", 500},
    {"alertas_caducidad", 500},
    {"reporte_kardex_multi", 500},
    {"listar_cuentas_pendientes", 500},
    {"reporte_cxc_detalle_cliente", 500},
    {"reporte_cxp_detalle_proveedor", 500},
    {"listar_transferencias_verificacion", 500},
    {"detalle_transferencias_pendientes", 500},
    {"listar_movimientos_bancarios", 500},
    {"listar_cola_offline", 500},
};

// The most rows of a page of `comando`; 0 for a command that is not paged.
constexpr int64_t tope_de_pagina(std::string_view comando) {
  for (const auto& p : kComandosPaginados)
    if (p.comando == comando) return p.tope;
  return 0;
}

// The rows before page `pagina` (counted from 1) of a list read in pages of
// `por_pagina` rows, for the commands a caller asks by page number. A page so
// far on that its first row lies past any table stays past the end: the
// product never wraps round to a negative offset, which reads as page 1.
constexpr int64_t filas_antes_de_pagina(int64_t pagina, int64_t por_pagina) {
  if (pagina <= 1 || por_pagina <= 0) return 0;
  if (pagina - 1 > std::numeric_limits<int64_t>::max() / por_pagina) return std::numeric_limits<int64_t>::max();
  return (pagina - 1) * por_pagina;
}

// Puts `fila` on a page that holds at most `filas` rows. Once the page is
// full it keeps nothing more and marks that another page follows; answers
// whether the page still takes rows.
template <class T>
bool poner_en_pagina(std::vector<T>& pagina, T&& fila, int64_t filas, bool& hay_mas) {
  if (static_cast<int64_t>(pagina.size()) >= filas) {
    hay_mas = true;
    return false;
  }
  pagina.push_back(std::move(fila));
  return true;
}

}  // namespace pos

#pragma once
// The printed service order: the intake and delivery receipt of a repair
// order (with its advances, the payments of its charge, the balance and the
// warranty) or the same order as a quotation of its items, each on an A4 page
// or on an 80 mm roll. The layout reads only its arguments and the fonts.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/json.hpp"
#include "pdf/fuentes.hpp"

namespace pos::impresion {

// The order as the sheet prints it.
struct OrdenServicioImpresion {
  std::string numero;
  std::optional<std::string> cliente_nombre;
  std::optional<std::string> cliente_telefono;
  std::string tipo_equipo;
  std::string equipo_descripcion;
  std::string equipo_marca;  // empty: not printed
  std::optional<std::string> equipo_modelo;
  std::optional<std::string> equipo_serie;
  std::optional<std::string> equipo_placa;
  std::optional<std::string> accesorios;
  std::string diagnostico;  // empty: not printed
  std::string problema_reportado;
  std::optional<std::string> trabajo_realizado;
  std::optional<std::string> observaciones;
  std::string estado;
  std::string fecha_ingreso;
  double presupuesto = 0;
  double monto_final = 0;
  std::optional<int64_t> equipo_kilometraje;
  std::optional<int64_t> equipo_kilometraje_proximo;
  std::optional<int64_t> equipo_kilometraje_intervalo;
  std::optional<int64_t> equipo_kilometraje_salida;
  int64_t garantia_dias = 0;
  std::optional<int64_t> venta_id;
  std::optional<std::string> fecha_entrega;
};

// One advance payment (held or applied).
struct AbonoImpresion {
  double monto = 0;
  std::string forma_pago;
  std::string fecha;
  std::optional<std::string> referencia;
};

// One payment taken when the order was charged.
struct PagoImpresion {
  double monto = 0;
  std::string forma_pago;
  std::optional<std::string> referencia;
};

// One item priced in the quotation.
struct ItemCotizacionImpresion {
  std::string descripcion;
  double cantidad = 0;
  double precio_unitario = 0;
};

// The business data of the header and the closing legend.
struct NegocioImpresion {
  std::string nombre = "Mi Negocio";
  std::string ruc, direccion, telefono, leyenda;
};

struct DatosOrdenServicioPdf {
  OrdenServicioImpresion orden;
  NegocioImpresion negocio;
  std::vector<AbonoImpresion> abonos;
  std::vector<PagoImpresion> pagos;
  std::vector<ItemCotizacionImpresion> items;  // the quotation's
  // The quotation's sums, as the order's charge will compute them: a price
  // with VAT included carries its VAT inside, not on top.
  double subtotal = 0, iva = 0, total = 0;
  bool cotizacion = false;
  bool ticket = false;       // 80 mm roll instead of A4
  int64_t validez_dias = 30;  // of the quotation
  std::string hoy;            // "YYYY-MM-DD", the quotation's first day
};

// The number a quotation shows: "COT-" and the order's number without its
// leading "OT-" and then "OS-" prefixes (OT-15 -> COT-15).
std::string numero_cotizacion(std::string_view numero_orden);

// A date "YYYY-MM-DD..." (its part before the first blank) plus `dias`, as
// "dd/mm/YYYY"; nothing when the text is not such a date or the result
// leaves the years 1..9999.
std::optional<std::string> fecha_mas_dias(std::string_view fecha, int64_t dias);

// The sheet's PDF bytes. Fails with "Error fuentes: ...", "Error tabla ... "
// or "Error generando PDF: ...".
Result<std::vector<uint8_t>> renderizar_orden_servicio_pdf(
    const DatosOrdenServicioPdf& d, const std::filesystem::path& fuentes = pdf::resolver_directorio_fuentes());

}  // namespace pos::impresion

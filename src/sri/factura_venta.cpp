/*
 * Composes the electronic invoice of a sale from data already read, without touching the database.
 * `componer_factura_sri` calculates the amounts first, since they can fail, then fills in issuer,
 * buyer, totals and payments. The small converters for dates, identifications and payment codes
 * hold the rules for missing values, and the delivery guide and credit note use some of them too.
 */
#include "sri/factura_venta.hpp"

#include "sri/info_tributaria.hpp"
#include "util/fecha_local.hpp"
#include "util/money.hpp"

namespace pos {

namespace {

// Compares without regard to case, for ASCII letters only: "CREDITO" matches, while an accented
// "crédito" does not.
bool es_credito(std::string_view forma) {
  constexpr std::string_view kCredito = "credito";
  if (forma.size() != kCredito.size()) return false;
  for (std::size_t i = 0; i < forma.size(); ++i) {
    char c = forma[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kCredito[i]) return false;
  }
  return true;
}

bool es_mixto(std::string_view forma) {
  if (forma.size() != 5) return false;
  std::string m(forma);
  for (auto& c : m)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return m == "mixto";
}

}  // namespace

// Only a missing code becomes "20"; an empty text is returned as it is.
std::string forma_pago_credito_o_20(const std::optional<std::string>& codigo) { return codigo.value_or("20"); }

std::string identificacion_o_consumidor_final(const std::optional<std::string>& identificacion) {
  return identificacion.value_or(kConsumidorFinal);
}

// The final consumer's number is tested first and overrides the stored type: that number stored as
// "RUC" gives "07", not "04". An unknown type also gives "07".
std::string tipo_identificacion_sri(std::string_view identificacion, std::string_view tipo) {
  if (identificacion == kConsumidorFinal) return "07";
  if (tipo == "PASAPORTE") return "06";
  if (tipo == "CEDULA") return "05";
  if (tipo == "RUC") return "04";
  return "07";
}

// The configured credit code applies to credit alone; other ways of paying go through the general
// table.
std::string codigo_forma_pago_de_venta(std::string_view forma_pago, const std::optional<std::string>& credito) {
  return es_credito(forma_pago) ? forma_pago_credito_o_20(credito) : codigo_forma_pago_sri(forma_pago);
}

PagoSri pago_sri_de_fila(const FilaPagoVenta& fila, const std::optional<std::string>& credito) {
  PagoSri p;
  p.formaPago = codigo_forma_pago_de_venta(fila.forma_pago, credito);
  p.total = round_cents(fila.monto);
  return p;
}

std::optional<std::string> leyenda_rimpe(std::string_view regimen) {
  if (regimen == "RIMPE_POPULAR") return "CONTRIBUYENTE NEGOCIO POPULAR - RÉGIMEN RIMPE";
  if (regimen == "RIMPE_EMPRENDEDOR") return "CONTRIBUYENTE RÉGIMEN RIMPE";
  return std::nullopt;
}

// Drops the time after the first space: "2024-03-05 14:30:00" is converted as "2024-03-05".
// Without a space the whole text is converted, so a time joined by a "T" is not cut off. The error
// quotes the full text received.
Result<std::string> fecha_iso_a_sri(std::string_view fecha) {
  auto dia = dia_a_ddmmaaaa(fecha.substr(0, fecha.find(' ')));
  if (!dia) return fail(TipoError::Invalido, "Formato de fecha inválido: " + std::string(fecha));
  return *dia;
}

Result<FacturaSri> componer_factura_sri(const DatosFacturaVenta& d) {
  auto importes = calcular_importes_sri(d.lineas, d.descuento);
  if (!importes) return fail(importes.error());

  FacturaSri f;
  f.infoTributaria = info_tributaria_sri({d.nombre_negocio, d.ruc, d.direccion_negocio, d.regimen},
                                         {d.ambiente, d.clave_acceso, d.establecimiento, d.punto_emision, d.secuencial});
  f.codDoc = "01";
  f.fechaEmision = d.fecha_emision;
  f.dirEstablecimiento = d.direccion_negocio;
  f.obligadoContabilidad = d.obligado_contabilidad;

  // Resolved once and used for both the type and the number, so the two cannot disagree when the
  // buyer has none.
  const std::string identificacion = identificacion_o_consumidor_final(d.comprador.identificacion);
  f.tipoIdentificacionComprador = tipo_identificacion_sri(identificacion, d.comprador.tipo_identificacion);
  f.razonSocialComprador = d.comprador.nombre;
  f.identificacionComprador = identificacion;
  f.direccionComprador = d.comprador.direccion;

  f.detalles = std::move(importes->detalles);
  f.totalConImpuestos = std::move(importes->totalConImpuestos);
  f.totalSinImpuestos = importes->totalSinImpuestos;
  f.totalDescuento = importes->totalDescuento;
  f.importeTotal = importes->importeTotal;

  // With payment rows, each becomes its own entry with its amount rounded to cents. Without them
  // the single entry takes `f.importeTotal`, so the totals must be set before this point. A mixed
  // sale with no rows cannot be split and is declared under the credit code, or "20" without one.
  if (!d.pagos.empty()) {
    for (const auto& p : d.pagos) f.pagos.push_back(pago_sri_de_fila(p, d.forma_pago_credito));
  } else {
    // A sale paid one way: one entry for the whole invoice.
    std::string codigo = es_mixto(d.forma_pago) ? forma_pago_credito_o_20(d.forma_pago_credito)
                                                : codigo_forma_pago_de_venta(d.forma_pago, d.forma_pago_credito);
    f.pagos.push_back({std::move(codigo), f.importeTotal});
  }

  if (d.comprador.email && !d.comprador.email->empty()) f.infoAdicional.push_back({"email", *d.comprador.email});
  if (d.comprador.direccion && !d.comprador.direccion->empty())
    f.infoAdicional.push_back({"direccion", *d.comprador.direccion});
  return f;
}

}  // namespace pos

#include "sri/importes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>

#include "util/money.hpp"

namespace pos {

namespace {

struct TarifaIva {
  double tarifa;
  std::string_view codigo;
};
constexpr TarifaIva kTarifasIva[] = {
    {0, "0"}, {12, "2"}, {14, "3"}, {15, "4"}, {5, "5"}, {13, "10"},
};

std::string porcentaje_legible(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", t);
  return buf;
}

// The VAT of a base in cents, rounded as the sale rounded it.
int64_t iva_de(int64_t base, double tarifa) {
  if (tarifa <= 0) return 0;
  return a_centavos(tarifa / 100.0 * de_centavos(base));
}

// A base in cents with its VAT.
int64_t con_iva(int64_t base, double tarifa) { return base + iva_de(base, tarifa); }

// A line's amount with VAT, in cents, before the document discount.
int64_t bruto_de(const LineaComprobanteSri& l) {
  const ImporteLinea i = importe_de_linea(l);
  return i.base + i.iva;
}

struct LineaCalculo {
  int64_t base = 0;  // cents, after every discount
  int64_t iva = 0;
  int64_t rebaja = 0;  // cents of the document discount taken off the base
  double tarifa = 0;
};

// The base reduction whose amount with VAT comes closest to `objetivo` cents
// taken off `bruto_original` (the line's amount with VAT), looking around the
// estimate; an exact one when there is one.
int64_t rebaja_para(const LineaCalculo& l, int64_t base_original, int64_t bruto_original, int64_t objetivo) {
  auto n0 = static_cast<int64_t>(std::llround(static_cast<double>(objetivo) / (1.0 + l.tarifa / 100.0)));
  int64_t mejor = std::clamp<int64_t>(n0, 0, base_original);
  int64_t mejor_dif = INT64_MAX;
  // From the estimate outwards, so a tie keeps the reduction nearest to it.
  for (int64_t paso : {0, -1, 1, -2, 2, -3, 3}) {
    int64_t n = n0 + paso;
    if (n < 0 || n > base_original) continue;
    int64_t b = base_original - n;
    int64_t dif = std::llabs(bruto_original - con_iva(b, l.tarifa) - objetivo);
    if (dif < mejor_dif) {
      mejor = n;
      mejor_dif = dif;
    }
  }
  return mejor;
}

}  // namespace

ImporteLinea importe_de_linea(const LineaComprobanteSri& l) {
  const double tarifa = l.iva_porcentaje;
  if (!l.iva_incluido || !(tarifa > 0)) {
    const int64_t base = a_centavos(l.base ? *l.base : l.cantidad * l.precio_unitario - l.descuento);
    return {base, iva_de(base, tarifa)};
  }
  // The customer pays the shelf price: the amount is charged first and split
  // after, so its VAT may be a cent off base x rate (35.00 at 15 %). The
  // shelf price and discount come back from the net ones, which carry six
  // decimals: a shelf price to four decimals comes back exact.
  const double factor = 1 + tarifa / 100.0;
  const double precio = round_to(l.precio_unitario * factor, 4), descuento = round_to(l.descuento * factor, 4);
  const int64_t cobrado = a_centavos(l.cantidad * precio - descuento);
  const int64_t base = l.base ? a_centavos(*l.base) : a_centavos(de_centavos(cobrado) / factor);
  return {base, cobrado - base};
}

std::vector<BaseTarifa> bases_por_tarifa(const std::vector<std::pair<double, int64_t>>& lineas) {
  std::vector<BaseTarifa> out;
  for (const auto& [tarifa, base] : lineas) {
    auto it = std::find_if(out.begin(), out.end(), [&](const BaseTarifa& b) { return std::fabs(b.tarifa - tarifa) < 1e-9; });
    if (it == out.end()) it = out.insert(out.end(), BaseTarifa{tarifa, 0, 0});
    it->base += base;
  }
  std::sort(out.begin(), out.end(), [](const BaseTarifa& a, const BaseTarifa& b) { return a.tarifa < b.tarifa; });
  for (auto& b : out) b.iva = iva_de(b.base, b.tarifa);
  return out;
}

Result<std::string> codigo_porcentaje_iva(double tarifa) {
  for (const auto& t : kTarifasIva)
    if (std::fabs(tarifa - t.tarifa) < 1e-9) return std::string(t.codigo);
  return fail("Tarifa de IVA de " + porcentaje_legible(tarifa) + "% sin codigo del SRI");
}

std::optional<double> tarifa_de_codigo_porcentaje_iva(std::string_view codigo) {
  for (const auto& t : kTarifasIva)
    if (codigo == t.codigo) return t.tarifa;
  if (codigo == "6" || codigo == "7") return 0.0;
  return std::nullopt;
}

Result<std::vector<LineaConDescuento>> repartir_descuento_documento(const std::vector<LineaComprobanteSri>& lineas,
                                                                    double descuento_documento) {
  if (!std::isfinite(descuento_documento)) return fail("Descuento del comprobante invalido");
  std::vector<LineaCalculo> calc(lineas.size());
  std::vector<int64_t> base_original(lineas.size()), iva_original(lineas.size()), bruto_original(lineas.size());
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    const auto& l = lineas[i];
    if (!std::isfinite(l.cantidad) || !std::isfinite(l.precio_unitario) || !std::isfinite(l.descuento) ||
        !std::isfinite(l.iva_porcentaje) || (l.base && !std::isfinite(*l.base)))
      return fail("Importe invalido en el producto " + l.descripcion);
    calc[i].tarifa = l.iva_porcentaje;
    const ImporteLinea importe = importe_de_linea(l);
    calc[i].base = base_original[i] = importe.base;
    calc[i].iva = iva_original[i] = importe.iva;
    bruto_original[i] = importe.base + importe.iva;
  }

  const int64_t descuento = a_centavos(descuento_documento);
  if (descuento < 0) return fail("El descuento del comprobante no puede ser negativo");
  int64_t bruto_total = 0;
  for (const auto& c : calc) bruto_total += std::max<int64_t>(0, c.base + c.iva);
  if (descuento > bruto_total) return fail("El descuento del comprobante supera su total");
  if (descuento > 0) {
    // Shares in proportion to each line's amount with VAT (largest remainder),
    // then each share taken off the line's base so that base plus VAT drops by
    // it; what a line cannot take to the cent moves on to the next one.
    std::vector<int64_t> cuota(calc.size(), 0);
    std::vector<std::pair<__int128, std::size_t>> restos;
    int64_t repartido = 0;
    for (std::size_t i = 0; i < calc.size(); ++i) {
      int64_t bruto = calc[i].base + calc[i].iva;
      if (bruto <= 0) continue;
      __int128 num = static_cast<__int128>(descuento) * bruto;
      cuota[i] = static_cast<int64_t>(num / bruto_total);
      restos.emplace_back(num % bruto_total, i);
      repartido += cuota[i];
    }
    std::stable_sort(restos.begin(), restos.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t k = 0; repartido < descuento && k < restos.size(); ++k, ++repartido) ++cuota[restos[k].second];

    auto aplicar = [&](std::size_t i, int64_t objetivo) {
      auto& c = calc[i];
      c.rebaja = rebaja_para(c, base_original[i], bruto_original[i], objetivo);
      c.base = base_original[i] - c.rebaja;
      c.iva = c.rebaja == 0 ? iva_original[i] : iva_de(c.base, c.tarifa);
      return bruto_original[i] - (c.base + c.iva);  // what was actually taken off
    };
    int64_t arrastre = 0;
    for (std::size_t i = 0; i < calc.size(); ++i) {
      if (cuota[i] == 0 && arrastre == 0) continue;
      if (bruto_original[i] <= 0) continue;
      int64_t objetivo = cuota[i] + arrastre;
      arrastre = objetivo - aplicar(i, objetivo);
    }
    // A cent left over: a line that can take it exactly (any line at 0 % can).
    for (std::size_t i = 0; arrastre != 0 && i < calc.size(); ++i) {
      if (base_original[i] <= 0) continue;
      LineaCalculo antes = calc[i];
      int64_t tomado = bruto_original[i] - (antes.base + antes.iva);
      int64_t nuevo = aplicar(i, tomado + arrastre);
      if (nuevo == tomado + arrastre)
        arrastre = 0;
      else
        calc[i] = antes;
    }
    // No base can reach it: the cent goes on the VAT of the largest taxed line,
    // the customer's total being what the document must state.
    if (arrastre != 0) {
      auto it = std::max_element(calc.begin(), calc.end(), [](const auto& a, const auto& b) {
        return (a.tarifa > 0 ? a.base : -1) < (b.tarifa > 0 ? b.base : -1);
      });
      if (it != calc.end()) it->iva = std::max<int64_t>(0, it->iva - arrastre);
    }
  }

  std::vector<LineaConDescuento> out;
  out.reserve(calc.size());
  for (std::size_t i = 0; i < calc.size(); ++i)
    out.push_back({base_original[i], calc[i].base, calc[i].iva, calc[i].rebaja});
  return out;
}

double descuento_documento_de(const std::vector<LineaComprobanteSri>& lineas, double total) {
  int64_t bruto = 0;
  for (const auto& l : lineas) bruto += std::max<int64_t>(0, bruto_de(l));
  return de_centavos(std::max<int64_t>(0, bruto - a_centavos(total)));
}

Result<ImportesSri> calcular_importes_sri(const std::vector<LineaComprobanteSri>& lineas, double descuento_documento) {
  std::vector<std::string> codigos(lineas.size());
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    const auto& l = lineas[i];
    if (!std::isfinite(l.cantidad) || !std::isfinite(l.precio_unitario) || !std::isfinite(l.descuento) ||
        !std::isfinite(l.iva_porcentaje))
      return fail("Importe invalido en el producto " + l.descripcion);
    auto codigo = codigo_porcentaje_iva(l.iva_porcentaje);
    if (!codigo) return fail(codigo.error().con_sufijo(" (producto " + l.descripcion + ")"));
    codigos[i] = *codigo;
  }
  auto reparto = repartir_descuento_documento(lineas, descuento_documento);
  if (!reparto) return fail(reparto.error());
  const auto& calc = *reparto;

  ImportesSri r;
  struct Grupo {
    std::string codigo;
    int64_t base = 0, iva = 0;
  };
  std::map<int, Grupo> grupos;  // by numeric rate code, ascending
  int64_t suma_base = 0, suma_iva = 0, suma_rebajas = 0;
  double suma_descuentos = 0;
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    const auto& l = lineas[i];
    const auto& c = calc[i];
    DetalleSri d;
    d.codigo = l.codigo;
    d.descripcion = l.descripcion;
    d.cantidad = l.cantidad;
    d.precioUnitario = l.precio_unitario;
    d.descuento = l.descuento + de_centavos(c.rebaja);
    d.precioTotalSinImpuesto = de_centavos(c.base);
    d.codigoPorcentaje = codigos[i];
    d.tarifa = l.iva_porcentaje;
    d.baseImponible = d.precioTotalSinImpuesto;
    d.valor = de_centavos(c.iva);
    r.detalles.push_back(std::move(d));

    auto& g = grupos[std::stoi(codigos[i])];
    g.codigo = codigos[i];
    g.base += c.base;
    g.iva += c.iva;
    suma_base += c.base;
    suma_iva += c.iva;
    suma_rebajas += c.rebaja;
    suma_descuentos += l.descuento;
  }
  for (const auto& [orden, g] : grupos)
    r.totalConImpuestos.push_back(
        {"2", g.codigo, de_centavos(g.base), de_centavos(g.iva)});
  r.totalSinImpuestos = de_centavos(suma_base);
  r.totalDescuento = round_cents(suma_descuentos + de_centavos(suma_rebajas));
  r.importeTotal = de_centavos(suma_base + suma_iva);
  return r;
}

}  // namespace pos

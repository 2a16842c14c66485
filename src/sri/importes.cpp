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

}  // namespace

std::vector<double> tarifas_iva_gravadas() {
  std::vector<double> out;
  for (const auto& t : kTarifasIva)
    if (t.tarifa > 0) out.push_back(t.tarifa);
  return out;
}

namespace {

// What a line sold at a shelf price with VAT charges, in cents: quantity x
// shelf price - discount, rounded once (100 x 0.35 is 35.00). The shelf price
// and discount come back from the net ones, which carry six decimals: a shelf
// price to four decimals comes back exact.
int64_t cobrado_de(const LineaComprobanteSri& l) {
  const double factor = 1 + l.iva_porcentaje / 100.0;
  const double precio = round_to(l.precio_unitario * factor, 4), descuento = round_to(l.descuento * factor, 4);
  return a_centavos(l.cantidad * precio - descuento);
}

// The line's base is worked out from what it charges at the shelf price.
bool base_de_precio_con_iva(const LineaComprobanteSri& l) {
  return l.iva_incluido && l.iva_porcentaje > 0 && !l.base;
}

// The largest base (cents) whose amount with VAT at `tarifa` (base +
// iva_de) does not go past `bruto` cents: what a rate priced without VAT
// keeps when a document discount takes a share of its amount with VAT.
int64_t base_de_bruto(int64_t bruto, double tarifa) {
  if (!(tarifa > 0)) return bruto;
  if (bruto <= 0) return bruto;
  // con_iva grows with the base by 1 or 2 cents a step: from just above the
  // estimate down to the first base that does not go past `bruto`.
  int64_t b = std::llround(static_cast<double>(bruto) / (1.0 + tarifa / 100.0)) + 2;
  while (b > 0 && con_iva(b, tarifa) > bruto) --b;
  return b;
}

}  // namespace

int64_t iva_de_base(int64_t base, double tarifa) { return iva_de(base, tarifa); }

int64_t centesimas_de_tarifa(double tarifa) { return tarifa > 0 ? 10000 + std::llround(tarifa * 100.0) : 10000; }

int64_t base_de_importe_con_iva(int64_t importe, double tarifa) {
  if (!(tarifa > 0)) return importe;
  if (importe < 0) return -base_de_importe_con_iva(-importe, tarifa);
  const __int128 centesimas = centesimas_de_tarifa(tarifa);
  const __int128 num = static_cast<__int128>(importe) * 10000 * 2 + centesimas;
  return static_cast<int64_t>(num / (2 * centesimas));
}

ImporteLinea importe_de_linea(const LineaComprobanteSri& l) {
  const double tarifa = l.iva_porcentaje;
  if (base_de_precio_con_iva(l)) {
    const int64_t cobrado = cobrado_de(l);
    const int64_t base = base_de_importe_con_iva(cobrado, tarifa);
    return {base, cobrado - base};
  }
  const int64_t base = a_centavos(l.base ? *l.base : l.cantidad * l.precio_unitario - l.descuento);
  return {base, iva_de(base, tarifa)};
}

std::vector<int64_t> en_proporcion(int64_t cuanto, const std::vector<int64_t>& pesos) {
  std::vector<int64_t> out(pesos.size(), 0);
  int64_t total = 0;
  for (int64_t p : pesos) total += std::max<int64_t>(0, p);
  if (total <= 0 || cuanto == 0) return out;
  std::vector<std::pair<__int128, std::size_t>> restos;
  int64_t dado = 0;
  for (std::size_t i = 0; i < pesos.size(); ++i) {
    if (pesos[i] <= 0) continue;
    const __int128 num = static_cast<__int128>(cuanto) * pesos[i];
    out[i] = static_cast<int64_t>(num / total);
    restos.emplace_back(num % total, i);
    dado += out[i];
  }
  std::stable_sort(restos.begin(), restos.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t k = 0; dado < cuanto && k < restos.size(); ++k, ++dado) ++out[restos[k].second];
  return out;
}

bool misma_tarifa(double a, double b) { return std::fabs(a - b) < 1e-9; }

Result<ImportesDocumento> importes_documento(const std::vector<LineaComprobanteSri>& lineas,
                                             double descuento_documento) {
  if (!std::isfinite(descuento_documento)) return fail(TipoError::Invalido, "Descuento del comprobante inválido");
  for (const auto& l : lineas)
    if (!std::isfinite(l.cantidad) || !std::isfinite(l.precio_unitario) || !std::isfinite(l.descuento) ||
        !std::isfinite(l.iva_porcentaje) || (l.base && !std::isfinite(*l.base)) || (l.iva && !std::isfinite(*l.iva)))
      return fail(TipoError::Invalido, "Importe inválido en el producto " + l.descripcion);
  const int64_t descuento = a_centavos(descuento_documento);
  if (descuento < 0) return fail(TipoError::Invalido, "El descuento del comprobante no puede ser negativo");

  ImportesDocumento r;
  r.lineas.resize(lineas.size());
  // The rates in ascending order, each with its lines.
  std::vector<std::vector<std::size_t>> de_tarifa;
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    auto it = std::find_if(r.tarifas.begin(), r.tarifas.end(),
                           [&](const BaseTarifa& b) { return misma_tarifa(b.tarifa, lineas[i].iva_porcentaje); });
    if (it == r.tarifas.end()) {
      const auto pos = std::upper_bound(r.tarifas.begin(), r.tarifas.end(), lineas[i].iva_porcentaje,
                                        [](double t, const BaseTarifa& b) { return t < b.tarifa; });
      const auto k = pos - r.tarifas.begin();
      r.tarifas.insert(pos, BaseTarifa{lineas[i].iva_porcentaje, 0, 0});
      de_tarifa.insert(de_tarifa.begin() + k, std::vector<std::size_t>{});
      it = r.tarifas.begin() + k;
    }
    de_tarifa[it - r.tarifas.begin()].push_back(i);
  }

  // Each rate's base and VAT before the document discount. Lines priced
  // without VAT (or whose base was stored) bring their base, and a rate of
  // only those owes its base x rate. Lines at a shelf price with VAT bring
  // what they charge, which the customer pays as it stands: the rate's
  // amount with VAT is those shelf amounts plus the other lines' base with
  // its VAT, its base that amount / (1 + rate) to the cent, and its VAT the
  // amount less the base. The shelf lines share the base above the other
  // lines' in proportion to what each charges.
  std::vector<int64_t> bruto(r.tarifas.size());
  std::vector<bool> a_precio_con_iva(r.tarifas.size(), false), iva_guardado(r.tarifas.size(), false);
  for (std::size_t k = 0; k < r.tarifas.size(); ++k) {
    const double tarifa = r.tarifas[k].tarifa;
    int64_t fija = 0, cobrado = 0;
    std::vector<std::size_t> a_precio;
    std::vector<int64_t> pesos;
    for (std::size_t i : de_tarifa[k]) {
      const auto& l = lineas[i];
      if (base_de_precio_con_iva(l)) {
        a_precio.push_back(i);
        pesos.push_back(cobrado_de(l));
        cobrado += pesos.back();
      } else {
        r.lineas[i].base_original = importe_de_linea(l).base;
        fija += r.lineas[i].base_original;
      }
    }
    int64_t base = fija;
    bruto[k] = con_iva(fija, tarifa);
    const bool guardado = std::all_of(de_tarifa[k].begin(), de_tarifa[k].end(),
                                      [&](std::size_t i) { return lineas[i].base && lineas[i].iva; });
    if (guardado) {
      iva_guardado[k] = true;
      bruto[k] = fija;
      for (std::size_t i : de_tarifa[k]) bruto[k] += a_centavos(*lineas[i].iva);
    } else if (!a_precio.empty()) {
      a_precio_con_iva[k] = true;
      bruto[k] += cobrado;
      base = std::max(fija, base_de_importe_con_iva(bruto[k], tarifa));
      const auto partes = en_proporcion(base - fija, pesos);
      for (std::size_t j = 0; j < a_precio.size(); ++j) r.lineas[a_precio[j]].base_original = partes[j];
    }
    r.tarifas[k].base = base;
    r.tarifas[k].iva = bruto[k] - base;
    r.iva_sin_descuento += r.tarifas[k].iva;
  }

  int64_t bruto_total = 0;
  for (int64_t b : bruto) bruto_total += std::max<int64_t>(0, b);
  if (descuento > bruto_total) return fail(TipoError::Invalido, "El descuento del comprobante supera su total");

  // The document discount comes off the customer's total after VAT: shares
  // in proportion to each rate's amount with VAT. A rate with shelf lines
  // takes its share exactly: its base is what remains / (1 + rate), its VAT
  // the rest. A rate priced without VAT keeps the largest base whose amount
  // with VAT (base x rate) does not go past what remains; when its steps of
  // base skip that amount it takes a cent more and the next rate a cent
  // less. What the customer pays is exact all the same (the lines' amounts
  // less the discount): a cent no later rate can give back (there is none,
  // or a rate without VAT already at its whole base) goes in the VAT of the
  // last taxed rate, which is then what remains of it less its base. That
  // VAT is within a cent of its base x rate, as the tax authority accepts
  // (see base_de_importe_con_iva): a base whose amount with VAT is a cent
  // short of what remains is one whose next cent of base adds two.
  std::vector<int64_t> rebaja(r.tarifas.size(), 0);
  if (descuento > 0) {
    std::vector<int64_t> pesos(bruto);
    const auto cuotas = en_proporcion(descuento, pesos);
    std::vector<std::size_t> orden;
    for (std::size_t k = 0; k < r.tarifas.size(); ++k)
      if (r.tarifas[k].tarifa > 0) orden.push_back(k);
    for (std::size_t k = 0; k < r.tarifas.size(); ++k)
      if (!(r.tarifas[k].tarifa > 0)) orden.push_back(k);
    int64_t arrastre = 0;
    for (std::size_t k : orden) {
      if (bruto[k] <= 0) continue;
      const int64_t objetivo = cuotas[k] + arrastre;
      const int64_t base0 = r.tarifas[k].base;
      const double tarifa = r.tarifas[k].tarifa;
      const int64_t queda = bruto[k] - objetivo;
      const bool exacta = a_precio_con_iva[k] || iva_guardado[k];
      const int64_t base = std::clamp<int64_t>(
          exacta ? base_de_importe_con_iva(queda, tarifa) : base_de_bruto(queda, tarifa), 0, base0);
      rebaja[k] = base0 - base;
      r.tarifas[k].base = base;
      r.tarifas[k].iva = exacta ? std::max<int64_t>(0, queda - base) : iva_de(base, tarifa);
      arrastre = objetivo - (bruto[k] - base - r.tarifas[k].iva);
    }
    if (arrastre != 0) {
      for (auto it = orden.rbegin(); it != orden.rend(); ++it) {
        auto& t = r.tarifas[*it];
        if (t.tarifa > 0 && bruto[*it] > 0 && t.iva - arrastre >= 0 && !(iva_guardado[*it] && rebaja[*it] == 0)) {
          t.iva -= arrastre;
          break;
        }
      }
    }
  }

  // Each line's share of its rate's reduction, in proportion to its base,
  // and of its rate's VAT, in proportion to its base after the reduction:
  // the lines' bases add up to the rate's base and their VAT to the rate's.
  for (std::size_t k = 0; k < r.tarifas.size(); ++k) {
    std::vector<int64_t> pesos;
    for (std::size_t i : de_tarifa[k]) pesos.push_back(r.lineas[i].base_original);
    const auto partes = en_proporcion(rebaja[k], pesos);
    std::vector<int64_t> bases;
    for (std::size_t j = 0; j < de_tarifa[k].size(); ++j) {
      auto& l = r.lineas[de_tarifa[k][j]];
      l.rebaja = partes[j];
      l.base = l.base_original - l.rebaja;
      bases.push_back(l.base);
    }
    const auto ivas = en_proporcion(r.tarifas[k].iva, bases);
    for (std::size_t j = 0; j < de_tarifa[k].size(); ++j) {
      const std::size_t i = de_tarifa[k][j];
      r.lineas[i].iva = iva_guardado[k] && rebaja[k] == 0 ? a_centavos(*lineas[i].iva) : ivas[j];
    }
    r.base += r.tarifas[k].base;
    r.iva += r.tarifas[k].iva;
    r.rebaja += rebaja[k];
  }
  r.total = r.base + r.iva;
  return r;
}

LineaComprobanteSri linea_vendida(std::string codigo, std::string descripcion, double cantidad, double precio_unitario,
                                  double descuento, double iva_porcentaje, std::optional<double> subtotal,
                                  bool iva_incluido, std::optional<double> iva) {
  LineaComprobanteSri l{std::move(codigo), std::move(descripcion), cantidad, precio_unitario, descuento,
                        iva_porcentaje, std::nullopt, iva_incluido};
  if (subtotal && (iva_incluido || iva)) l.base = subtotal;
  if (subtotal && iva) l.iva = iva;
  return l;
}

std::vector<LineaComprobanteSri> lineas_guardadas(std::vector<LineaComprobanteSri> lineas) {
  // A rate with a line that did not store its VAT reads none of its lines' VAT.
  for (auto& l : lineas) {
    if (!l.iva) continue;
    const bool toda = std::all_of(lineas.begin(), lineas.end(), [&](const LineaComprobanteSri& o) {
      return !misma_tarifa(o.iva_porcentaje, l.iva_porcentaje) || (o.base && o.iva);
    });
    if (toda) continue;
    for (auto& o : lineas)
      if (misma_tarifa(o.iva_porcentaje, l.iva_porcentaje)) {
        if (o.iva && !o.iva_incluido) o.base.reset();
        o.iva.reset();
      }
  }
  std::vector<LineaComprobanteSri> de_nuevo = lineas;
  bool alguna = false;
  for (auto& l : de_nuevo)
    if (l.iva_incluido && l.iva_porcentaje > 0 && l.base && !l.iva) {
      l.base.reset();
      alguna = true;
    }
  if (!alguna) return lineas;
  auto r = importes_documento(de_nuevo, 0);
  if (!r) return lineas;
  for (std::size_t i = 0; i < lineas.size(); ++i)
    if (!de_nuevo[i].base && lineas[i].base && r->lineas[i].base_original != a_centavos(*lineas[i].base)) return lineas;
  return de_nuevo;
}

Result<std::vector<LineaConDescuento>> repartir_descuento_documento(const std::vector<LineaComprobanteSri>& lineas,
                                                                    double descuento_documento) {
  auto r = importes_documento(lineas, descuento_documento);
  if (!r) return fail(r.error());
  return std::move(r->lineas);
}

double descuento_documento_de(const std::vector<LineaComprobanteSri>& lineas, double total) {
  auto r = importes_documento(lineas, 0);
  const int64_t bruto = r ? r->total : 0;
  return de_centavos(std::max<int64_t>(0, bruto - a_centavos(total)));
}

std::vector<BaseTarifa> bases_por_tarifa(const std::vector<std::pair<double, int64_t>>& lineas) {
  std::vector<BaseTarifa> out;
  for (const auto& [tarifa, base] : lineas) {
    auto it = std::find_if(out.begin(), out.end(), [&](const BaseTarifa& b) { return misma_tarifa(b.tarifa, tarifa); });
    if (it == out.end()) it = out.insert(out.end(), BaseTarifa{tarifa, 0, 0});
    it->base += base;
  }
  std::sort(out.begin(), out.end(), [](const BaseTarifa& a, const BaseTarifa& b) { return a.tarifa < b.tarifa; });
  for (auto& b : out) b.iva = iva_de(b.base, b.tarifa);
  return out;
}

Result<std::string> codigo_porcentaje_iva(double tarifa) {
  for (const auto& t : kTarifasIva)
    if (misma_tarifa(tarifa, t.tarifa)) return std::string(t.codigo);
  return fail(TipoError::Invalido, "Tarifa de IVA de " + porcentaje_legible(tarifa) + "% sin código del SRI");
}

std::optional<double> tarifa_de_codigo_porcentaje_iva(std::string_view codigo) {
  for (const auto& t : kTarifasIva)
    if (codigo == t.codigo) return t.tarifa;
  if (codigo == "6" || codigo == "7") return 0.0;
  return std::nullopt;
}

Result<ImportesSri> calcular_importes_sri(const std::vector<LineaComprobanteSri>& lineas, double descuento_documento) {
  std::vector<std::string> codigos(lineas.size());
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    const auto& l = lineas[i];
    if (!std::isfinite(l.cantidad) || !std::isfinite(l.precio_unitario) || !std::isfinite(l.descuento) ||
        !std::isfinite(l.iva_porcentaje))
      return fail(TipoError::Invalido, "Importe inválido en el producto " + l.descripcion);
    auto codigo = codigo_porcentaje_iva(l.iva_porcentaje);
    if (!codigo) return fail(codigo.error().con_sufijo(" (producto " + l.descripcion + ")"));
    codigos[i] = *codigo;
  }
  auto importes = importes_documento(lineas, descuento_documento);
  if (!importes) return fail(importes.error());
  const auto& calc = importes->lineas;

  ImportesSri r;
  double suma_descuentos = 0;
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    const auto& l = lineas[i];
    const auto& c = calc[i];
    DetalleSri d;
    d.codigo = l.codigo;
    d.descripcion = l.descripcion;
    d.cantidad = round_to(l.cantidad, 6);
    d.precioUnitario = round_to(l.precio_unitario, 6);
    d.descuento = round_cents(l.descuento + de_centavos(c.rebaja));
    d.precioTotalSinImpuesto = de_centavos(c.base);
    // The line adds up as written: quantity x unit price - discount is its
    // base to the cent. A line whose base is a share of its rate's (lines at
    // a shelf price with VAT, a discount in cents of a net one) may be a cent
    // from that; its unit price, to six decimals, is then the one of its base.
    if (a_centavos(d.cantidad * d.precioUnitario - d.descuento) != c.base && d.cantidad > 0)
      d.precioUnitario = round_to((de_centavos(c.base) + d.descuento) / d.cantidad, 6);
    d.codigoPorcentaje = codigos[i];
    d.tarifa = l.iva_porcentaje;
    d.baseImponible = d.precioTotalSinImpuesto;
    d.valor = de_centavos(c.iva);
    suma_descuentos += d.descuento;
    r.detalles.push_back(std::move(d));
  }
  // One total per rate code, ascending: each rate's base and that base's VAT.
  std::map<int, ImpuestoSri> por_codigo;
  for (const auto& t : importes->tarifas) {
    const std::string codigo = *codigo_porcentaje_iva(t.tarifa);
    auto& g = por_codigo[std::stoi(codigo)];
    g = {"2", codigo, g.baseImponible + de_centavos(t.base), g.valor + de_centavos(t.iva)};
  }
  for (auto& [orden, g] : por_codigo) {
    g.baseImponible = round_cents(g.baseImponible);
    g.valor = round_cents(g.valor);
    r.totalConImpuestos.push_back(g);
  }
  r.totalSinImpuestos = de_centavos(importes->base);
  r.totalDescuento = round_cents(suma_descuentos);
  r.importeTotal = de_centavos(importes->total);
  return r;
}

}  // namespace pos

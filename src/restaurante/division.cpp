#include "restaurante/division.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "util/money.hpp"
#include "ventas/ventas_comun.hpp"

namespace pos::restaurante {

namespace {

// The VAT of a base of `base` cents at `tasa` percent, as a sale computes it.
int64_t iva_de(int64_t base, double tasa) {
  if (tasa <= 0) return 0;
  return a_centavos(round_cents(tasa / 100.0 * de_centavos(base)));
}

// The smallest step of base (cents) whose VAT at `tasa` is a whole number of
// cents: 20 at 15 %, 25 at 12 %, 1 without VAT.
int64_t paso_de(double tasa) {
  const int64_t r = std::llround(tasa * 100);
  if (r <= 0 || std::fabs(tasa * 100 - static_cast<double>(r)) > 1e-6) return 1;
  return 10000 / std::gcd<int64_t>(10000, r);
}

int64_t total_centavos(const std::vector<VentaDetalle>& lineas) {
  return a_centavos(ventas::calcular_totales(lineas, 0).total);
}

// The split, sharing lines priced without VAT in whole steps of base, or,
// `en_centavos`, sharing every taxed line in cents of what it charges as a
// line priced with VAT included is shared.
Result<std::vector<ParteCuenta>> repartir(const std::vector<VentaDetalle>& lineas, int64_t abonos, int n,
                                          bool en_centavos) {
  const auto totales = ventas::calcular_totales(lineas, 0);
  const int64_t total = a_centavos(totales.total);
  const int64_t debe = total - abonos;
  if (total <= 0) return fail("El pedido no tiene total para dividir (sin items)");
  if (debe <= 0) return fail("Los abonos ya cubren el total del pedido: cóbrelo completo, sin dividir.");

  // Equal cents; the cents that do not divide evenly go one each to the
  // first parts, so no two parts differ by more than one.
  std::vector<int64_t> objetivo(n, debe / n);
  for (int64_t j = 0; j < debe % n; ++j) ++objetivo[j];
  objetivo[0] += abonos;

  // What is shared of each line, in cents. A line priced without VAT shares
  // its base, in whole steps whose VAT is a whole number of cents, so the
  // parts' VAT adds up exactly. A line priced with VAT included shares what
  // it charges, cent by cent (its tasa here is 0): each part pays its share of
  // the shelf price and takes its share of the line's base, the rest being
  // its VAT, so the parts' bases and VAT add up to the line's.
  const size_t k = lineas.size();
  std::vector<int64_t> monto(k), resto(k), paso(k), base(k);
  std::vector<double> tasa(k);
  std::vector<bool> con_iva(k);
  for (size_t i = 0; i < k; ++i) {
    base[i] = a_centavos(totales.subtotales[i]);
    con_iva[i] = (en_centavos || lineas[i].iva_incluido) && lineas[i].iva_porcentaje > 0;
    tasa[i] = con_iva[i] ? 0.0 : lineas[i].iva_porcentaje;
    monto[i] = con_iva[i] ? a_centavos(ventas::calcular_totales({lineas[i]}, 0).total) : base[i];
    resto[i] = monto[i];
    paso[i] = paso_de(tasa[i]);
  }

  // The bill's parts 2 to n take their share; part 1 takes what is left of every line.
  std::vector<std::vector<int64_t>> reparto(n, std::vector<int64_t>(k, 0));
  for (int j = n - 1; j >= 1; --j) {
    auto& b = reparto[j];
    for (size_t i = 0; i < k; ++i) {
      if (monto[i] <= 0) continue;
      const double ideal = static_cast<double>(monto[i]) * static_cast<double>(objetivo[j]) / static_cast<double>(total);
      b[i] = std::clamp<int64_t>(std::llround(ideal / static_cast<double>(paso[i])) * paso[i], 0, resto[i]);
    }
    auto bruto = [&] {
      int64_t s = 0;
      for (size_t i = 0; i < k; ++i) s += b[i] + iva_de(b[i], tasa[i]);
      return s;
    };
    // Nearer the part's amount, a step at a time, while a step brings it nearer.
    for (bool mejoro = true; mejoro;) {
      mejoro = false;
      for (size_t i = 0; i < k; ++i) {
        const int64_t d = objetivo[j] - bruto();
        if (d == 0) break;
        const int64_t s = d > 0 ? paso[i] : -paso[i];
        if (b[i] + s < 0 || b[i] + s > resto[i]) continue;
        b[i] += s;
        if (std::llabs(objetivo[j] - bruto()) < std::llabs(d)) {
          mejoro = true;
        } else {
          b[i] -= s;
        }
      }
    }
    for (size_t i = 0; i < k; ++i) resto[i] -= b[i];
  }
  reparto[0] = resto;

  // Whole steps can leave a part some cents from its amount (one $5.18 dish
  // in two): cents of a line move between a part and part 1 when the line's
  // VAT still adds up and the two parts come nearer their amounts (the sum
  // of their squared distances drops, so the search ends).
  auto distancia = [&](int j) {
    int64_t g = 0;
    for (size_t i = 0; i < k; ++i) g += reparto[j][i] + iva_de(reparto[j][i], tasa[i]);
    return (g - objetivo[j]) * (g - objetivo[j]);
  };
  for (bool mejoro = true; mejoro;) {
    mejoro = false;
    for (int j = 1; j < n; ++j)
      for (size_t i = 0; i < k; ++i) {
        for (int64_t d = -paso[i]; d <= paso[i]; ++d) {
          int64_t& bj = reparto[j][i];
          int64_t& b0 = reparto[0][i];
          if (d == 0 || bj + d < 0 || b0 - d < 0) continue;
          const int64_t antes = distancia(0) + distancia(j);
          const int64_t iva_antes = iva_de(bj, tasa[i]) + iva_de(b0, tasa[i]);
          bj += d;
          b0 -= d;
          if (iva_de(bj, tasa[i]) + iva_de(b0, tasa[i]) == iva_antes && distancia(0) + distancia(j) < antes) {
            mejoro = true;
          } else {
            bj -= d;
            b0 += d;
          }
        }
      }
  }

  // A line priced with VAT included: each part's share of its base, in
  // proportion to what the part pays of it (largest remainder), so that the
  // shares add up to the line's base.
  std::vector<std::vector<int64_t>> base_parte(n, std::vector<int64_t>(k, 0));
  for (size_t i = 0; i < k; ++i) {
    if (!con_iva[i] || monto[i] <= 0) continue;
    std::vector<std::pair<int64_t, int>> restos;
    int64_t dado = 0;
    for (int j = 0; j < n; ++j) {
      const __int128 num = static_cast<__int128>(base[i]) * reparto[j][i];
      base_parte[j][i] = static_cast<int64_t>(num / monto[i]);
      restos.emplace_back(static_cast<int64_t>(num % monto[i]), j);
      dado += base_parte[j][i];
    }
    std::stable_sort(restos.begin(), restos.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t r = 0; dado < base[i] && r < restos.size(); ++r, ++dado) ++base_parte[restos[r].second][i];
  }

  std::vector<ParteCuenta> partes(n);
  int64_t suma = 0;
  for (int j = 0; j < n; ++j) {
    auto& p = partes[j];
    for (size_t i = 0; i < k; ++i) {
      const int64_t b = reparto[j][i];
      const bool linea_entera = b == monto[i] && (monto[i] > 0 || j == 0);
      if (b <= 0 && !linea_entera) continue;
      VentaDetalle d = lineas[i];
      if (!linea_entera) {
        d.cantidad = lineas[i].cantidad * static_cast<double>(b) / static_cast<double>(monto[i]);
        // A share of what the line charges carries its share of the base,
        // and the rest as VAT.
        if (con_iva[i]) {
          d.iva_incluido = true;
          d.base_parte = base_parte[j][i];
        }
      }
      d.subtotal = de_centavos(con_iva[i] && !linea_entera ? base_parte[j][i] : b);
      p.lineas.push_back(std::move(d));
    }
    p.total_venta = p.lineas.empty() ? 0 : total_centavos(p.lineas);
    p.abono = j == 0 ? abonos : 0;
    p.a_pagar = p.total_venta - p.abono;
    if (p.a_pagar < 0)
      return fail("La cuenta no se puede dividir en " + std::to_string(n) + " partes: divida en menos partes.");
    suma += p.total_venta;
  }
  if (suma != total)
    return fail("La cuenta no se puede dividir en " + std::to_string(n) + " partes: divida en menos partes.");
  return partes;
}

}  // namespace

Result<std::vector<ParteCuenta>> repartir_cuenta(const std::vector<VentaDetalle>& lineas, int64_t abonos, int n) {
  // Lines priced without VAT keep each part's VAT at its base's; when those
  // steps leave the parts more than a cent apart, every taxed line is shared
  // in cents and each part takes its share of the bases and VAT.
  auto partes = repartir(lineas, abonos, n, false);
  if (partes) {
    auto [menor, mayor] = std::minmax_element(partes->begin(), partes->end(),
                                              [](const auto& a, const auto& b) { return a.a_pagar < b.a_pagar; });
    if (mayor->a_pagar - menor->a_pagar <= 1) return partes;
  }
  auto en_centavos = repartir(lineas, abonos, n, true);
  return en_centavos ? en_centavos : partes;
}

}  // namespace pos::restaurante

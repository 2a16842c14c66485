#include "restaurante/division.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "sri/importes.hpp"
#include "util/money.hpp"
#include "ventas/ventas_comun.hpp"

namespace pos::restaurante {

namespace {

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

// The split, sharing each line's base in whole steps whose VAT at its rate is
// a whole number of cents, or, `en_centavos`, in cents. Each part is a sale
// of its own: its VAT at a rate is its base at that rate x rate, so the parts'
// VAT adds up to the order's only while, rate by rate, the parts' rounded VAT
// adds up to the order's rounded VAT; every move of base keeps that so.
Result<std::vector<ParteCuenta>> repartir(const std::vector<VentaDetalle>& lineas, int64_t abonos, int n,
                                          bool en_centavos) {
  const auto totales = ventas::calcular_totales(lineas, 0);
  const int64_t total = a_centavos(totales.total);
  const int64_t debe = total - abonos;
  if (total <= 0) return fail(TipoError::Invalido, "El pedido no tiene total para dividir (sin ítems)");
  if (debe <= 0) return fail(TipoError::Invalido, "Los abonos ya cubren el total del pedido: cóbrelo completo, sin dividir.");

  // Equal cents; the cents that do not divide evenly go one each to the
  // first parts, so no two parts differ by more than one.
  std::vector<int64_t> objetivo(n, debe / n);
  for (int64_t j = 0; j < debe % n; ++j) ++objetivo[j];
  objetivo[0] += abonos;

  // Each line's base (as the order's sale has it: a line priced with VAT
  // included takes its share of its rate's base) is what is shared.
  const size_t k = lineas.size();
  std::vector<int64_t> base(k), resto(k), paso(k);
  std::vector<double> tasas;  // the order's rates
  std::vector<size_t> tarifa(k);
  for (size_t i = 0; i < k; ++i) {
    base[i] = a_centavos(totales.subtotales[i]);
    resto[i] = base[i];
    const double t = lineas[i].iva_porcentaje > 0 ? lineas[i].iva_porcentaje : 0.0;
    paso[i] = en_centavos ? 1 : paso_de(t);
    auto it = std::find_if(tasas.begin(), tasas.end(), [&](double x) { return misma_tarifa(x, t); });
    if (it == tasas.end()) it = tasas.insert(tasas.end(), t);
    tarifa[i] = static_cast<size_t>(it - tasas.begin());
  }
  const size_t m = tasas.size();
  auto iva_tarifa = [&](const std::vector<int64_t>& b, size_t r) {
    int64_t suma = 0;
    for (size_t i = 0; i < k; ++i)
      if (tarifa[i] == r) suma += b[i];
    return iva_de_base(suma, tasas[r]);
  };
  // A part's amount as its sale will charge it.
  auto bruto_de = [&](const std::vector<int64_t>& b) {
    int64_t g = 0;
    for (size_t i = 0; i < k; ++i) g += b[i];
    for (size_t r = 0; r < m; ++r) g += iva_tarifa(b, r);
    return g;
  };

  // The bill's parts 2 to n take their share; part 1 takes what is left of every line.
  std::vector<std::vector<int64_t>> reparto(n, std::vector<int64_t>(k, 0));
  for (int j = n - 1; j >= 1; --j) {
    auto& b = reparto[j];
    for (size_t i = 0; i < k; ++i) {
      if (base[i] <= 0) continue;
      const double ideal = static_cast<double>(base[i]) * static_cast<double>(objetivo[j]) / static_cast<double>(total);
      b[i] = std::clamp<int64_t>(std::llround(ideal / static_cast<double>(paso[i])) * paso[i], 0, resto[i]);
    }
    // Nearer the part's amount, a step at a time, while a step brings it nearer.
    for (bool mejoro = true; mejoro;) {
      mejoro = false;
      for (size_t i = 0; i < k; ++i) {
        const int64_t d = objetivo[j] - bruto_de(b);
        if (d == 0) break;
        const int64_t s = d > 0 ? paso[i] : -paso[i];
        if (b[i] + s < 0 || b[i] + s > resto[i]) continue;
        b[i] += s;
        if (std::llabs(objetivo[j] - bruto_de(b)) < std::llabs(d)) {
          mejoro = true;
        } else {
          b[i] -= s;
        }
      }
    }
    for (size_t i = 0; i < k; ++i) resto[i] -= b[i];
  }
  reparto[0] = resto;

  // Rate by rate, how far the parts' VAT is from the order's: the order's
  // sale owes at each rate what its one rule gives (a rate at a shelf price
  // owes the shelf amount less its base, which may be a cent from its base x
  // rate), and the parts together owe that.
  std::vector<int64_t> iva_orden(m, 0);
  for (size_t r = 0; r < m; ++r) {
    int64_t orden = 0;
    for (size_t i = 0; i < k; ++i)
      if (tarifa[i] == r) orden += base[i];
    iva_orden[r] = iva_de_base(orden, tasas[r]);
    for (const auto& t : totales.tarifas)
      if (misma_tarifa(t.tarifa > 0 ? t.tarifa : 0.0, tasas[r])) iva_orden[r] = t.iva;
  }
  auto desfase = [&](size_t r) {
    int64_t suma = 0;
    for (int j = 0; j < n; ++j) suma += iva_tarifa(reparto[j], r);
    return suma - iva_orden[r];
  };
  auto distancia = [&](int j) {
    const int64_t g = bruto_de(reparto[j]) - objetivo[j];
    return g * g;
  };
  // Cents of a line move between two parts when that brings the
  // rates' VAT nearer the order's, then while the two parts come nearer their
  // amounts and the VAT still adds up (the sum of their squared distances
  // drops, so the search ends). Whole steps can leave a part some cents from
  // its amount (one $5.18 dish in two); cents can leave the VAT a cent off.
  for (bool mejoro = true; mejoro;) {
    mejoro = false;
    for (int j = 1; j < n; ++j)
      for (int h = 0; h < j; ++h)
        for (size_t i = 0; i < k; ++i) {
          const int64_t alcance = std::max<int64_t>(paso[i], 2);
          for (int64_t d = -alcance; d <= alcance; ++d) {
            int64_t& bj = reparto[j][i];
            int64_t& bh = reparto[h][i];
            if (d == 0 || bj + d < 0 || bh - d < 0) continue;
            const int64_t antes = distancia(h) + distancia(j);
            const int64_t fuera_antes = std::llabs(desfase(tarifa[i]));
            bj += d;
            bh -= d;
            const int64_t fuera = std::llabs(desfase(tarifa[i]));
            if (fuera < fuera_antes || (fuera == fuera_antes && distancia(h) + distancia(j) < antes)) {
              mejoro = true;
            } else {
              bj -= d;
              bh += d;
            }
          }
        }
  }

  // Each part's share of a line's quantity, in the thousandths the stock is
  // kept in: the parts in proportion to their base, the part with the most
  // of it the rest, so that the shares add up to the line's quantity exactly.
  std::vector<std::vector<double>> cantidad(n, std::vector<double>(k, 0));
  for (size_t i = 0; i < k; ++i) {
    int mayor = -1;
    for (int j = 0; j < n; ++j)
      if (reparto[j][i] > 0 && (mayor < 0 || reparto[j][i] > reparto[mayor][i])) mayor = j;
    if (mayor < 0) continue;
    double resto_cantidad = lineas[i].cantidad;
    for (int j = 0; j < n; ++j) {
      if (j == mayor || reparto[j][i] <= 0) continue;
      const double ideal = lineas[i].cantidad * static_cast<double>(reparto[j][i]) / static_cast<double>(base[i]);
      cantidad[j][i] = std::max(round_to(ideal, 3), ventas::kCantidadMinimaVenta);
      resto_cantidad -= cantidad[j][i];
    }
    cantidad[mayor][i] = round_to(resto_cantidad, 3);
  }

  std::vector<ParteCuenta> partes(n);
  int64_t suma = 0;
  for (int j = 0; j < n; ++j) {
    auto& p = partes[j];
    for (size_t i = 0; i < k; ++i) {
      const int64_t b = reparto[j][i];
      const bool linea_entera = b == base[i] && (base[i] > 0 || j == 0);
      if (b <= 0 && !linea_entera) continue;
      VentaDetalle d = lineas[i];
      if (!linea_entera) {
        if (!(cantidad[j][i] >= ventas::kCantidadMinimaVenta))
          return fail(TipoError::Invalido, "La cuenta no se puede dividir en " + std::to_string(n) + " partes: divida en menos partes.");
        d.cantidad = cantidad[j][i];
        // A share of a line carries its share of the base (its quantity is
        // rounded to the thousandth, its amount is not); its VAT is that of
        // the part's rate.
        d.base_parte = b;
      } else if (lineas[i].iva_incluido && lineas[i].iva_porcentaje > 0) {
        // Alone in its part, the line keeps the base the order gave it.
        d.base_parte = b;
      }
      d.subtotal = de_centavos(b);
      p.lineas.push_back(std::move(d));
    }
    p.total_venta = p.lineas.empty() ? 0 : total_centavos(p.lineas);
    p.abono = j == 0 ? abonos : 0;
    p.a_pagar = p.total_venta - p.abono;
    if (p.a_pagar < 0)
      return fail(TipoError::Invalido, "La cuenta no se puede dividir en " + std::to_string(n) + " partes: divida en menos partes.");
    suma += p.total_venta;
  }
  if (suma != total)
    return fail(TipoError::Invalido, "La cuenta no se puede dividir en " + std::to_string(n) + " partes: divida en menos partes.");
  return partes;
}

}  // namespace

Result<std::vector<ParteCuenta>> repartir_cuenta(const std::vector<VentaDetalle>& lineas, int64_t abonos, int n) {
  // Whole steps keep each part's VAT exact; when they leave the parts more
  // than a cent apart, the bases are shared in cents, whichever split leaves
  // the parts nearer each other. Each part's amount is a base plus its VAT,
  // and some cents are no such amount (2.87 at 15 %: 2.49 + 0.37 is 2.86, 2.50
  // + 0.38 is 2.88), so parts may be two cents apart.
  auto diferencia = [](const std::vector<ParteCuenta>& partes) {
    auto [menor, mayor] = std::minmax_element(partes.begin(), partes.end(),
                                              [](const auto& a, const auto& b) { return a.a_pagar < b.a_pagar; });
    return mayor->a_pagar - menor->a_pagar;
  };
  auto partes = repartir(lineas, abonos, n, false);
  if (partes && diferencia(*partes) <= 1) return partes;
  auto en_centavos = repartir(lineas, abonos, n, true);
  if (!en_centavos) return partes ? partes : en_centavos;
  if (partes && diferencia(*partes) <= diferencia(*en_centavos)) return partes;
  return en_centavos;
}

}  // namespace pos::restaurante

#include "restaurante/division.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "sri/importes.hpp"
#include "util/money.hpp"
#include "ventas/ventas_comun.hpp"

namespace pos::restaurante {

namespace {

std::string no_se_divide(int n) {
  return "La cuenta no se puede dividir en " + std::to_string(n) + " partes: divida en menos partes.";
}

}  // namespace

Result<std::vector<ParteCuenta>> repartir_cuenta(const std::vector<VentaDetalle>& lineas, int64_t abonos, int n) {
  // What the order's own sale charges for each line: its base and VAT by the
  // one rule of a document's amounts (a dish at a shelf price charges that
  // price, its VAT the rest of it).
  std::vector<LineaComprobanteSri> sri;
  sri.reserve(lineas.size());
  for (const auto& d : lineas)
    sri.push_back({"", "", d.cantidad, d.precio_unitario, d.descuento, d.iva_porcentaje, std::nullopt, d.iva_incluido});
  auto orden = importes_documento(sri, 0);
  if (!orden) return fail(orden.error());
  const int64_t total = orden->total;
  const int64_t debe = total - abonos;
  if (total <= 0) return fail(TipoError::Invalido, "El pedido no tiene total para dividir (sin ítems)");
  if (debe <= 0) return fail(TipoError::Invalido, "Los abonos ya cubren el total del pedido: cóbrelo completo, sin dividir.");

  // Equal cents; the cents that do not divide evenly go one each to the
  // first parts, so no two parts differ by more than one.
  std::vector<int64_t> objetivo(n, debe / n);
  for (int64_t j = 0; j < debe % n; ++j) ++objetivo[j];
  objetivo[0] += abonos;

  // Each line's amount shared among the parts in proportion to what each
  // pays, by largest remainder: the shares of a line add up to what it
  // charged. A part left a cent over or under its amount by those roundings
  // takes or gives a cent of a line with one that is under or over.
  const size_t k = lineas.size();
  std::vector<int64_t> importe(k);
  std::vector<std::vector<int64_t>> parte(n, std::vector<int64_t>(k, 0));
  for (size_t i = 0; i < k; ++i) {
    importe[i] = orden->lineas[i].base_original + orden->lineas[i].iva;
    const auto cuotas = en_proporcion(importe[i], objetivo);
    for (int j = 0; j < n; ++j) parte[j][i] = cuotas[j];
  }
  auto desvio = [&](int j) {
    int64_t suma = 0;
    for (size_t i = 0; i < k; ++i) suma += parte[j][i];
    return suma - objetivo[j];
  };
  for (int sobra = 0; sobra < n; ++sobra)
    for (int falta = 0; falta < n && desvio(sobra) > 0; ++falta)
      for (size_t i = 0; i < k && desvio(sobra) > 0 && desvio(falta) < 0; ++i)
        while (parte[sobra][i] > 0 && desvio(sobra) > 0 && desvio(falta) < 0) {
          --parte[sobra][i];
          ++parte[falta][i];
        }

  // Each part's base at a rate: what it pays at that rate / (1 + rate), to
  // the cent below or above, so that the parts' bases add up to the rate's
  // (the cents above go to the largest remainders); its VAT the rest of what
  // it pays, which keeps it within a cent of its base x rate as the order's
  // is. The part's base at the rate is shared among its lines there in
  // proportion to what each charges.
  std::vector<std::vector<int64_t>> base(n, std::vector<int64_t>(k, 0));
  std::vector<bool> hecha(k, false);
  for (size_t i0 = 0; i0 < k; ++i0) {
    if (hecha[i0]) continue;
    std::vector<size_t> de_tarifa;
    int64_t base_tarifa = 0;
    for (size_t i = i0; i < k; ++i)
      if (!hecha[i] && misma_tarifa(lineas[i].iva_porcentaje, lineas[i0].iva_porcentaje)) {
        hecha[i] = true;
        de_tarifa.push_back(i);
        base_tarifa += orden->lineas[i].base_original;
      }
    const double tarifa = lineas[i0].iva_porcentaje > 0 ? lineas[i0].iva_porcentaje : 0.0;
    const __int128 divisor = 10000 + std::llround(tarifa * 100.0);
    std::vector<int64_t> suya(n, 0), restos(n, 0);
    int64_t dada = 0;
    for (int j = 0; j < n; ++j) {
      int64_t paga = 0;
      for (size_t i : de_tarifa) paga += parte[j][i];
      const __int128 num = static_cast<__int128>(paga) * 10000;
      suya[j] = static_cast<int64_t>(num / divisor);
      restos[j] = static_cast<int64_t>(num % divisor);
      dada += suya[j];
    }
    std::vector<int> orden_restos(n);
    for (int j = 0; j < n; ++j) orden_restos[j] = j;
    std::stable_sort(orden_restos.begin(), orden_restos.end(), [&](int a, int b) { return restos[a] > restos[b]; });
    for (int t = 0; dada < base_tarifa && t < n; ++t, ++dada) ++suya[orden_restos[t]];
    for (int t = n - 1; dada > base_tarifa && t >= 0; --t)
      if (suya[orden_restos[t]] > 0) --suya[orden_restos[t]], --dada;
    if (dada != base_tarifa) return fail(TipoError::Invalido, no_se_divide(n));
    for (int j = 0; j < n; ++j) {
      std::vector<int64_t> pesos;
      for (size_t i : de_tarifa) pesos.push_back(parte[j][i]);
      const auto bases = en_proporcion(suya[j], pesos);
      for (size_t t = 0; t < de_tarifa.size(); ++t) base[j][de_tarifa[t]] = bases[t];
    }
  }

  // Each part's share of a line's quantity, in the thousandths the stock is
  // kept in: in proportion to what it pays of the line, the part with the
  // most of it taking the rest, so that the shares add up to the line's
  // quantity exactly.
  std::vector<std::vector<double>> cantidad(n, std::vector<double>(k, 0));
  for (size_t i = 0; i < k; ++i) {
    int mayor = -1;
    for (int j = 0; j < n; ++j)
      if (parte[j][i] > 0 && (mayor < 0 || parte[j][i] > parte[mayor][i])) mayor = j;
    if (mayor < 0) continue;
    double resto_cantidad = lineas[i].cantidad;
    for (int j = 0; j < n; ++j) {
      if (j == mayor || parte[j][i] <= 0) continue;
      const double ideal = lineas[i].cantidad * static_cast<double>(parte[j][i]) / static_cast<double>(importe[i]);
      cantidad[j][i] = std::max(round_to(ideal, 3), ventas::kCantidadMinimaVenta);
      resto_cantidad -= cantidad[j][i];
    }
    cantidad[mayor][i] = round_to(resto_cantidad, 3);
  }

  std::vector<ParteCuenta> partes(n);
  for (int j = 0; j < n; ++j) {
    auto& p = partes[j];
    for (size_t i = 0; i < k; ++i) {
      // A line that charges nothing goes whole with the first part.
      const bool sin_importe = importe[i] <= 0;
      if (parte[j][i] <= 0 && !(sin_importe && j == 0)) continue;
      VentaDetalle d = lineas[i];
      if (!sin_importe) {
        if (parte[j][i] < importe[i]) {
          if (!(cantidad[j][i] >= ventas::kCantidadMinimaVenta)) return fail(TipoError::Invalido, no_se_divide(n));
          d.cantidad = cantidad[j][i];
        }
        d.base_parte = base[j][i];
        d.iva_parte = parte[j][i] - base[j][i];
        if (*d.iva_parte < 0) return fail(TipoError::Invalido, no_se_divide(n));
      }
      d.subtotal = de_centavos(base[j][i]);
      p.lineas.push_back(std::move(d));
    }
    p.total_venta = p.lineas.empty() ? 0 : a_centavos(ventas::calcular_totales(p.lineas, 0).total);
    p.abono = j == 0 ? abonos : 0;
    p.a_pagar = p.total_venta - p.abono;
    if (p.a_pagar < 0 || p.total_venta != objetivo[j]) return fail(TipoError::Invalido, no_se_divide(n));
  }
  return partes;
}

}  // namespace pos::restaurante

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

// Which lines go by whole units, and how many of each such line each part
// takes.
struct UnidadesEnteras {
  std::vector<bool> entera;                  // by line
  std::vector<std::vector<int64_t>> de_parte;  // by line, the units of each part
};

// The units of the lines told by serial dealt to the parts, dearest first,
// each to the part that pays least so far (ties to the earlier part), part 1
// starting below the others by the advances it carries. A line counts only
// when its quantity is whole and each unit charges at least a cent, so that
// every unit given to a part is charged with it; any other line of such a
// product is shared as the rest are, and its sale refuses it for its
// serials.
UnidadesEnteras unidades_por_serie(const std::vector<VentaDetalle>& lineas, const std::vector<int64_t>& importe,
                                   const std::vector<bool>& por_serie, int64_t abonos, int n) {
  const size_t k = lineas.size();
  UnidadesEnteras u{std::vector<bool>(k, false), std::vector<std::vector<int64_t>>(k, std::vector<int64_t>(n, 0))};
  struct Unidad {
    size_t linea;
    double precio;
  };
  std::vector<Unidad> todas;
  for (size_t i = 0; i < k && i < por_serie.size(); ++i) {
    if (!por_serie[i]) continue;
    const double q = std::round(lineas[i].cantidad);
    if (std::fabs(lineas[i].cantidad - q) > 1e-9 || q < 1 || static_cast<double>(importe[i]) < q) continue;
    u.entera[i] = true;
    for (int64_t t = 0; t < static_cast<int64_t>(q); ++t) todas.push_back({i, static_cast<double>(importe[i]) / q});
  }
  std::stable_sort(todas.begin(), todas.end(), [](const Unidad& a, const Unidad& b) { return a.precio > b.precio; });
  std::vector<double> carga(n, 0);
  carga[0] = -static_cast<double>(abonos);
  for (const auto& un : todas) {
    const int j = static_cast<int>(std::min_element(carga.begin(), carga.end()) - carga.begin());
    ++u.de_parte[un.linea][j];
    carga[j] += un.precio;
  }
  return u;
}

// What each part pays of `debe` cents when part j already pays `propia[j]`
// for units that cannot be cut: the level that shares the rest equally (the
// cents that do not divide going one each to the first parts), a part whose
// own units lie above it paying just those.
std::vector<int64_t> nivelar(int64_t debe, const std::vector<int64_t>& propia) {
  const int n = static_cast<int>(propia.size());
  std::vector<bool> fija(n, false);
  for (;;) {
    int64_t resto = debe;
    int64_t libres = 0;
    for (int j = 0; j < n; ++j) {
      if (fija[j]) resto -= propia[j];
      else ++libres;
    }
    const int64_t cada = resto >= 0 ? resto / libres : -((-resto + libres - 1) / libres);
    int mayor = -1;
    for (int j = 0; j < n; ++j)
      if (!fija[j] && propia[j] > cada && (mayor < 0 || propia[j] > propia[mayor])) mayor = j;
    if (mayor >= 0 && libres > 1) {
      fija[mayor] = true;
      continue;
    }
    std::vector<int64_t> paga(n);
    int64_t extra = resto - cada * libres;
    for (int j = 0; j < n; ++j) {
      if (fija[j]) {
        paga[j] = propia[j];
        continue;
      }
      paga[j] = cada + (extra > 0 ? 1 : 0);
      if (extra > 0) --extra;
    }
    return paga;
  }
}

}  // namespace

Result<std::vector<ParteCuenta>> repartir_cuenta(const std::vector<VentaDetalle>& lineas, int64_t abonos, int n,
                                                 const std::vector<bool>& por_serie) {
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

  const size_t k = lineas.size();
  std::vector<int64_t> importe(k);
  for (size_t i = 0; i < k; ++i) importe[i] = orden->lineas[i].base_original + orden->lineas[i].iva;
  std::vector<std::vector<int64_t>> parte(n, std::vector<int64_t>(k, 0));

  // Units told by serial go whole to a part: a part's sale sells each of them
  // with its serial, and half a unit has none. Dearest first, each unit goes
  // to the part that pays least so far for such units (part 1 counting the
  // advances it carries as paid), so they spread one to a part before any
  // part takes a second. Each part's share of such a line is its units' share
  // of what the line charges.
  const auto unidades = unidades_por_serie(lineas, importe, por_serie, abonos, n);
  std::vector<int64_t> propia(n, 0);
  propia[0] = -abonos;
  for (size_t i = 0; i < k; ++i) {
    if (!unidades.entera[i]) continue;
    const auto cuotas = en_proporcion(importe[i], unidades.de_parte[i]);
    for (int j = 0; j < n; ++j) {
      parte[j][i] = cuotas[j];
      propia[j] += cuotas[j];
    }
  }

  // What each part pays: equal cents, the cents that do not divide evenly
  // going one each to the first parts, so no two parts differ by more than
  // one. A part whose whole units cost more than an equal part pays just
  // those units (it takes nothing of the rest), and the rest is shared
  // equally among the others: splitting a bill with a speaker of 30.00 and
  // 10.00 of dishes in two, one guest pays the speaker and the other the
  // dishes. So every guest pays an equal part unless a unit that cannot be
  // cut costs more than that.
  const auto pagan = nivelar(debe, propia);
  std::vector<int64_t> objetivo(n), hueco(n);
  for (int j = 0; j < n; ++j) {
    if (pagan[j] < 0 || pagan[j] < propia[j]) return fail(TipoError::Invalido, no_se_divide(n));
    objetivo[j] = pagan[j] + (j == 0 ? abonos : 0);
    hueco[j] = pagan[j] - propia[j];
  }

  // Each other line's amount shared among the parts in proportion to what
  // each still pays after its whole units, by largest remainder: the shares
  // of a line add up to what it charged. A part left a cent over or under its
  // amount by those roundings takes or gives a cent of such a line with one
  // that is under or over.
  for (size_t i = 0; i < k; ++i) {
    if (unidades.entera[i]) continue;
    const auto cuotas = en_proporcion(importe[i], hueco);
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
        while (!unidades.entera[i] && parte[sobra][i] > 0 && desvio(sobra) > 0 && desvio(falta) < 0) {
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
    const __int128 divisor = centesimas_de_tarifa(lineas[i0].iva_porcentaje);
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
  // quantity exactly. A line told by serial sells the units the part took.
  std::vector<std::vector<double>> cantidad(n, std::vector<double>(k, 0));
  for (size_t i = 0; i < k; ++i) {
    if (unidades.entera[i]) {
      for (int j = 0; j < n; ++j) cantidad[j][i] = static_cast<double>(unidades.de_parte[i][j]);
      continue;
    }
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
      if (unidades.entera[i] ? cantidad[j][i] <= 0 : parte[j][i] <= 0 && !(sin_importe && j == 0)) continue;
      VentaDetalle d = lineas[i];
      if (!sin_importe) {
        if (unidades.entera[i]) {
          d.cantidad = cantidad[j][i];
        } else if (parte[j][i] < importe[i]) {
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

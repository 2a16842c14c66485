/*
 * Checks a finished ATS report against a long list of rules and returns what it finds as a list of
 * Spanish messages, each marked as an error or a notice. One pass object reads the report without
 * changing it: the header and totals first, then purchases, sales, establishments and voided
 * documents. Nothing stops at the first problem, so one run reports on every section. Amounts are
 * turned into whole cents before they are compared, which keeps equality tests exact. Keys seen so
 * far are carried from row to row to catch repeated sales and voided documents.
 */
#include "contabilidad/ats_reglas.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <set>

#include "reglas/identificacion.hpp"
#include "sri/documento_proveedor.hpp"
#include "sri/importes.hpp"
#include "util/fecha_local.hpp"
#include "util/money.hpp"

namespace pos {

namespace {

// The digit test comes first because from_chars alone would accept a leading minus. Leading zeros
// are fine, so "007" gives 7. Empty text and a number too large for int both give nullopt.
std::optional<int> entero(std::string_view s) {
  int v = 0;
  if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// Both length limits are inclusive. It works on the text, so it can judge codes far too long for
// entero, such as a 49-digit authorisation.
bool solo_digitos(std::string_view s, std::size_t min, std::size_t max) {
  return s.size() >= min && s.size() <= max && s.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string importe(int64_t centavos) { return dos_decimales(de_centavos(centavos)); }

// The authority's payment forms (its table 13).
constexpr std::array<std::string_view, 8> kFormasPago = {"01", "15", "16", "17", "18", "19", "20", "21"};
// The shares of VAT a withholding takes (its table 11), in percent.
constexpr std::array<int, 6> kPorcentajesRetencionIva = {10, 20, 30, 50, 70, 100};
// The documents the business issues and may void.
constexpr std::array<std::string_view, 6> kAnulables = {"01", "03", "04", "05", "06", "07"};

// Whether `iva` is the VAT of `base` at one of the authority's taxed rates,
// within what the row's `documentos` allow: the authority authorises each
// document whose VAT is within a cent of its base x rate, so a row adding up
// n documents may stand n cents off the rate of its summed base.
bool iva_de_alguna_tarifa(int64_t base, int64_t iva, uint64_t documentos) {
  // A count of 0 is treated as one document, so the tolerance is never below one cent. A row of 3
  // documents may be 3 cents off.
  const int64_t tolerancia = static_cast<int64_t>(std::max<uint64_t>(documentos, 1));
  for (double t : tarifas_iva_gravadas())
    if (std::llabs(iva_de_base(base, t) - iva) <= tolerancia) return true;
  return false;
}

// Runs one check of one report. It keeps a reference to the report, which must outlive it, and
// gathers observations in out_. It is meant for a single use, since revisar gives that list away.
class Revision {
 public:
  // periodo_ stays empty when year or month is not a plain number or the month is outside 1 to 12.
  // The day is set to 0 because only year and month are compared.
  explicit Revision(const AtsInforme& r) : r_(r) {
    const auto anio = entero(r.Anio), mes = entero(r.Mes);
    if (anio && mes && *mes >= 1 && *mes <= 12) periodo_ = {*anio, *mes, 0};
  }

  // Callable only on an expiring object, because it moves the result out. The order of calls is
  // the order of the messages. Each set lives outside its loop so that duplicates are found across
  // all rows, not within one.
  std::vector<ObservacionAts> revisar() && {
    cabecera();
    for (const auto& c : r_.compras) compra(c);
    std::set<std::string> claves;
    for (const auto& v : r_.ventas) venta(v, claves);
    establecimientos();
    std::set<std::string> anulados;
    for (const auto& a : r_.anulados) anulado(a, anulados);
    return std::move(out_);
  }

 private:
  void error(std::string t) { out_.push_back({true, std::move(t)}); }
  void aviso(std::string t) { out_.push_back({false, std::move(t)}); }

  void cabecera() {
    if (auto e = ruc_del_negocio_invalido(r_.IdInformante))
      error(*e + " Corríjalo en Configuración antes de generar el ATS.");
    const std::string nombre = nombre_ats(r_.razonSocial);
    // The length is taken after nombre_ats has worked on the name, so a name that looks long
    // enough in the settings can still fall short here.
    if (nombre.size() < 5)
      error(fmt::format("El nombre del negocio queda como '{}' sin tildes ni signos, y el SRI pide al menos 5 letras "
                        "o números. Escriba la razón social completa en Configuración.",
                        nombre));
    // The empty test must stay first, as the year is read through the optional. The message quotes
    // the report's raw texts because there may be no parsed period to show.
    if (!periodo_ || periodo_->anio < 2000)
      error(fmt::format("El período {}/{} no es un mes válido desde el año 2000.", r_.Mes, r_.Anio));
    if (r_.codigoOperativo != "IVA") error("El código operativo del ATS debe ser IVA.");
    const auto n = entero(r_.numEstabRuc);
    // The text must have three characters and match the number of entries: "002" with two entries
    // passes, while "2" fails on its length. The test for an unreadable number comes before its
    // value is used.
    if (r_.numEstabRuc.size() != 3 || !n || *n == 0 || *n != static_cast<int>(r_.ventasEstablecimiento.size()))
      error(fmt::format("El número de establecimientos ({}) debe ser mayor que 000 y el de los establecimientos "
                        "declarados ({}).",
                        r_.numEstabRuc, r_.ventasEstablecimiento.size()));
    // Each amount is rounded to cents before it is added, so the totals can be compared with no
    // margin. VAT and ICE are not part of the sales total.
    int64_t filas = 0, por_establecimiento = 0;
    for (const auto& v : r_.ventas) filas += a_centavos(v.baseNoGraIva) + a_centavos(v.baseImponible) + a_centavos(v.baseImpGrav);
    for (const auto& e : r_.ventasEstablecimiento) por_establecimiento += a_centavos(e.ventasEstab);
    const int64_t total = a_centavos(r_.totalVentas);
    if (total != filas)
      error(fmt::format("El total de ventas ({}) no es la suma de las bases de las filas de ventas ({}).",
                        importe(total), importe(filas)));
    // Only an excess is an error. With a total of 500.00, establishments adding up to 480.00 pass
    // without a message.
    if (por_establecimiento > total)
      error(fmt::format("Las ventas por establecimiento ({}) pasan del total de ventas ({}).",
                        importe(por_establecimiento), importe(total)));
  }

  // A date of a document: a day of the calendar, else why not.
  std::optional<DiaAts> dia(const std::string& fecha, const std::string& que, const std::string& de) {
    // A bad date is reported here once and comes back empty, so callers skip the comparisons that
    // need it instead of adding follow-on errors.
    auto d = leer_dia_ats(fecha);
    if (!d) error(fmt::format("{}: la {} '{}' no es una fecha del calendario. Corrija la fecha del documento.", de, que, fecha));
    return d;
  }

  void no_negativos(const std::string& de, std::initializer_list<std::pair<const char*, double>> importes) {
    for (const auto& [campo, v] : importes)
      if (a_centavos(v) < 0)
        error(fmt::format("{}: el valor {} es negativo ({}); el ATS solo admite valores positivos.", de, campo,
                          importe(a_centavos(v))));
  }

  void compra(const AtsCompra& c) {
    // The two branches differ in kind, so the result is a temporary string, and binding it to a
    // const reference keeps it alive until the method ends.
    const std::string& de = c.referencia.empty() ? c.tipoComprobante + " " + c.establecimiento + "-" + c.puntoEmision +
                                                       "-" + c.secuencial
                                                 : c.referencia;
    const auto registro = dia(c.fechaRegistro, "fecha de registro", de);
    const auto emision = dia(c.fechaEmision, "fecha de emisión", de);
    // The month is decided by the registration date, not the issue date: a purchase issued on
    // 30/04 and registered on 02/05 belongs to May. An unreadable period is left to the header
    // check.
    if (registro && periodo_ && (registro->anio != periodo_->anio || registro->mes != periodo_->mes))
      error(fmt::format("{}: su fecha de registro ({}) no es del mes declarado.", de, c.fechaRegistro));
    if (registro && emision)
      if (auto e = sri::emision_de_proveedor_invalida({emision->anio, emision->mes, emision->dia},
                                                      {registro->anio, registro->mes, registro->dia}, c.fechaEmision,
                                                      c.fechaRegistro))
        error(de + ": " + *e);
    // A purchase with no authorisation is checked as empty text, so the called rule decides what
    // that means.
    if (auto e = sri::autorizacion_de_proveedor_invalida(c.autorizacion.value_or(""))) error(de + ": " + *e);
    if (auto e = sri::identificacion_de_proveedor_invalida(c.tpIdProv, c.idProv)) error(de + ": " + *e);
    for (const auto& [campo, v] : {std::pair{"establecimiento", &c.establecimiento}, {"punto de emisión", &c.puntoEmision}})
      if (!solo_digitos(*v, 3, 3) || *v == "000")
        error(fmt::format("{}: el {} del número ('{}') debe ser de 001 a 999. Corrija el número del documento.", de,
                          campo, *v));
    no_negativos(de, {{"baseNoGraIva", c.baseNoGraIva}, {"baseImponible", c.baseImponible},
                      {"baseImpGrav", c.baseImpGrav}, {"baseImpExe", c.baseImpExe}, {"montoIce", c.montoIce},
                      {"montoIva", c.montoIva}});

    // The sum of the four bases, without VAT or ICE. It serves the payment-form threshold, the
    // ceiling for ICE and the comparison with the income tax withholdings.
    const int64_t bases = a_centavos(c.baseNoGraIva) + a_centavos(c.baseImponible) + a_centavos(c.baseImpGrav) +
                          a_centavos(c.baseImpExe);
    const int64_t grav = a_centavos(c.baseImpGrav), iva = a_centavos(c.montoIva), ice = a_centavos(c.montoIce);
    const bool nota_credito = c.tipoComprobante == "04";
    // The threshold is in cents and strict: exactly 1000.00 needs no payment form, but bases of
    // 900.00 plus VAT of 135.00 make 1035.00 and do.
    if (!nota_credito && bases + iva + ice > 100000 && c.formaPago.empty())
      error(fmt::format("{}: pasa de USD 1.000,00 y no tiene forma de pago. Indique cómo se pagó.", de));
    if (nota_credito && !c.formaPago.empty())
      error(fmt::format("{}: una nota de crédito no lleva forma de pago.", de));
    if (!c.formaPago.empty() && std::find(kFormasPago.begin(), kFormasPago.end(), c.formaPago) == kFormasPago.end())
      error(fmt::format("{}: la forma de pago '{}' no es del SRI.", de, c.formaPago));
    // VAT above its base is an error; a VAT that merely fits no rate is a notice. With a taxed
    // base of 0, any positive VAT lands in the first branch. A purchase is one document, hence the
    // one-cent tolerance.
    if (iva > grav)
      error(fmt::format("{}: el IVA ({}) pasa de la base gravada ({}). Revise los valores del documento.", de,
                        importe(iva), importe(grav)));
    else if (grav > 0 && !iva_de_alguna_tarifa(grav, iva, 1))
      aviso(fmt::format("{}: el IVA ({}) no corresponde a la base gravada ({}) en ninguna tarifa.", de, importe(iva),
                        importe(grav)));
    if (ice > bases)
      error(fmt::format("{}: el ICE ({}) pasa de la suma de las bases ({}).", de, importe(ice), importe(bases)));

    // What was withheld of the VAT, share by share.
    const std::pair<int, double> retenido[] = {{10, c.valRetBien10},     {20, c.valRetServ20},
                                               {30, c.valorRetBienes},   {50, c.valRetServ50},
                                               {70, c.valorRetServicios}, {100, c.valRetServ100}};
    int64_t suma_ret = 0;
    for (const auto& [pct, v] : retenido) {
      const int64_t cv = a_centavos(v);
      suma_ret += cv;
      if (cv < 0) error(fmt::format("{}: una retención de IVA del {} % es negativa.", de, pct));
      // Each share is measured against the whole VAT. With VAT of 15.00, the 30 % share should be
      // 4.50; if only 10.00 of that VAT was for goods, 3.00 was withheld and a notice appears,
      // which is why this is not an error. Zero shares are skipped, or every unused percentage
      // would be reported.
      if (cv != 0 && cv != a_centavos(de_centavos(iva) * pct / 100.0))
        aviso(fmt::format("{}: la retención de IVA del {} % ({}) no es el {} % del IVA ({}).", de, pct, importe(cv),
                          pct, importe(iva)));
    }
    // Shares that are each below the VAT can exceed it together: on VAT of 10.00, 7.00 and 5.00
    // add up to 12.00.
    if (suma_ret > iva)
      error(fmt::format("{}: las retenciones de IVA ({}) pasan del IVA de la compra ({}). Revise el comprobante de "
                        "retención.", de, importe(suma_ret), importe(iva)));

    int64_t base_air = 0;
    for (const auto& a : c.air) {
      const int64_t b = a_centavos(a.baseImpAir), v = a_centavos(a.valRetAir);
      base_air += b;
      if (b < 0 || v < 0) error(fmt::format("{}: la retención de renta {} tiene valores negativos.", de, a.codRetAir));
      // At most one of these two messages is given per line. A base of 200.00 at 1.75 % should
      // give 3.50; another amount up to 200.00 is a notice, and more than that an error.
      if (v > b)
        error(fmt::format("{}: la retención de renta {} ({}) pasa de su base ({}).", de, a.codRetAir, importe(v),
                          importe(b)));
      else if (v != a_centavos(de_centavos(b) * a.porcentajeAir / 100.0))
        aviso(fmt::format("{}: la retención de renta {} ({}) no es el {} % de su base ({}).", de, a.codRetAir,
                          importe(v), a.porcentajeAir, importe(b)));
    }
    // A purchase without income tax withholdings is left alone; without the empty test its base of
    // 0 would count as too small.
    if (!c.air.empty() && base_air > bases)
      error(fmt::format("{}: la base de las retenciones de renta ({}) pasa de la suma de las bases ({}).", de,
                        importe(base_air), importe(bases)));
    else if (!c.air.empty() && base_air < bases)
      aviso(fmt::format("{}: la base de las retenciones de renta ({}) es menor que la suma de las bases ({}).", de,
                        importe(base_air), importe(bases)));

    // Adds the five presence flags as 0 or 1, so only none or all five is accepted.
    const int presentes = c.estabRetencion1.has_value() + c.ptoEmiRetencion1.has_value() +
                          c.secRetencion1.has_value() + c.autRetencion1.has_value() + c.fechaEmiRet1.has_value();
    if (presentes != 0 && presentes != 5)
      error(fmt::format("{}: el comprobante de retención está incompleto (establecimiento, punto, secuencial, "
                        "autorización y fecha van juntos).", de));
    // Called just for its message: the date must exist in the calendar, but it is not compared
    // with the declared month.
    if (c.fechaEmiRet1) dia(*c.fechaEmiRet1, "fecha del comprobante de retención", de);
  }

  void venta(const AtsVenta& v, std::set<std::string>& claves) {
    const std::string de = fmt::format("Ventas a {} (comprobante {})", v.idCliente, v.tipoComprobante);
    // The emission type is part of the key, so the same customer and document type may appear once
    // as E and once as F. The separators keep neighbouring fields from running together.
    if (!claves.insert(v.tpIdCliente + "|" + v.idCliente + "|" + v.tipoComprobante + "|" + v.tipoEmision).second)
      error(de + ": el cliente aparece dos veces con el mismo tipo de comprobante.");
    const bool consumidor = v.tpIdCliente == "07";
    // Comparing the two conditions catches both mismatches: type 07 with another identification,
    // and that identification under another type.
    if (consumidor != (v.idCliente == kRucConsumidorFinal))
      error(de + ": consumidor final va con el tipo 07 y la identificación 9999999999999.");
    if (consumidor && v.parteRelVtas) error(de + ": el consumidor final no lleva parte relacionada.");
    if (!consumidor && !v.parteRelVtas) error(de + ": falta indicar si el cliente es parte relacionada.");
    const bool pasaporte = v.tpIdCliente == "06";
    if (!pasaporte && (v.tipoCliente || v.denoCli))
      error(de + ": el tipo y el nombre del cliente solo van con pasaporte.");
    if (pasaporte && !v.tipoCliente) error(de + ": un cliente con pasaporte lleva su tipo (persona natural o sociedad).");
    if (v.tipoEmision != "E" && v.tipoEmision != "F")
      error(fmt::format("{}: tipo de emisión '{}' no válido (E electrónica, F física).", de, v.tipoEmision));
    no_negativos(de, {{"baseNoGraIva", v.baseNoGraIva}, {"baseImponible", v.baseImponible},
                      {"baseImpGrav", v.baseImpGrav}, {"montoIva", v.montoIva}, {"montoIce", v.montoIce},
                      {"valorRetIva", v.valorRetIva}, {"valorRetRenta", v.valorRetRenta}});
    const bool nota_credito = v.tipoComprobante == "04";
    if (nota_credito && !v.formasPago.empty()) error(de + ": una nota de crédito no lleva forma de pago.");
    // Unlike purchases, sales have no minimum amount here: every row other than a credit note
    // needs at least one payment form.
    if (!nota_credito && v.formasPago.empty()) error(de + ": falta la forma de pago.");
    std::set<std::string> vistas;
    for (const auto& f : v.formasPago) {
      if (!vistas.insert(f).second) error(fmt::format("{}: la forma de pago {} aparece dos veces.", de, f));
      if (std::find(kFormasPago.begin(), kFormasPago.end(), f) == kFormasPago.end())
        error(fmt::format("{}: la forma de pago '{}' no es del SRI.", de, f));
    }
    const int64_t grav = a_centavos(v.baseImpGrav), iva = a_centavos(v.montoIva);
    // The row may add up many documents, so its count widens the tolerance. Rows with no taxed
    // base are not checked.
    if (grav > 0 && !iva_de_alguna_tarifa(grav, iva, v.numeroComprobantes))
      aviso(fmt::format("{}: el IVA ({}) no corresponde a la base gravada ({}) en ninguna tarifa.", de, importe(iva),
                        importe(grav)));
    const int64_t ret = a_centavos(v.valorRetIva);
    // The row holds one withheld figure without its percentage, so each is tried in turn. On VAT
    // of 12.00, 8.40 matches 70 %. A sum of different percentages may match none, and so this is
    // only a notice.
    if (ret != 0 && std::none_of(kPorcentajesRetencionIva.begin(), kPorcentajesRetencionIva.end(),
                                 [&](int p) { return ret == a_centavos(de_centavos(iva) * p / 100.0); }))
      aviso(fmt::format("{}: la retención de IVA recibida ({}) no es ningún porcentaje del SRI del IVA ({}).", de,
                        importe(ret), importe(iva)));
  }

  void establecimientos() {
    std::set<std::string> vistos;
    for (const auto& e : r_.ventasEstablecimiento) {
      if (!solo_digitos(e.codEstab, 3, 3) || e.codEstab == "000")
        error(fmt::format("El establecimiento '{}' no es válido (001 a 999). Corrija su código en Configuración.",
                          e.codEstab));
      if (!vistos.insert(e.codEstab).second) error(fmt::format("El establecimiento {} aparece dos veces.", e.codEstab));
    }
  }

  void anulado(const AtsAnulado& a, std::set<std::string>& claves) {
    const std::string de = a.referencia.empty()
                               ? fmt::format("Anulado {} {}-{}-{}", a.tipoComprobante, a.establecimiento,
                                             a.puntoEmision, a.secuencialInicio)
                               : a.referencia;
    if (std::find(kAnulables.begin(), kAnulables.end(), a.tipoComprobante) == kAnulables.end())
      error(fmt::format("{}: el tipo de comprobante {} no se declara como anulado.", de, a.tipoComprobante));
    if (!solo_digitos(a.establecimiento, 3, 3) || a.establecimiento == "000" || !solo_digitos(a.puntoEmision, 3, 3) ||
        a.puntoEmision == "000")
      error(fmt::format("{}: establecimiento y punto de emisión deben ser de 001 a 999.", de));
    // Presence is tested before the value is read. The length limits accept from 3 to 49 digits.
    if (!a.autorizacion || !solo_digitos(*a.autorizacion, 3, 49))
      error(fmt::format("{}: falta su número de autorización.", de));
    // Equal ends are valid and stand for a single document. A number too large for int counts as
    // unreadable and gives the same error.
    const auto ini = entero(a.secuencialInicio), fin = entero(a.secuencialFin);
    if (!ini || !fin || *ini > *fin) error(fmt::format("{}: el rango de secuenciales no es válido.", de));
    // The end of the range is left out of the key, so two entries with the same start are
    // duplicates even if their ends differ.
    if (!claves
             .insert(a.tipoComprobante + "|" + a.establecimiento + "|" + a.puntoEmision + "|" +
                     a.autorizacion.value_or("") + "|" + a.secuencialInicio)
             .second)
      error(de + ": aparece dos veces entre los anulados.");
  }

  const AtsInforme& r_;
  // Empty when the report's month could not be read; whoever uses it must test it first.
  std::optional<DiaAts> periodo_;
  std::vector<ObservacionAts> out_;
};

}  // namespace

// Takes exactly "DD/MM/YYYY" with zeros in place. The month is checked before dias_del_mes is
// asked for its length, so that call only gets 1 to 12. "29/02/2024" gives {2024, 2, 29}, while
// "29/02/2023" gives nullopt.
std::optional<DiaAts> leer_dia_ats(std::string_view s) {
  if (s.size() != 10 || s[2] != '/' || s[5] != '/') return std::nullopt;
  const auto d = entero(s.substr(0, 2)), m = entero(s.substr(3, 2)), a = entero(s.substr(6, 4));
  if (!d || !m || !a || *m < 1 || *m > 12 || *d < 1 || *d > dias_del_mes(*a, *m)) return std::nullopt;
  return DiaAts{*a, *m, *d};
}

// The temporary object lasts until the end of this statement, and the list is moved out of it, so
// the result keeps no tie to the report.
std::vector<ObservacionAts> revisar_ats(const AtsInforme& informe) { return Revision(informe).revisar(); }

}  // namespace pos

// The ATS of one month, read from the database under one lock and written by
// generar_xml_ats. Amounts are summed as they are stored and rounded only
// when the XML prints them.
#include "contabilidad/ats.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <vector>

#include "app/ajustes.hpp"
#include "contabilidad/ats_reglas.hpp"
#include "contabilidad/ats_xml.hpp"
#include "db/compras_declaradas.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "reglas/documentos_sin_decidir.hpp"
#include "sri/codigos_retencion.hpp"
#include "sri/documento_proveedor.hpp"
#include "sri/factura_venta.hpp"
#include "util/fecha_local.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos {

namespace {

struct GenerarAtsArgs {
  int32_t anio{};
  int32_t mes{};
  POS_RECORD(GenerarAtsArgs, POS_ALL, POS_REQ(anio), POS_REQ(mes))
};

struct ResultadoAts {
  std::string xml;
  std::string anio;
  std::string mes;
  uint32_t total_compras = 0;
  uint32_t total_ventas = 0;
  uint32_t total_anulados = 0;
  double valor_ventas = 0;
  // What the authority may question without refusing the file, for the
  // person to review.
  std::vector<std::string> avisos;
  POS_RECORD(ResultadoAts, POS_ALL, POS_REQ(xml), POS_REQ(anio), POS_REQ(mes), POS_REQ(total_compras),
             POS_REQ(total_ventas), POS_REQ(total_anulados), POS_REQ(valor_ventas), POS_REQ(avisos))
};

std::vector<std::string> partir(std::string_view s, char sep) {
  std::vector<std::string> piezas;
  for (;;) {
    const auto p = s.find(sep);
    piezas.emplace_back(s.substr(0, p));
    if (p == std::string_view::npos) return piezas;
    s.remove_prefix(p + 1);
  }
}

// A document's sequence number without its leading zeros; "1" when nothing is left.
std::string secuencial_sin_ceros(const std::string& s) {
  const auto p = s.find_first_not_of('0');
  return p == std::string::npos ? "1" : s.substr(p);
}

std::string dia_texto(int anio, int mes, int dia) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", anio, mes, dia);
  return buf;
}

// The VAT withheld on a purchase lands in the field of its rate: 10 and 20 %
// (goods and services of the 2020s resolutions), 30 % goods, 50 %, 70 %
// services and 100 %. A rate of none of these goes by its range as before:
// 99 or more to 100 %, 65 or more to services, the rest to goods.
void sumar_retencion_iva(AtsCompra& c, double porcentaje, double valor) {
  const long tasa = std::lround(porcentaje);
  const bool exacta = std::fabs(porcentaje - static_cast<double>(tasa)) < 1e-6;
  if (exacta && tasa == 10) c.valRetBien10 += valor;
  else if (exacta && tasa == 20) c.valRetServ20 += valor;
  else if (exacta && tasa == 50) c.valRetServ50 += valor;
  else if (porcentaje >= 99) c.valRetServ100 += valor;
  else if (porcentaje >= 65) c.valorRetServicios += valor;
  else c.valorRetBienes += valor;
}

// The voucher of a purchase line from its row (number, establishment,
// point, secuencial, authorisation, emission date): the parts it keeps, else
// those of its number "EEE-PPP-secuencial". Left out when a part is missing.
void identificar_retencion(AtsCompra& a, const Stmt& st) {
  const auto numero = partir(st.opt_text(0).value_or(""), '-');
  auto parte = [&](int col, std::size_t i) -> std::string {
    std::string v = recortar_blancos(st.opt_text(col).value_or(""));
    if (v.empty() && numero.size() == 3) v = recortar_blancos(numero[i]);
    return v;
  };
  const std::string estab = parte(1, 0), pto = parte(2, 1), sec = parte(3, 2);
  const std::string aut = recortar_blancos(st.opt_text(4).value_or(""));
  const std::string fecha = st.opt_text(5).value_or("");
  auto digitos = [](const std::string& x, std::size_t n) {
    return x.size() == n && x.find_first_not_of("0123456789") == std::string::npos;
  };
  if (!digitos(estab, 3) || !digitos(pto, 3) || sec.empty() || sec.size() > 9 ||
      sec.find_first_not_of("0123456789") != std::string::npos || aut.size() < 3 || fecha.size() < 10)
    return;
  a.estabRetencion1 = estab;
  a.ptoEmiRetencion1 = pto;
  a.secRetencion1 = secuencial_sin_ceros(sec);
  a.autRetencion1 = aut;
  a.fechaEmiRet1 = formatear_fecha_ats(fecha);
}

// Customer identification types: final consumer 07, passport 06, cédula 05,
// RUC 04; unknown ones by the length of the number.
std::string tipo_id_cliente(const std::optional<std::string>& tipo, const std::string& id) {
  if (id == kConsumidorFinal) return "07";
  if (tipo == "PASAPORTE") return "06";
  if (tipo == "CEDULA") return "05";
  if (tipo == "RUC") return "04";
  return id.size() == 10 ? "05" : id.size() == 13 ? "04" : "06";
}

std::string tipo_comprobante_compra(std::string_view tipo) {
  if (tipo == "NOTA_VENTA") return "12";
  if (tipo == "NOTA_DEBITO") return "05";
  if (tipo == "NOTA_CREDITO") return "04";
  if (tipo == "LIQUIDACION_COMPRA") return "03";
  return "01";
}

// The period is compared on the day of each stored date; the text range in
// front of it lets the date index pick the month's rows only.
struct Periodo {
  std::string desde;      // first day
  std::string hasta;      // last day
  std::string siguiente;  // first day of the next month
};

// A document's number "EEE-PPP-secuencial" in its three parts; nothing when
// it does not split so.
struct NumeroDocumento {
  std::string estab, pto, sec;
};
std::optional<NumeroDocumento> partir_numero(const std::optional<std::string>& numero) {
  if (!numero) return std::nullopt;
  auto p = partir(recortar_blancos(*numero), '-');
  if (p.size() != 3) return std::nullopt;
  return NumeroDocumento{p[0], p[1], p[2]};
}

// An amount as the report carries it: to the cent, halves up.
double centavos(double v) { return round_cents(v); }

// The authorisation of a supplier's document: the access key, else the one
// typed when it was entered.
std::optional<std::string> autorizacion_de(std::initializer_list<std::optional<std::string>> candidatas) {
  for (const auto& c : candidatas)
    if (c && sri::autorizacion_de_comprobante_valida(recortar_blancos(*c))) return recortar_blancos(*c);
  return std::nullopt;
}

// Withholdings issued on the purchase `compra_id` by vouchers the authority
// authorised and that were not annulled since: their VAT shares, income-tax
// lines and the first voucher's identification. A code outside the
// authority's table is named in `invalidas`.
void leer_retenciones(Conn& c, int64_t compra_id, AtsCompra& a, std::vector<std::string>& invalidas) {
  auto lineas = c.prepare(R"(
      SELECT red.tipo, red.codigo_sri, red.base_imponible, red.porcentaje, red.valor
        FROM retencion_emitida_detalles red JOIN retenciones_emitidas re ON red.retencion_id = re.id
       WHERE re.compra_id = ?1 AND re.anulada = 0 AND re.estado_sri = 'AUTORIZADA'
       ORDER BY re.id, red.id)");
  lineas.bind(1, compra_id);
  while (lineas.step()) {
    if (lineas.is_null(0) || lineas.is_null(1) || lineas.is_null(2) || lineas.is_null(3) || lineas.is_null(4))
      continue;
    const std::string tipo = a_mayusculas(lineas.text(0));
    if (tipo == "RENTA") {
      const std::string codigo = recortar_blancos(lineas.text(1));
      if (!sri::codigo_retencion_valido(tipo, codigo))
        invalidas.push_back(fmt::format("{}: código de retención '{}' fuera de la tabla del SRI", a.referencia, codigo));
      a.air.push_back({codigo, centavos(lineas.num(2)), lineas.num(3), centavos(lineas.num(4))});
    } else if (tipo == "IVA")
      sumar_retencion_iva(a, lineas.num(3), centavos(lineas.num(4)));
  }
  auto voucher = c.prepare(R"(
      SELECT re.numero_factura, re.establecimiento, re.punto_emision, re.secuencial,
             COALESCE(NULLIF(re.autorizacion_sri, ''), re.clave_acceso), re.fecha_emision
        FROM retenciones_emitidas re
       WHERE re.compra_id = ?1 AND re.anulada = 0 AND re.estado_sri = 'AUTORIZADA'
       ORDER BY re.id LIMIT 1)");
  voucher.bind(1, compra_id);
  if (voucher.step()) identificar_retencion(a, voucher);
}

// The parts of a purchase row every kind of purchase document shares.
void identificar_compra(AtsCompra& a, const std::optional<std::string>& numero, const std::optional<std::string>& ruc,
                        const std::optional<std::string>& tipo_id) {
  // The parts its number has; a part missing goes as the first of its kind.
  const std::vector<std::string> n = numero ? partir(recortar_blancos(*numero), '-') : std::vector<std::string>{};
  a.establecimiento = n.size() > 0 ? n[0] : "001";
  a.puntoEmision = n.size() > 1 ? n[1] : "001";
  a.secuencial = n.size() > 2 ? secuencial_sin_ceros(n[2]) : "1";
  a.idProv = recortar_blancos(ruc.value_or(""));
  if (a.idProv.empty()) a.idProv = kConsumidorFinal;
  a.tpIdProv = sri::tipo_id_proveedor_ats(tipo_id, a.idProv);
  a.codSustento = "01";
  a.parteRel = "NO";
  a.pagoLocExt = "01";
}

// A document above USD 1,000.00 declares how it was paid; a credit note never.
void forma_de_pago_compra(AtsCompra& a, std::string_view forma_pago) {
  const int64_t total = a_centavos(a.baseNoGraIva) + a_centavos(a.baseImponible) + a_centavos(a.baseImpGrav) +
                        a_centavos(a.baseImpExe) + a_centavos(a.montoIva) + a_centavos(a.montoIce);
  if (a.tipoComprobante != "04" && total > 100000) a.formaPago = codigo_forma_pago_de_venta(forma_pago, std::nullopt);
}

// The month's purchase documents, by the day they were registered: supplier
// invoices, sales notes and debit notes (compras), the purchase settlements
// the business issued and the authority authorised, and the suppliers'
// credit notes received on returns: the documents and bases of
// db/compras_declaradas.hpp, which the monthly VAT report reads too. A document the
// schema would refuse (a withholding code outside the authority's table) is
// named in `invalidas`.
std::vector<AtsCompra> leer_compras(Conn& c, const Periodo& p, std::vector<std::string>& invalidas) {
  auto st = c.prepare(R"(
      SELECT c.id, c.tipo_documento, c.numero_factura, COALESCE(c.fecha_emision, c.fecha), c.fecha, c.clave_acceso,
             c.subtotal, c.iva, c.forma_pago, p.ruc, p.tipo_identificacion, c.numero, c.autorizacion, p.nombre,
             )" POS_COMPRA_BASE_0("c.") ", " POS_COMPRA_BASE_GRAVADA("c.") R"(
        FROM compras c JOIN proveedores p ON c.proveedor_id = p.id
       WHERE c.fecha >= ?1 AND c.fecha < ?3 AND date(c.fecha) >= date(?1) AND date(c.fecha) <= date(?2)
         AND )" POS_COMPRA_DECLARADA("c.") R"(
       ORDER BY c.fecha, c.id)");
  st.bind_all(p.desde, p.hasta, p.siguiente);
  std::vector<AtsCompra> compras;
  while (st.step()) {
    if (st.is_null(1) || st.is_null(3) || st.is_null(4) || st.is_null(6) || st.is_null(7) || st.is_null(8)) continue;
    const int64_t id = st.i64(0);
    AtsCompra a;
    a.referencia = fmt::format("{} ({} {} de {})", st.text(11), st.text(1), st.opt_text(2).value_or("sin número"),
                               st.opt_text(13).value_or("?"));
    const double iva = st.num(7);
    leer_retenciones(c, id, a, invalidas);
    identificar_compra(a, st.is_null(2) ? std::nullopt : st.opt_text(2), st.opt_text(9), st.opt_text(10));
    a.tipoComprobante = tipo_comprobante_compra(st.text(1));
    a.fechaRegistro = formatear_fecha_ats(st.text(4));
    a.fechaEmision = formatear_fecha_ats(st.text(3));
    a.autorizacion = autorizacion_de({st.opt_text(5), st.opt_text(12)});

    // A purchase of 0 % and taxed goods reports each base apart.
    a.baseImponible = centavos(st.num(14));
    a.baseImpGrav = centavos(st.num(15));
    a.montoIva = centavos(iva);
    forma_de_pago_compra(a, st.text(8));
    compras.push_back(std::move(a));
  }

  // Purchase settlements: issued by the business, authorised, not voided.
  auto liq = c.prepare(R"(
      SELECT l.id, l.numero_factura, l.fecha_emision, COALESCE(NULLIF(l.autorizacion_sri, ''), l.clave_acceso),
             l.subtotal_sin_impuestos, l.iva, l.forma_pago, p.ruc, p.tipo_identificacion, l.numero, p.nombre,
             )" POS_LIQUIDACION_BASE_0("l.") R"(
        FROM liquidaciones_compra l JOIN proveedores p ON l.proveedor_id = p.id
       WHERE l.fecha_emision >= ?1 AND l.fecha_emision < ?3
         AND date(l.fecha_emision) >= date(?1) AND date(l.fecha_emision) <= date(?2)
         AND )" POS_LIQUIDACION_DECLARADA("l.") R"(
       ORDER BY l.fecha_emision, l.id)");
  liq.bind_all(p.desde, p.hasta, p.siguiente);
  while (liq.step()) {
    AtsCompra a;
    a.referencia = fmt::format("Liquidación de compra {} de {}", liq.opt_text(1).value_or(liq.opt_text(9).value_or("")),
                               liq.opt_text(10).value_or("?"));
    identificar_compra(a, liq.opt_text(1), liq.opt_text(7), liq.opt_text(8));
    a.tipoComprobante = "03";
    a.fechaRegistro = a.fechaEmision = formatear_fecha_ats(liq.text(2));
    a.autorizacion = autorizacion_de({liq.opt_text(3)});
    const double base = centavos(liq.num(4)), iva = centavos(liq.num(5));
    a.baseImponible = centavos(liq.num(11));
    a.baseImpGrav = centavos(base - a.baseImponible);
    a.montoIva = iva;
    forma_de_pago_compra(a, liq.opt_text(6).value_or("EFECTIVO"));
    compras.push_back(std::move(a));
  }

  // The suppliers' credit notes, received with a return: the document they
  // modify is the purchase's.
  auto nc = c.prepare(R"(
      SELECT dv.id, dv.numero_nc, COALESCE(dv.fecha_emision_nc, dv.fecha), dv.fecha, dv.clave_acceso_nc,
             dv.subtotal, dv.iva, p.ruc, p.tipo_identificacion, dv.numero, p.nombre,
             co.tipo_documento, co.numero_factura, co.clave_acceso, co.autorizacion, )" POS_NC_PROVEEDOR_BASE_0("dv.") R"(
        FROM compra_devoluciones dv JOIN compras co ON co.id = dv.compra_id JOIN proveedores p ON co.proveedor_id = p.id
       WHERE dv.fecha >= ?1 AND dv.fecha < ?3 AND date(dv.fecha) >= date(?1) AND date(dv.fecha) <= date(?2)
         AND )" POS_NC_PROVEEDOR_DECLARADA("dv.", "co.") R"(
       ORDER BY dv.fecha, dv.id)");
  nc.bind_all(p.desde, p.hasta, p.siguiente);
  while (nc.step()) {
    AtsCompra a;
    a.referencia = fmt::format("{} (nota de crédito {} de {})", nc.text(9), nc.text(1), nc.opt_text(10).value_or("?"));
    identificar_compra(a, nc.opt_text(1), nc.opt_text(7), nc.opt_text(8));
    a.tipoComprobante = "04";
    a.fechaRegistro = formatear_fecha_ats(nc.text(3));
    a.fechaEmision = formatear_fecha_ats(nc.text(2));
    a.autorizacion = autorizacion_de({nc.opt_text(4)});
    const double base = centavos(nc.num(5)), iva = centavos(nc.num(6));
    a.baseImponible = centavos(nc.num(15));
    a.baseImpGrav = centavos(base - a.baseImponible);
    a.montoIva = iva;
    a.docModificado = tipo_comprobante_compra(nc.text(11));
    if (const auto m = partir_numero(nc.opt_text(12))) {
      a.estabModificado = m->estab;
      a.ptoEmiModificado = m->pto;
      a.secModificado = secuencial_sin_ceros(m->sec);
    }
    a.autModificado = autorizacion_de({nc.opt_text(13), nc.opt_text(14)});
    compras.push_back(std::move(a));
  }
  return compras;
}

struct Ventas {
  std::vector<AtsVenta> grupos;  // in the order the groups were first met
  std::map<std::string, int64_t> por_establecimiento;  // cents, credit notes taking off
  int64_t total = 0;                                   // cents: every row's bases
};

// The month's authorised invoices and debit notes, with what customers
// withheld on them and their payment forms, and its authorised credit notes
// (no payment form), grouped by customer and document type. Each document
// counts for the establishment of its own number; a credit note takes its
// bases off that establishment's sales, while the month's total adds every
// row as it stands.
Ventas leer_ventas(Conn& c, const Periodo& p, const std::string& estab_defecto) {
  auto facturas = c.prepare(R"(
      SELECT v.tipo_documento, cl.tipo_identificacion, COALESCE(cl.identificacion, '9999999999999'), cl.nombre,
             v.subtotal_sin_iva, v.subtotal_con_iva, v.iva, v.forma_pago, v.establecimiento,
             (SELECT TOTAL(r.valor) FROM retenciones_recibidas r WHERE r.venta_id = v.id AND UPPER(r.tipo) = 'IVA'),
             (SELECT TOTAL(r.valor) FROM retenciones_recibidas r WHERE r.venta_id = v.id AND UPPER(r.tipo) = 'RENTA'),
             (SELECT group_concat(pv.forma_pago, ',') FROM pagos_venta pv WHERE pv.venta_id = v.id),
             v.numero_factura
        FROM ventas v LEFT JOIN clientes cl ON v.cliente_id = cl.id
       WHERE v.fecha >= ?1 AND v.fecha < ?3 AND date(v.fecha) >= date(?1) AND date(v.fecha) <= date(?2)
         AND v.anulada = 0 AND )" POS_FACTURA_DECLARADA("v.") R"(
       ORDER BY v.fecha, v.id)");
  auto debitos = c.prepare(R"(
      SELECT 'NOTA_DEBITO', cl.tipo_identificacion, COALESCE(cl.identificacion, '9999999999999'), cl.nombre,
             CASE WHEN nd.iva = 0 THEN nd.total_sin_impuestos ELSE 0 END,
             CASE WHEN nd.iva = 0 THEN 0 ELSE nd.total_sin_impuestos END, nd.iva, 'CREDITO', nd.establecimiento,
             0, 0, NULL, nd.numero_factura
        FROM notas_debito nd LEFT JOIN clientes cl ON nd.cliente_id = cl.id
       WHERE nd.fecha_emision >= ?1 AND nd.fecha_emision < ?3
         AND date(nd.fecha_emision) >= date(?1) AND date(nd.fecha_emision) <= date(?2)
         AND )" POS_NOTA_DEBITO_DECLARADA("nd.") R"(
       ORDER BY nd.fecha_emision, nd.id)");
  auto notas = c.prepare(R"(
      SELECT 'NOTA_CREDITO', cl.tipo_identificacion, COALESCE(cl.identificacion, '9999999999999'), cl.nombre,
             nc.subtotal_sin_iva, nc.subtotal_con_iva, nc.iva, NULL, nc.establecimiento, 0, 0, NULL,
             nc.numero_factura_nc
        FROM notas_credito nc LEFT JOIN clientes cl ON nc.cliente_id = cl.id
       WHERE nc.fecha >= ?1 AND nc.fecha < ?3 AND date(nc.fecha) >= date(?1) AND date(nc.fecha) <= date(?2)
         AND )" POS_NOTA_CREDITO_DECLARADA("nc.") R"(
       ORDER BY nc.fecha, nc.id)");
  facturas.bind_all(p.desde, p.hasta, p.siguiente);
  debitos.bind_all(p.desde, p.hasta, p.siguiente);
  notas.bind_all(p.desde, p.hasta, p.siguiente);
  Ventas out;
  std::unordered_map<std::string, std::size_t> indice;
  for (Stmt* filas : {&facturas, &debitos, &notas}) {
    while (filas->step()) {
      Stmt& st = *filas;
      const std::string id = recortar_blancos(st.text(2));
      const std::string tp = tipo_id_cliente(st.opt_text(1), id);
      const std::string tipo = codigo_tipo_comprobante_ats(st.text(0));
      const bool nota_credito = tipo == "04";
      // The row's key is what reaches the file.
      const std::string clave = tp + "-" + id + "-" + tipo;
      auto [it, nuevo] = indice.try_emplace(clave, out.grupos.size());
      if (nuevo) {
        AtsVenta g;
        g.tpIdCliente = tp;
        g.idCliente = id;
        if (tp != "07") g.parteRelVtas = "NO";
        if (tp == "06") {
          g.tipoCliente = "01";
          g.denoCli = st.opt_text(3);
        }
        g.tipoComprobante = tipo;
        g.tipoEmision = "E";
        out.grupos.push_back(std::move(g));
      }
      AtsVenta& g = out.grupos[it->second];
      // A sale paid in parts declares each form once; credit notes carry none.
      if (!nota_credito) {
        std::vector<std::string> formas;
        if (!st.is_null(11)) formas = partir(st.text(11), ',');
        if (formas.empty()) formas.push_back(st.text(7));
        for (const auto& f : formas) {
          const std::string codigo = codigo_forma_pago_de_venta(f, std::nullopt);
          if (std::find(g.formasPago.begin(), g.formasPago.end(), codigo) == g.formasPago.end())
            g.formasPago.push_back(codigo);
        }
      }
      const int64_t sin_iva = a_centavos(st.num(4)), con_iva = a_centavos(st.num(5));
      g.numeroComprobantes += 1;
      g.baseImponible = de_centavos(a_centavos(g.baseImponible) + sin_iva);
      g.baseImpGrav = de_centavos(a_centavos(g.baseImpGrav) + con_iva);
      g.montoIva = de_centavos(a_centavos(g.montoIva) + a_centavos(st.num(6)));
      g.valorRetIva = de_centavos(a_centavos(g.valorRetIva) + a_centavos(st.num(9)));
      g.valorRetRenta = de_centavos(a_centavos(g.valorRetRenta) + a_centavos(st.num(10)));
      out.total += sin_iva + con_iva;
      // The establishment of the document's own number, else of its row.
      const auto numero = partir_numero(st.opt_text(12));
      std::string estab = numero ? numero->estab : recortar_blancos(st.opt_text(8).value_or(""));
      out.por_establecimiento[estab.empty() ? estab_defecto : estab] +=
          nota_credito ? -(sin_iva + con_iva) : sin_iva + con_iva;
    }
  }
  return out;
}

// The month's annulled documents: only what the authority authorised and
// was annulled afterwards (a voided sale or debit note whose document was
// authorised, an annulled purchase settlement or withholding voucher that
// had been authorised); an attempt the authority returned or never settled
// was never a document. Each goes with its own type: the code its access key
// carries (an invoice "01", a guide "06", a voucher "07"), else what the row
// says it is. Consecutive numbers of one type, point and authorisation make
// one range.
std::vector<AtsAnulado> leer_anulados(Conn& c, const Periodo& p) {
  auto ventas = c.prepare(R"(
      SELECT CASE WHEN COALESCE(v.tipo_estado, '') = 'GUIA_REMISION' THEN 'GUIA_REMISION' ELSE v.tipo_documento END,
             v.numero_factura, v.clave_acceso, v.autorizacion_sri
        FROM ventas v
       WHERE v.fecha >= ?1 AND v.fecha < ?3 AND date(v.fecha) >= date(?1) AND date(v.fecha) <= date(?2)
         AND v.anulada = 1 AND v.estado_sri = 'AUTORIZADA'
         AND v.numero_factura IS NOT NULL AND TRIM(v.numero_factura) != ''
       ORDER BY v.fecha, v.id)");
  // The business's other documents, each in its table with the same columns.
  static constexpr std::pair<std::string_view, std::string_view> kOtros[] = {
      {"NOTA_DEBITO", "notas_debito"}, {"LIQUIDACION_COMPRA", "liquidaciones_compra"},
      {"RETENCION", "retenciones_emitidas"}};
  std::vector<Stmt> otros;
  for (const auto& [tipo, tabla] : kOtros)
    otros.push_back(c.prepare(fmt::format(R"(
      SELECT '{}', x.numero_factura, x.clave_acceso, x.autorizacion_sri
        FROM {} x
       WHERE x.fecha_emision >= ?1 AND x.fecha_emision < ?3
         AND date(x.fecha_emision) >= date(?1) AND date(x.fecha_emision) <= date(?2)
         AND x.anulada = 1 AND x.estado_sri = 'AUTORIZADA'
         AND x.numero_factura IS NOT NULL AND TRIM(x.numero_factura) != ''
       ORDER BY x.fecha_emision, x.id)",
                                          tipo, tabla)));
  std::vector<AtsAnulado> leidos;
  std::vector<Stmt*> fuentes = {&ventas};
  for (auto& o : otros) fuentes.push_back(&o);
  for (Stmt* filas : fuentes) {
    filas->bind_all(p.desde, p.hasta, p.siguiente);
    while (filas->step()) {
      Stmt& st = *filas;
      if (st.is_null(0) || st.is_null(1)) continue;
      const auto numero = partir_numero(st.opt_text(1));
      if (!numero) continue;
      AtsAnulado a;
      const auto clave = st.opt_text(2);
      const bool clave_legible = clave && clave->size() == 49 && clave->find_first_not_of("0123456789") == std::string::npos;
      a.tipoComprobante = clave_legible ? clave->substr(8, 2) : codigo_tipo_comprobante_ats(st.text(0));
      a.establecimiento = numero->estab;
      a.puntoEmision = numero->pto;
      a.secuencialInicio = a.secuencialFin = secuencial_sin_ceros(numero->sec);
      a.autorizacion = st.opt_text(3);
      if (!a.autorizacion) a.autorizacion = clave;
      a.referencia = fmt::format("Anulado {} {}", st.text(0), st.text(1));
      leidos.push_back(std::move(a));
    }
  }
  // Ranges: in the order read, a number that follows the last of the range
  // of its own type, point and authorisation extends it.
  std::vector<AtsAnulado> out;
  for (auto& a : leidos) {
    if (!out.empty()) {
      AtsAnulado& ultimo = out.back();
      const bool misma_clave = ultimo.tipoComprobante == a.tipoComprobante &&
                               ultimo.establecimiento == a.establecimiento && ultimo.puntoEmision == a.puntoEmision &&
                               ultimo.autorizacion == a.autorizacion;
      if (misma_clave && std::to_string(std::stoll(ultimo.secuencialFin) + 1) == a.secuencialInicio) {
        ultimo.secuencialFin = a.secuencialFin;
        continue;
      }
    }
    out.push_back(std::move(a));
  }
  return out;
}

// One entry per establishment: each the business has configured, active or
// not, with sales in the month or not, and each the month's documents were
// numbered at; 000 is never one.
std::vector<AtsVentaEstablecimiento> ventas_por_establecimiento(Conn& c, const Ventas& v,
                                                                const std::string& estab_defecto) {
  std::map<std::string, int64_t> por_codigo = v.por_establecimiento;
  ignorar_fallo([&] {
    auto st = c.prepare("SELECT codigo FROM establecimientos WHERE COALESCE(activo, 1) = 1");
    while (st.step()) {
      std::string codigo = recortar_blancos(st.text(0));
      if (!codigo.empty()) por_codigo.try_emplace(codigo, 0);
    }
  });
  por_codigo.erase("000");
  if (por_codigo.empty()) por_codigo.emplace(estab_defecto, 0);
  std::vector<AtsVentaEstablecimiento> out;
  for (const auto& [codigo, total] : por_codigo) out.push_back({codigo, de_centavos(total), 0.0});
  return out;
}

Result<ResultadoAts> contabilidad_generar_ats(Context& ctx, GenerarAtsArgs a) {
  if (a.mes < 1 || a.mes > 12) return fail(TipoError::Invalido, "Mes inválido (1-12)");
  if (a.anio < 2010 || a.anio > 2100) return fail(TipoError::Invalido, "Año inválido");

  char anio[8], mes[4];
  std::snprintf(anio, sizeof anio, "%04d", a.anio);
  std::snprintf(mes, sizeof mes, "%02d", a.mes);
  const Periodo periodo{dia_texto(a.anio, a.mes, 1), dia_texto(a.anio, a.mes, dias_del_mes(a.anio, a.mes)),
                        a.mes == 12 ? dia_texto(a.anio + 1, 1, 1) : dia_texto(a.anio, a.mes + 1, 1)};

  auto db = ctx.db->lectura();
  Conn& c = *db;
  AtsInforme r;
  r.razonSocial = ajustes::nombre_negocio.guardado(c).value_or("");
  const std::optional<std::string> ruc = ajustes::ruc.guardado(c);
  if (!ruc || ruc->size() != 13) return fail(TipoError::Invalido, "Configure el RUC (13 dígitos) en Configuración antes de generar ATS");
  r.IdInformante = *ruc;
  r.Anio = anio;
  r.Mes = mes;
  r.codigoOperativo = "IVA";

  const std::string estab_defecto = ajustes::establecimiento.guardado(c).value_or("001");
  std::vector<std::string> invalidas;
  r.compras = leer_compras(c, periodo, invalidas);
  Ventas ventas = leer_ventas(c, periodo, estab_defecto);
  r.ventas = std::move(ventas.grupos);
  r.ventasEstablecimiento = ventas_por_establecimiento(c, ventas, estab_defecto);
  char num_estab[32];
  std::snprintf(num_estab, sizeof num_estab, "%03zu", r.ventasEstablecimiento.size());
  r.numEstabRuc = num_estab;
  r.anulados = leer_anulados(c, periodo);
  r.totalVentas = de_centavos(ventas.total);

  // The authority refuses a file that breaks its rules: none is written
  // until every fault that would is mended; the doubtful ones travel with it.
  ResultadoAts out;
  for (auto& o : revisar_ats(r)) {
    if (o.bloquea) invalidas.push_back(std::move(o.texto));
    else out.avisos.push_back(std::move(o.texto));
  }
  // What the authority has not settled is in no row: each is named, so an
  // invoice it holds as authorised is never left out without a word.
  for (const auto& d : reglas::documentos_sin_decidir(c, periodo.desde, periodo.hasta))
    out.avisos.push_back(reglas::aviso_documento_sin_decidir(d));
  if (!invalidas.empty()) {
    std::string lista;
    for (const auto& x : invalidas) lista += "\n- " + x;
    return fail(TipoError::Invalido, "No se puede generar el ATS: corrija esto antes de generarlo:" + lista);
  }

  out.xml = generar_xml_ats(r);
  out.anio = r.Anio;
  out.mes = r.Mes;
  out.total_compras = static_cast<uint32_t>(r.compras.size());
  out.total_ventas = static_cast<uint32_t>(r.ventas.size());
  out.total_anulados = static_cast<uint32_t>(r.anulados.size());
  out.valor_ventas = r.totalVentas;
  return out;
}

}  // namespace

std::string codigo_tipo_comprobante_ats(std::string_view tipo) {
  if (tipo == "RETENCION") return "07";
  if (tipo == "NOTA_VENTA") return "12";
  if (tipo == "NOTA_DEBITO") return "05";
  if (tipo == "NOTA_CREDITO") return "04";
  if (tipo == "GUIA_REMISION") return "06";
  if (tipo == "LIQUIDACION_COMPRA") return "03";
  return "01";
}

std::string formatear_fecha_ats(std::string_view fecha) {
  const auto piezas = partir(fecha.substr(0, fecha.find(' ')), '-');
  if (piezas.size() == 3 && piezas[0].size() == 4) return piezas[2] + "/" + piezas[1] + "/" + piezas[0];
  return std::string(fecha);
}

void register_ats(CommandRegistry& reg) {
  reg.add(Declaracion{"contabilidad_generar_ats", Modo::Sync, Area::Contabilidad}.solo_admin().solo_lectura(), contabilidad_generar_ats);
}

}  // namespace pos

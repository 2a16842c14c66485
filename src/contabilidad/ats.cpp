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
#include "contabilidad/ats_xml.hpp"
#include "sri/codigos_retencion.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos {

namespace {

constexpr const char* kConsumidorFinal = "9999999999999";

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
  POS_RECORD(ResultadoAts, POS_ALL, POS_REQ(xml), POS_REQ(anio), POS_REQ(mes), POS_REQ(total_compras),
             POS_REQ(total_ventas), POS_REQ(total_anulados), POS_REQ(valor_ventas))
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

int ultimo_dia(int anio, int mes) {
  switch (mes) {
    case 2: return (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0 ? 29 : 28;
    case 4: case 6: case 9: case 11: return 30;
    default: return 31;
  }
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

// Supplier identification types: RUC 01, cédula 02, passport 03; unknown ones
// by the length of the number.
std::string tipo_id_proveedor(const std::optional<std::string>& tipo, const std::string& id) {
  if (tipo == "RUC") return "01";
  if (tipo == "CEDULA") return "02";
  if (tipo == "PASAPORTE") return "03";
  return id.size() == 13 ? "01" : id.size() == 10 ? "02" : "03";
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

// The month's purchases. One the schema would refuse (no authorisation, a
// withholding code outside the authority's table) is named in `invalidas`,
// with why.
std::vector<AtsCompra> leer_compras(Conn& c, const Periodo& p, std::vector<std::string>& invalidas) {
  auto st = c.prepare(R"(
      SELECT c.id, c.tipo_documento, c.numero_factura, COALESCE(c.fecha_emision, c.fecha), c.fecha, c.clave_acceso,
             c.subtotal, c.iva, c.forma_pago, p.ruc, p.tipo_identificacion, c.numero, c.autorizacion, p.nombre
        FROM compras c JOIN proveedores p ON c.proveedor_id = p.id
       WHERE COALESCE(c.fecha_emision, c.fecha) >= ?1 AND COALESCE(c.fecha_emision, c.fecha) < ?3
         AND date(COALESCE(c.fecha_emision, c.fecha)) >= date(?1)
         AND date(COALESCE(c.fecha_emision, c.fecha)) <= date(?2)
         AND c.estado != 'ANULADA' AND c.tipo_documento != 'INFORMAL'
       ORDER BY COALESCE(c.fecha_emision, c.fecha), c.id)");
  st.bind_all(p.desde, p.hasta, p.siguiente);
  // Only a voucher the authority authorised, and not annulled since,
  // withheld anything; its lines in the order they were written.
  constexpr std::string_view kLineasRetencion = R"(
      SELECT red.tipo, red.codigo_sri, red.base_imponible, red.porcentaje, red.valor
        FROM retencion_emitida_detalles red JOIN retenciones_emitidas re ON red.retencion_id = re.id
       WHERE re.compra_id = ?1 AND re.anulada = 0 AND re.estado_sri = 'AUTORIZADA'
       ORDER BY re.id, red.id)";
  // The first of those vouchers identifies the withholding on the line.
  constexpr std::string_view kComprobanteRetencion = R"(
      SELECT re.numero_factura, re.establecimiento, re.punto_emision, re.secuencial,
             COALESCE(re.autorizacion_sri, re.clave_acceso), re.fecha_emision
        FROM retenciones_emitidas re
       WHERE re.compra_id = ?1 AND re.anulada = 0 AND re.estado_sri = 'AUTORIZADA'
       ORDER BY re.id LIMIT 1)";
  // The purchase's lines by their own VAT rate, when every line has one.
  constexpr std::string_view kBasesPorTasa = R"(
      SELECT COUNT(*), COUNT(iva_porcentaje),
             TOTAL(CASE WHEN iva_porcentaje = 0 THEN subtotal END),
             TOTAL(CASE WHEN iva_porcentaje > 0 THEN subtotal END)
        FROM compra_detalles WHERE compra_id = ?1)";

  std::vector<AtsCompra> compras;
  while (st.step()) {
    if (st.is_null(1) || st.is_null(3) || st.is_null(4) || st.is_null(6) || st.is_null(7) || st.is_null(8)) continue;
    const int64_t id = st.i64(0);
    AtsCompra a;
    const double subtotal = st.num(6), iva = st.num(7);

    auto lineas = c.prepare(kLineasRetencion);
    lineas.bind(1, id);
    while (lineas.step()) {
      if (lineas.is_null(0) || lineas.is_null(1) || lineas.is_null(2) || lineas.is_null(3) || lineas.is_null(4))
        continue;
      const std::string tipo = a_mayusculas(lineas.text(0));
      if (tipo == "RENTA") {
        const std::string codigo = recortar_blancos(lineas.text(1));
        if (!sri::codigo_retencion_valido(tipo, codigo))
          invalidas.push_back(fmt::format("{}: código de retención '{}' fuera de la tabla del SRI", st.text(11), codigo));
        a.air.push_back({codigo, lineas.num(2), lineas.num(3), lineas.num(4)});
      }
      else if (tipo == "IVA")
        sumar_retencion_iva(a, lineas.num(3), lineas.num(4));
    }

    auto voucher = c.prepare(kComprobanteRetencion);
    voucher.bind(1, id);
    if (voucher.step()) identificar_retencion(a, voucher);

    std::vector<std::string> numero = partir(st.opt_text(2).value_or(""), '-');
    if (st.is_null(2)) numero.clear();
    a.establecimiento = numero.size() > 0 ? numero[0] : "001";
    a.puntoEmision = numero.size() > 1 ? numero[1] : "001";
    a.secuencial = numero.size() > 2 ? secuencial_sin_ceros(numero[2]) : "1";

    a.idProv = st.opt_text(9).value_or(kConsumidorFinal);
    a.tpIdProv = tipo_id_proveedor(st.opt_text(10), a.idProv);
    a.tipoComprobante = tipo_comprobante_compra(st.text(1));
    a.codSustento = "01";
    a.parteRel = "NO";
    a.pagoLocExt = "01";
    a.fechaRegistro = formatear_fecha_ats(st.text(4));
    a.fechaEmision = formatear_fecha_ats(st.text(3));
    // The access key, else the authorisation typed when the purchase was entered.
    for (const auto& candidata : {st.opt_text(5), st.opt_text(12)})
      if (!a.autorizacion && candidata && sri::autorizacion_de_comprobante_valida(recortar_blancos(*candidata)))
        a.autorizacion = recortar_blancos(*candidata);
    if (!a.autorizacion)
      invalidas.push_back(fmt::format("{} ({} {} de {}): sin número de autorización", st.text(11), st.text(1),
                                      st.opt_text(2).value_or("sin número"), st.opt_text(13).value_or("?")));

    // A purchase of 0 % and taxed goods reports each base apart; one whose
    // lines predate the per-line rate goes by the VAT of the whole purchase.
    auto bases = c.prepare(kBasesPorTasa);
    bases.bind(1, id);
    bases.step();
    const int64_t n_lineas = bases.i64(0), con_tasa = bases.i64(1);
    if (n_lineas > 0 && con_tasa == n_lineas) {
      a.baseImponible = bases.num(2);
      a.baseImpGrav = bases.num(3);
    } else {
      a.baseImponible = iva == 0 ? subtotal : 0;
      a.baseImpGrav = iva > 0 ? subtotal : 0;
    }
    a.montoIva = iva;
    a.formaPago = codigo_forma_pago_ats(st.text(8));
    compras.push_back(std::move(a));
  }
  return compras;
}

struct Ventas {
  std::vector<AtsVenta> grupos;  // in the order the groups were first met
  std::map<std::string, double> por_establecimiento;
  double total = 0;
};

// The month's authorised invoices, with what customers withheld on them,
// and its authorised credit notes, grouped by customer and document type
// with the payment forms of the group's invoices (credit notes carry none), and summed by establishment: a
// credit note takes its bases off the sales it gave back.
Ventas leer_ventas(Conn& c, const Periodo& p, const std::string& estab_defecto) {
  auto facturas = c.prepare(R"(
      SELECT v.tipo_documento, cl.tipo_identificacion, COALESCE(cl.identificacion, '9999999999999'), cl.nombre,
             v.subtotal_sin_iva, v.subtotal_con_iva, v.iva, v.forma_pago, v.establecimiento,
             (SELECT TOTAL(r.valor) FROM retenciones_recibidas r WHERE r.venta_id = v.id AND UPPER(r.tipo) = 'IVA'),
             (SELECT TOTAL(r.valor) FROM retenciones_recibidas r WHERE r.venta_id = v.id AND UPPER(r.tipo) = 'RENTA'),
             (SELECT group_concat(pv.forma_pago, ',') FROM pagos_venta pv WHERE pv.venta_id = v.id)
        FROM ventas v LEFT JOIN clientes cl ON v.cliente_id = cl.id
       WHERE v.fecha >= ?1 AND v.fecha < ?3 AND date(v.fecha) >= date(?1) AND date(v.fecha) <= date(?2)
         AND v.anulada = 0 AND v.tipo_documento = 'FACTURA' AND v.estado_sri = 'AUTORIZADA'
       ORDER BY v.fecha, v.id)");
  auto notas = c.prepare(R"(
      SELECT 'NOTA_CREDITO', cl.tipo_identificacion, COALESCE(cl.identificacion, '9999999999999'), cl.nombre,
             nc.subtotal_sin_iva, nc.subtotal_con_iva, nc.iva, NULL, nc.establecimiento, 0, 0, NULL
        FROM notas_credito nc LEFT JOIN clientes cl ON nc.cliente_id = cl.id
       WHERE nc.fecha >= ?1 AND nc.fecha < ?3 AND date(nc.fecha) >= date(?1) AND date(nc.fecha) <= date(?2)
         AND nc.estado_sri = 'AUTORIZADA'
       ORDER BY nc.fecha, nc.id)");
  facturas.bind_all(p.desde, p.hasta, p.siguiente);
  notas.bind_all(p.desde, p.hasta, p.siguiente);
  Ventas out;
  std::unordered_map<std::string, std::size_t> indice;
  for (Stmt* filas : {&facturas, &notas}) {
    while (filas->step()) {
      Stmt& st = *filas;
      const std::string id = st.text(2);
      const std::string tp = tipo_id_cliente(st.opt_text(1), id);
      const std::string tipo = codigo_tipo_comprobante_ats(st.text(0));
      const bool nota_credito = tipo == "04";
      const std::string clave = tp + "-" + id + "-" + tipo;
      auto [it, nuevo] = indice.try_emplace(clave, out.grupos.size());
      if (nuevo) {
        AtsVenta g;
        g.tpIdCliente = tp;
        g.idCliente = id;
        g.parteRelVtas = "NO";
        g.tipoCliente = id.size() == 13 && id[2] == '9' ? "02" : "01";
        if (id != kConsumidorFinal) g.denoCli = st.opt_text(3);
        g.tipoComprobante = tipo;
        g.tipoEmision = "E";
        out.grupos.push_back(std::move(g));
      }
      AtsVenta& g = out.grupos[it->second];
      // A sale paid in parts declares each form; credit notes carry none.
      if (!nota_credito) {
        std::vector<std::string> formas;
        if (!st.is_null(11)) formas = partir(st.text(11), ',');
        if (formas.empty()) formas.push_back(st.text(7));
        for (const auto& f : formas) {
          const std::string codigo = codigo_forma_pago_ats(f);
          if (std::find(g.formasPago.begin(), g.formasPago.end(), codigo) == g.formasPago.end())
            g.formasPago.push_back(codigo);
        }
      }
      const double sin_iva = st.num(4), con_iva = st.num(5);
      g.numeroComprobantes += 1;
      g.baseImponible += sin_iva;
      g.baseImpGrav += con_iva;
      g.montoIva += st.num(6);
      g.valorRetIva += st.num(9);
      g.valorRetRenta += st.num(10);
      const double vendido = nota_credito ? -(sin_iva + con_iva) : sin_iva + con_iva;
      // Sums of cent amounts stay cent amounts: a month whose notes cancel
      // its invoices sold 0, not a binary tail of it.
      out.total = round_cents(out.total + vendido);
      std::string estab = recortar_blancos(st.text(8));
      double& del_establecimiento = out.por_establecimiento[estab.empty() ? estab_defecto : estab];
      del_establecimiento = round_cents(del_establecimiento + vendido);
    }
  }
  return out;
}

// The month's annulled documents: only what the authority authorised and
// was annulled afterwards (a voided sale whose document was authorised, an
// annulled withholding voucher that had been authorised); an attempt the
// authority returned or never settled was never a document. Each goes with
// its own type: the code its access key carries (an invoice "01", a guide
// "06", a voucher "07"), else what the row says it is.
std::vector<AtsAnulado> leer_anulados(Conn& c, const Periodo& p) {
  auto ventas = c.prepare(R"(
      SELECT CASE WHEN COALESCE(v.tipo_estado, '') = 'GUIA_REMISION' THEN 'GUIA_REMISION' ELSE v.tipo_documento END,
             v.numero_factura, v.clave_acceso, v.autorizacion_sri
        FROM ventas v
       WHERE v.fecha >= ?1 AND v.fecha < ?3 AND date(v.fecha) >= date(?1) AND date(v.fecha) <= date(?2)
         AND v.anulada = 1 AND v.estado_sri = 'AUTORIZADA'
         AND v.numero_factura IS NOT NULL AND TRIM(v.numero_factura) != ''
       ORDER BY v.fecha, v.id)");
  auto retenciones = c.prepare(R"(
      SELECT 'RETENCION', re.numero_factura, re.clave_acceso, re.autorizacion_sri
        FROM retenciones_emitidas re
       WHERE re.fecha_emision >= ?1 AND re.fecha_emision < ?3
         AND date(re.fecha_emision) >= date(?1) AND date(re.fecha_emision) <= date(?2)
         AND re.anulada = 1 AND re.estado_sri = 'AUTORIZADA'
         AND re.numero_factura IS NOT NULL AND TRIM(re.numero_factura) != ''
       ORDER BY re.fecha_emision, re.id)");
  ventas.bind_all(p.desde, p.hasta, p.siguiente);
  retenciones.bind_all(p.desde, p.hasta, p.siguiente);
  std::vector<AtsAnulado> out;
  for (Stmt* filas : {&ventas, &retenciones}) {
    while (filas->step()) {
      Stmt& st = *filas;
      if (st.is_null(0) || st.is_null(1)) continue;
      const auto numero = partir(st.text(1), '-');
      if (numero.size() != 3) continue;
      AtsAnulado a;
      const auto clave = st.opt_text(2);
      const bool clave_legible = clave && clave->size() == 49 && clave->find_first_not_of("0123456789") == std::string::npos;
      a.tipoComprobante = clave_legible ? clave->substr(8, 2) : codigo_tipo_comprobante_ats(st.text(0));
      a.establecimiento = numero[0];
      a.puntoEmision = numero[1];
      a.secuencialInicio = a.secuencialFin = secuencial_sin_ceros(numero[2]);
      a.autorizacion = st.opt_text(3);
      if (!a.autorizacion) a.autorizacion = clave;
      out.push_back(std::move(a));
    }
  }
  return out;
}

// One entry per establishment: each active one of the business, each that
// sold in the month, and the configured one when there is none of either.
std::vector<AtsVentaEstablecimiento> ventas_por_establecimiento(Conn& c, const Ventas& v,
                                                                const std::string& estab_defecto) {
  std::map<std::string, double> por_codigo = v.por_establecimiento;
  ignorar_fallo([&] {
    auto st = c.prepare("SELECT codigo FROM establecimientos WHERE COALESCE(activo, 1) = 1");
    while (st.step()) {
      std::string codigo = recortar_blancos(st.text(0));
      if (!codigo.empty()) por_codigo.try_emplace(codigo, 0.0);
    }
  });
  if (por_codigo.empty()) por_codigo.emplace(estab_defecto, 0.0);
  std::vector<AtsVentaEstablecimiento> out;
  for (const auto& [codigo, total] : por_codigo) out.push_back({codigo, total, 0.0});
  return out;
}

Result<ResultadoAts> contabilidad_generar_ats(Context& ctx, GenerarAtsArgs a) {
  if (a.mes < 1 || a.mes > 12) return fail("Mes inválido (1-12)");
  if (a.anio < 2010 || a.anio > 2100) return fail("Año inválido");

  char anio[8], mes[4];
  std::snprintf(anio, sizeof anio, "%04d", a.anio);
  std::snprintf(mes, sizeof mes, "%02d", a.mes);
  const Periodo periodo{dia_texto(a.anio, a.mes, 1), dia_texto(a.anio, a.mes, ultimo_dia(a.anio, a.mes)),
                        a.mes == 12 ? dia_texto(a.anio + 1, 1, 1) : dia_texto(a.anio, a.mes + 1, 1)};

  auto db = ctx.db->lock();
  Conn& c = *db;
  AtsInforme r;
  r.razonSocial = ajustes::nombre_negocio.guardado(c).value_or("");
  const std::optional<std::string> ruc = ajustes::ruc.guardado(c);
  if (!ruc || ruc->size() != 13) return fail("Configure el RUC (13 dígitos) en Configuración antes de generar ATS");
  r.IdInformante = *ruc;
  r.Anio = anio;
  r.Mes = mes;

  int64_t establecimientos = 1;
  ignorar_fallo([&] {
    establecimientos =
        c.scalar_i64("SELECT COUNT(*) FROM establecimientos WHERE COALESCE(activo, 1) = 1").value_or(0);
    if (establecimientos == 0) establecimientos = 1;
  });
  char num_estab[32];
  std::snprintf(num_estab, sizeof num_estab, "%03lld", static_cast<long long>(establecimientos));
  r.numEstabRuc = num_estab;
  r.codigoOperativo = "IVA";

  const std::string estab_defecto = ajustes::establecimiento.guardado(c).value_or("001");
  std::vector<std::string> invalidas;
  r.compras = leer_compras(c, periodo, invalidas);
  // The authority refuses a file that does not follow its schema: none is
  // written until every purchase can be declared.
  if (!invalidas.empty()) {
    std::string lista;
    for (const auto& x : invalidas) lista += "\n- " + x;
    return fail("No se puede generar el ATS: estas compras del mes no se pueden declarar como están:" + lista);
  }
  Ventas ventas = leer_ventas(c, periodo, estab_defecto);
  r.ventas = std::move(ventas.grupos);
  r.ventasEstablecimiento = ventas_por_establecimiento(c, ventas, estab_defecto);
  r.anulados = leer_anulados(c, periodo);
  r.totalVentas = ventas.total;

  ResultadoAts out;
  out.xml = generar_xml_ats(r);
  out.anio = r.Anio;
  out.mes = r.Mes;
  out.total_compras = static_cast<uint32_t>(r.compras.size());
  out.total_ventas = static_cast<uint32_t>(r.ventas.size());
  out.total_anulados = static_cast<uint32_t>(r.anulados.size());
  out.valor_ventas = ventas.total;
  return out;
}

}  // namespace

std::string codigo_forma_pago_ats(std::string_view forma_pago) {
  const std::string f = a_mayusculas(forma_pago);
  if (f == "EFECTIVO") return "01";
  if (f == "DEBITO" || f == "TARJETA_DEBITO") return "16";
  if (f == "TARJETA" || f == "TARJETA_CREDITO" || f == "CREDITO_TARJETA") return "19";
  if (f == "TRANSFER" || f == "TRANSFERENCIA" || f == "CHEQUE") return "20";
  if (f == "CREDITO") return "21";
  return "01";
}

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
  reg.add(Declaracion{"contabilidad_generar_ats", Modo::Sync, Area::Contabilidad}.solo_admin(), contabilidad_generar_ats);
}

}  // namespace pos

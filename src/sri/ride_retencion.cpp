/*
 * Draws the printed copy of a withholding document as an A4 PDF held in memory and returns its
 * bytes. One Maqueta lays everything out on one pdf::Documento, so the order of the calls is the
 * order on paper: header, box with the withheld party, table of lines, total, optional e-mail box
 * and footer. The small helpers before it turn codes, document numbers and rates into cell texts.
 * Drawing ends with doc.terminar(), and only font loading and that last step report errors.
 */
#include <cmath>
#include <cstdio>

#include "sri/ride.hpp"
#include "util/money.hpp"

namespace pos::sri {

using namespace ride;
using pdf::Alinear;
using pdf::negrita;
using pdf::regular;

namespace {

// The code must match whole, leading zero included: "05" gives "Nota de Débito", while "5" or an
// unknown code prints as "Documento" instead of failing.
std::string nombre_documento(std::string_view cod) {
  static constexpr std::pair<std::string_view, std::string_view> kNombres[] = {
      {"01", "Factura"},
      {"02", "Nota de Venta"},
      {"03", "Liquidación de compra"},
      {"04", "Nota de Crédito"},
      {"05", "Nota de Débito"},
      {"11", "Pasajes"},
      {"12", "Comprobante de venta emitido por máquinas registradoras"},
      {"20", "Estado de cuenta"},
      {"21", "Carta de porte aéreo"},
      {"47", "Nota de Crédito - liquidación de impuesto"},
      {"48", "Nota de Débito - liquidación de impuesto"},
  };
  for (auto [c, n] : kNombres)
    if (c == cod) return std::string(n);
  return "Documento";
}

// Fifteen characters are split 3-3-9, so "001002000000123" prints as "001-002-000000123". Any
// other length, such as a number that already has its dashes, is returned untouched.
std::string numero_sustento(const std::string& n) {
  if (n.size() != 15) return n;
  return n.substr(0, 3) + "-" + n.substr(3, 3) + "-" + n.substr(6);
}

std::string porcentaje(double p) {
  // Whole rates lose their decimals: 10 gives "10%" and 1.75 gives "1.75%". Infinity equals its
  // own floor, so isfinite keeps it out of the whole-number branch.
  if (std::isfinite(p) && p == std::floor(p)) return cantidad(p) + "%";
  return monto(p) + "%";
}

}  // namespace

Result<std::vector<uint8_t>> renderizar_ride_retencion(const DatosRideRetencion& d,
                                                       const std::vector<LineaRideRetencion>& lineas,
                                                       const Configuracion& config, bool obligado_contabilidad,
                                                       const std::optional<std::string>& resolucion) {
  auto fam = familia_ride();
  if (!fam) return fail(fam.error());
  pdf::Documento doc(pdf::kA4, pdf::Margenes::iguales(15), *fam, "RIDE - Comprobante de Retención");
  Maqueta m(doc, *fam);

  Cabecera c = cabecera_contable(config, obligado_contabilidad);
  // cabecera_contable fills in the business side only; the document's own fields have to be set
  // before cabecera() draws them.
  c.resolucion_agente = resolucion;
  c.direccion_sucursal = true;
  c.titulo = "COMPROBANTE DE RETENCIÓN";
  c.numero = d.numero;
  c.numero_autorizacion = d.numero_autorizacion;
  c.fecha_autorizacion = d.fecha_autorizacion;
  // The footer reads this same value further down, so header and footer name the same environment.
  c.ambiente = ambiente_de(d.clave_acceso, d.ambiente);
  c.clave_acceso = d.clave_acceso;
  cabecera(m, c);
  m.espacio(1);

  // A 3:2 grid without lines sits inside the framed box; empty cells keep two cells in every row.
  m.caja({rejilla({3, 2},
                  {{celda("Razón Social / Nombres Apellidos: " + d.razon_social, regular(9)),
                    celda(etiqueta_tipo_identificacion(d.tipo_identificacion) + ": " + d.identificacion,
                          regular(9))},
                   {celda("Fecha de Emisión: " + d.fecha_emision, negrita(9)),
                    celda(d.direccion && !d.direccion->empty() ? "Dirección: " + *d.direccion : "", regular(9))},
                   {celda("Período Fiscal: " + d.periodo_fiscal, negrita(9)), celda("", regular(9))}},
                  false)},
         {3, 2, 3, 2});
  m.espacio(1);

  // Each row needs its eight cells in the order of the headings and weights given to tabla below.
  std::vector<std::vector<Elemento>> filas;
  for (const auto& l : lineas)
    filas.push_back({celda(nombre_documento(l.cod_doc_sustento), regular(8)),
                     celda(numero_sustento(l.num_doc_sustento), regular(8)), celda(l.fecha_doc_sustento, regular(8)),
                     celda(l.tipo, regular(8)), celda(l.codigo_sri, regular(8, Alinear::Centro)),
                     celda(monto(l.base_imponible), regular(8, Alinear::Derecha)),
                     celda(porcentaje(l.porcentaje), regular(8, Alinear::Centro)),
                     celda(monto(l.valor), regular(8, Alinear::Derecha))});
  // The code and percentage columns are wide enough for "3440" and "12.50%" whole.
  m.tabla({3, 3, 2, 1.8, 1.2, 2, 1.5, 2},
          {celda("Comprobante", negrita(8)), celda("Número", negrita(8)), celda("Fecha", negrita(8)),
           celda("Impuesto", negrita(8)), celda("Cód.", negrita(8, Alinear::Centro)),
           celda("Base Imp.", negrita(8, Alinear::Derecha)), celda("%", negrita(8, Alinear::Centro)),
           celda("Valor Ret.", negrita(8, Alinear::Derecha))},
          filas);
  m.espacio(0.8);
  m.fila({{celda("VALOR TOTAL RETENIDO", negrita(11, Alinear::Derecha))},
          {celda(dinero(d.total), negrita(11, Alinear::Derecha))}},
         {10, 4}, true);
  m.espacio(1);
  // A missing e-mail and an empty one are treated alike: the whole box is left out, not drawn
  // blank.
  if (d.email && !d.email->empty()) {
    m.caja({celda("INFORMACIÓN ADICIONAL", negrita(9)), celda("Email: " + *d.email, regular(9))}, {3, 2, 3, 2});
    m.espacio(0.5);
  }
  m.pie(1, pie_contable(c.ambiente));

  auto bytes = doc.terminar();
  if (!bytes) return fail(bytes.error().con_prefijo("Error renderizando PDF: "));
  return std::move(*bytes);
}

}  // namespace pos::sri

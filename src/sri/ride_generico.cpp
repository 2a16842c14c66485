/*
 * Renders other electronic documents from data that already comes as text and amounts, without
 * working out any tax. renderizar_ride_generico starts from the shared header of
 * cabecera_contable, adds the document's own fields, and then prints the counterpart box, the line
 * table, the total and the footer in page order. Font and PDF failures are returned to the caller
 * as errors.
 */
#include "sri/ride.hpp"
#include "util/money.hpp"

namespace pos::sri {

using namespace ride;
using pdf::Alinear;
using pdf::negrita;
using pdf::regular;

// Maps the identification type code, not the number itself; an unknown or empty code gets the
// neutral label.
std::string etiqueta_tipo_identificacion(std::string_view codigo) {
  if (codigo == "04") return "RUC";
  if (codigo == "05") return "Cédula";
  if (codigo == "06") return "Pasaporte";
  if (codigo == "07") return "Consumidor Final";
  if (codigo == "08") return "Identificación del exterior";
  return "Identificación";
}

Result<std::vector<uint8_t>> renderizar_ride_generico(const DatosRideGenerico& d,
                                                      const std::vector<LineaRideGenerico>& lineas,
                                                      const Configuracion& config, bool obligado_contabilidad) {
  auto fam = familia_ride();
  if (!fam) return fail(fam.error());
  pdf::Documento doc(pdf::kA4, pdf::Margenes::iguales(15), *fam, "RIDE - " + d.titulo);
  Maqueta m(doc, *fam);

  // The shared header brings just the business data. Title, number, authorisation and environment
  // have to be set before cabecera draws it.
  Cabecera c = cabecera_contable(config, obligado_contabilidad);
  c.titulo = d.titulo;
  c.numero = d.numero;
  c.numero_autorizacion = d.numero_autorizacion;
  c.fecha_autorizacion = d.fecha_autorizacion;
  c.ambiente = ambiente_de(d.clave_acceso, d.ambiente);
  c.clave_acceso = d.clave_acceso;
  cabecera(m, c);
  m.espacio(1);

  std::vector<std::vector<Elemento>> receptor{
      {celda(d.etiqueta_contraparte + ": " + d.nombre_contraparte, regular(9)),
       celda(etiqueta_tipo_identificacion(d.tipo_identificacion) + ": " + d.identificacion, regular(9))},
      {celda("Fecha de Emisión: " + d.fecha_emision, negrita(9)),
       celda(d.direccion && !d.direccion->empty() ? "Dirección: " + *d.direccion : "", regular(9))}};
  Lista caja{rejilla({3, 2}, receptor, false)};
  // Added under the two-column grid as a cell of its own, so it spans the full width of the box.
  if (d.documento_modificado && !d.documento_modificado->empty())
    caja.push_back(celda(*d.documento_modificado, negrita(9)));
  m.caja(caja, {3, 2, 3, 2});
  m.espacio(1);

  std::vector<std::vector<Elemento>> filas;
  // Quantity and unit price are optional. A blank cell takes their place, because leaving it out
  // would shift the value into the wrong column.
  for (const auto& l : lineas)
    filas.push_back({celda(l.descripcion, regular(8)),
                     celda(l.cantidad ? cantidad(*l.cantidad) : "", regular(8, Alinear::Derecha)),
                     celda(l.precio_unitario ? monto(*l.precio_unitario) : "", regular(8, Alinear::Derecha)),
                     celda(monto(l.valor), regular(8, Alinear::Derecha))});
  m.tabla({8, 2, 3, 3},
          {celda("Descripción", negrita(8)), celda("Cant.", negrita(8, Alinear::Derecha)),
           celda("P. Unit.", negrita(8, Alinear::Derecha)), celda("Valor", negrita(8, Alinear::Derecha))},
          filas);
  m.espacio(0.8);
  m.fila({{celda(d.etiqueta_total, negrita(11, Alinear::Derecha))},
          {celda(dinero(d.total), negrita(11, Alinear::Derecha))}},
         {10, 4}, true);
  m.espacio(1);
  if (d.email && !d.email->empty()) {
    m.caja({celda("INFORMACIÓN ADICIONAL", negrita(9)), celda("Email: " + *d.email, regular(9))}, {3, 2, 3, 2});
    m.espacio(0.5);
  }
  // Uses the environment already resolved for the header, so top and bottom of the page agree.
  m.pie(1, pie_contable(c.ambiente));

  auto bytes = doc.terminar();
  if (!bytes) return fail(bytes.error().con_prefijo("Error renderizando PDF: "));
  return std::move(*bytes);
}

}  // namespace pos::sri

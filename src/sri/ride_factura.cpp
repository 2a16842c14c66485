#include <algorithm>
#include <cmath>

#include "sri/ride.hpp"

namespace pos::sri {

using namespace ride;
using pdf::Alinear;
using pdf::negrita;
using pdf::regular;

namespace {

std::string valor(const Configuracion& c, const std::string& k, const std::string& def = "") {
  auto it = c.find(k);
  return it == c.end() ? def : it->second;
}

std::string etiqueta_identificacion(const std::string& id) {
  if (id.size() == 13 && std::all_of(id.begin(), id.end(), [](char c) { return c == '9'; })) return "Consumidor Final";
  if (id.size() == 13) return "RUC";
  if (id.size() == 10) return "Cedula";
  return "Identificacion";
}

}  // namespace

std::string etiqueta_forma_pago(std::string_view f) {
  if (f == "TARJETA_DEBITO" || f == "DEBITO") return "TARJETA DE DEBITO";
  if (f == "TARJETA" || f == "TARJETA_CREDITO") return "TARJETA DE CREDITO";
  if (f == "TRANSFERENCIA") return "OTROS CON UTILIZACION DEL SISTEMA FINANCIERO";
  return "SIN UTILIZACION DEL SISTEMA FINANCIERO";
}

Result<std::vector<uint8_t>> renderizar_ride_factura_nc(const Venta& venta, const std::vector<LineaRide>& lineas,
                                                        const CompradorRide& comprador, const Configuracion& config,
                                                        const std::optional<std::string>& fecha_autorizacion,
                                                        const std::string& titulo,
                                                        const std::optional<DocumentoModificadoRide>& modificado,
                                                        bool obligado_contabilidad) {
  auto fam = familia_ride();
  if (!fam) return fail(fam.error());
  pdf::Documento doc(pdf::kA4, pdf::Margenes::iguales(15), *fam,
                     titulo == "FACTURA" ? "RIDE - Factura Electronica" : "RIDE - Nota de Credito Electronica");
  Maqueta m(doc, *fam);

  const std::string clave = venta.clave_acceso.value_or("");
  Cabecera c;
  c.nombre_negocio = valor(config, "nombre_negocio", "MI NEGOCIO");
  c.ruc = valor(config, "ruc");
  c.direccion = valor(config, "direccion");
  c.telefono = valor(config, "telefono");
  c.leyenda_regimen = leyenda_regimen(valor(config, "regimen"));
  c.obligado_contabilidad = obligado_contabilidad;
  c.direccion_sucursal = true;
  c.titulo = titulo;
  c.numero = venta.numero_factura.value_or(venta.numero);
  c.numero_autorizacion = venta.autorizacion_sri.value_or(clave);
  c.fecha_autorizacion = fecha_autorizacion ? *fecha_autorizacion : venta.fecha.value_or("-");
  c.ambiente = ambiente_de(clave, valor(config, "sri_ambiente") == "produccion" ? "2" : "1");
  c.clave_acceso = clave;
  c.acentos = false;
  c.puntos_titulo = 16;
  c.puntos_numero = 12;
  c.logo_base64 = valor(config, "logo_negocio");
  cabecera(m, c);
  m.espacio(1);

  if (modificado) {
    std::string tipo = modificado->cod_doc_modificado == "01" ? "FACTURA" : modificado->cod_doc_modificado;
    m.caja({espacio(0.3), celda("COMPROBANTE QUE SE MODIFICA: " + tipo, negrita(9)),
            celda("No. " + modificado->num_doc_modificado + "    Fecha: " + modificado->fecha_doc_modificado,
                  regular(9)),
            celda("RAZON DE MODIFICACION: " + modificado->motivo, negrita(9)), espacio(0.3)},
           {});
    m.espacio(0.5);
  }

  m.caja({rejilla({3, 2},
                  {{celda("Razon Social / Nombres Apellidos: " + comprador.nombre, regular(9)),
                    celda(etiqueta_identificacion(comprador.identificacion) + ": " + comprador.identificacion,
                          regular(9))},
                   {celda("Fecha de emision: " + venta.fecha.value_or("-"), negrita(9)),
                    celda(comprador.direccion.empty() ? "" : "Direccion: " + comprador.direccion, regular(9))}},
                  false)},
         {3, 2, 3, 2});
  m.espacio(1);

  std::vector<std::vector<Elemento>> filas;
  filas.reserve(lineas.size());
  double base15 = 0, base5 = 0, base0 = 0;
  for (const auto& l : lineas) {
    filas.push_back({celda(l.codigo, regular(8)), celda(cantidad(l.cantidad), regular(8)),
                     celda(l.descripcion, regular(8)), celda(monto(l.precio_unitario), regular(8, Alinear::Derecha)),
                     celda(monto(l.descuento), regular(8, Alinear::Derecha)),
                     celda(monto(l.subtotal), regular(8, Alinear::Derecha))});
    if (l.iva_porcentaje >= 14) base15 += l.subtotal;
    else if (l.iva_porcentaje > 0) base5 += l.subtotal;
    else base0 += l.subtotal;
  }
  m.tabla({2, 1, 6, 2, 1, 2},
          {celda("Codigo", negrita(8)), celda("Cant.", negrita(8)), celda("Descripcion", negrita(8)),
           celda("P. Unit.", negrita(8, Alinear::Derecha)), celda("Desc.", negrita(8, Alinear::Derecha)),
           celda("Subtotal", negrita(8, Alinear::Derecha))},
          filas);
  m.espacio(1.5);

  Lista info{espacio(0.8), celda("Informacion Adicional", negrita(9)), espacio(1)};
  for (auto [etiqueta, v] : {std::pair<const char*, const std::string*>{"Direccion:  ", &comprador.direccion},
                             {"Email:  ", &comprador.email},
                             {"Telefono:  ", &comprador.telefono},
                             {"Observacion:  ", &comprador.observacion}}) {
    if (v->empty()) continue;
    info.push_back(celda(etiqueta + *v, regular(8)));
    info.push_back(espacio(0.3));
  }
  info.push_back(espacio(2));
  info.push_back(rejilla({5, 2}, {{celda("Forma de Pago", negrita(8)), celda("Valor", negrita(8))},
                                  {celda(etiqueta_forma_pago(venta.forma_pago), regular(8)),
                                   celda(monto(venta.total), regular(8, Alinear::Derecha))}}));
  info.push_back(espacio(1));

  std::vector<std::vector<Elemento>> totales;
  auto fila_total = [&](const std::string& etiqueta, double v) {
    totales.push_back({celda(etiqueta, regular(8)), celda(monto(v), regular(8, Alinear::Derecha))});
  };
  fila_total("SUBTOTAL 5%", base5);
  fila_total("SUBTOTAL 15%", base15);
  fila_total("SUBTOTAL IVA 0%", base0);
  fila_total("SUBTOTAL NO OBJETO IVA", 0);
  fila_total("SUBTOTAL EXENTO IVA", 0);
  fila_total("SUBTOTAL SIN IMPUESTO", base5 + base15 + base0);
  fila_total("DESCUENTO", venta.descuento);
  fila_total("ICE", 0);
  fila_total("IVA 5%", 0);
  fila_total("IVA 15%", venta.iva);
  fila_total("IRBPNR", 0);
  fila_total("PROPINA", 0);
  totales.push_back({celda("VALOR TOTAL", negrita(11)), celda(monto(venta.total), negrita(11, Alinear::Derecha))});

  // The totals stand 2 mm clear of the framed box on their left.
  Elemento der = marco({rejilla({4, 2}, totales)}, {0, 0, 0, 2});
  der.con_lineas = false;
  m.fila({{marco(info, {2, 2, 2, 2})}, {der}}, {12, 8}, false);
  m.pie(2.5, {"Representacion Impresa de Documento Electronico - SRI Ecuador"});

  auto bytes = doc.terminar();
  if (!bytes) return fail(pdf::texto_error_pdf(bytes.error()));
  return std::move(*bytes);
}

}  // namespace pos::sri

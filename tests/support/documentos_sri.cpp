/*
 * Builds fixed sample documents, which all take their common header from info_prueba, and reads
 * written XML back through bloques. Amounts are either literals that have to add up by hand or
 * results of calcular_importes_sri, which keep lines, taxes and total in step. Names and
 * descriptions carry ampersands, quotes and angle brackets, so a writer that skips escaping yields
 * broken XML. No state is shared: a caller may alter the document it gets without affecting
 * another test.
 */
#include "support/documentos_sri.hpp"

namespace pos::test {

// The key is stored as given, not derived from the number or RUC set here; a test that compares
// them has to pass a matching key.
InfoTributariaSri info_prueba(std::string clave) {
  InfoTributariaSri i;
  i.ambiente = "1";
  i.tipoEmision = "1";
  i.razonSocial = "Comercial Ñandú & Cía.";
  i.nombreComercial = "";
  i.ruc = "1790012344001";
  i.claveAcceso = std::move(clave);
  i.estab = "001";
  i.ptoEmi = "002";
  i.secuencial = "000000123";
  i.dirMatriz = "Av. Amazonas N34-45 y \"La Niña\"";
  return i;
}

DetalleSri linea_prueba(std::string codigo, std::string descripcion, double cantidad, double precio, double descuento,
                 double tarifa) {
  DetalleSri d;
  d.codigo = std::move(codigo);
  d.descripcion = std::move(descripcion);
  d.cantidad = cantidad;
  d.precioUnitario = precio;
  d.descuento = descuento;
  // Amounts stay unrounded, unlike a printed document's: 1 x 3.333 - 0.1 gives 3.233.
  d.precioTotalSinImpuesto = cantidad * precio - descuento;
  // The result is dereferenced unchecked, so the rate must be one that has a code.
  d.codigoPorcentaje = *codigo_porcentaje_iva(tarifa);
  d.tarifa = tarifa;
  d.baseImponible = d.precioTotalSinImpuesto;
  d.valor = d.baseImponible * tarifa / 100;
  return d;
}

FacturaSri factura_prueba() {
  FacturaSri f;
  f.infoTributaria = info_prueba();
  f.fechaEmision = "16/12/2026";
  f.dirEstablecimiento = "Sucursal Centro";
  f.obligadoContabilidad = "NO";
  f.tipoIdentificacionComprador = "05";
  f.razonSocialComprador = "Pérez & Hijos";
  f.identificacionComprador = "0102030405";
  f.detalles = {linea_prueba("A&B-1", "Pan <integral>", 2, 10, 1, 15)};
  // These literals follow from the single line above: 2 x 10 - 1 = 19, tax 19 x 15 / 100 = 2.85,
  // total 21.85. Changing the line means changing them and the payment too.
  f.totalSinImpuestos = 19;
  f.totalConImpuestos = {{"2", "4", 19, 2.85}};
  f.importeTotal = 21.85;
  f.pagos = {{"01", 21.85}};
  return f;
}

std::vector<LineaComprobanteSri> lineas_todas_las_tarifas() {
  // Prices and discounts leave uneven amounts, such as 3.333 - 0.1 = 3.233 and 4 x 0.375 - 0.01 =
  // 1.49, so sums depend on how decimals are handled.
  return {{"P-0", "Leche", 2, 1.1, 0, 0},      {"P-5", "Medicina", 1, 3.333, 0.1, 5},
          {"P-12", "Ropa", 3, 7.77, 0, 12},    {"P-13", "Turismo", 1, 100, 5, 13},
          {"P-14", "Servicio", 1, 45.5, 0, 14}, {"P-15", "Pan <integral> & \"miel\"", 4, 0.375, 0.01, 15}};
}

NotaCreditoSri nota_credito_prueba() {
  NotaCreditoSri n;
  n.infoTributaria = info_prueba();
  n.fechaEmision = "16/12/2026";
  n.dirEstablecimiento = "Centro";
  n.tipoIdentificacionComprador = "05";
  n.razonSocialComprador = "Pérez & Hijos";
  n.identificacionComprador = "0102030405";
  n.obligadoContabilidad = "NO";
  n.codDocModificado = "01";
  n.numDocModificado = "001-002-000000045";
  n.fechaEmisionDocSustento = "10/12/2026";
  // Lines and totals come from one calculation, so editing the shared lines cannot leave this
  // note's totals behind.
  auto imp = *calcular_importes_sri(lineas_todas_las_tarifas(), 0);
  n.detalles = imp.detalles;
  n.totalConImpuestos = imp.totalConImpuestos;
  n.totalSinImpuestos = imp.totalSinImpuestos;
  n.valorModificacion = imp.importeTotal;
  n.motivo = "Devolución & cambio <talla>";
  n.infoAdicional = {{"email", "ana@correo.ec"}, {"direccion", "Calle \"8\" & Av. 10"}};
  return n;
}

NotaDebitoSri nota_debito_prueba() {
  NotaDebitoSri n;
  n.infoTributaria = info_prueba();
  n.fechaEmision = "16/12/2026";
  n.dirEstablecimiento = "Centro";
  n.tipoIdentificacionComprador = "04";
  n.razonSocialComprador = "Distribuidora \"El Sol\"";
  n.identificacionComprador = "1790012344001";
  n.obligadoContabilidad = "NO";
  n.codDocModificado = "01";
  n.numDocModificado = "001-002-000000045";
  n.fechaEmisionDocSustento = "10/12/2026";
  n.totalSinImpuestos = 100;
  n.impuestos = {{"2", "4", 100, 15}};
  n.valorTotal = 115;
  // The reasons add up to the untaxed total, 60 + 40 = 100; with the tax of 15 that makes 115.
  n.motivos = {{"Intereses & mora", 60}, {"Gastos de cobranza <extra>", 40}};
  return n;
}

ComprobanteRetencionSri retencion_prueba() {
  ComprobanteRetencionSri c;
  c.infoTributaria = info_prueba();
  c.fechaEmision = "16/12/2026";
  c.dirEstablecimiento = "Centro";
  c.obligadoContabilidad = "SI";
  c.tipoIdentificacionSujetoRetenido = "04";
  c.tipoSujetoRetenido = "02";
  c.razonSocialSujetoRetenido = "Materiales & Cía.";
  c.identificacionSujetoRetenido = "1790012344001";
  c.periodoFiscal = "12/2026";
  DocSustentoSri d;
  d.codSustento = "01";
  d.codDocSustento = "01";
  d.numDocSustento = "001002000000045";
  d.fechaEmisionDocSustento = "10/12/2026";
  d.totalSinImpuestos = 1000;
  d.importeTotal = 1150;
  d.impuestosDocSustento = {{"2", "4", 1000, 15, 150}};
  // The first base is the untaxed total, 1000 x 1.75 / 100 = 17.5; the second is the tax itself,
  // 150 x 30 / 100 = 45. The payment below stays at the full 1150, with neither amount taken off.
  d.retenciones = {{"1", "312", 1000, 1.75, 17.5}, {"2", "3", 150, 30, 45}};
  d.pagos = {{"20", 1150}};
  c.docsSustento = {d};
  return c;
}

GuiaRemisionSri guia_prueba() {
  GuiaRemisionSri g;
  g.infoTributaria = info_prueba();
  g.dirEstablecimiento = "Centro";
  g.dirPartida = "Bodega \"Norte\" & Cía.";
  g.razonSocialTransportista = "Transportes Pérez & Hijos";
  g.tipoIdentificacionTransportista = "05";
  g.rucTransportista = "0102030405";
  g.obligadoContabilidad = "NO";
  g.fechaIniTransporte = "16/12/2026";
  g.fechaFinTransporte = "17/12/2026";
  g.placa = "PBA-1234";
  DestinatarioSri d;
  d.identificacionDestinatario = "9999999999999";
  d.razonSocialDestinatario = "Ana María";
  d.dirDestinatario = "Ambato <centro>";
  d.motivoTraslado = "Venta";
  d.ruta = "Quito -> Ambato";
  d.codDocSustento = "01";
  d.numDocSustento = "001-002-000000045";
  // A different digit from info_prueba's default key, so a writer that swaps the two shows up.
  d.numAutDocSustento = std::string(49, '3');
  d.fechaEmisionDocSustento = "15/12/2026";
  // Each item leaves out a different optional code, and the second quantity has seven decimals.
  d.detalles = {{"Cemento", "C-1", std::nullopt, 3}, {"Arena fina", std::nullopt, "AD-2", 0.3333333}};
  g.destinatarios = {d};
  return g;
}

LiquidacionCompraSri liquidacion_prueba() {
  LiquidacionCompraSri l;
  l.infoTributaria = info_prueba();
  l.fechaEmision = "16/12/2026";
  l.dirEstablecimiento = "Centro";
  l.obligadoContabilidad = "NO";
  l.tipoIdentificacionProveedor = "05";
  l.razonSocialProveedor = "Servicios & Obras";
  l.identificacionProveedor = "0102030405";
  // The first line's tax is 7.5 x 15 / 100 = 1.125, exactly half a cent; the second line adds an
  // untaxed 10.
  auto imp = *calcular_importes_sri({{"SIN-COD", "Cosecha de cacao", 3, 2.5, 0, 15}, {"X&1", "Flete", 1, 10, 0, 0}}, 0);
  l.detalles = imp.detalles;
  l.totalConImpuestos = imp.totalConImpuestos;
  l.totalSinImpuestos = imp.totalSinImpuestos;
  l.importeTotal = imp.importeTotal;
  l.pagos = {{codigo_forma_pago_sri("transferencia"), imp.importeTotal}};
  return l;
}

FacturaSri factura_con_lineas(int n) {
  static const double kTarifas[] = {15, 0, 5, 12, 15, 13, 14, 15};
  std::vector<LineaComprobanteSri> lineas;
  // Quantity, discount and rate cycle every 7, 3 and 8 lines, so their combination repeats only
  // after 168. For i = 9: quantity 3, price 3.5, discount 0.1, rate 0.
  for (int i = 0; i < n; ++i)
    lineas.push_back({"PROD-" + std::to_string(i), "Producto " + std::to_string(i) + " & \"especial\" <ñ>",
                      1.0 + i % 7, 0.35 * (i + 1), i % 3 == 0 ? 0.1 : 0, kTarifas[i % 8]});
  auto imp = *calcular_importes_sri(lineas, 3.21);
  // Parties and dates come from the plain invoice; every amount, the payment included, has to be
  // replaced, or it would still describe that invoice's single line.
  auto f = factura_prueba();
  f.detalles = imp.detalles;
  f.totalConImpuestos = imp.totalConImpuestos;
  f.totalSinImpuestos = imp.totalSinImpuestos;
  f.totalDescuento = imp.totalDescuento;
  f.importeTotal = imp.importeTotal;
  f.pagos = {{"01", imp.importeTotal}};
  f.infoAdicional = {{"email", "cliente@correo.ec"}, {"direccion", "Av. 10 de Agosto & Colón"}};
  return f;
}

std::vector<std::map<std::string, std::string>> bloques(const std::string& xml, const std::string& bloque) {
  std::vector<std::map<std::string, std::string>> out;
  // The closing bracket is part of the search, so "detalle" does not match "<detalles>", and an
  // opening tag with attributes is not found.
  const std::string abre = "<" + bloque + ">", cierra = "</" + bloque + ">";
  for (size_t a = xml.find(abre); a != std::string::npos; a = xml.find(abre, a + 1)) {
    const size_t b = xml.find(cierra, a);
    // A block that never closes ends the search; those already read are still returned.
    if (b == std::string::npos) break;
    const std::string dentro = xml.substr(a + abre.size(), b - a - abre.size());
    std::map<std::string, std::string> campos;
    // The scan steps into nested elements: a container is stored with its raw inner XML, and its
    // children get entries of their own beside it.
    for (size_t i = dentro.find('<'); i != std::string::npos; i = dentro.find('<', i + 1)) {
      if (dentro[i + 1] == '/') continue;
      const size_t fin = dentro.find('>', i);
      const std::string tag = dentro.substr(i + 1, fin - i - 1);
      const size_t cierre = dentro.find("</" + tag + ">", fin);
      // A repeated tag keeps its last text: "<b>1</b><b>2</b>" leaves b = "2". Self-closing tags
      // and tags with attributes find no matching close and are left out. Entities stay escaped,
      // so compare with "&amp;", not "&".
      if (cierre != std::string::npos) campos[tag] = dentro.substr(fin + 1, cierre - fin - 1);
    }
    out.push_back(std::move(campos));
  }
  return out;
}

}  // namespace pos::test

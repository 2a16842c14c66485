// The printed delivery guide: gathered under the lock, drawn and opened after it.
#include "comprobantes/guias.hpp"
#include "printing/guardar_pdf.hpp"
#include "db/filas_ventas.hpp"
#include "pdf/salida.hpp"
#include "printing/guia_remision_pdf.hpp"
#include "printing/lectura_ticket.hpp"

namespace pos::guias {

namespace {

using impresion::ClienteGuiaPdf;

struct ImprimirGuiaRemisionPdfArgs {
  int64_t venta_id{};
  POS_RECORD(ImprimirGuiaRemisionPdfArgs, POS_ALL, POS_REQ(venta_id))
};

// Reads any sale by its id, whatever its kind; the caller checks that it is a delivery guide. The
// extra columns are the ones this document needs beyond the shared list.
Result<Venta> leer_venta_guia(Conn& c, int64_t id) {
  try {
    auto st = c.prepare(std::string("SELECT ") + filas::kColumnasVenta +
                        ", v.tipo_estado, v.guia_placa, v.guia_chofer, v.guia_direccion_destino " +
                        filas::kDesdeVenta + " WHERE v.id = ?1");
    st.bind_all(id);
    if (!st.step()) return fail(Error::no_encontrado("Nota de entrega no encontrada"));
    return filas::leer_venta(st, filas::Rigor::Convertida);
  } catch (const std::exception& e) {
    return fail(TipoError::Invalido, std::string("No se pudo leer la nota de entrega: ") + e.what());
  }
}

// The customer's name and contact data; all absent when it cannot be read.
ClienteGuiaPdf leer_cliente_guia(Conn& c, int64_t cliente_id) {
  ClienteGuiaPdf k;
  try {
    auto st = c.prepare("SELECT nombre, identificacion, direccion, telefono FROM clientes WHERE id = ?1");
    st.bind_all(cliente_id);
    // A customer without a name counts as unreadable: the other contact data are left out too,
    // even if they are filled in.
    if (!st.step() || st.is_null(0)) return k;
    k = filas::leer<ClienteGuiaPdf>(st, filas::Rigor::Convertida);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  return k;
}

// The product code printed beside each line; empty for a line without a
// product or a product without a code.
std::string codigo_producto(Conn& c, const std::optional<int64_t>& producto_id) {
  // A line without a product needs no query.
  if (!producto_id) return {};
  try {
    return c.scalar_text("SELECT COALESCE(codigo, '') FROM productos WHERE id = ?1", *producto_id).value_or("");
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return {};
  }
}

// The guide, its lines and the print settings are essential, and failing to read one ends the
// printing. Customer data, product codes and the authorisation date are extras: a tolerated
// failure only leaves them empty.
Result<std::string> imprimir_guia_remision_pdf(Context& ctx, ImprimirGuiaRemisionPdfArgs a) {
  Venta guia;
  std::vector<std::pair<VentaDetalle, std::string>> lineas;
  impresion::Configuracion cfg;
  ClienteGuiaPdf cliente;
  std::optional<std::string> fecha_autorizacion;
  {
    // Everything the drawing needs is copied into the locals above, so the lock can end with this
    // block and is not held while the PDF is rendered, saved and opened.
    auto db = ctx.db->lock();
    Conn& c = *db;
    auto v = leer_venta_guia(c, a.venta_id);
    if (!v) return fail(v.error());
    guia = std::move(*v);
    // The kind is checked before the lines are read, so an ordinary sale is refused early.
    if (guia.tipo_estado != "GUIA_REMISION") return fail(TipoError::Invalido, "Esta venta no es una Nota de Entrega");
    auto l = impresion::leer_detalles_venta_impresion(c, a.venta_id);
    if (!l) return fail(l.error());
    for (auto& d : *l) {
      // The code is looked up first because the next line moves the detail away, its product id
      // included.
      std::string codigo = codigo_producto(c, d.producto_id);
      lineas.emplace_back(std::move(d), std::move(codigo));
    }
    if (guia.cliente_id) cliente = leer_cliente_guia(c, *guia.cliente_id);
    try {
      // Stays absent when the column has no value, as for a guide not yet authorised.
      fecha_autorizacion = c.scalar_text("SELECT fecha_autorizacion FROM ventas WHERE id = ?1", a.venta_id);
    } catch (const DbError& e) {
      tolerar_fallo(e);
    }
    auto k = impresion::leer_configuracion_impresion(c);
    if (!k) return fail(k.error());
    cfg = std::move(*k);
  }
  auto bytes = impresion::renderizar_guia_remision_pdf(guia, lineas, cfg, cliente, fecha_autorizacion);
  if (!bytes) return fail(bytes.error());
  // The guide's number becomes part of the file name, so it first goes through
  // nombre_archivo_seguro.
  return guardar_y_abrir_pdf(ctx, "GuiaRemision-" + pdf::nombre_archivo_seguro(guia.numero), *bytes,
                             "Error guardando PDF: ", AbrirPdf::Obligatorio);
}

}  // namespace

void agregar_impresion(CommandRegistry& reg) {
  // Any signed-in user may print a guide; no particular permission is asked for.
  reg.add(Declaracion{"imprimir_guia_remision_pdf", Modo::Sync, Area::Impresion}.con_sesion(), imprimir_guia_remision_pdf);
}

}  // namespace pos::guias

// The purchases report's export: every purchase the filters keep, written
// to the file as the rows are read, whatever page the screen shows.
#include "reportes/compras_exportar.hpp"

#include <string>
#include <utility>

#include "compras/compras.hpp"
#include "db/consulta.hpp"
#include "db/filas_compras.hpp"
#include "red/exportacion_en_servidor.hpp"
#include "reportes/exportaciones.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos {

namespace {

struct ExportarComprasArgs : FiltroCompras {
  std::string ruta;
  std::string formato;
  POS_RECORD(ExportarComprasArgs, POS_ALL, POS_REQ(ruta), POS_REQ(formato), POS_OPT(fecha_desde),
             POS_OPT(fecha_hasta), POS_OPT(proveedor_id), POS_OPT(busqueda), POS_OPT(excluir_anuladas))
};

// The filters as the export's subtitle names them.
std::string subtitulo_compras(Conn& c, const FiltroCompras& f) {
  std::string s = f.fecha_desde && f.fecha_hasta ? *f.fecha_desde + " a " + *f.fecha_hasta : "Todas las fechas";
  if (f.proveedor_id) {
    const auto nombre = c.scalar_text("SELECT nombre FROM proveedores WHERE id = ?1", *f.proveedor_id);
    s += " · " + nombre.value_or(std::to_string(*f.proveedor_id));
  }
  if (f.busqueda && !recortar_blancos(*f.busqueda).empty()) s += " · Búsqueda: " + recortar_blancos(*f.busqueda);
  return s;
}

// Every purchase the filters keep, newest first, written to the file as it
// is read, with the filter's totals on its last row.
Result<std::string> exportar_compras(Context& ctx, ExportarComprasArgs a) {
  const auto formato = formato_tabla(a.formato);
  if (!formato) return fail(TipoError::Invalido, "Formato de exportación no válido: use xlsx, pdf o csv");
  auto db = ctx.db->lectura();
  const TotalesCompras t = sumar_compras(*db, a);
  CabeceraTabla cabecera;
  cabecera.titulo = "Reporte de Compras";
  cabecera.subtitulo = subtitulo_compras(*db, a);
  cabecera.encabezados = {"Fecha", "N°", "Factura", "Proveedor", "Tipo", "Subtotal", "IVA", "Total"};
  cabecera.numericas = {5, 6, 7};
  cabecera.pesos_pdf = {11, 14, 16, 24, 11, 8, 8, 8};
  const std::string prefijo = "Error exportando: ";
  auto tabla = TablaEnArchivo::abrir(ctx, a.ruta, *formato, std::move(cabecera), t.compras + 1);
  if (!tabla) return fail(tabla.error().con_prefijo(prefijo));
  // The list's own statement without its page: one pass in the list's order.
  Consulta q(*db, filas::kSelectCompra + "\n    WHERE " + compras_sql::donde_compras(a.forma(false)) +
                      " ORDER BY c.fecha DESC, c.id DESC");
  a.atar(q);
  int64_t n = 0;
  while (q.step()) {
    const Compra c = filas::leer_compra(q.stmt());
    if (auto r = (*tabla)->fila({c.fecha.value_or("").substr(0, 10), c.numero, c.numero_factura.value_or(""),
                                 c.proveedor_nombre.value_or(""), c.tipo_documento.value_or(""),
                                 dos_decimales_sin_cero_negativo(c.subtotal), dos_decimales_sin_cero_negativo(c.iva),
                                 dos_decimales_sin_cero_negativo(c.total)});
        !r)
      return fail(r.error());
    ++n;
  }
  if (auto r = (*tabla)->fila({"", "", "", "", "TOTAL", dos_decimales_sin_cero_negativo(t.subtotal),
                               dos_decimales_sin_cero_negativo(t.iva), dos_decimales_sin_cero_negativo(t.total)});
      !r)
    return fail(r.error());
  if (auto r = (*tabla)->terminar(); !r) return fail(r.error().con_prefijo(prefijo));
  return std::to_string(n) + " compras exportadas";
}

}  // namespace

void register_reportes_compras(CommandRegistry& reg) {
  add_exportacion(reg, Declaracion{"exportar_compras", Modo::Sync, Area::Reportes}.con_algun_permiso({"gestionar_compras", "ver_reportes"}),
                  exportar_compras);
}

}  // namespace pos

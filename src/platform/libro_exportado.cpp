#include "platform/libro_exportado.hpp"

#include "platform/archivo_exportado.hpp"
#include "platform/data_dir.hpp"
#include "util/xlsx_escritor.hpp"

namespace pos {

Result<int64_t> escribir_libro(Context& ctx, const std::string& ruta, std::optional<int64_t> total, bool por_filas,
                               std::string_view prefijo,
                               const std::function<Result<void>(lxw_workbook*, AvanceExportacion&)>& llenar) {
  const std::string antes(prefijo);
  AvanceExportacion avance(ctx, ruta, total);
  auto archivo = ArchivoExportado::preparar(ctx.data_dir, ctx.db->path(), ruta);
  if (!archivo) return fail(archivo.error().con_prefijo(antes));
  // The writer's scratch files go to the private temporary folder; the
  // workbook is written into the temporary file beside the chosen name.
  EscritorXlsx libro(archivo->temporal(), carpeta_temporal(ctx.data_dir), por_filas);
  if (!libro.wb()) return fail(TipoError::Interno, antes + "no se pudo crear el libro");
  auto lleno = llenar(libro.wb(), avance);
  const lxw_error cierre = libro.cerrar();
  if (!lleno) return fail(lleno.error());
  if (cierre != LXW_NO_ERROR) return fail(TipoError::Interno, antes + lxw_strerror(cierre));
  if (auto r = avance.antes_de_completar(); !r) return fail(r.error());
  if (auto r = archivo->completar(); !r) return fail(r.error().con_prefijo(antes));
  avance.completada();
  return avance.escritas();
}

}  // namespace pos

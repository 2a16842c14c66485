/*
 * Saves PDF bytes in the temporary folder under the data directory, opens the file if asked, and
 * answers its path.
 */
#include "printing/guardar_pdf.hpp"

#include "pdf/salida.hpp"
#include "platform/abrir.hpp"
#include "platform/data_dir.hpp"

namespace pos {

Result<std::string> guardar_y_abrir_pdf(const Context& ctx, const std::string& base, std::span<const uint8_t> bytes,
                                        std::string_view prefijo_error, AbrirPdf abrir) {
  auto ruta = pdf::guardar_pdf_temporal(carpeta_temporal(ctx.data_dir), base, bytes);
  if (!ruta) return fail(ruta.error().con_prefijo(prefijo_error));
  // With No the viewer is never tried. A failed opening is an error only for Obligatorio;
  // otherwise the path is still answered.
  if (abrir != AbrirPdf::No && !pdf::abrir_documento(ctx, *ruta, abrir_con_programa_predeterminado) &&
      abrir == AbrirPdf::Obligatorio)
    // The file's name, never where it lies on this machine.
    return fail(TipoError::Invalido, "Error abriendo PDF: no se pudo iniciar el visor de documentos. El archivo quedó guardado como " +
                ruta->filename().string());
  return ruta->string();
}

}  // namespace pos

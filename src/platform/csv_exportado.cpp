#include "platform/csv_exportado.hpp"

#include <cerrno>
#include <cstdio>

#include "platform/archivo_exportado.hpp"

namespace pos {

Result<int64_t> escribir_csv(Context& ctx, const std::string& ruta, std::string_view cabecera, Stmt& st,
                             const std::function<std::string(const Stmt&)>& linea) {
  auto archivo = ArchivoExportado::preparar(ctx.data_dir, ctx.db->path(), ruta);
  if (!archivo) return fail(archivo.error());
  std::FILE* out = archivo->flujo();
  if (!out) return fail(TipoError::Invalido, texto_error_so(errno));
  std::string texto = "\xEF\xBB\xBF";
  texto += cabecera;
  texto += '\n';
  if (std::fwrite(texto.data(), 1, texto.size(), out) != texto.size()) return fail(TipoError::Invalido, texto_error_so(errno));
  int64_t n = 0;
  while (st.step()) {
    const std::string l = linea(st);
    if (std::fwrite(l.data(), 1, l.size(), out) != l.size()) return fail(TipoError::Invalido, texto_error_so(errno));
    ++n;
  }
  if (auto r = archivo->completar(); !r) return fail(r.error());
  return n;
}

}  // namespace pos

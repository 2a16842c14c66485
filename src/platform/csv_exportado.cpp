#include "platform/csv_exportado.hpp"

#include <cerrno>
#include <cstdio>

#include "platform/archivo_exportado.hpp"

namespace pos {

namespace {

// Rows between two progress events (and two looks at a stop request): a few
// hundred events for a year of a busy shop, none of them felt in the writing.
constexpr int64_t kFilasPorAviso = 2000;

void avisar(const Context& ctx, const std::string& ruta, int64_t escritas, std::optional<int64_t> total) {
  ctx.emit_event(kEventoProgresoExportacion, json{{"ruta", ruta}, {"escritas", escritas}, {"total", total.value_or(0)}});
}

}  // namespace

Result<int64_t> escribir_csv(Context& ctx, const std::string& ruta, std::string_view cabecera, Stmt& st,
                             const std::function<std::string(const Stmt&)>& linea, std::optional<int64_t> total) {
  auto& canceladas = ctx.servicio<ExportacionesCanceladas>();
  canceladas.tomar(ruta);  // a stop asked of an earlier export of this name is not this one's
  auto archivo = ArchivoExportado::preparar(ctx.data_dir, ctx.db->path(), ruta);
  if (!archivo) return fail(archivo.error());
  std::FILE* out = archivo->flujo();
  if (!out) return fail(TipoError::Invalido, texto_error_so(errno));
  std::string texto = "\xEF\xBB\xBF";
  texto += cabecera;
  texto += '\n';
  if (std::fwrite(texto.data(), 1, texto.size(), out) != texto.size()) return fail(TipoError::Invalido, texto_error_so(errno));
  int64_t n = 0;
  avisar(ctx, ruta, n, total);
  while (st.step()) {
    const std::string l = linea(st);
    if (std::fwrite(l.data(), 1, l.size(), out) != l.size()) return fail(TipoError::Invalido, texto_error_so(errno));
    if (++n % kFilasPorAviso == 0) {
      // Returning drops the unfinished temporary file: nothing is left.
      if (canceladas.tomar(ruta)) return fail(TipoError::Conflicto, std::string(kExportacionCancelada));
      avisar(ctx, ruta, n, total);
    }
  }
  if (canceladas.tomar(ruta)) return fail(TipoError::Conflicto, std::string(kExportacionCancelada));
  if (auto r = archivo->completar(); !r) return fail(r.error());
  avisar(ctx, ruta, n, total.value_or(n));
  return n;
}

}  // namespace pos

#include "platform/csv_exportado.hpp"

#include <cerrno>
#include <cstdio>

#include "platform/archivo_exportado.hpp"

namespace pos {

namespace {

// Rows between two progress events (and two looks at a stop request): a few
// hundred events for a year of a busy shop, none of them felt in the writing.
constexpr int64_t kFilasPorAviso = 2000;

void avisar(Context& ctx, const std::string& ruta, int64_t escritas, std::optional<int64_t> total) {
  ctx.servicio<ExportacionesEnCurso>().poner(ruta, {escritas, total.value_or(0)});
  ctx.emit_event(kEventoProgresoExportacion, json{{"ruta", ruta}, {"escritas", escritas}, {"total", total.value_or(0)}});
}

Result<void> si_cancelada(Context& ctx, const std::string& ruta) {
  if (ctx.servicio<ExportacionesCanceladas>().tomar(ruta)) return fail(exportacion_cancelada());
  return {};
}

}  // namespace

AvanceExportacion::AvanceExportacion(Context& ctx, std::string ruta, std::optional<int64_t> total)
    : ctx_(ctx), ruta_(std::move(ruta)), total_(total) {
  avisar(ctx_, ruta_, 0, total_);
}

AvanceExportacion::~AvanceExportacion() { ctx_.servicio<ExportacionesEnCurso>().quitar(ruta_); }

Result<void> AvanceExportacion::fila() {
  if (++escritas_ % kFilasPorAviso != 0) return {};
  // The caller's return drops the unfinished temporary file: nothing is left.
  if (auto r = si_cancelada(ctx_, ruta_); !r) return r;
  avisar(ctx_, ruta_, escritas_, total_);
  return {};
}

Result<void> AvanceExportacion::antes_de_completar() { return si_cancelada(ctx_, ruta_); }

void AvanceExportacion::completada() { avisar(ctx_, ruta_, escritas_, total_.value_or(escritas_)); }

Result<int64_t> escribir_csv(Context& ctx, const std::string& ruta, std::string_view cabecera, Stmt& st,
                             const std::function<std::string(const Stmt&)>& linea, std::optional<int64_t> total) {
  AvanceExportacion avance(ctx, ruta, total);
  auto archivo = ArchivoExportado::preparar(ctx.data_dir, ctx.db->path(), ruta);
  if (!archivo) return fail(archivo.error());
  std::FILE* out = archivo->flujo();
  if (!out) return fail(TipoError::Invalido, texto_error_so(errno));
  std::string texto = "\xEF\xBB\xBF";
  texto += cabecera;
  texto += '\n';
  if (std::fwrite(texto.data(), 1, texto.size(), out) != texto.size()) return fail(TipoError::Invalido, texto_error_so(errno));
  while (st.step()) {
    const std::string l = linea(st);
    if (std::fwrite(l.data(), 1, l.size(), out) != l.size()) return fail(TipoError::Invalido, texto_error_so(errno));
    if (auto r = avance.fila(); !r) return fail(r.error());
  }
  if (auto r = avance.antes_de_completar(); !r) return fail(r.error());
  if (auto r = archivo->completar(); !r) return fail(r.error());
  avance.completada();
  return avance.escritas();
}

}  // namespace pos

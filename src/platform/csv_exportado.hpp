#pragma once
// A CSV file among the generated files, written as its rows are read.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "app/context.hpp"
#include "app/json.hpp"
#include "db/database.hpp"

namespace pos {

// The event that tells the page how far an export under way has gone:
// {ruta, escritas, total} (total 0 when the rows to write are not known).
inline constexpr const char* kEventoProgresoExportacion = "exportacion://progreso";

// Why an export the person stopped ends without a file.
inline constexpr std::string_view kExportacionCancelada = "Exportación cancelada: no se guardó ningún archivo.";

// The failure of an export the person stopped: its text and, in its figures,
// "cancelada", so the screen tells it as the person's own doing, never as an error.
inline Error exportacion_cancelada() {
  return Error(std::string(kExportacionCancelada), TipoError::Conflicto, json{{"cancelada", "1"}});
}

// The exports under way that the person asked to stop, by the file name they
// write. Shared by the callers of one installation: the cancel comes on
// another call than the export's own. A stop belongs to the export of its
// name that was asked last: it is kept from the moment that export was asked
// (empezar, before it counts or reads anything) until the export ends, so a
// stop asked before its first progress notice is not lost.
class ExportacionesCanceladas {
 public:
  // An export writing `ruta` was just asked: a stop left by an earlier one of
  // this name is not this one's. Then `al_pedir_`, when set, is told.
  void empezar(const std::string& ruta) {
    std::function<void(const std::string&)> aviso;
    {
      std::lock_guard l(mu_);
      rutas_.erase(ruta);
      aviso = al_pedir_;
    }
    if (aviso) aviso(ruta);
  }
  void cancelar(const std::string& ruta) {
    std::lock_guard l(mu_);
    rutas_.insert(ruta);
  }
  // Whether `ruta`'s export was asked to stop; the request is then spent.
  bool tomar(const std::string& ruta) {
    std::lock_guard l(mu_);
    return rutas_.erase(ruta) > 0;
  }
  // Whether `ruta`'s export was asked to stop, the request kept.
  bool pedida(const std::string& ruta) {
    std::lock_guard l(mu_);
    return rutas_.contains(ruta);
  }
  // Told the name of every export as it is asked, before it does anything
  // (the moment a person's earliest stop can come): for the suites.
  void al_pedir(std::function<void(const std::string&)> f) {
    std::lock_guard l(mu_);
    al_pedir_ = std::move(f);
  }

 private:
  std::mutex mu_;
  std::set<std::string> rutas_;
  std::function<void(const std::string&)> al_pedir_;
};

// An export of `ruta` under way, from the moment it is asked to its end: a
// stop asked of it at any moment in between is kept for it, and what is left
// of one when it ends is dropped. Every export command holds one over its
// whole call (add_exportacion does it for the registered ones).
class ExportacionPedida {
 public:
  ExportacionPedida(Context& ctx, std::string ruta) : ctx_(ctx), ruta_(std::move(ruta)) {
    ctx_.servicio<ExportacionesCanceladas>().empezar(ruta_);
  }
  ~ExportacionPedida() { ctx_.servicio<ExportacionesCanceladas>().tomar(ruta_); }
  ExportacionPedida(const ExportacionPedida&) = delete;
  ExportacionPedida& operator=(const ExportacionPedida&) = delete;

 private:
  Context& ctx_;
  std::string ruta_;
};

// How far each export under way has gone, by the file name it writes: what
// the page was last told. A client till asks its server for it while the
// server makes the till's export.
class ExportacionesEnCurso {
 public:
  struct Avance {
    int64_t escritas = 0;
    int64_t total = 0;  // 0 when not known
  };
  void poner(const std::string& ruta, Avance a) {
    std::lock_guard l(mu_);
    avances_[ruta] = a;
  }
  void quitar(const std::string& ruta) {
    std::lock_guard l(mu_);
    avances_.erase(ruta);
  }
  std::optional<Avance> ver(const std::string& ruta) {
    std::lock_guard l(mu_);
    auto it = avances_.find(ruta);
    if (it == avances_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::mutex mu_;
  std::map<std::string, Avance> avances_;
};

// How far an export writing the generated file `ruta` has gone, told to the
// page every so many rows (kEventoProgresoExportacion), and whether the
// person asked to stop it (ExportacionesCanceladas). Every export written as
// its rows are read counts its rows through one of these.
class AvanceExportacion {
 public:
  // Tells the page that none of `total` rows is written yet. A stop asked
  // since the export was asked (ExportacionPedida) is kept: the first look
  // at it ends the export.
  AvanceExportacion(Context& ctx, std::string ruta, std::optional<int64_t> total);
  ~AvanceExportacion();
  AvanceExportacion(const AvanceExportacion&) = delete;
  AvanceExportacion& operator=(const AvanceExportacion&) = delete;
  // One more row written: fails with kExportacionCancelada once the person
  // asked to stop.
  Result<void> fila();
  // Before the file is put in place: fails with kExportacionCancelada when
  // a stop came after the last row.
  Result<void> antes_de_completar();
  // The file is in place: all its rows are written.
  void completada();
  int64_t escritas() const { return escritas_; }

 private:
  Context& ctx_;
  std::string ruta_;
  std::optional<int64_t> total_;
  int64_t escritas_ = 0;
};

// A CSV file among the generated files, under the plain name `ruta`, written
// as the rows of `st` are read, so a period of any length never sits whole
// in memory: the byte-order mark, `cabecera` and a line feed, then the line
// `linea` makes of each row (ended by its own line feed). On the way the
// page is told the rows written of `total` (kEventoProgresoExportacion), and
// an export the person stops (ExportacionesCanceladas) ends with
// kExportacionCancelada. A failure or a stop on the way leaves no file and
// the former one as it was. Answers the rows written.
Result<int64_t> escribir_csv(Context& ctx, const std::string& ruta, std::string_view cabecera, Stmt& st,
                             const std::function<std::string(const Stmt&)>& linea,
                             std::optional<int64_t> total = std::nullopt);

}  // namespace pos

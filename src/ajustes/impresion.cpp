#include "ajustes/impresion.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/ajustes.hpp"
#include "app/paginas.hpp"
#include "db/filas.hpp"
#include "caja/caja.hpp"
#include "printing/guardar_pdf.hpp"
#include "printing/impresora.hpp"
#include "printing/lectura_ticket.hpp"
#include "printing/reporte_caja_pdf.hpp"
#include "printing/reporte_caja_texto.hpp"
#include "printing/resumen_cierre_caja.hpp"
#include "printing/ticket.hpp"
#include "printing/ticket_pdf.hpp"
#include "red/offline_db.hpp"
#include "reglas/acciones_caja.hpp"
#include "util/imagen.hpp"

namespace pos {

namespace {

using namespace impresion;

constexpr const char* kSinImpresora = "No hay impresora configurada. Vaya a Configuración.";
constexpr const char* kSinImpresoraNc = "No hay impresora térmica configurada. Use 'Imprimir PDF' en su lugar.";

// The configured ticket printer; nothing when the setting is missing or empty.
std::optional<std::string> impresora_configurada(const Configuracion& cfg) {
  auto it = cfg.find(std::string(ajustes::impresora.clave));
  if (it == cfg.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

// What `reunir` reads for a ticket, with the settings, under the lock; the
// lock is released before anything is printed.
template <class F>
auto leer_con_configuracion(Context& ctx, F&& reunir)
    -> Result<std::pair<typename std::invoke_result_t<F, Conn&>::value_type, Configuracion>> {
  auto db = ctx.db->lock();
  auto leida = reunir(*db);
  if (!leida) return fail(leida.error());
  auto cfg = leer_configuracion_impresion(*db);
  if (!cfg) return fail(cfg.error());
  return std::pair{std::move(*leida), std::move(*cfg)};
}

// Sends a text ticket to the configured printer; `sin_impresora` is the
// refusal when none is set, `hecho` the answer once it is sent.
Result<std::string> enviar_ticket(Context& ctx, const Configuracion& cfg, const std::vector<uint8_t>& bytes,
                                  const char* sin_impresora, const char* hecho) {
  auto impresora = impresora_configurada(cfg);
  if (!impresora) return fail(TipoError::Invalido, sin_impresora);
  if (auto r = enviar_raw_impresora(ctx, *impresora, bytes); !r) return fail(r.error());
  return std::string(hecho);
}

struct ImprimirTicketArgs {
  int64_t venta_id{};
  POS_RECORD(ImprimirTicketArgs, POS_ALL, POS_REQ(venta_id))
};

// Printing runs after the database lock is released: a slow or absent
// printer never holds other terminals back.
// The drawer opens for the first print of a sale that took cash: the claim
// is taken under the lock, so two prints at once open it once, and given
// back when the ticket could not be sent, so the next print opens it.
bool reclamar_cajon(Conn& c, int64_t venta_id) {
  return c.run("INSERT OR IGNORE INTO pos_cajon_abierto_venta (venta_id) VALUES (?1)", venta_id) > 0;
}

// What a ticket is made of, wherever it is printed.
constexpr const char* kTicketDeVenta = "VENTA";
constexpr const char* kTicketDeNotaCredito = "NOTA_CREDITO";
constexpr const char* kTicketEnPdf = "VENTA_PDF";

// A ticket made from this installation's records and settings: its bytes
// (text for the printer, or the PDF) and the number it prints. A sale's text
// ticket claims the drawer (see reclamar_cajon); `abre_cajon` says whether it did.
struct TicketHecho {
  std::vector<uint8_t> bytes;
  std::string numero;
  bool abre_cajon = false;
};

Result<TicketHecho> hacer_ticket(Context& ctx, std::string_view tipo, int64_t id) {
  if (tipo == kTicketDeVenta) {
    bool abre_cajon = false;
    auto leida = leer_con_configuracion(ctx, [&](Conn& c) -> Result<VentaParaImprimir> {
      auto v = reunir_venta_para_imprimir(c, id, true);
      if (v && ticket_abre_cajon(v->datos, v->pagos)) abre_cajon = reclamar_cajon(c, id);
      return v;
    });
    if (!leida) return fail(leida.error());
    const auto& [v, cfg] = *leida;
    return TicketHecho{generar_ticket_texto(v.datos, cfg, v.pagos, v.combos, abre_cajon), v.datos.venta.numero,
                       abre_cajon};
  }
  if (tipo == kTicketDeNotaCredito) {
    auto leida = leer_con_configuracion(ctx, [&](Conn& c) { return reunir_nota_credito_para_imprimir(c, id); });
    if (!leida) return fail(leida.error());
    const auto& [datos, cfg] = *leida;
    return TicketHecho{generar_ticket_texto(datos, cfg, {}, {}, false), datos.venta.numero, false};
  }
  if (tipo == kTicketEnPdf) {
    auto leida = leer_con_configuracion(ctx, [&](Conn& c) { return reunir_venta_para_imprimir(c, id, false); });
    if (!leida) return fail(leida.error());
    const auto& [v, cfg] = *leida;
    auto bytes = renderizar_ticket_pdf(v.datos, cfg, v.pagos);
    if (!bytes) return fail(bytes.error());
    return TicketHecho{std::move(*bytes), v.datos.venta.numero, false};
  }
  return fail(TipoError::Invalido, "Tipo de ticket no reconocido: " + std::string(tipo));
}

constexpr const char* kSinTicketDelServidor =
    "No se pudo obtener el ticket del equipo servidor. Revise la conexión con el servidor e intente de nuevo.";

// A ticket as the server of the shop's network makes it for a till.
struct TicketDelServidor {
  std::string bytes;  // base64
  std::string numero;
  bool abre_cajon = false;
  POS_RECORD(TicketDelServidor, POS_ALL, POS_REQ(bytes), POS_REQ(numero), POS_REQ(abre_cajon))
};

// A client till sells and gives back on its server, never in its own
// database: the ticket it prints is made there, from the server's record,
// and printed (or saved) here.
Result<TicketHecho> ticket_de(Context& ctx, std::string_view tipo, int64_t id) {
  if (!ctx.offline) return hacer_ticket(ctx, tipo, id);
  auto r = invocar_en_el_servidor(ctx, "obtener_ticket", json{{"tipo", tipo}, {"id", id}}, kSinTicketDelServidor);
  if (!r) return fail(r.error());
  TicketDelServidor t;
  try {
    t = rec::read<TicketDelServidor>(*r);
  } catch (const std::exception&) {
    return fail(TipoError::Invalido, kSinTicketDelServidor);
  }
  auto b = decodificar_base64(t.bytes);
  if (!b) return fail(TipoError::Invalido, kSinTicketDelServidor);
  return TicketHecho{std::vector<uint8_t>(b->begin(), b->end()), t.numero, t.abre_cajon};
}

// The configured ticket printer of this installation, read apart.
Result<Configuracion> configuracion_propia(Context& ctx) {
  auto db = ctx.db->lock();
  return leer_configuracion_impresion(*db);
}

Result<std::string> imprimir_ticket(Context& ctx, ImprimirTicketArgs a) {
  auto t = ticket_de(ctx, kTicketDeVenta, a.venta_id);
  if (!t) return fail(t.error());
  auto cfg = configuracion_propia(ctx);
  if (!cfg) return fail(cfg.error());
  auto enviado = enviar_ticket(ctx, *cfg, t->bytes, kSinImpresora, "Ticket impreso correctamente");
  // Given back where it was claimed: here, or on the server for a till.
  if (!enviado && t->abre_cajon && !ctx.offline) {
    auto db = ctx.db->lock();
    db->run("DELETE FROM pos_cajon_abierto_venta WHERE venta_id = ?1", a.venta_id);
  }
  return enviado;
}

struct ImprimirTicketNcArgs {
  int64_t nc_id{};
  POS_RECORD(ImprimirTicketNcArgs, POS_ALL, POS_REQ(nc_id))
};

Result<std::string> imprimir_ticket_nc(Context& ctx, ImprimirTicketNcArgs a) {
  auto t = ticket_de(ctx, kTicketDeNotaCredito, a.nc_id);
  if (!t) return fail(t.error());
  auto cfg = configuracion_propia(ctx);
  if (!cfg) return fail(cfg.error());
  return enviar_ticket(ctx, *cfg, t->bytes, kSinImpresoraNc, "Nota de crédito impresa correctamente");
}

struct ImprimirTicketPdfArgs {
  int64_t venta_id{};
  POS_RECORD(ImprimirTicketPdfArgs, POS_ALL, POS_REQ(venta_id))
};

Result<std::string> imprimir_ticket_pdf(Context& ctx, ImprimirTicketPdfArgs a) {
  auto t = ticket_de(ctx, kTicketEnPdf, a.venta_id);
  if (!t) return fail(t.error());
  return guardar_y_abrir_pdf(ctx, "Ticket-" + t->numero, t->bytes, "Error guardando ticket PDF: ",
                             AbrirPdf::Obligatorio);
}

struct ObtenerTicketArgs {
  std::string tipo;
  int64_t id{};
  POS_RECORD(ObtenerTicketArgs, POS_ALL, POS_REQ(tipo), POS_REQ(id))
};

// The ticket of a sale or credit note, made here for a till of the shop's
// network that prints it on its own printer.
Result<TicketDelServidor> obtener_ticket(Context& ctx, ObtenerTicketArgs a) {
  auto t = hacer_ticket(ctx, a.tipo, a.id);
  if (!t) return fail(t.error());
  return TicketDelServidor{
      codificar_base64(std::string_view(reinterpret_cast<const char*>(t->bytes.data()), t->bytes.size())), t->numero,
      t->abre_cajon};
}

struct ObtenerResumenCajaArgs {
  int64_t caja_id{};
  POS_RECORD(ObtenerResumenCajaArgs, POS_ALL, POS_REQ(caja_id))
};

// A till reads its own drawer here, on the server, and no other.
bool caja_de_otro_terminal(const Context& ctx, Conn& c, int64_t caja_id) {
  return ctx.llamante == Llamante::Terminal &&
         c.scalar_text("SELECT COALESCE(terminal, '') FROM caja WHERE id = ?1", caja_id).value_or(ctx.terminal + "?") !=
             ctx.terminal;
}

Result<ResumenCierreCaja> obtener_resumen_caja(Context& ctx, ObtenerResumenCajaArgs a) {
  auto& caja_id = a.caja_id;
  auto db = ctx.db->lectura();
  if (caja_de_otro_terminal(ctx, *db, caja_id)) return fail(TipoError::NoEncontrado, "Caja no encontrada");
  auto r = construir_resumen_cierre_caja(*db, caja_id);
  if (!r) return fail(r.error());
  return segun_quien_cuenta(*db, ctx, std::move(*r));
}

// A page of the expenses recorded on session `caja_id`, newest first: at
// most `limite` (100 when none is named) after the expense (`despuesFecha`,
// `despuesId`) the previous page ended on. The cash screen shows them a
// page at a time beside the summary's total of them all.
struct ListarGastosCajaArgs {
  int64_t caja_id{};
  std::optional<std::string> despues_fecha;
  std::optional<int64_t> despues_id;
  std::optional<int64_t> limite;
  POS_RECORD(ListarGastosCajaArgs, POS_ALL, POS_REQ(caja_id), POS_OPT(despues_fecha), POS_OPT(despues_id),
             POS_OPT(limite))
};

// An expense of a session as its list shows it.
struct GastoDeLaCaja {
  int64_t id = 0;
  std::string fecha;
  std::string categoria;
  std::string descripcion;
  double monto = 0;
  POS_RECORD(GastoDeLaCaja, POS_ALL, POS_REQ(id), POS_REQ(fecha), POS_REQ(categoria), POS_REQ(descripcion),
             POS_REQ(monto))
};

constexpr int64_t kGastosCajaPorPagina = 100;

// Through idx_pos_gastos_caja: only the session's own expenses are read.
Result<std::vector<GastoDeLaCaja>> listar_gastos_caja(Context& ctx, ListarGastosCajaArgs a) {
  auto db = ctx.db->lectura();
  if (caja_de_otro_terminal(ctx, *db, a.caja_id)) return fail(TipoError::NoEncontrado, "Caja no encontrada");
  const bool despues = a.despues_fecha && a.despues_id;
  std::string sql = R"(SELECT g.id, COALESCE(g.fecha, '') AS fecha, COALESCE(g.categoria, 'Otros') AS categoria,
       COALESCE(g.descripcion, '') AS descripcion, COALESCE(g.monto, 0) AS monto
  FROM gastos g
 WHERE g.caja_id = ?1)";
  if (despues) sql += " AND (g.fecha < ?3 OR (g.fecha = ?3 AND g.id < ?4))";
  sql += " ORDER BY g.fecha DESC, g.id DESC LIMIT ?2";
  auto st = db->prepare(sql);
  st.bind(1, a.caja_id);
  st.bind(2, std::clamp<int64_t>(a.limite.value_or(kGastosCajaPorPagina), 1, tope_de_pagina("listar_gastos_caja")));
  if (despues) st.bind(3, *a.despues_fecha).bind(4, *a.despues_id);
  std::vector<GastoDeLaCaja> out;
  const filas::Lector<GastoDeLaCaja> lector(st, filas::Rigor::Libre);
  while (st.step()) out.push_back(lector.leer());
  return out;
}

struct ImprimirReporteCajaArgs {
  int64_t caja_id{};
  std::optional<bool> detallado{};
  POS_RECORD(ImprimirReporteCajaArgs, POS_ALL, POS_REQ(caja_id), POS_OPT(detallado))
};

// The closing report of session `caja_id`, read through `c`, which the
// caller holds until the report is made: its lists' rows are read as it
// prints them. A session whose state allows no closing report (one still
// open) is refused before anything is gathered; one that does not exist, by
// the gathering.
Result<ReporteCierreCaja> leer_reporte(Context& ctx, Conn& c, int64_t caja_id) {
  if (caja_de_otro_terminal(ctx, c, caja_id)) return fail(TipoError::NoEncontrado, "Caja no encontrada");
  if (auto estado = c.scalar_text("SELECT estado FROM caja WHERE id = ?1", caja_id))
    if (auto negativa = reglas::negativa_reporte_cierre(*estado)) return fail(TipoError::Conflicto, *negativa);
  auto r = construir_reporte_cierre_caja(c, caja_id);
  if (!r) return fail(r.error());
  r->resumen = segun_quien_cuenta(c, ctx, std::move(r->resumen));
  r->a_ciegas = cierre_a_ciegas(c, ctx);
  return r;
}

// The formats a closing report is made in: the printed ticket's bytes and the PDF.
constexpr const char* kFormatoTicket = "TICKET";
constexpr const char* kFormatoPdf = "PDF";

// The closing report of session `caja_id` in `formato`, made from the
// drawer this installation keeps, on a reading connection: the tills sell
// while a long session's rows are printed.
Result<std::vector<uint8_t>> hacer_reporte(Context& ctx, int64_t caja_id, std::string_view formato, bool detallado) {
  if (formato != kFormatoTicket && formato != kFormatoPdf)
    return fail(TipoError::Invalido, "Formato de reporte de caja no reconocido: " + std::string(formato));
  auto db = ctx.db->lectura();
  auto reporte = leer_reporte(ctx, *db, caja_id);
  if (!reporte) return fail(reporte.error());
  if (formato == kFormatoTicket) return generar_reporte_caja_texto(*reporte, detallado);
  return renderizar_reporte_cierre_caja_pdf(*reporte);
}

constexpr const char* kSinReporteDelServidor =
    "No se pudo obtener el reporte de caja del equipo servidor. Revise la conexión con el servidor e intente de "
    "nuevo.";

// A client till's drawers are kept by its server, never in the till's own
// database: the report is made there, from the drawer as the server keeps
// it, and comes back as the bytes this till saves or prints.
Result<std::vector<uint8_t>> reporte_del_servidor(Context& ctx, int64_t caja_id, const char* formato, bool detallado) {
  auto r = invocar_en_el_servidor(ctx, "obtener_reporte_caja",
                                  json{{"cajaId", caja_id}, {"formato", formato}, {"detallado", detallado}},
                                  kSinReporteDelServidor);
  if (!r) return fail(r.error());
  if (!r->is_string()) return fail(TipoError::Invalido, kSinReporteDelServidor);
  auto b = decodificar_base64(r->get<std::string>());
  if (!b) return fail(TipoError::Invalido, kSinReporteDelServidor);
  return std::vector<uint8_t>(b->begin(), b->end());
}

// The report of a drawer wherever it is kept: here, or on this client till's server.
Result<std::vector<uint8_t>> reporte_de_caja(Context& ctx, int64_t caja_id, const char* formato, bool detallado) {
  if (ctx.offline) return reporte_del_servidor(ctx, caja_id, formato, detallado);
  return hacer_reporte(ctx, caja_id, formato, detallado);
}

Result<std::string> imprimir_reporte_caja(Context& ctx, ImprimirReporteCajaArgs a) {
  std::string impresora;
  {
    auto db = ctx.db->lock();
    impresora = ajustes::impresora(*db);
  }
  // A session that cannot be reported is refused before the printer is asked for.
  auto bytes = reporte_de_caja(ctx, a.caja_id, kFormatoTicket, a.detallado.value_or(false));
  if (!bytes) return fail(bytes.error());
  if (impresora.empty()) return fail(TipoError::Invalido, kSinImpresora);
  if (auto r = enviar_raw_impresora(ctx, impresora, *bytes); !r) return fail(r.error());
  return std::string("Reporte de caja impreso correctamente");
}

struct ImprimirReporteCajaPdfArgs {
  int64_t caja_id{};
  POS_RECORD(ImprimirReporteCajaPdfArgs, POS_ALL, POS_REQ(caja_id))
};

Result<std::string> imprimir_reporte_caja_pdf(Context& ctx, ImprimirReporteCajaPdfArgs a) {
  auto bytes = reporte_de_caja(ctx, a.caja_id, kFormatoPdf, false);
  if (!bytes) return fail(bytes.error());
  return guardar_y_abrir_pdf(ctx, "ReporteCaja-" + std::to_string(a.caja_id), *bytes, "Error guardando PDF: ",
                             AbrirPdf::Obligatorio);
}

struct ObtenerReporteCajaArgs {
  int64_t caja_id{};
  std::string formato;
  std::optional<bool> detallado{};
  POS_RECORD(ObtenerReporteCajaArgs, POS_ALL, POS_REQ(caja_id), POS_REQ(formato), POS_OPT(detallado))
};

// The closing report of a till's own drawer, made on the server for the till
// (base64 of the PDF or of the printed ticket's bytes).
Result<std::string> obtener_reporte_caja(Context& ctx, ObtenerReporteCajaArgs a) {
  auto bytes = hacer_reporte(ctx, a.caja_id, a.formato, a.detallado.value_or(false));
  if (!bytes) return fail(bytes.error());
  return codificar_base64(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

// ------------------------------------------------------------ printers

std::string unir_nombres(const std::vector<std::string>& nombres) {
  std::string s;
  for (std::size_t i = 0; i < nombres.size(); ++i) s += (i ? "\n" : "") + nombres[i];
  return s;
}

// Stores the list for the settings screen; a failed write only costs a
// later refresh, so it is ignored.
void guardar_cache_impresoras(Conn& c, const std::string& unidos) {
  try {
    ajustes::impresoras_cache.poner(c, unidos);
  } catch (const std::exception&) {
  }
}

// Asks CUPS (without the lock) and stores the answer.
Result<std::vector<std::string>> refrescar(Context& ctx) {
  auto nombres = listar_impresoras(ctx);
  if (!nombres) return fail(nombres.error());
  {
    auto db = ctx.db->lock();
    guardar_cache_impresoras(*db, unir_nombres(*nombres));
  }
  return std::move(*nombres);
}

Result<std::vector<std::string>> refrescar_impresoras(Context& ctx, SinArgs) { return refrescar(ctx); }

Result<std::vector<std::string>> listar_impresoras_cmd(Context& ctx, SinArgs) {
  auto nombres = listar_impresoras(ctx);
  if (!nombres) return fail(nombres.error());
  return std::move(*nombres);
}

Result<std::vector<std::string>> listar_impresoras_cached(Context& ctx, SinArgs) {
  std::optional<std::string> cache;
  {
    auto db = ctx.db->lock();
    try {
      cache = ajustes::impresoras_cache.guardado(*db);
    } catch (const std::exception&) {
    }
  }
  if (cache && !cache->empty()) {
    // Split at every line feed, empty pieces kept: the list as it was stored.
    std::vector<std::string> nombres;
    std::size_t i = 0;
    while (true) {
      auto j = cache->find('\n', i);
      nombres.push_back(cache->substr(i, j == std::string::npos ? std::string::npos : j - i));
      if (j == std::string::npos) break;
      i = j + 1;
    }
    return nombres;
  }
  return refrescar(ctx);
}

}  // namespace

void register_impresion(CommandRegistry& reg) {
  reg.add(Declaracion{"imprimir_ticket", Modo::Sync, Area::Impresion}.de_la_caja().con_sesion(), imprimir_ticket);
  reg.add(Declaracion{"imprimir_ticket_nc", Modo::Sync, Area::Impresion}.de_la_caja().con_sesion(), imprimir_ticket_nc);
  reg.add(Declaracion{"imprimir_ticket_pdf", Modo::Sync, Area::Impresion}.de_la_caja().con_sesion(), imprimir_ticket_pdf);
  // A till's tickets are made on the server, from its records there.
  reg.add(Declaracion{"obtener_ticket", Modo::Sync, Area::Impresion}
              .responde_resultado("the ticket's bytes to print and whether this printing opens the drawer")
              .con_sesion()
              .desde_red(),
          obtener_ticket);
  // A till's cash screen shows its drawer as the server keeps it.
  reg.add(Declaracion{"obtener_resumen_caja", Modo::Sync, Area::Impresion}.con_sesion().desde_red().solo_lectura(), obtener_resumen_caja);
  reg.add(Declaracion{"listar_gastos_caja", Modo::Sync, Area::Impresion}.con_sesion().desde_red().solo_lectura(), listar_gastos_caja);
  reg.add(Declaracion{"imprimir_reporte_caja", Modo::Sync, Area::Impresion}.de_la_caja().con_sesion(), imprimir_reporte_caja);
  reg.add(Declaracion{"imprimir_reporte_caja_pdf", Modo::Sync, Area::Impresion}.de_la_caja().con_sesion(), imprimir_reporte_caja_pdf);
  // A till's closing report is made on the server, from its drawer there.
  reg.add(Declaracion{"obtener_reporte_caja", Modo::Sync, Area::Impresion}.con_sesion().desde_red(), obtener_reporte_caja);
  reg.add(Declaracion{"refrescar_impresoras", Modo::Sync, Area::Impresion}.de_la_caja().solo_admin(), refrescar_impresoras);
  reg.add(Declaracion{"listar_impresoras", Modo::Sync, Area::Impresion}.de_la_caja().solo_admin(), listar_impresoras_cmd);
  reg.add(Declaracion{"listar_impresoras_cached", Modo::Sync, Area::Impresion}.de_la_caja().solo_admin(), listar_impresoras_cached);
}

}  // namespace pos

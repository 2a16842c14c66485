#include "comprobantes/emision_sri.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "app/ajustes.hpp"
#include "app/config_store.hpp"
#include "app/tareas.hpp"
#include "platform/data_dir.hpp"
#include "reglas/numeracion.hpp"
#include "sri/clave_acceso.hpp"
#include "sri/factura_venta.hpp"
#include "util/fecha_local.hpp"
#include "sri/firma.hpp"
#include "sri/soap/bitacora.hpp"
#include "util/registro.hpp"
#include "util/etiquetas_codigo.hpp"

namespace pos {

namespace {

std::mutex& mu_ajuste() {
  static std::mutex mu;
  return mu;
}
std::function<void(ServiciosSri&)>& ajuste_servicios() {
  static std::function<void(ServiciosSri&)> f;
  return f;
}
std::function<void(Tarea<std::string>)>& lanzador_en_fondo() {
  static std::function<void(Tarea<std::string>)> f;
  return f;
}

}  // namespace

void ajustar_servicios_sri(std::function<void(ServiciosSri&)> ajuste) {
  std::lock_guard l(mu_ajuste());
  ajuste_servicios() = std::move(ajuste);
}

void ajustar_consultas_en_fondo(std::function<void(Tarea<std::string>)> lanzar) {
  std::lock_guard l(mu_ajuste());
  lanzador_en_fondo() = std::move(lanzar);
}

}  // namespace pos

namespace pos::emision {

namespace {

std::string nueve_digitos(int64_t n) { return fmt::format("{:09}", n); }

// The secuencial of the stored number when it is one of this serie:
// "EEE-PPP-" of the serie, and a stored key of the same kind, environment,
// serie and secuencial (the key written when the number was taken). A number
// of another environment or point, or one without its key, is not the
// document's number in this serie.
std::optional<std::string> secuencial_propio(const DocumentoSri& d, const EstadoGuardado& g, const Serie& s) {
  if (!g.numero || !g.clave_acceso) return std::nullopt;
  const std::string prefijo = s.establecimiento + "-" + s.punto_emision + "-";
  const std::string& n = *g.numero;
  if (!n.starts_with(prefijo) || n.size() == prefijo.size()) return std::nullopt;
  std::string sec = n.substr(prefijo.size());
  if (sec.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const std::string& k = *g.clave_acceso;
  const std::string serie = s.establecimiento + s.punto_emision + sec;
  if (k.size() < 24 + serie.size() || k.compare(8, 2, d.cod_doc) != 0 || k.substr(23, 1) != s.ambiente ||
      k.compare(24, serie.size(), serie) != 0)
    return std::nullopt;
  return sec;
}

// The secuencial of a number of this serie: "EEE-PPP-" and at least nine digits.
std::optional<std::string> secuencial_de_serie(const std::string& numero, const Serie& s) {
  const std::string prefijo = s.establecimiento + "-" + s.punto_emision + "-";
  if (!numero.starts_with(prefijo) || numero.size() < prefijo.size() + 9) return std::nullopt;
  std::string sec = numero.substr(prefijo.size());
  if (sec.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return sec;
}

bool numero_de_otro(Conn& c, const DocumentoSri& d, const std::string& numero, int64_t id, const std::string& ambiente) {
  return c.scalar_i64(d.sql_numero_de_otro, numero, id, ambiente).has_value();
}

// A number the authority holds under another document, given up for good.
bool numero_descartado(Conn& c, const DocumentoSri& d, const std::string& numero, const std::string& ambiente) {
  return c
      .scalar_i64("SELECT 1 FROM pos_sri_numeros_descartados WHERE cod_doc = ?1 AND ambiente = ?2 AND numero = ?3",
                  d.cod_doc, ambiente, numero)
      .has_value();
}

// The documents in emission, each with the emissions waiting for its turn,
// shared by every Turno.
struct EnCurso {
  std::mutex mu;
  std::map<Turno::Clave, std::deque<std::function<void()>>> ocupados;
};
EnCurso& en_curso() {
  static EnCurso e;
  return e;
}

// `f(conn)` in a transaction of its own under the database lock; a database
// failure answers `error` followed by its text.
template <class F>
auto en_transaccion(Context& ctx, std::string_view error, F&& f) -> Result<decltype(f(std::declval<Conn&>()))> {
  auto db = ctx.db->lock();
  try {
    Transaction tx(*db);
    auto out = f(*db);
    tx.commit();
    return out;
  } catch (const DbError& e) {
    return fail(TipoError::Interno, std::string(error) + e.what());
  }
}

Result<ResultadoEmisionSri> registrar(Context& ctx, const DocumentoSri& d, int64_t id, const RespuestaSri& r,
                                      const std::string& clave, const std::string& xml,
                                      const std::string& numero_trabajo, const std::optional<std::string>& guardado) {
  return en_transaccion(ctx, d.error_actualizar,
                        [&](Conn& c) { return registrar_resultado(c, d, id, r, clave, xml, numero_trabajo, guardado); });
}

// The worker the background polls go on with after each wait and reply.
// Made once and never destroyed: a timer may still hand it a step while the
// process ends.
Ejecutor& trabajador_en_fondo() {
  static TaskRunner* t = new TaskRunner(1, 1);
  return *t;
}

// The sending of an emission: the authorisation is asked for once, and an
// answer still in process is left to the background polls.
ServiciosSri para_enviar(ServiciosSri s) {
  s.consultas_al_enviar = 1;
  return s;
}

// The kinds of document the sweeps ask about, and the polls under way (table,
// row, key), so that a sweep never starts a second poll of one document.
struct VigiladosSri {
  std::mutex mu;
  std::vector<const DocumentoSri*> tipos;
  std::set<std::tuple<std::string, int64_t, std::string>> en_curso;
};
VigiladosSri& vigilados_sri() {
  static VigiladosSri* v = new VigiladosSri();
  return *v;
}

// Held by a poll's frame: the poll is no longer under way once its frame goes
// (ended, or dropped unstarted).
struct PollEnCurso {
  std::tuple<std::string, int64_t, std::string> clave;
  ~PollEnCurso() {
    auto& v = vigilados_sri();
    std::lock_guard l(v.mu);
    v.en_curso.erase(clave);
  }
};

Tarea<std::string> consultar_mientras_en_curso(Context ctx, const DocumentoSri& d, int64_t id, std::string clave,
                                                std::string ambiente, ServiciosSri servicios,
                                                [[maybe_unused]] std::shared_ptr<PollEnCurso> marca) {
  co_return co_await consultar_en_fondo(std::move(ctx), d, id, std::move(clave), std::move(ambiente),
                                        std::move(servicios));
}

// Starts the background polls of `clave` for the document, unless a poll of
// it under that key is under way; whether it started them.
bool lanzar_consulta(const Context& ctx, const DocumentoSri& d, int64_t id, const std::string& clave,
                     const std::string& ambiente, const ServiciosSri& servicios) {
  auto marca = std::make_shared<PollEnCurso>();
  marca->clave = {std::string(d.tabla), id, clave};
  {
    auto& v = vigilados_sri();
    std::lock_guard l(v.mu);
    if (!v.en_curso.insert(marca->clave).second) {
      marca->clave = {};  // not this one's to release
      return false;
    }
  }
  auto t = consultar_mientras_en_curso(ctx, d, id, clave, ambiente, servicios, std::move(marca));
  std::function<void(Tarea<std::string>)> lanzar;
  {
    std::lock_guard l(mu_ajuste());
    lanzar = lanzador_en_fondo();
  }
  if (lanzar)
    lanzar(std::move(t));
  else
    std::move(t).arrancar(trabajador_en_fondo(), [](std::optional<std::string>, std::exception_ptr) {});
  return true;
}

// Records the answer of a sending and, when it is still in process, starts
// the background polls of its key.
Result<ResultadoEmisionSri> registrar_envio(Context& ctx, const DocumentoSri& d, int64_t id, const RespuestaSri& r,
                                            const std::string& clave, const std::string& xml,
                                            const std::string& numero_trabajo,
                                            const std::optional<std::string>& guardado, const Serie& s,
                                            const ServiciosSri& servicios) {
  auto out = registrar(ctx, d, id, r, clave, xml, numero_trabajo, guardado);
  if (!out || r.autorizado || r.estado != "EN_PROCESO") return out;
  lanzar_consulta(ctx, d, id, clave, s.ambiente, servicios);
  return out;
}

// The electronic state the document `id` stores; nothing when it is gone.
// Throws DbError.
std::optional<EstadoGuardado> leer_estado(Conn& c, const DocumentoSri& d, int64_t id) {
  auto st = c.prepare(
      fmt::format("SELECT estado_sri, clave_acceso, xml_firmado, {} FROM {} WHERE id = ?1", d.columna_numero, d.tabla));
  st.bind(1, id);
  if (!st.step()) return std::nullopt;
  return EstadoGuardado{st.opt_text(0), st.opt_text(1), st.opt_text(2), st.opt_text(3)};
}

// Whether the document `id` still stands (DocumentoSri::sql_vigente).
// Throws DbError.
bool documento_vigente(Conn& c, const DocumentoSri& d, int64_t id) {
  if (d.sql_vigente.empty()) return true;
  return c.scalar_i64(fmt::format("SELECT 1 FROM {} WHERE id = ?1 AND {}", d.tabla, d.sql_vigente), id).has_value();
}

}  // namespace

std::string contador_de(std::string_view tipo, std::string_view ambiente) {
  return std::string(tipo) + (ambiente == "2" ? "" : "_PRUEBAS");
}

std::string ambiente_de_emision(Conn& c) {
  if (demo_activo(c)) return "1";
  return ajustes::sri_ambiente(c) == "produccion" ? "2" : "1";
}

numeracion::PuntoEmision punto_del_documento(Conn& c, const DocumentoSri& d, int64_t id, const EstadoGuardado& g,
                                             const numeracion::PuntoEmision& llamante) {
  if (g.numero)
    if (auto p = numeracion::punto_de_numero(*g.numero)) return *p;
  // A table that writes the point with the number has none of its own before.
  const bool registra_punto = d.partes == PartesNumero::Ninguna || d.partes == PartesNumero::Numero;
  if (registra_punto && c.column_exists(d.tabla, "establecimiento") && c.column_exists(d.tabla, "punto_emision")) {
    auto st = c.prepare(fmt::format("SELECT establecimiento, punto_emision FROM {} WHERE id = ?1", d.tabla));
    st.bind(1, id);
    if (st.step()) {
      numeracion::PuntoEmision p{st.opt_text(0).value_or(""), st.opt_text(1).value_or("")};
      if (numeracion::codigo_valido(p.establecimiento) && numeracion::codigo_valido(p.punto_emision)) return p;
    }
  }
  return llamante;
}

Serie serie_de_config(const ConfiguracionSri& cfg, std::string_view tipo, bool por_defecto,
                      const std::optional<numeracion::PuntoEmision>& punto) {
  Serie s;
  s.ambiente = ajustes::sri_ambiente.de(cfg) == "produccion" ? "2" : "1";
  s.tipo = contador_de(tipo, s.ambiente);
  if (punto) {
    s.establecimiento = punto->establecimiento;
    s.punto_emision = punto->punto_emision;
    return s;
  }
  s.establecimiento = ajustes::terminal_establecimiento.de(cfg);
  if (s.establecimiento.empty()) s.establecimiento = ajustes::establecimiento.de(cfg);
  if (s.establecimiento.empty() && por_defecto) s.establecimiento = ajustes::establecimiento.defecto;
  s.punto_emision = ajustes::terminal_punto_emision.de(cfg);
  if (s.punto_emision.empty()) s.punto_emision = ajustes::punto_emision.de(cfg);
  if (s.punto_emision.empty() && por_defecto) s.punto_emision = ajustes::punto_emision.defecto;
  return s;
}

bool ruc_para_emitir(std::string_view ruc) {
  return ruc.size() == 13 && ruc.find_first_not_of("0123456789") == std::string_view::npos;
}

bool pendiente_con_documento(const std::string& estado, const EstadoGuardado& g) {
  return estado == "PENDIENTE" && g.clave_acceso && g.xml_firmado;
}

NumeroDocumento numerar(Conn& c, const DocumentoSri& d, int64_t id, const EstadoGuardado& g, const Serie& s,
                        std::string_view ruc, std::string_view fecha_sri, const std::optional<std::string>& reservado) {
  NumeroDocumento n;
  std::optional<std::string> sec_reservado;
  if (reservado) sec_reservado = secuencial_de_serie(*reservado, s);
  if (auto propio = secuencial_propio(d, g, s); propio && !numero_descartado(c, d, *g.numero, s.ambiente)) {
    n.secuencial = *propio;
    n.numero = *g.numero;
  } else if (sec_reservado && !numero_de_otro(c, d, *reservado, id, s.ambiente) &&
             !numero_descartado(c, d, *reservado, s.ambiente)) {
    n.secuencial = *sec_reservado;
    n.numero = *reservado;
  } else {
    for (;;) {
      n.secuencial = nueve_digitos(numeracion::leer_secuencial(c, s.establecimiento, s.punto_emision, s.tipo));
      numeracion::avanzar_secuencial(c, s.establecimiento, s.punto_emision, s.tipo);
      n.numero = s.establecimiento + "-" + s.punto_emision + "-" + n.secuencial;
      // A counter set back by hand must not hand out a number in use, nor
      // one the authority holds under another document.
      if (!numero_de_otro(c, d, n.numero, id, s.ambiente) && !numero_descartado(c, d, n.numero, s.ambiente)) break;
    }
  }
  n.clave_acceso = generar_clave_acceso({std::string(fecha_sri), std::string(d.cod_doc), std::string(ruc), s.ambiente,
                                         s.establecimiento, s.punto_emision, n.secuencial, "1"});
  c.run(fmt::format("UPDATE {} SET {} = ?1, clave_acceso = ?2 WHERE id = ?3", d.tabla, d.columna_numero), n.numero,
        n.clave_acceso, id);
  if (d.partes == PartesNumero::Numero)
    c.run(fmt::format("UPDATE {} SET numero = ?1 WHERE id = ?2", d.tabla), n.numero, id);
  else if (d.partes != PartesNumero::Ninguna)
    c.run(fmt::format("UPDATE {} SET {}establecimiento = ?2, punto_emision = ?3, secuencial = ?4 WHERE id = ?5", d.tabla,
                      d.partes == PartesNumero::SerieYNumero ? "numero = ?1, " : ""),
          n.numero, s.establecimiento, s.punto_emision, n.secuencial, id);
  return n;
}

Result<numeracion::PuntoEmision> punto_para_emitir(Conn& c, Context& ctx, const DocumentoSri& d, int64_t id,
                                                   const EstadoGuardado& g) {
  try {
    return punto_del_documento(c, d, id, g, numeracion::punto_del_llamante(c, ctx));
  } catch (const DbError& err) {
    return fail(TipoError::Interno, std::string("Error obteniendo secuencial: ") + err.what());
  }
}

Result<NumeroDocumento> tomar_numero(Context& ctx, const DocumentoSri& d, int64_t id, const EstadoGuardado& g,
                                     const Serie& s, std::string_view ruc, std::string_view fecha_sri,
                                     const std::optional<std::string>& reservado, std::string_view error) {
  return en_transaccion(ctx, error, [&](Conn& c) { return numerar(c, d, id, g, s, ruc, fecha_sri, reservado); });
}

Tarea<Result<ResultadoEmisionSri>> componer_y_enviar(Context& ctx, const PorEmitir& p, const NumeroDocumento& n,
                                                     ComponerConNumero componer) {
  auto xml = componer(n);
  if (!xml) return fail(xml.error());
  escribir_xml_log_sri(ctx.data_dir, p.servicios.log_detallado, p.bitacora, n.clave_acceso, *xml);
  return firmar_y_enviar(ctx, p.documento, p.id, p.guardado, p.serie, p.servicios, *xml, n, p.certificado,
                         std::move(componer));
}

Tarea<Result<ResultadoEmisionSri>> numerar_y_enviar(Context& ctx, const PorEmitir& p, std::string_view ruc,
                                                    std::string_view fecha_sri, ComponerConNumero componer,
                                                    const std::optional<std::string>& reservado,
                                                    std::string_view error_numero) {
  auto n = tomar_numero(ctx, p.documento, p.id, p.guardado, p.serie, ruc, fecha_sri, reservado, error_numero);
  if (!n) return fail(n.error());
  return componer_y_enviar(ctx, p, *n, std::move(componer));
}

ResultadoEmisionSri registrar_resultado(Conn& c, const DocumentoSri& d, int64_t id, const RespuestaSri& r,
                                        const std::string& clave, const std::string& xml_firmado,
                                        const std::string& numero_trabajo,
                                        const std::optional<std::string>& numero_guardado) {
  const bool en_proceso = !r.autorizado && r.estado == "EN_PROCESO";
  const std::string estado = r.autorizado ? "AUTORIZADA" : en_proceso ? "PENDIENTE" : "RECHAZADA";
  std::optional<std::string> xml;
  if (r.autorizado || en_proceso) xml = xml_firmado;
  std::optional<std::string> numero = numero_trabajo.empty() ? numero_guardado : std::optional(numero_trabajo);
  std::optional<std::string> fecha;
  if (r.autorizado) fecha = r.fecha_autorizacion;
  const std::string sql =
      fmt::format(R"(UPDATE {} SET {}estado_sri = ?1, clave_acceso = ?2, autorizacion_sri = ?3, xml_firmado = ?4,
                       {} = ?5{} WHERE id = ?6)",
                  d.tabla, r.autorizado ? d.al_autorizar : "", d.columna_numero,
                  d.guarda_fecha_autorizacion ? ", fecha_autorizacion = ?7" : "");
  // In the offline scheme the authorisation number is the access key: a
  // reply that leaves it out still authorised the document under its key.
  std::optional<std::string> autorizacion = r.numero_autorizacion;
  if (r.autorizado && (!autorizacion || autorizacion->empty())) autorizacion = clave;
  if (d.guarda_fecha_autorizacion)
    c.run(sql, estado, clave, autorizacion, xml, numero, id, fecha);
  else
    c.run(sql, estado, clave, autorizacion, xml, numero, id);

  ResultadoEmisionSri out;
  out.exito = r.autorizado;
  out.estado_sri = r.estado;
  out.clave_acceso = clave;
  if (r.autorizado) {
    out.numero_autorizacion = r.numero_autorizacion;
    out.fecha_autorizacion = r.fecha_autorizacion;
  }
  if (r.autorizado)
    out.mensaje = d.mensaje_autorizada;
  else
    out.mensaje = r.mensaje.empty() ? "Estado: " + etiqueta_codigo(r.estado) : r.mensaje;
  if (!numero_trabajo.empty()) out.numero_factura = numero_trabajo;
  return out;
}

Result<ResultadoEmisionSri> autorizar_en_demo(Conn& c, Transaction& tx, const DocumentoSri& d, const SimulacionDemo& s,
                                              int64_t id, const EstadoGuardado& g, std::string_view fecha_iso,
                                              const std::optional<std::string>& reservado) {
  const std::string ruc = ajustes::ruc(c);
  if (!ruc_para_emitir(ruc)) return fail(TipoError::Invalido, std::string(s.sin_ruc));
  auto fecha = fecha_iso_a_sri(fecha_iso);
  if (!fecha) return fail(fecha.error());

  NumeroDocumento n;
  try {
    const auto punto = punto_del_documento(c, d, id, g, numeracion::punto_de_esta_instalacion(c));
    Serie serie{"1", punto.establecimiento, punto.punto_emision, contador_de(s.tipo, "1")};
    n = numerar(c, d, id, g, serie, ruc, *fecha, reservado);
  } catch (const DbError& e) {
    return fail(TipoError::Interno, std::string("Error obteniendo secuencial: ") + e.what());
  }
  const std::string ahora = ahora_local();
  try {
    c.run(fmt::format("UPDATE {} SET {}estado_sri = 'AUTORIZADA', clave_acceso = ?1, autorizacion_sri = ?1, {} = ?2{}, "
                      "xml_firmado = NULL WHERE id = ?4",
                      d.tabla, d.al_autorizar, d.columna_numero,
                      d.guarda_fecha_autorizacion ? ", fecha_autorizacion = ?3" : ""),
          n.clave_acceso, n.numero, ahora, id);
    tx.commit();
  } catch (const DbError& e) {
    return fail(TipoError::Interno, std::string(s.error_actualizar) + e.what());
  }
  ResultadoEmisionSri r;
  r.exito = true;
  r.estado_sri = "AUTORIZADO";
  r.clave_acceso = n.clave_acceso;
  r.numero_autorizacion = n.clave_acceso;
  r.fecha_autorizacion = ahora;
  r.mensaje = s.mensaje.empty() ? std::string(d.mensaje_autorizada) + " (demo)" : std::string(s.mensaje);
  r.numero_factura = n.numero;
  return r;
}

Tarea<Turno> tomar_turno(const void* db, const DocumentoSri& d, int64_t id) {
  const Turno::Clave k{db, &d, id};
  auto& e = en_curso();
  bool libre = false;
  {
    std::lock_guard l(e.mu);
    libre = e.ocupados.try_emplace(k).second;
  }
  if (!libre) {
    // Queued behind the emission under way; its Turno hands over the turn.
    co_await suspender([&e, k](std::function<void()> seguir) {
      std::unique_lock l(e.mu);
      auto [it, nuevo] = e.ocupados.try_emplace(k);
      if (!nuevo) {
        it->second.push_back(std::move(seguir));
        return;
      }
      l.unlock();
      seguir();
    });
  }
  co_return Turno(k);
}

Turno::~Turno() {
  if (!vale_) return;
  auto& e = en_curso();
  std::function<void()> siguiente;
  {
    std::lock_guard l(e.mu);
    auto it = e.ocupados.find(clave_);
    if (it == e.ocupados.end()) return;
    if (it->second.empty()) {
      e.ocupados.erase(it);
      return;
    }
    siguiente = std::move(it->second.front());
    it->second.pop_front();
  }
  siguiente();  // the turn passes on, still taken
}

ServiciosSri servicios(Conn& c, const std::filesystem::path& data_dir) {
  ServiciosSri s = servicios_sri_de_config(c, data_dir);
  std::lock_guard l(mu_ajuste());
  if (ajuste_servicios()) ajuste_servicios()(s);
  return s;
}

Tarea<Result<ResultadoEmisionSri>> reenviar_pendiente(Context& ctx, const DocumentoSri& d, int64_t id, EstadoGuardado g,
                                                      Serie s, ServiciosSri servicios) {
  const std::string clave = *g.clave_acceso;
  const std::string xml = *g.xml_firmado;
  escribir_log_sri(ctx.data_dir, std::string(d.log_reenvio) + clave + " ===");
  auto consulta = co_await consultar_autorizacion_sri_tarea(servicios, clave, s.ambiente);
  RespuestaSri respuesta;
  if (consulta && consulta->autorizado) {
    respuesta = std::move(*consulta);
  } else {
    if (!d.log_no_autorizada.empty()) escribir_log_sri(ctx.data_dir, d.log_no_autorizada);
    auto envio = co_await enviar_comprobante_sri_tarea(para_enviar(servicios), xml, clave, s.ambiente, true);
    if (!envio) co_return fail(envio.error());
    respuesta = std::move(*envio);
  }
  co_return registrar_envio(ctx, d, id, respuesta, clave, xml, g.numero.value_or(""), g.numero, s,
                            para_enviar(servicios));
}

void vigilar_documento_sri(const DocumentoSri& d) {
  auto& v = vigilados_sri();
  std::lock_guard l(v.mu);
  if (std::find(v.tipos.begin(), v.tipos.end(), &d) == v.tipos.end()) v.tipos.push_back(&d);
}

std::size_t consultar_pendientes(const Context& ctx) {
  std::vector<const DocumentoSri*> tipos;
  {
    auto& v = vigilados_sri();
    std::lock_guard l(v.mu);
    tipos = v.tipos;
  }
  struct Pendiente {
    const DocumentoSri* d;
    int64_t id;
    std::string clave;
  };
  std::vector<Pendiente> pendientes;
  ServiciosSri s;
  try {
    auto db = ctx.db->lectura();
    s = servicios(*db, ctx.data_dir);
    for (const DocumentoSri* d : tipos) {
      auto st = db->prepare(fmt::format(
          "SELECT id, clave_acceso FROM {} WHERE estado_sri = 'PENDIENTE' AND xml_firmado IS NOT NULL "
          "AND length(clave_acceso) = 49 ORDER BY id",
          d->tabla));
      while (st.step()) pendientes.push_back({d, st.i64(0), st.text(1)});
    }
  } catch (const DbError& e) {
    log_error("No se pudieron leer los documentos en proceso en el SRI: {}", e.what());
    return 0;
  }
  // Asked at once: a sending's own poll is long past.
  s.consultas_al_enviar = 1;
  std::size_t n = 0;
  for (const auto& p : pendientes)
    // The access key's 24th digit is its environment ("1" tests, "2" production).
    if (lanzar_consulta(ctx, *p.d, p.id, p.clave, std::string(1, p.clave[23]), s)) ++n;
  if (n > 0) escribir_log_sri(ctx.data_dir, fmt::format("Consulta de {} documento(s) en proceso en el SRI", n));
  return n;
}

namespace {

Tarea<std::string> barrer_pendientes(Context ctx) {
  for (;;) {
    consultar_pendientes(ctx);
    ServiciosSri s;
    {
      std::lock_guard l(mu_ajuste());
      if (ajuste_servicios()) ajuste_servicios()(s);
    }
    co_await esperar_sri(s, kIntervaloPendientesSri);
  }
}

}  // namespace

void vigilar_pendientes_sri(const Context& ctx) {
  barrer_pendientes(ctx).arrancar(trabajador_en_fondo(), [](std::optional<std::string>, std::exception_ptr) {});
}

Tarea<std::string> consultar_en_fondo(Context ctx, const DocumentoSri& d, int64_t id, std::string clave,
                                      std::string ambiente, ServiciosSri servicios) {
  const int primera = std::max(servicios.consultas_al_enviar, 1);
  for (int k = primera; k < static_cast<int>(std::size(kEsperasAutorizacion)); ++k) {
    co_await esperar_sri(servicios, kEsperasAutorizacion[k]);
    // One emission or poll of the document at a time: what it finds stored
    // is what the last one left.
    auto turno = co_await tomar_turno(ctx.db.get(), d, id);
    std::optional<EstadoGuardado> g;
    bool vigente = true;
    try {
      auto db = ctx.db->lock();
      g = leer_estado(*db, d, id);
      vigente = documento_vigente(*db, d, id);
    } catch (const DbError&) {
      continue;  // asked again after the next wait
    }
    if (!g || !pendiente_con_documento(g->estado.value_or(""), *g) || g->clave_acceso != clave)
      co_return g ? g->estado.value_or("") : std::string();
    if (!vigente) {
      // Nothing is settled on a document that no longer stands.
      escribir_log_sri(ctx.data_dir, fmt::format("Consulta en segundo plano detenida: el documento {} ya no está en "
                                                 "pie (clave={})", id, clave));
      co_return *g->estado;
    }
    escribir_log_sri(ctx.data_dir, fmt::format("Consulta en segundo plano {}/{} de la autorizacion: clave={}", k + 1,
                                               std::size(kEsperasAutorizacion), clave));
    auto r = co_await consultar_autorizacion_sri_tarea(servicios, clave, ambiente);
    if (!r || (!r->autorizado && r->estado == "EN_PROCESO")) continue;
    // The row is read again in the transaction that settles it.
    auto hecho = en_transaccion(ctx, d.error_actualizar, [&](Conn& c) -> std::optional<ResultadoEmisionSri> {
      if (!documento_vigente(c, d, id)) return std::nullopt;
      return registrar_resultado(c, d, id, *r, clave, *g->xml_firmado, g->numero.value_or(""), g->numero);
    });
    if (!hecho || !*hecho) {
      escribir_log_sri(ctx.data_dir, hecho ? std::string("Consulta en segundo plano: el documento ya no está en pie, "
                                                         "no se registra la respuesta del SRI")
                                           : hecho.error().texto());
      co_return *g->estado;
    }
    co_return r->autorizado ? "AUTORIZADA" : "RECHAZADA";
  }
  co_return "PENDIENTE";
}

namespace {

// The authority's identifier of a number it already holds under another key.
constexpr const char* kSecuencialRegistrado = "45";
// Numbers one emission gives up before it answers with the last refusal.
constexpr std::size_t kMaximoDescartes = 5;

// One signing and sending, recorded; whether the number turned out to be
// another document's at the authority.
struct EnvioUnico {
  ResultadoEmisionSri resultado;
  bool secuencial_registrado = false;
};

// What the person is told of numbers given up before the outcome.
std::string aviso_de_descartes(const std::vector<std::string>& descartados, const NumeroDocumento& final) {
  std::string lista;
  for (const auto& x : descartados) lista += (lista.empty() ? "" : ", ") + x;
  return fmt::format("El SRI ya tenía registrado {} {} con otro comprobante (error 45, secuencial registrado): {} "
                     "descartado y el documento se envió con el número {}. ",
                     descartados.size() == 1 ? "el número" : "los números", lista,
                     descartados.size() == 1 ? "quedó" : "quedaron", final.numero);
}

// Signs `xml` and sends it once; records the answer (see firmar_y_enviar).
Tarea<Result<EnvioUnico>> firmar_y_enviar_una_vez(Context& ctx, const DocumentoSri& d, int64_t id,
                                                  const EstadoGuardado& g, const Serie& s,
                                                  const ServiciosSri& servicios, const std::string& xml,
                                                  const NumeroDocumento& n, const CertificadoFirma& certificado) {
  OpcionesFirma opciones;
  opciones.carpeta_log = ctx.data_dir;
  auto firmado = ctx.servicio<Firmador>().firmar(xml, certificado.p12_data, certificado.password, d.raiz, opciones);
  if (!firmado) co_return fail(firmado.error());

  try {
    // Marked as with the authority only while the document still stands: a
    // voiding either came first (nothing is sent) or is refused from now on.
    auto db = ctx.db->lock();
    const auto marcadas = db->run(fmt::format("UPDATE {} SET estado_sri = 'PENDIENTE', xml_firmado = ?1 WHERE id = ?2{}",
                                              d.tabla, d.sql_vigente.empty() ? "" : fmt::format(" AND {}", d.sql_vigente)),
                                  *firmado, id);
    if (marcadas == 0 && !d.sql_vigente.empty()) co_return fail(TipoError::Conflicto, std::string(d.ya_no_vigente));
  } catch (const DbError& err) {
    co_return fail(TipoError::Interno, std::string(d.error_actualizar) + err.what());
  }

  auto respuesta = co_await enviar_comprobante_sri_tarea(para_enviar(servicios), *firmado, n.clave_acceso, s.ambiente);
  if (!respuesta) {
    try {
      auto db = ctx.db->lock();
      db->run(fmt::format("UPDATE {} SET estado_sri = COALESCE(?1, estado_sri), xml_firmado = ?2 WHERE id = ?3",
                          d.tabla),
              g.estado, g.xml_firmado, id);
    } catch (const DbError&) {
      // left pending with its key: the next emission asks before sending
    }
    co_return fail(respuesta.error());
  }
  if (respuesta->identificador == kSecuencialRegistrado) {
    // The earlier attempt of this same document may be the one registered.
    auto propia = co_await consultar_autorizacion_sri_tarea(servicios, n.clave_acceso, s.ambiente);
    if (propia && propia->autorizado) respuesta = std::move(propia);
  }
  auto r = registrar_envio(ctx, d, id, *respuesta, n.clave_acceso, *firmado, n.numero, g.numero, s,
                           para_enviar(servicios));
  if (!r) co_return fail(r.error());
  co_return EnvioUnico{std::move(*r), !respuesta->autorizado && respuesta->identificador == kSecuencialRegistrado};
}

// Gives up the number `n` the authority holds under another document: its
// attempt is kept in pos_sri_numeros_descartados and the document takes the
// serie's next free number with a new key (same RUC and date), in one
// transaction under the lock. Throws DbError.
NumeroDocumento descartar_y_renumerar(Conn& c, const DocumentoSri& d, int64_t id, const Serie& s,
                                      const NumeroDocumento& n, const std::string& mensaje) {
  Transaction tx(c);
  c.run(R"(INSERT INTO pos_sri_numeros_descartados (cod_doc, ambiente, numero, tabla, documento_id, clave_acceso, mensaje)
           VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7))",
        d.cod_doc, s.ambiente, n.numero, d.tabla, id, n.clave_acceso, mensaje);
  // The key starts with the date (ddmmyyyy) and holds the RUC at 11-23.
  const std::string& k = n.clave_acceso;
  const std::string fecha = k.substr(0, 2) + "/" + k.substr(2, 2) + "/" + k.substr(4, 4);
  NumeroDocumento nuevo = numerar(c, d, id, EstadoGuardado{}, s, k.substr(10, 13), fecha);
  tx.commit();
  return nuevo;
}

}  // namespace

Tarea<Result<ResultadoEmisionSri>> firmar_y_enviar(Context& ctx, const DocumentoSri& d, int64_t id, EstadoGuardado g,
                                                   Serie s, ServiciosSri servicios, std::string xml,
                                                   NumeroDocumento n, CertificadoFirma certificado,
                                                   ComponerConNumero recomponer) {
  std::vector<std::string> descartados;
  for (;;) {
    auto r = co_await firmar_y_enviar_una_vez(ctx, d, id, g, s, servicios, xml, n, certificado);
    if (!r || !r->secuencial_registrado || descartados.size() >= kMaximoDescartes) {
      if (r && !descartados.empty()) r->resultado.mensaje = aviso_de_descartes(descartados, n) + r->resultado.mensaje;
      if (!r) co_return fail(r.error());
      co_return std::move(r->resultado);
    }
    // The number is another document's at the authority, and this document
    // was not authorised under it: it takes the next free one.
    try {
      auto db = ctx.db->lock();
      NumeroDocumento nuevo = descartar_y_renumerar(*db, d, id, s, n, r->resultado.mensaje);
      escribir_log_sri(ctx.data_dir, "Numero " + n.numero + " ya registrado en el SRI (error 45): se descarta y se "
                                     "emite con " + nuevo.numero);
      descartados.push_back(n.numero);
      n = std::move(nuevo);
    } catch (const DbError& err) {
      co_return fail(TipoError::Interno, std::string(d.error_actualizar) + err.what());
    }
    auto otro = recomponer(n);
    if (!otro) co_return fail(otro.error());
    xml = std::move(*otro);
    g = EstadoGuardado{g.estado, n.clave_acceso, std::nullopt, n.numero};
  }
}

}  // namespace pos::emision

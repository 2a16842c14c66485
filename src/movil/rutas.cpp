/*
 * Answers the phones' requests from one table of routes. todas() gathers and checks the table, the
 * Enrutador constructor groups it by pattern, and atender takes a request through matching,
 * reading its parts, admitting the user and running the handler, then writes the reply from the
 * result. Routes that name commands have their user admitted beforehand and reach the registry
 * through comando; session routes get the session state and deal with the token themselves. The
 * grouped table is filled at construction and only read while serving. The listing functions at
 * the end read the same table.
 */
#include "movil/rutas.hpp"

#include <algorithm>
#include <charconv>
#include <memory>
#include <set>
#include <stdexcept>
#include <string_view>

#include "db/idempotencia.hpp"
#include "usuarios/limite_intentos.hpp"
#include "movil/enrutador.hpp"
#include "movil/estado_sesion.hpp"
#include "movil/push.hpp"
#include "util/servidor_http.hpp"
#include "util/texto.hpp"

namespace pos::movil {

namespace {

// crear_rutas_movil mounts this prefix followed by `.*`, so a pattern declared outside it would
// never reach atender.
constexpr std::string_view kPrefijo = "/api/v1/app/";

bool es_de_la_sesion(const DefRuta& d) { return std::holds_alternative<ManejadorDeSesion>(d.manejar); }

// Every route, in the router's order. A route is either of the phone's own
// session (handed its state, naming no command) or one that stands for
// commands (handed only the door); a route that is both is refused here,
// before any router is made of it.
std::vector<DefRuta> todas() {
  std::vector<DefRuta> r;
  for (auto&& grupo : {rutas_sesion(), rutas_mesas(), rutas_caja(), rutas_panel(), rutas_catalogo(), rutas_servicio()}) r.insert(r.end(), grupo.begin(), grupo.end());
  for (const auto& d : r)
    if (es_de_la_sesion(d) != d.comandos.empty())
      throw std::logic_error(std::string("La ruta ") + d.metodo + " " + d.patron +
                             (d.comandos.empty() ? " no nombra comandos y recibe la puerta de los comandos"
                                                 : " nombra comandos y recibe el estado de la sesión del teléfono"));
  return r;
}

// Empty segments are kept: "/a/b" gives "", "a", "b", and "/a/b/" gives a fourth, empty one, so a
// trailing slash makes a different path. The views point into `p`, which must outlive them.
std::vector<std::string_view> segmentos(std::string_view p) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (true) {
    size_t j = p.find('/', i);
    out.push_back(p.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
    if (j == std::string_view::npos) break;
    i = j + 1;
  }
  return out;
}

// A route's pattern, split once.
struct Patron {
  std::string texto;
  std::vector<std::string> segs;
  bool coincide(const std::vector<std::string_view>& camino) const {
    if (camino.size() != segs.size()) return false;
    for (size_t i = 0; i < segs.size(); ++i)
      if (!segs[i].starts_with(':') && segs[i] != camino[i]) return false;
    return true;
  }
  // True when this pattern is more literal than `o` at the first place they differ.
  bool antes_que(const Patron& o) const {
    // Only the kind of segment is compared, not its text: between "/a/b/:c" and "/a/:id/x" the
    // first wins at "b". Two patterns that match the same path have equal text wherever both are
    // literal, so nothing else can tell them apart.
    for (size_t i = 0; i < segs.size() && i < o.segs.size(); ++i) {
      bool a = segs[i].starts_with(':'), b = o.segs[i].starts_with(':');
      if (a != b) return !a;
    }
    return false;
  }
};

// A request that cannot be read as the route's: the reader's text, with the
// status of its kind from the phones' one table (`estado`: the transport's own
// 413 or 415 for a body too large or not sent as JSON).
void mal_enviado(httplib::Response& res, std::string texto, std::optional<int> estado = std::nullopt) {
  // The body has the same JSON error form that atender gives a handler's failure.
  res.status = estado.value_or(estado_http_movil(TipoError::Invalido));
  res.body = cuerpo_error_api(texto);
  res.set_header("Content-Type", "application/json");
}

// The keys and types of a typed query record.
std::vector<std::pair<std::string, bool>> claves_de(Consulta c) {  // (key, is integer)
  // The order here is the order of checking, so it decides which bad key is reported first. A key
  // sent but not listed is ignored, not refused.
  switch (c) {
    case Consulta::VentasDia:
      return {{"fecha", false}, {"limite", true}, {"despues_anulada", true}, {"despues_fecha", false}, {"despues_id", true}};
    case Consulta::Compras: return {{"desde", false}, {"hasta", false}, {"proveedor_id", true}, {"limite", true}};
    case Consulta::Busqueda: return {{"q", false}, {"limite", true}};
    default: return {};
  }
}

class Enrutador {
 public:
  Enrutador(ServidorLan& srv, Opciones op) : estado_{srv, op}, puerta_(srv, op) {
    for (auto& d : todas()) {
      Patron p{d.patron, {}};
      for (auto s : segmentos(d.patron)) p.segs.emplace_back(s);
      // Methods of one path share an entry only when the pattern text is identical. With "/x/:id"
      // for GET and "/x/:n" for POST there would be two entries, the first would win every match,
      // and the POST would be answered 405; parameter names must agree across methods.
      auto it = std::find_if(patrones_.begin(), patrones_.end(), [&](const auto& e) { return e.first.texto == d.patron; });
      if (it == patrones_.end()) {
        patrones_.push_back({p, {}});
        // push_back may have moved the elements, so the iterator is taken again.
        it = std::prev(patrones_.end());
      }
      it->second.push_back(d);
    }
  }

  void atender(const httplib::Request& req, httplib::Response& res) {
    auto camino = segmentos(req.path);
    const std::pair<Patron, std::vector<DefRuta>>* elegido = nullptr;
    // On a tie the earlier entry stays, since antes_que is false both ways. The pointer remains
    // valid because patrones_ does not change after construction.
    for (const auto& e : patrones_)
      if (e.first.coincide(camino) && (!elegido || e.first.antes_que(elegido->first))) elegido = &e;
    if (!elegido) {
      res.status = 404;
      return;
    }
    std::string_view metodo = req.method == "HEAD" ? std::string_view("GET") : std::string_view(req.method);
    const DefRuta* def = nullptr;
    // The loop does not stop at a match, so of two routes with the same method and pattern the
    // later one serves.
    for (const auto& d : elegido->second)
      if (d.metodo == metodo) def = &d;
    if (!def) {
      // The set sorts the names and drops repeats: a path with POST and GET routes answers
      // "GET,HEAD,POST".
      std::set<std::string> metodos;
      for (const auto& d : elegido->second) {
        metodos.insert(d.metodo);
        if (std::string_view(d.metodo) == "GET") metodos.insert("HEAD");
      }
      std::string allow;
      for (const auto& m : metodos) allow += (allow.empty() ? "" : ",") + m;
      res.status = 405;
      res.set_header("Allow", allow);
      return;
    }

    Llamada ll{req, {}, {}, nullptr};
    const auto& segs = elegido->first.segs;
    // coincide has already checked that both lists have the same length, so one index serves both.
    // Values are stored in pattern order: for "/api/v1/app/st/ordenes/12/estado" the handler finds
    // 12 at params.at(0).
    for (size_t i = 0; i < segs.size(); ++i) {
      if (!segs[i].starts_with(':')) continue;
      int64_t v = 0;
      if (!entero_valido(camino[i], v))
        return mal_enviado(res, rec::ReadError(rec::ReadError::Motivo::Tipo, segs[i].substr(1), "un número entero",
                                               "un texto")
                                    .what());
      ll.params.push_back(v);
    }

    if (def->consulta == Consulta::Libre) {
      // A repeated key keeps its last value here, and no type is checked; handlers of a Libre
      // route interpret the text themselves.
      for (const auto& [k, v] : req.params) ll.query[k] = v;
    } else if (def->consulta != Consulta::Ninguna) {
      for (const auto& [clave, entero] : claves_de(def->consulta)) {
        auto n = req.params.count(clave);
        if (n == 0) continue;
        if (n > 1) return mal_enviado(res, rec::ReadError(rec::ReadError::Motivo::Repetido, clave).what());
        const std::string& v = req.params.find(clave)->second;
        // Parsed only to check it: the query keeps the original text, and the handler converts it
        // again. An absent key is simply left out, so the handler must supply its own default.
        int64_t x = 0;
        if (entero && !entero_valido(v, x))
          return mal_enviado(res, rec::ReadError(rec::ReadError::Motivo::Tipo, clave, "un número entero", "un texto").what());
        ll.query[clave] = v;
      }
    }

    if (def->cuerpo) {
      if (!es_tipo_json(req.get_header_value("Content-Type")))
        return mal_enviado(res, std::string(kTextoCuerpoNoJson), 415);
      // A body of exactly the limit is accepted. The size is checked before parsing, so an
      // oversized text is never turned into a JSON tree.
      if (req.body.size() > estado_.op.limite_cuerpo)
        return mal_enviado(res, "El cuerpo de la petición es demasiado grande", 413);
      auto leido = rec::leer_json(req.body);
      if (!leido) return mal_enviado(res, leido.error().texto());
      ll.cuerpo = std::move(*leido);
      try {
        // Run for its exception alone. The handler reads the record again from ll.cuerpo, but
        // doing it here refuses a bad body before the token is looked at.
        def->cuerpo(ll.cuerpo);
      } catch (const rec::ReadError& e) {
        return mal_enviado(res, e.what());
      }
    }

    // Refusals, results and exceptions all leave this lambda as one Api<json>, so the reply is
    // written in one place below. The std::exception clause must stay last, or it would take the
    // more specific errors derived from it.
    Api<json> r = [&]() -> Api<json> {
      try {
        // todas() guarantees that a route without commands is a session route. It gets no user
        // here, because signing in happens before the phone has a token; a session handler that
        // needs one authenticates by itself.
        if (!def->comandos.empty()) {
          auto u = admitir(*def, req);
          if (!u) return std::unexpected(u.error());
          ll.usuario = std::move(*u);
        }
        // Only a route declared to check a PIN may try one, under the limits of its caller.
        std::optional<Context> con_pin;
        // Declared outside the `if` so that it lasts until the handler returns: the sign-in
        // handlers ask antes_de_probar_pin without passing any context. Declared after con_pin, it
        // is also destroyed before it.
        std::optional<PruebaDePin> prueba;
        if (def->verifica_pin) {
          con_pin.emplace(estado_.base());
          con_pin->llamante = Llamante::Movil;
          con_pin->direccion = req.remote_addr;
          prueba.emplace(*con_pin);
        }
        if (const auto* m = std::get_if<Manejador>(&def->manejar)) return (*m)(puerta_, ll);
        return std::get<ManejadorDeSesion>(def->manejar)(estado_, ll);
      } catch (const idempotencia::ClaveAjena& e) {
        // An operation key already used by another operation.
        return api_error(422, e.what());
      } catch (const rec::ReadError& e) {
        return api_error(Error::invalido(e.what()));
      } catch (const std::exception& e) {
        return error_sql(e);
      }
    }();
    res.set_header("Content-Type", "application/json");
    // A binary value is sent byte for byte, without being dumped, under the same application/json
    // header.
    if (r && r->is_binary()) {
      res.status = 200;
      const auto& b = r->get_binary();
      res.body.assign(b.begin(), b.end());
    } else if (r) {
      res.status = 200;
      // This runs outside the try above, so invalid UTF-8 is replaced rather than left to throw.
      res.body = r->dump(-1, ' ', false, json::error_handler_t::replace);
    } else {
      res.status = r.error().status;
      res.body = cuerpo_error_api(r.error().error);
    }
  }

 private:
  // The phone's user when every command the route stands for admits it, as
  // the registry admits any caller of that command; else the refusal (401
  // without a valid token, 403 for a command that is not for the network or
  // a need the user lacks, with the command's own text).
  Api<UsuarioApp> admitir(const DefRuta& def, const httplib::Request& req) {
    auto u = autenticar_token_app(estado_.db(), req);
    if (!u) return u;
    const PermisoMovil& pm = def.movil;
    // One of the keys is enough, and an administrator passes without any. Passing here does not
    // replace the check of each command below.
    if (!pm.claves.empty() && !u->es_admin() &&
        std::none_of(pm.claves.begin(), pm.claves.end(), [&](std::string_view k) { return u->tiene(k); }))
      return api_error(403, pm.texto);
    // Built from the user's own permissions, before the route adds any, so admitir_necesidades
    // judges what the user really holds.
    const Context ctx = contexto_de(estado_.base(), *u);
    const CommandRegistry& reg = estado_.srv.registro();
    std::vector<std::string> concedidas;
    for (std::string_view nombre : def.comandos) {
      const Necesidades* n = reg.necesidades(nombre);
      if (!n || !reg.de_red(nombre))
        return api_error(403, "Comando '" + std::string(nombre) + "' no disponible en modo red");
      // The route's key stands for a command's permission, never for an
      // administrator's command.
      if (pm.abre_comandos && !pm.claves.empty() && n->acceso == Acceso::Permiso) {
        // The command's first permission is lent to the user, who has already passed the route's
        // key. front() relies on a command with Acceso::Permiso listing at least one.
        concedidas.push_back(n->permisos.front());
        continue;
      }
      if (auto admitido = admitir_necesidades(*n, ctx); !admitido)
        return api_error(admitido.error());
    }
    // Added only after every command has been admitted, and to this request's copy of the user;
    // nothing is written to the database.
    if (!concedidas.empty()) *u = con_permisos_de_la_ruta(std::move(*u), concedidas);
    return u;
  }

  // `u` holding also `claves` for the commands of the route it was admitted to.
  static UsuarioApp con_permisos_de_la_ruta(UsuarioApp u, const std::vector<std::string>& claves) {
    // Parsing without exceptions yields a discarded value for bad text, which the next line turns
    // into an empty object. Stored {"vende_piso": true} with `claves` {"cobra_caja"} ends with
    // both keys true.
    json p = json::parse(u.permisos_texto.empty() ? "{}" : u.permisos_texto, nullptr, false);
    if (!p.is_object()) p = json::object();
    for (const auto& k : claves) p[k] = true;
    u.permisos_texto = p.dump();
    // Recomputed from the new text so that the two forms of the permissions agree.
    u.permisos = permisos_concedidos(u.permisos_texto);
    return u;
  }

  Estado estado_;
  Puerta puerta_;
  // One entry per distinct pattern text, in the order of todas(), each with its routes by method.
  std::vector<std::pair<Patron, std::vector<DefRuta>>> patrones_;
};

}  // namespace

Api<json> comando(Puerta& e, const UsuarioApp& u, const std::string& nombre, const json& args,
                  const std::string& clave_idempotencia) {
  Context ctx = contexto_de(e.srv_.base(), u);
  ctx.clave_idempotencia = clave_idempotencia;
  auto r = llamar_comando(e.srv_.registro(), ctx, nombre, args.dump(), EstadosHttp::PorTipo);
  // A reply that does not parse is not an object and falls through to the failure path. {"ok":
  // true, "data": 7} returns 7, and {"ok": true} returns null, which still counts as success.
  json j = json::parse(r.cuerpo, nullptr, false);
  if (j.is_object() && j.value("ok", false)) return j.contains("data") ? std::move(j["data"]) : json(nullptr);
  return fallo_del_comando(r);
}

std::unexpected<ApiError> fallo_del_comando(const RespuestaHttp& r) {
  json j = json::parse(r.cuerpo, nullptr, false);
  // When the body is not a JSON object, its raw text becomes the message.
  std::string texto = j.is_object() ? j.value("error", "") : r.cuerpo;
  std::string tipo = j.is_object() && j.contains("tipo") && j["tipo"].is_string() ? j["tipo"].get<std::string>() : "";
  // A key already used by another operation is refused as such.
  if (r.estado == 422) return std::unexpected(ApiError{422, texto, tipo});
  // A missing or unlisted `tipo` keeps the status of Interno, so a new TipoError has to be added
  // to this list to get its own. The phone receives the `tipo` text as it came, even when it was
  // not recognised.
  TipoError kind = TipoError::Interno;
  for (TipoError t : {TipoError::Invalido, TipoError::SinSesion, TipoError::Prohibido, TipoError::NoEncontrado,
                      TipoError::Conflicto, TipoError::Interno, TipoError::RequierePinSupervisor,
                      TipoError::RequierePinDescuadre, TipoError::DescuadreCierre, TipoError::DescuadreApertura,
                      TipoError::CodigoDuplicado, TipoError::ConStock})
    if (nombre_tipo_error(t) == tipo) kind = t;
  return std::unexpected(ApiError{estado_http_movil(kind), texto, tipo});
}

Api<json> comando(Puerta& e, const Llamada& ll, const std::string& nombre, const json& args,
                  const std::string& clave_idempotencia) {
  // The user is the one atender admitted, including any permissions the route lent.
  auto u = llamante(e, ll);
  if (!u) return std::unexpected(u.error());
  return comando(e, *u, nombre, args, clave_idempotencia);
}

// Hands back the registry's reply unparsed and without an operation key; the caller checks the
// status itself and can pass a failure to fallo_del_comando.
RespuestaHttp comando_en_texto(Puerta& e, const UsuarioApp& u, const std::string& nombre, const json& args) {
  Context ctx = contexto_de(e.srv_.base(), u);
  return llamar_comando(e.srv_.registro(), ctx, nombre, args.dump(), EstadosHttp::PorTipo);
}

void notificar(Puerta& e, std::string_view permiso, const std::string& titulo, const std::string& cuerpo,
               std::optional<json> datos) {
  notificar_a(*e.srv_.base().db, permiso, titulo, cuerpo, std::move(datos), e.op_.fin_push);
}

Api<std::string> clave_de_operacion(const Llamada& ll) {
  // A missing header and an empty one both give "", which is returned as a success and means that
  // no key was sent.
  std::string clave = ll.req.get_header_value(kCabeceraIdempotencia);
  if (!clave.empty() && !idempotencia::clave_valida(clave)) return api_error(400, "La clave de la operación no es válida");
  return clave;
}

// Does not read the token: a command route's user was set by admitir, and its absence is a 401.
Api<UsuarioApp> llamante(Puerta&, const Llamada& ll) {
  if (ll.usuario) return *ll.usuario;
  return api_error(401, "Token inválido o revocado");
}

// Session routes arrive without a user, so this overload authenticates from the request.
Api<UsuarioApp> llamante(Estado& e, const Llamada& ll) {
  if (ll.usuario) return *ll.usuario;
  return autenticar_token_app(e.db(), ll.req);
}

std::vector<Ruta> crear_rutas_movil(ServidorLan& srv, Opciones op) {
  // The handler's copies share this router, which lives as long as any of them. Taking all methods
  // lets atender answer 405 itself. A badly declared route throws here, before anything is
  // mounted.
  auto e = std::make_shared<Enrutador>(srv, std::move(op));
  return {{Ruta::Metodo::Todos, std::string(kPrefijo) + ".*",
           [e](const httplib::Request& req, httplib::Response& res) { e->atender(req, res); }}};
}

std::vector<RutaDeComandos> comandos_de_rutas_movil() {
  std::vector<RutaDeComandos> out;
  for (const auto& d : todas())
    out.push_back({d.metodo, d.patron, {d.comandos.begin(), d.comandos.end()},
                   {d.movil.claves.begin(), d.movil.claves.end()}, d.movil.abre_comandos, es_de_la_sesion(d)});
  return out;
}

// permiso_movil("vende_piso") requires that key and refuses with "Falta permiso: vende_piso".
PermisoMovil permiso_movil(std::string_view clave) { return PermisoMovil{{clave}, "Falta permiso: " + std::string(clave)}; }

std::vector<std::pair<std::string, std::string>> rutas_movil_que_verifican_pin() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& d : todas())
    if (d.verifica_pin) out.emplace_back(d.metodo, d.patron);
  return out;
}

std::vector<std::pair<std::string, std::string>> tabla_rutas_movil() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& d : todas()) out.emplace_back(d.metodo, d.patron);
  return out;
}

}  // namespace pos::movil

#pragma once
// Operations that a caller may send more than once (a terminal replaying its
// queue after a lost reply) carry a key made when the operation was first
// attempted. The command that does the work records the key with its reply in
// the same transaction as its effect; a later call with the same key gets the
// first reply back and changes nothing.
//
//   Transaction tx(c);
//   ... the command's writes ...
//   idempotencia::anotar(c, clave, "registrar_venta", respuesta_json);  // throws on a repeated key
//   tx.commit();
//
// Any area can use it: the key is the caller's, the reply is stored as text.
// A key belongs to one route, one caller on it and one command: the same key
// from another till, from a phone, or for another command is refused. A
// stored reply is kept kDiasDeRetencion days, as long as a retry can come,
// then let go.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/context.hpp"
#include "db/database.hpp"
#include "records/record.hpp"

namespace pos::idempotencia {

// Creates the table of keys when missing (run by the schema pass).
void asegurar_esquema(Conn& c);

// How long a key and its reply are kept. A till that lost a reply retries at
// once, and what it queued meanwhile goes at its next link to the server: a
// week covers a till switched off over a long weekend or a holiday. Older
// keys are let go as new ones are recorded.
inline constexpr int kDiasDeRetencion = 7;

// Who sent a key, as the store keeps it with the key: the route and the
// caller on it ("ventana", "terminal:<the till's id>", "movil").
std::string origen(Llamante llamante, std::string_view terminal);
inline std::string origen(const Context& ctx) { return origen(ctx.llamante, ctx.terminal); }

// A key recorded by another caller or for another command than `comando`
// (nothing for a key unknown or of that caller and command): the refusal a
// route answers before the command runs.
std::optional<Error> rechazo_de_clave(Conn& c, std::string_view clave, std::string_view origen,
                                      std::string_view comando);

// The refusal of a key that another operation already used.
inline constexpr const char* kClaveAjena =
    "La clave de esta operación ya se usó en otra operación. Vuelva a iniciar la operación para que lleve una clave "
    "nueva.";

// Thrown when a key is used for an operation other than its own; the
// command's transaction rolls back and the caller is refused with
// error_clave_ajena.
class ClaveAjena : public std::runtime_error {
 public:
  ClaveAjena() : std::runtime_error(kClaveAjena) {}
};

// The refusal of a key of another operation (`texto`, kClaveAjena by
// default): a conflict whose figures say so, which the HTTP endpoints
// answer with status 422.
inline Error error_clave_ajena(std::string texto = kClaveAjena) {
  return Error(std::move(texto), TipoError::Conflicto, json{{"clave_ajena", true}});
}

// Whether `e` is error_clave_ajena's refusal.
inline bool es_clave_ajena(const Error& e) {
  return e.tipo == TipoError::Conflicto && e.datos.is_object() && e.datos.value("clave_ajena", false);
}

// The reply `comando` stored for `clave` sent by `origen` (see origen()),
// when that operation was done; nothing when the key is unknown or is
// another caller's or another command's (rechazo_de_clave() tells those).
std::optional<std::string> respuesta(Conn& c, std::string_view clave, std::string_view origen,
                                     std::string_view comando);

// The reply `comando` stored for `clave` sent by `origen` acting on `objeto`
// (what the operation acts on, such as an order, or "" when the command
// names nothing further); nothing when the key is unknown. A key belongs to
// one operation: one recorded by another caller, another command or on
// another object throws ClaveAjena, and nothing is done.
std::optional<std::string> respuesta_de(Conn& c, std::string_view clave, std::string_view origen,
                                        std::string_view comando, std::string_view objeto = "");

// Records the key with who sent it, the command's name, what it acted on and
// its reply, inside the caller's transaction, and lets go of keys older than
// kDiasDeRetencion days. A key already recorded throws ClaveAjena, so the
// caller's transaction rolls back and the first reply stands.
void anotar(Conn& c, std::string_view clave, std::string_view origen, std::string_view comando,
            std::string_view respuesta, std::string_view objeto = "");

// Whether a text is a usable key: 8 to 128 characters of letters, digits, '-'
// and '_'.
bool clave_valida(std::string_view clave);

// The reply `comando` stored for `clave`, read back as the command's reply
// record; nothing when the key is empty or unknown. Looked up under the lock
// that will record the key, so a retry can never slip between the two. A key
// of another operation throws as respuesta_de does.
// The key and its sender are the caller's of `ctx`.
template <class T>
std::optional<T> respuesta_previa(Conn& c, const Context& ctx, std::string_view comando) {
  if (ctx.clave_idempotencia.empty()) return std::nullopt;
  auto r = respuesta_de(c, ctx.clave_idempotencia, origen(ctx), comando);
  if (!r) return std::nullopt;
  return rec::read<T>(rec::parse_json(*r));
}

// Records the reply of `comando` for the key of `ctx`'s caller (nothing when
// the call carries none) in the caller's transaction, as anotar does.
template <class T>
void anotar_respuesta(Conn& c, const Context& ctx, std::string_view comando, const T& respuesta) {
  if (!ctx.clave_idempotencia.empty())
    anotar(c, ctx.clave_idempotencia, origen(ctx), comando, rec::write(respuesta).dump());
}

}  // namespace pos::idempotencia

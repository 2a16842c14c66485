#pragma once
// Common vocabulary of the command boundary: JSON values and results.
#include <expected>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace pos {

// Replies keep the declared order of their fields, so every JSON value of the
// system is an ordered object.
using json = nlohmann::ordered_json;

// What kind of failure a command met. The caller acts on the kind (a network
// endpoint picks its HTTP status from it; the page asks for a supervisor PIN
// on `RequierePinSupervisor`); people read the text.
enum class TipoError {
  Invalido,               // the input cannot be accepted as it is (the usual business refusal)
  SinSesion,              // nobody is signed in
  Prohibido,              // the user lacks the permission, or the caller may not call it
  NoEncontrado,           // the command or the thing it names does not exist
  Conflicto,              // the data changed under the caller, or the state forbids it now
  Interno,                // a fault of ours (database, file system)
  RequierePinSupervisor,  // closing the cash register needs a supervisor's PIN
  RequierePinDescuadre,   // a cash difference over the threshold needs a supervisor's PIN
  DescuadreCierre,        // a cash difference at closing needs its reason
  DescuadreApertura,      // an opening amount that differs from the last closing needs its reason
  CodigoDuplicado,        // a barcode another product already holds
  ConStock,               // a product still in stock cannot be deleted
};

// The name of a kind on the wire ("invalido", "sin_sesion", ...).
std::string_view nombre_tipo_error(TipoError t);

// A failure: the text the person sees, unchanged from what the command wrote,
// its kind, and for the refusals a screen acts on, their figures (`datos`, a
// JSON object; null otherwise). It reads as its text wherever a text is
// expected to be compared, searched or printed, but it is not a string: a text
// joined onto it would lose its kind, so a failure that gains context is
// re-worded with con_prefijo/con_sufijo/con_texto, which keep kind and figures.
class Error {
 public:
  TipoError tipo;
  json datos;

  // A failure always names its kind: there is no default, so a site that
  // forgets it does not compile.
  Error(std::string texto, TipoError t, json d = nullptr)
      : tipo(t), datos(std::move(d)), texto_(std::move(texto)) {}
  Error(const char* texto, TipoError t) : tipo(t), texto_(texto) {}

  // One constructor per kind a command meets: the thing named does not exist;
  // the state of the data forbids it now (already done, already there); the
  // caller may not do it; the input cannot be accepted; a fault of ours.
  static Error no_encontrado(std::string texto) { return Error(std::move(texto), TipoError::NoEncontrado); }
  static Error conflicto(std::string texto) { return Error(std::move(texto), TipoError::Conflicto); }
  static Error prohibido(std::string texto) { return Error(std::move(texto), TipoError::Prohibido); }
  static Error invalido(std::string texto) { return Error(std::move(texto), TipoError::Invalido); }
  static Error interno(std::string texto) { return Error(std::move(texto), TipoError::Interno); }

  // Its text on its own is asked for by name (or an explicit conversion), so
  // a text joined onto a failure is visibly a text, not a failure.
  const std::string& texto() const { return texto_; }
  explicit operator const std::string&() const { return texto_; }
  explicit operator std::string_view() const { return texto_; }

  // The same failure re-worded for its caller: `prefijo` before the text,
  // `sufijo` after it, or a whole new `texto`; kind and figures stay.
  Error con_prefijo(std::string_view prefijo) const { return con_texto(std::string(prefijo) + texto_); }
  Error con_sufijo(std::string_view sufijo) const { return con_texto(texto_ + std::string(sufijo)); }
  Error con_texto(std::string texto) const { return Error(std::move(texto), tipo, datos); }

  // The reads of its text that callers make.
  const char* c_str() const { return texto_.c_str(); }
  bool empty() const { return texto_.empty(); }
  size_t size() const { return texto_.size(); }
  size_t find(std::string_view s, size_t desde = 0) const { return texto_.find(s, desde); }
  size_t find(char c, size_t desde = 0) const { return texto_.find(c, desde); }
  size_t rfind(std::string_view s, size_t desde = std::string::npos) const { return texto_.rfind(s, desde); }
  bool starts_with(std::string_view s) const { return texto_.starts_with(s); }
  bool ends_with(std::string_view s) const { return texto_.ends_with(s); }
  bool contains(std::string_view s) const { return texto_.find(s) != std::string::npos; }
  std::string substr(size_t desde, size_t n = std::string::npos) const { return texto_.substr(desde, n); }

  friend bool operator==(const Error& e, std::string_view t) { return e.texto_ == t; }
  friend std::ostream& operator<<(std::ostream& os, const Error& e) { return os << e.texto_; }

 private:
  std::string texto_;
};

// An Error in a JSON value is its text.
inline void to_json(json& j, const Error& e) { j = e.texto(); }

// A business operation yields a value or the failure the user sees.
template <class T>
using Result = std::expected<T, Error>;

// Passes on a failure met further down with its kind and figures.
inline std::unexpected<Error> fail(const Error& e) { return std::unexpected(e); }
inline std::unexpected<Error> fail(Error&& e) { return std::unexpected(std::move(e)); }
// A new failure: its kind first, so the reader sees it (there is no
// overload that takes a text alone).
inline std::unexpected<Error> fail(TipoError tipo, std::string text) {
  return std::unexpected(Error(std::move(text), tipo));
}

// A refusal a screen acts on: its text is `CLAVE:valor:...:mensaje` (as peers
// of older versions read it) and its data the same values by name, with the
// message under "mensaje".
inline std::unexpected<Error> rechazo(TipoError tipo, std::string_view clave,
                                      std::initializer_list<std::pair<const char*, std::string>> valores,
                                      std::string mensaje) {
  std::string texto(clave);
  json datos = json::object();
  for (const auto& [nombre, valor] : valores) {
    texto += ":" + valor;
    datos[nombre] = valor;
  }
  texto += ":" + mensaje;
  datos["mensaje"] = std::move(mensaje);
  return std::unexpected(Error(std::move(texto), tipo, std::move(datos)));
}

inline std::string_view nombre_tipo_error(TipoError t) {
  switch (t) {
    case TipoError::Invalido: return "invalido";
    case TipoError::SinSesion: return "sin_sesion";
    case TipoError::Prohibido: return "prohibido";
    case TipoError::NoEncontrado: return "no_encontrado";
    case TipoError::Conflicto: return "conflicto";
    case TipoError::Interno: return "interno";
    case TipoError::RequierePinSupervisor: return "requiere_pin_supervisor";
    case TipoError::RequierePinDescuadre: return "requiere_pin_descuadre";
    case TipoError::DescuadreCierre: return "descuadre_cierre";
    case TipoError::DescuadreApertura: return "descuadre_apertura";
    case TipoError::CodigoDuplicado: return "codigo_duplicado";
    case TipoError::ConStock: return "con_stock";
  }
  return "invalido";
}

}  // namespace pos

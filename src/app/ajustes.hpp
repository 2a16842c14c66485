#pragma once
// Typed access to the settings of app/ajustes.def. Each setting is one
// constant of this namespace, named after its key:
//
//   std::string est = ajustes::terminal_establecimiento(c);   // "001" when missing
//   if (ajustes::multi_almacen_activo(c)) ...                   // exactly "1"
//   ajustes::secuencial_compra.poner(c, n + 1);
//
// Readers hold the Database lock, as for leer_config. A secret setting has no
// reader here: its clear value is read through platform/config_secreta.hpp.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/config_store.hpp"
#include "app/json.hpp"

namespace pos::ajustes {

enum class Tipo { Texto, Entero, Decimal, Booleano, Json };

// One line of the table.
struct Definicion {
  std::string_view clave;
  Tipo tipo;
  std::string_view defecto;
  bool secreto;
};

// What printed documents (tickets, RIDEs, cash reports) carry as the
// business name while none is set.
inline constexpr const char* kNombreNegocioImpreso = "MI NEGOCIO";

// The whole table, in the order of ajustes.def.
std::span<const Definicion> tabla();
// The line of `clave`, or null for a key the table does not know.
const Definicion* buscar(std::string_view clave);
// Whether `clave` holds a secret kept encrypted at rest.
bool es_secreto(std::string_view clave);
// The name of a type as the page's type file and the messages spell it.
std::string_view nombre_tipo(Tipo t);

template <Tipo T>
struct ValorDe;
template <>
struct ValorDe<Tipo::Texto> {
  using type = std::string;
};
template <>
struct ValorDe<Tipo::Entero> {
  using type = int64_t;
};
template <>
struct ValorDe<Tipo::Decimal> {
  using type = double;
};
template <>
struct ValorDe<Tipo::Booleano> {
  using type = bool;
};
template <>
struct ValorDe<Tipo::Json> {
  using type = json;
};

// Stored texts read as a type; nothing when the text is not of it. A whole
// number is decimal digits with an optional sign that fit 64 bits; a decimal
// is a finite number with an optional sign; a switch is on only when exactly
// "1"; a JSON value is any JSON text.
std::optional<int64_t> leer_entero(std::string_view texto);
std::optional<double> leer_decimal(std::string_view texto);
std::optional<json> leer_json(std::string_view texto);

// How a typed value is stored.
std::string a_texto(int64_t v);
std::string a_texto(double v);
std::string a_texto(bool v);
std::string a_texto(const json& v);
inline std::string a_texto(std::string v) { return v; }

// Key and default, common to every setting; enough to seed the row.
struct Clave {
  std::string_view clave;
  std::string_view defecto;

  // Puts the default back when the row exists; whether it did. Throws DbError.
  bool restablecer(Conn& c) const { return actualizar_config_valor(c, clave, defecto); }
  // Puts the default back when the row holds the empty text. Throws DbError.
  bool restablecer_si_vacio(Conn& c) const { return llenar_config_vacio(c, clave, defecto); }
  // Deletes the row. Throws DbError.
  void borrar(Conn& c) const { borrar_config(c, clave); }
};

template <Tipo T>
struct Ajuste : Clave {
  using Valor = typename ValorDe<T>::type;

  // The stored text as type T. The default when the row is missing or the read
  // fails, and for a whole number, decimal or JSON value whose text is empty or
  // not of the type. Text is answered as stored, the empty text included.
  Valor operator()(Conn& c) const { return interpretar(leer_config(c, clave, defecto)); }

  // A stored text (or the default's) as type T, by the rule above.
  Valor interpretar(std::string_view texto) const {
    if constexpr (T == Tipo::Texto) {
      return std::string(texto);
    } else if constexpr (T == Tipo::Booleano) {
      return texto == "1";
    } else if constexpr (T == Tipo::Entero) {
      if (auto v = leer_entero(texto)) return *v;
      return leer_entero(defecto).value_or(0);
    } else if constexpr (T == Tipo::Decimal) {
      if (auto v = leer_decimal(texto)) return *v;
      return leer_decimal(defecto).value_or(0.0);
    } else {
      if (auto v = leer_json(texto)) return *v;
      return leer_json(defecto).value_or(json());
    }
  }

  // The value in a snapshot of the store (key to stored text), by the same
  // rule: the default when the key is absent.
  template <class Mapa>
  Valor de(const Mapa& foto) const {
    auto it = foto.find(std::string(clave));
    return interpretar(it == foto.end() ? defecto : std::string_view(it->second));
  }

  // The default as type T.
  Valor valor_defecto() const { return interpretar(defecto); }

  // The stored text, or the default's when the row is missing.
  std::string texto(Conn& c) const { return leer_config(c, clave, defecto); }
  // The stored text, or the default's when the row is missing or the text empty.
  std::string no_vacio(Conn& c) const {
    auto v = leer_config_opt(c, clave);
    return v && !v->empty() ? *v : std::string(defecto);
  }
  // The stored text when a row exists; no default.
  std::optional<std::string> guardado(Conn& c) const { return leer_config_opt(c, clave); }

  // Writes the value, creating the row when missing. Throws DbError.
  void poner(Conn& c, const Valor& v) const { guardar_config_valor(c, clave, a_texto(v)); }
  // Writes a text as it is (a JSON text already written, say), creating the
  // row when missing. Throws DbError.
  void poner_texto(Conn& c, std::string_view texto) const { guardar_config_valor(c, clave, texto); }
  // Writes the value only when the row exists; whether it did. Throws DbError.
  bool cambiar(Conn& c, const Valor& v) const { return actualizar_config_valor(c, clave, a_texto(v)); }
};

// A secret setting: key and default only. Its stored text is the protected
// form; read and write it with platform/config_secreta.hpp.
struct AjusteSecreto : Clave {};

#define AJUSTE(nombre, tipo, defecto) inline constexpr Ajuste<Tipo::tipo> nombre{{#nombre, defecto}};
#define SECRETO(nombre, defecto) inline constexpr AjusteSecreto nombre{{#nombre, defecto}};
#include "app/ajustes.def"
#undef AJUSTE
#undef SECRETO

// The page's TypeScript view of the table (frontend/src/api/ajustes.gen.ts).
std::string typescript();

}  // namespace pos::ajustes

#pragma once
// TypeScript spellings of the transfer types, so the front end can check its
// calls against the records the back end actually reads and writes.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "records/record.hpp"

namespace pos::rec {

// Collects the interfaces of every record a type mentions. type<T>() answers
// the TypeScript type of T; interfaces() the declarations it needed, sorted by
// name. Two different records of one name are a programming error (throws).
class TsTypes {
 public:
  template <class T>
  std::string type();

  // The type of an argument record: its fields in camelCase.
  template <IsRecord R>
  std::string args_type();

  std::string interfaces() const;

  // A field of a record as declared: its key, its TypeScript type and
  // whether it is marked as a cost (POS_COSTO).
  struct CampoDeclarado {
    std::string clave, tipo;
    bool costo = false;
  };
  // The fields of every record spelled so far, by record name: what the
  // types asked for reach, nested records included.
  const std::map<std::string, std::vector<CampoDeclarado>>& campos() const { return campos_; }

  // A type of another generated file that a spelling names: `nombre` from
  // module `modulo`. imports() answers the import lines, sorted.
  void importar(const std::string& nombre, const std::string& modulo);
  std::string imports() const;

 private:
  // One field of a record as its interface spells it: the type is asked for
  // through a plain function, so each record costs a table of its fields and
  // the text is put together once, out of line, for all of them.
  struct CampoTs {
    std::string_view key;
    bool requerido;
    bool costo;
    std::string (*tipo)(TsTypes&);
  };
  template <class T>
  static std::string tipo_de(TsTypes& t) {
    return t.type<T>();
  }
  template <IsRecord R>
  std::string record(bool camel);
  std::string definir_record(std::string_view name, bool camel, const CampoTs* campos, std::size_t n);
  void define(const std::string& name, std::string body);

  std::map<std::string, std::string> defs_;
  std::map<std::string, std::vector<CampoDeclarado>> campos_;
  std::map<std::string, std::string> imports_;  // name -> module
};

namespace detail {

template <class T>
struct TsName;

template <>
struct TsName<int64_t> {
  static std::string get(TsTypes&) { return "number"; }
};
template <>
struct TsName<int32_t> {
  static std::string get(TsTypes&) { return "number"; }
};
template <>
struct TsName<uint32_t> {
  static std::string get(TsTypes&) { return "number"; }
};
template <>
struct TsName<uint64_t> {
  static std::string get(TsTypes&) { return "number"; }
};
template <>
struct TsName<uint8_t> {
  static std::string get(TsTypes&) { return "number"; }
};
template <>
struct TsName<double> {
  static std::string get(TsTypes&) { return "number"; }
};
template <>
struct TsName<bool> {
  static std::string get(TsTypes&) { return "boolean"; }
};
template <>
struct TsName<std::string> {
  static std::string get(TsTypes&) { return "string"; }
};
template <>
struct TsName<std::nullptr_t> {
  static std::string get(TsTypes&) { return "null"; }
};
// A reply or argument whose shape is free-form.
template <>
struct TsName<json> {
  static std::string get(TsTypes&) { return "unknown"; }
};
template <>
struct TsName<std::map<std::string, std::string>> {
  static std::string get(TsTypes&) { return "Record<string, string>"; }
};
template <class T>
struct TsName<Diccionario<T>> {
  static std::string get(TsTypes& t) { return "Record<string, " + t.type<T>() + ">"; }
};
template <class T>
struct TsName<std::optional<T>> {
  static std::string get(TsTypes& t) { return t.type<T>() + " | null"; }
};
template <class T>
struct TsName<std::vector<T>> {
  static std::string get(TsTypes& t) {
    std::string e = t.type<T>();
    return e.find(" | ") == std::string::npos ? e + "[]" : "(" + e + ")[]";
  }
};
template <class A, class B>
struct TsName<std::pair<A, B>> {
  static std::string get(TsTypes& t) { return "[" + t.type<A>() + ", " + t.type<B>() + "]"; }
};
template <class... T>
struct TsName<std::tuple<T...>> {
  static std::string get(TsTypes& t) {
    std::string s;
    ((s += (s.empty() ? "" : ", ") + t.type<T>()), ...);
    return "[" + s + "]";
  }
};
template <IsRecord R>
struct TsName<R> {
  static std::string get(TsTypes& t) { return std::string(R::record_name); }
};

}  // namespace detail

template <class T>
std::string TsTypes::type() {
  if constexpr (IsRecord<T>) return record<T>(false);
  else return detail::TsName<T>::get(*this);
}

template <IsRecord R>
std::string TsTypes::args_type() {
  if constexpr (std::tuple_size_v<decltype(R::record_fields())> == 0) return "SinArgs";
  else return record<R>(true);
}

template <IsRecord R>
std::string TsTypes::record(bool camel) {
  static constexpr auto campos = std::apply(
      [](const auto&... f) {
        return std::array<CampoTs, sizeof...(f)>{
            CampoTs{f.key, f.presence == Presence::Required, f.costo,
                    &tipo_de<std::remove_cvref_t<decltype(std::declval<R>().*(f.member))>>}...};
      },
      R::record_fields());
  return definir_record(R::record_name, camel, campos.data(), campos.size());
}

}  // namespace pos::rec

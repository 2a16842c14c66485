#pragma once
// TypeScript spellings of the transfer types, so the front end can check its
// calls against the records the back end actually reads and writes.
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

 private:
  template <IsRecord R>
  std::string record(bool camel);
  void define(const std::string& name, std::string body);

  std::map<std::string, std::string> defs_;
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
  std::string name(R::record_name);
  std::string body;
  std::apply(
      [&](const auto&... f) {
        ((body += "  " + (camel ? camel_case(f.key) : std::string(f.key)) +
                  (f.presence == Presence::Required ? ": " : "?: ") +
                  type<std::remove_cvref_t<decltype(std::declval<R>().*(f.member))>>() + ";\n"),
         ...);
      },
      R::record_fields());
  define(name, std::move(body));
  return name;
}

}  // namespace pos::rec

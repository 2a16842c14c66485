#pragma once
// Transfer records: typed structs that describe their fields once, and the one
// reader and writer that every record of the command, LAN and mobile
// boundaries goes through.
//
// Reading rules: exact snake_case keys in any order; unknown keys ignored; a
// known key given twice refused; required / optional / defaulted fields; the
// array form with its cut point; integers refuse 5.0 and "5". Writing: every
// field in declared order, optional without value as null, whole doubles keep
// their fraction (10.0), non-finite numbers as null.
//
// A record declares itself like this:
//
//   struct PagoMixto {
//     std::string forma_pago;
//     double monto = 0;
//     std::optional<int64_t> banco_id;
//     POS_RECORD(PagoMixto, 2,  // cut point: the first two fields are needed in array form
//                POS_REQ(forma_pago), POS_REQ(monto), POS_OPT(banco_id))
//   };
//
// A defaulted field (POS_DEF) takes the member's initialiser when its key is absent.
//
// The arguments of a command are a record too, read by read_args(): the same
// fields, spelled in camelCase on the wire (monto_inicial: "montoInicial").
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/json.hpp"

namespace pos::rec {

// A reading failure: what() is the person's text, one per kind of bad input,
// naming the field by its path from the outermost value ("venta.pagos[0].monto"),
// in Spanish. The texts are written in one place (record.cpp, ReadError::componer).
class ReadError : public std::exception {
 public:
  enum class Motivo {
    Falta,     // a required field is absent
    Tipo,      // a value of another type (detalle: what was expected; recibido: what came)
    Rango,     // a whole number out of the field's range
    Repetido,  // a field given twice
    Largo,     // the array form with too many or too few elements (detalle: how many it admits)
  };
  ReadError(Motivo m, std::string ruta, std::string detalle = {}, std::string recibido = {});
  const char* what() const noexcept override { return texto_.c_str(); }
  Motivo motivo() const { return motivo_; }
  const std::string& ruta() const { return ruta_; }
  // The same failure one level further out: inside the field `campo`, or at
  // the position `i` of a list.
  void en_campo(std::string_view campo);
  void en_posicion(std::size_t i);

 private:
  void componer();
  Motivo motivo_;
  std::string ruta_, detalle_, recibido_, texto_;
};

enum class Presence { Required, Optional, Default };

template <class R, class M>
struct Field {
  std::string_view key;
  M R::*member;
  Presence presence;
  // A cost or a figure worked out from one (a profit, a margin, a stock's
  // value at cost): the reply leaves it out for whoever may not see costs.
  bool costo = false;
};

template <class R, class M>
constexpr Field<R, M> field(std::string_view k, M R::*m, Presence p) {
  return {k, m, p};
}

// `f` marked as a cost (see Field::costo). A reply may lack it, so it is
// never required: a reader that does not find it keeps the member's initialiser.
template <class R, class M>
constexpr Field<R, M> de_costo(Field<R, M> f) {
  f.costo = true;
  if (f.presence == Presence::Required) f.presence = Presence::Default;
  return f;
}

// The field belongs to the record being declared even when the member is
// inherited, so that a record may extend another one with a few fields.
#define POS_REQ(m) ::pos::rec::field<Self, decltype(Self::m)>(#m, &Self::m, ::pos::rec::Presence::Required)
#define POS_OPT(m) ::pos::rec::field<Self, decltype(Self::m)>(#m, &Self::m, ::pos::rec::Presence::Optional)
#define POS_DEF(m) ::pos::rec::field<Self, decltype(Self::m)>(#m, &Self::m, ::pos::rec::Presence::Default)
// A cost, or a figure worked out from costs: POS_COSTO(POS_REQ(precio_costo)).
// Every reply to a caller who does not hold `ver_costos` leaves it out
// (CostosOcultos), and the front end's type has it optional.
#define POS_COSTO(f) ::pos::rec::de_costo(f)
// Cut: how many leading fields the array form must hold (0: may stop anywhere);
// use POS_ALL for a record without a cut point.
#define POS_RECORD(Type, Cut, ...)                                                  \
  using Self = Type;                                                                \
  static constexpr std::string_view record_name = #Type;                           \
  static constexpr auto record_fields() { return std::make_tuple(__VA_ARGS__); }    \
  static constexpr std::size_t record_cut() {                                       \
    constexpr std::size_t c = (Cut);                                                \
    return c == ::pos::rec::kAll ? std::tuple_size_v<decltype(record_fields())> : c; \
  }

inline constexpr std::size_t kAll = static_cast<std::size_t>(-1);
#define POS_ALL ::pos::rec::kAll

template <class T>
concept IsRecord = requires { T::record_fields(); };

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

// Marker member added by parse_json() to objects that held a key twice.
inline constexpr const char* kDuplicateKeys = "\x01duplicate-keys";

// Deepest nesting of arrays and objects a parsed text may have: deeper values
// would exhaust the stack of whatever walks them (copies, comparisons, output).
inline constexpr std::size_t kProfundidadMaximaJson = 256;

// Malformed JSON text, invalid UTF-8, a number out of range or nesting deeper
// than kProfundidadMaximaJson; what() is the reason.
class JsonInvalido : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses JSON text keeping insertion order and noting repeated keys, so that a
// record reader can refuse a known field given twice. Throws JsonInvalido.
json parse_json(std::string_view text);

// parse_json for a request's body: every failure is the text "JSON inválido: <reason>".
Result<json> leer_json(std::string_view text);

// How a value looks in a reason ("string \"5\"", "floating point `5.0`", "null").
std::string describe(const json& v);
[[noreturn]] void type_error(const json& v, std::string_view expected);

template <class T>
T read(const json& v);

// An object whose keys are data rather than field names (settings by key),
// kept in the order given.
template <class T>
struct Diccionario {
  std::vector<std::pair<std::string, T>> entradas;
};

// Pieces of the direct text writer (see write_text): a value dumped compactly
// with invalid UTF-8 replaced; a number as that dump writes it (null when not
// finite); a string quoted and escaped as that dump does.
void write_json_text(const json& v, std::string& out);
void write_number_text(double v, std::string& out);
void write_string_text(std::string_view v, std::string& out);

namespace detail {

template <class T>
struct Reader;

// The scalar readers are compiled once, in record.cpp: every record of every
// file reads its numbers, flags and texts through them.
template <>
struct Reader<int64_t> {
  static int64_t read(const json& v);
};
template <>
struct Reader<int32_t> {
  static int32_t read(const json& v);
};
template <>
struct Reader<uint32_t> {
  static uint32_t read(const json& v);
};
template <>
struct Reader<uint64_t> {
  static uint64_t read(const json& v);
};
template <>
struct Reader<uint8_t> {
  static uint8_t read(const json& v);
};
template <>
struct Reader<double> {
  static double read(const json& v);
};
template <>
struct Reader<bool> {
  static bool read(const json& v);
};
template <>
struct Reader<std::string> {
  static std::string read(const json& v);
};
template <>
struct Reader<json> {
  static json read(const json& v) { return v; }
};
template <class T>
struct Reader<std::optional<T>> {
  static std::optional<T> read(const json& v) {
    if (v.is_null()) return std::nullopt;
    return Reader<T>::read(v);
  }
};
template <class T>
struct Reader<std::vector<T>> {
  static std::vector<T> read(const json& v) {
    if (!v.is_array()) type_error(v, "una lista");
    std::vector<T> out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      try {
        out.push_back(Reader<T>::read(v[i]));
      } catch (ReadError& e) {
        e.en_posicion(i);
        throw;
      }
    }
    return out;
  }
};
template <>
struct Reader<std::map<std::string, std::string>> {
  static std::map<std::string, std::string> read(const json& v);
};

template <class T>
struct Reader<Diccionario<T>> {
  static Diccionario<T> read(const json& v) {
    if (!v.is_object()) type_error(v, "un objeto");
    Diccionario<T> out;
    for (auto it = v.begin(); it != v.end(); ++it)
      if (it.key() != kDuplicateKeys) {
        try {
          out.entradas.emplace_back(it.key(), Reader<T>::read(it.value()));
        } catch (ReadError& e) {
          e.en_campo(it.key());
          throw;
        }
      }
    return out;
  }
};

bool has_duplicate(const json& obj, std::string_view key);

// The steps of a record's reading that do not depend on its type, compiled
// once (record.cpp) rather than inlined into every field of every record:
// the value of `key` in `obj` (null when absent; a key given twice is
// refused), a required key that must be there, a required field the array
// form lacks, the array form's length against the record's.
const json* campo_presente(const json& obj, std::string_view key);
void exigir_campo(const json& obj, std::string_view key);
[[noreturn]] void falta_campo(std::string_view key);
void comprobar_largo(const json& v, std::string_view record, std::size_t n, std::size_t cut);

template <IsRecord R>
struct Reader<R> {
  static R read(const json& v) {
    R r{};
    constexpr auto fields = R::record_fields();
    if (v.is_object()) {
      // Present keys are read in ascending byte order, so a malformed value is
      // reported before a missing field; then missing fields in declared order.
      const auto& order = sorted_order();
      for (std::size_t i : order) read_present(r, v, i, std::make_index_sequence<n>{});
      std::apply([&](const auto&... f) { (check_missing(v, f), ...); }, fields);
      return r;
    }
    if (v.is_array()) {
      comprobar_largo(v, R::record_name, n, R::record_cut());
      std::size_t i = 0;
      std::apply([&](const auto&... f) { (read_element(r, v, i++, f), ...); }, fields);
      return r;
    }
    type_error(v, "un objeto");
  }

  static constexpr std::size_t n = std::tuple_size_v<decltype(R::record_fields())>;

  // Field indices in ascending byte order of their keys (computed once).
  static const std::array<std::size_t, n>& sorted_order() {
    static const std::array<std::size_t, n> order = [] {
      std::array<std::string_view, n> keys{};
      std::size_t k = 0;
      std::apply([&](const auto&... f) { ((keys[k++] = f.key), ...); }, R::record_fields());
      std::array<std::size_t, n> idx{};
      for (std::size_t i = 0; i < n; ++i) idx[i] = i;
      std::sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
      return idx;
    }();
    return order;
  }

  template <std::size_t... I>
  static void read_present(R& r, const json& obj, std::size_t which, std::index_sequence<I...>) {
    ((I == which ? read_member(r, obj, std::get<I>(R::record_fields())) : void()), ...);
  }

  template <class M>
  static void read_member(R& r, const json& obj, const Field<R, M>& f) {
    const json* v = campo_presente(obj, f.key);
    if (!v) return;  // optional: no value; defaulted: the member's initialiser
    try {
      r.*(f.member) = Reader<M>::read(*v);
    } catch (ReadError& e) {
      e.en_campo(f.key);
      throw;
    }
  }

  template <class M>
  static void check_missing(const json& obj, const Field<R, M>& f) {
    if (f.presence == Presence::Required) exigir_campo(obj, f.key);
  }

  template <class M>
  static void read_element(R& r, const json& arr, std::size_t i, const Field<R, M>& f) {
    if (i >= arr.size()) {
      if (f.presence == Presence::Required) falta_campo(f.key);
      return;
    }
    try {
      r.*(f.member) = Reader<M>::read(arr[i]);
    } catch (ReadError& e) {
      e.en_campo(f.key);
      throw;
    }
  }
};

}  // namespace detail

// Whether the reply being written on this thread leaves out the fields
// marked as costs (POS_COSTO). False unless a CostosOcultos lives.
bool costos_ocultos();

// While it lives, every record written on this thread in the reply form
// (write, write_text) leaves out its cost fields when `ocultar` is true: the
// one step where a reply drops what its reader may not see.
class CostosOcultos {
 public:
  explicit CostosOcultos(bool ocultar);
  ~CostosOcultos();
  CostosOcultos(const CostosOcultos&) = delete;
  CostosOcultos& operator=(const CostosOcultos&) = delete;

 private:
  bool previo_;
};

namespace detail {

// The steps of the reply form that do not depend on a record's type,
// compiled once (record.cpp): a member set on an object, an element
// appended to an array, a key written as text.
void poner_campo(json& o, std::string_view key, json v);
void agregar_elemento(json& a, json v);
void escribir_clave(std::string& out, std::string_view key, bool primero);

template <class T>
struct Writer {
  static json write(const T& v) { return json(v); }
};
template <>
struct Writer<double> {
  static json write(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }
};
template <class T>
struct Writer<std::optional<T>> {
  static json write(const std::optional<T>& v) { return v ? Writer<T>::write(*v) : json(nullptr); }
};
template <class T>
struct Writer<std::vector<T>> {
  static json write(const std::vector<T>& v) {
    json a = json::array();
    for (const auto& e : v) agregar_elemento(a, Writer<T>::write(e));
    return a;
  }
};
// A fixed-length array of values of different types ([id, placa, descripcion]).
template <class... T>
struct Writer<std::tuple<T...>> {
  static json write(const std::tuple<T...>& v) {
    json a = json::array();
    std::apply([&](const auto&... e) { (agregar_elemento(a, Writer<std::remove_cvref_t<decltype(e)>>::write(e)), ...); }, v);
    return a;
  }
};
template <class T>
struct Writer<Diccionario<T>> {
  static json write(const Diccionario<T>& d) {
    json o = json::object();
    for (const auto& [k, v] : d.entradas) poner_campo(o, k, Writer<T>::write(v));
    return o;
  }
};
template <IsRecord R>
struct Writer<R> {
  static json write(const R& r) {
    json o = json::object();
    const bool sin_costos = costos_ocultos();
    std::apply(
        [&](const auto&... f) {
          ((f.costo && sin_costos
                ? void()
                : poner_campo(o, f.key, Writer<std::remove_cvref_t<decltype(r.*(f.member))>>::write(r.*(f.member)))),
           ...);
        },
        R::record_fields());
    return o;
  }
};

// The reply form written straight as compact JSON text, for replies too large
// to build as a value first: the same bytes as Writer<T>::write(v) dumped with
// invalid UTF-8 replaced. Types without a case of their own go through Writer.
template <class T>
struct TextWriter {
  static void write(const T& v, std::string& out) {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
      char buf[24];
      auto r = std::to_chars(buf, buf + sizeof buf, v);
      out.append(buf, r.ptr);
    } else {
      write_json_text(Writer<T>::write(v), out);
    }
  }
};
template <>
struct TextWriter<bool> {
  static void write(bool v, std::string& out) { out += v ? "true" : "false"; }
};
template <>
struct TextWriter<double> {
  static void write(double v, std::string& out) { write_number_text(v, out); }
};
template <>
struct TextWriter<std::string> {
  static void write(const std::string& v, std::string& out) { write_string_text(v, out); }
};
template <>
struct TextWriter<json> {
  static void write(const json& v, std::string& out) { write_json_text(v, out); }
};
template <class T>
struct TextWriter<std::optional<T>> {
  static void write(const std::optional<T>& v, std::string& out) {
    if (v) TextWriter<T>::write(*v, out);
    else out += "null";
  }
};
template <class T>
struct TextWriter<std::vector<T>> {
  static void write(const std::vector<T>& v, std::string& out) {
    out += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i) out += ',';
      TextWriter<T>::write(v[i], out);
    }
    out += ']';
  }
};
template <IsRecord R>
struct TextWriter<R> {
  static void write(const R& r, std::string& out) {
    out += '{';
    bool primero = true;
    const bool sin_costos = costos_ocultos();
    std::apply(
        [&](const auto&... f) {
          ((f.costo && sin_costos
                ? void()
                : (escribir_clave(out, f.key, primero), primero = false,
                   TextWriter<std::remove_cvref_t<decltype(r.*(f.member))>>::write(r.*(f.member), out))),
           ...);
        },
        R::record_fields());
    out += '}';
  }
};

}  // namespace detail

// Reads a value of type T (a record, a list, an optional, a scalar). Throws ReadError.
template <class T>
T read(const json& v) {
  return detail::Reader<T>::read(v);
}

// The camelCase form of a snake_case field name ("monto_inicial" -> "montoInicial").
std::string camel_case(std::string_view snake);

// A malformed argument object; what() is the boundary's complete text (a
// ReadError's, its path starting at the argument's key).
class ArgsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace detail {

// The argument `key` of `payload` (null when absent and optional); a key
// given twice, or a required one absent, is refused with the boundary's text.
const json* argumento_presente(const json& payload, const std::string& key, bool requerido,
                               std::string_view command);
// The boundary's text for an argument that could not be read, as ArgsError:
// the reading failure with the argument's key at the head of its path.
[[noreturn]] void argumento_invalido(const std::string& key, ReadError e);

// The boundary's rules differ from a transfer record's: keys in camelCase,
// fields read in declared order so the first bad argument is the one reported,
// an optional field absent or null, a repeated key not refused, and every
// failure framed with the key and the command's name.
template <IsRecord R>
struct ArgsReader {
  static constexpr std::size_t n = std::tuple_size_v<decltype(R::record_fields())>;

  static const std::array<std::string, n>& keys() {
    static const std::array<std::string, n> k = [] {
      std::array<std::string, n> out{};
      std::size_t i = 0;
      std::apply([&](const auto&... f) { ((out[i++] = camel_case(f.key)), ...); }, R::record_fields());
      return out;
    }();
    return k;
  }

  static R read(const json& payload, std::string_view command) {
    R r{};
    std::size_t i = 0;
    std::apply([&](const auto&... f) { (read_field(r, payload, keys()[i++], f, command), ...); }, R::record_fields());
    return r;
  }

  template <class M>
  static void read_field(R& r, const json& payload, const std::string& key, const Field<R, M>& f,
                         std::string_view command) {
    const json* v = argumento_presente(payload, key, f.presence == Presence::Required, command);
    if (!v) return;
    try {
      r.*(f.member) = Reader<M>::read(*v);
    } catch (const ReadError& e) {
      argumento_invalido(key, e);
    }
  }
};

}  // namespace detail

// Reads the argument object of `command` into the argument record R. Throws
// ArgsError with the text the caller sees.
template <IsRecord R>
R read_args(const json& payload, std::string_view command) {
  return detail::ArgsReader<R>::read(payload, command);
}

// The argument record of a command that takes none.
struct SinArgs {
  POS_RECORD(SinArgs, POS_ALL)
};

// Writes a value of type T in the reply form.
template <class T>
json write(const T& v) {
  return detail::Writer<T>::write(v);
}

// Appends the reply form of v to `out` as compact JSON text, byte for byte what
// write(v) dumps (invalid UTF-8 replaced), without building the value.
template <class T>
void write_text(const T& v, std::string& out) {
  detail::TextWriter<T>::write(v, out);
}

}  // namespace pos::rec

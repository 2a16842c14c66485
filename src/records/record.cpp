/*
 * Reads JSON text into a DOM that remembers repeated keys, converts its values to C++ types with
 * range checks, and writes numbers, strings and keys straight to text. Parsing goes through a SAX
 * handler that leaves a list of repeated keys inside the object concerned; the field lookups
 * consult that list later and refuse an ambiguous field. A failed conversion throws a ReadError
 * with an empty or one-key path, and the enclosing levels prepend their own field or position as
 * the exception climbs. Command arguments end as an ArgsError carrying that text, while unreadable
 * request text becomes a failed Result.
 */
#include "records/record.hpp"

#include <cstdio>

namespace pos::rec {

namespace {

// Builds the value like the library's own DOM parser, and records in each
// object the keys that appeared more than once.
class DomBuilder : public nlohmann::json_sax<json> {
 public:
  // The caller owns the root, which must outlive the builder because the stack holds pointers into
  // it.
  explicit DomBuilder(json& root) : root_(root) {}

  // Returning true tells the parser to go on; the scalar handlers have no failure of their own, so
  // errors leave this class as exceptions.
  bool null() override { return put(json(nullptr)); }
  bool boolean(bool v) override { return put(json(v)); }
  bool number_integer(number_integer_t v) override { return put(json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(json(v)); }
  bool string(string_t& v) override { return put(json(std::move(v))); }
  bool binary(binary_t& v) override { return put(json::binary(std::move(v))); }

  bool start_object(std::size_t) override {
    // The depth is checked before the container is placed, so the stack never grows past the
    // limit: with N levels admitted, the Nth nested container passes and the next one throws.
    profundidad();
    json* o = place(json::object());
    // This pointer stays valid while the container is open, since new values go into the innermost
    // container and its parents do not grow until it is closed.
    stack_.push_back(o);
    return true;
  }
  bool key(string_t& k) override {
    json& o = *stack_.back();
    // For {"a":1,"a":2,"a":3} the second and third "a" are each noted, giving ["a","a"], and the
    // stored value ends as 3. The list lives in the object under a reserved key, so code that
    // walks an object's entries has to skip that key.
    if (o.contains(k)) {
      auto& d = o[kDuplicateKeys];
      if (!d.is_array()) d = json::array();
      d.push_back(k);
    }
    // Kept until the value arrives. Keys of a nested object may overwrite it, because the outer
    // slot has already been created by then.
    key_ = std::move(k);
    return true;
  }
  bool end_object() override {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    profundidad();
    json* a = place(json::array());
    stack_.push_back(a);
    return true;
  }
  bool end_array() override {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    // Throwing here, rather than returning false, is what lets parse_json ignore the result of
    // sax_parse.
    throw JsonInvalido(razon(ex));
  }

  // The library's message without its "[json.exception.…] " tag.
  static std::string razon(const std::exception& ex) {
    std::string m = ex.what();
    if (m.starts_with("[json.exception.")) {
      // Without a closing "] " the message is kept whole.
      auto fin = m.find("] ");
      if (fin != std::string::npos) m.erase(0, fin + 2);
    }
    return m;
  }

 private:
  void profundidad() const {
    if (stack_.size() >= kProfundidadMaximaJson)
      throw JsonInvalido("anidamiento de más de " + std::to_string(kProfundidadMaximaJson) + " niveles");
  }

  bool put(json v) {
    place(std::move(v));
    return true;
  }
  // Stores a value where the parser currently stands and returns its address, which the start
  // handlers push on the stack. An empty stack means the document's root; a list gets a new last
  // element; an object gets the slot of the last key read, replacing an earlier value of the same
  // key.
  json* place(json v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(v));
      return &parent.back();
    }
    json& slot = parent[key_];
    slot = std::move(v);
    return &slot;
  }

  json& root_;
  std::vector<json*> stack_;
  string_t key_;
};

}  // namespace

// Throws JsonInvalido on bad text. The first handler lets the builder's own exception through
// unchanged; the second gives a library exception that did not pass through parse_error the same
// form.
json parse_json(std::string_view text) {
  json root;
  DomBuilder b(root);
  try {
    json::sax_parse(text.begin(), text.end(), &b);
  } catch (const JsonInvalido&) {
    throw;
  } catch (const nlohmann::detail::exception& e) {
    throw JsonInvalido(DomBuilder::razon(e));
  }
  return root;
}

namespace {

// Why a request's text is not JSON, in the person's words: the parser's own
// message stays in the log, never in the reply; where it was is kept.
std::string razon_legible(std::string_view r) {
  // The nesting message comes from this code and is already in the reader's language, so it passes
  // through unchanged.
  if (r.starts_with("anidamiento")) return std::string(r);
  if (r.find("number overflow") != std::string_view::npos) return "un número es demasiado grande";
  std::string out = "el texto no se puede leer como JSON";
  auto p = r.find("at line ");
  if (p != std::string_view::npos) {
    int linea = 0, columna = 0;
    // sscanf needs a terminated string, which a string_view does not promise, hence the copy.
    // Unless both numbers are read, the position is left out.
    if (std::sscanf(std::string(r.substr(p)).c_str(), "at line %d, column %d", &linea, &columna) == 2)
      out += " (línea " + std::to_string(linea) + ", columna " + std::to_string(columna) + ")";
  }
  return out;
}

}  // namespace

// The non-throwing entry: a parse exception becomes an Invalido failure with the readable reason.
Result<json> leer_json(std::string_view text) {
  try {
    return parse_json(text);
  } catch (const std::exception& e) {
    return fail(TipoError::Invalido, std::string("JSON inválido: ") + razon_legible(e.what()));
  }
}

namespace {

// What a value is, in the words of a reading failure's text.
std::string que_es_el_valor(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "nulo";
    case json::value_t::boolean: return "verdadero o falso";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "un número entero";
    case json::value_t::number_float: return "un número con decimales";
    case json::value_t::string: return "un texto";
    case json::value_t::array: return "una lista";
    case json::value_t::object: return "un objeto";
    default: return "otro valor";
  }
}

}  // namespace

ReadError::ReadError(Motivo m, std::string ruta, std::string detalle, std::string recibido)
    : motivo_(m), ruta_(std::move(ruta)), detalle_(std::move(detalle)), recibido_(std::move(recibido)) {
  componer();
}

// Called from the inside out. A missing "cantidad" in the third element of "items" goes from
// "cantidad" to "[2].cantidad" through en_posicion, then to "items[2].cantidad" here; no dot is
// put before a bracket.
void ReadError::en_campo(std::string_view campo) {
  if (ruta_.empty() || ruta_.front() == '[') ruta_ = std::string(campo) + ruta_;
  else ruta_ = std::string(campo) + "." + ruta_;
  componer();
}

void ReadError::en_posicion(std::size_t i) {
  std::string pos = "[" + std::to_string(i) + "]";
  ruta_ = ruta_.empty() || ruta_.front() == '[' ? pos + ruta_ : pos + "." + ruta_;
  // The text is rebuilt after every change of path, so it names the full path known so far.
  componer();
}

// The one text of each kind of bad input.
void ReadError::componer() {
  // An empty path means the value itself is at fault, not a field of it, so the type, range and
  // length texts have a separate wording for it.
  const std::string campo = ruta_.empty() ? std::string() : "«" + ruta_ + "»";
  switch (motivo_) {
    case Motivo::Falta: texto_ = "Falta el campo " + campo; break;
    case Motivo::Tipo:
      texto_ = (ruta_.empty() ? std::string("Los datos enviados deben ser ") : "El campo " + campo + " debe ser ") +
               detalle_ + ", no " + recibido_;
      break;
    case Motivo::Rango:
      texto_ = (ruta_.empty() ? std::string("El número enviado") : "El campo " + campo) +
               " está fuera del rango admitido";
      break;
    case Motivo::Repetido: texto_ = "El campo " + campo + " está repetido"; break;
    case Motivo::Largo:
      // For a length failure, recibido_ holds the count that came and detalle_ the count or range
      // admitted.
      texto_ = (ruta_.empty() ? std::string("La lista enviada") : "La lista " + campo) + " tiene " + recibido_ +
               " elementos y se admiten " + detalle_;
      break;
  }
}

// Scalars are shown with their value, as in integer `5`; lists and objects give just their kind,
// so their content stays out of the text.
std::string describe(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "integer `" + v.dump() + "`";
    case json::value_t::number_float:
      return "floating point `" + v.dump() + "`";
    case json::value_t::string:
      return "string " + v.dump();
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

// "precio_costo" gives "precioCosto". Underscores are dropped wherever they stand, so "_id" gives
// "Id"; a digit after one is copied as it is and uses up the pending capital.
std::string camel_case(std::string_view snake) {
  std::string out;
  out.reserve(snake.size());
  bool upper = false;
  for (char c : snake) {
    if (c == '_') {
      upper = true;
      continue;
    }
    out.push_back(upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    upper = false;
  }
  return out;
}

void write_json_text(const json& v, std::string& out) {
  // Compact output with non-ASCII characters left as UTF-8. The replace handler substitutes
  // invalid bytes; the default one would throw.
  out += v.dump(-1, ' ', false, json::error_handler_t::replace);
}

void write_number_text(double v, std::string& out) {
  // JSON has no NaN or infinity, and the conversion below requires a finite value.
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  // The library's own shortest round-trip form, with its ".0" on whole numbers.
  char buf[64];
  char* fin = nlohmann::detail::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminator, so the returned end marks the length. 3 is written as "3.0".
  out.append(buf, fin);
}

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0 when it is not one
// (overlong forms, surrogates and code points past U+10FFFF are not).
std::size_t largo_utf8(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  std::size_t resta = s.size() - i;
  auto cont = [&](std::size_t k, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    // The bound is tested before the byte is read, and the && chains stop at the first failure, so
    // a sequence cut off at the end of the text yields 0 without reading past it.
    return k < s.size() && b(k) >= lo && b(k) <= hi;
  };
  if (c >= 0xC2 && c <= 0xDF) return resta >= 2 && cont(i + 1) ? 2 : 0;
  if (c == 0xE0) return cont(i + 1, 0xA0, 0xBF) && cont(i + 2) ? 3 : 0;
  if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(i + 1) && cont(i + 2) ? 3 : 0;
  if (c == 0xED) return cont(i + 1, 0x80, 0x9F) && cont(i + 2) ? 3 : 0;
  if (c == 0xF0) return cont(i + 1, 0x90, 0xBF) && cont(i + 2) && cont(i + 3) ? 4 : 0;
  if (c >= 0xF1 && c <= 0xF3) return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
  if (c == 0xF4) return cont(i + 1, 0x80, 0x8F) && cont(i + 2) && cont(i + 3) ? 4 : 0;
  // Reached by a stray continuation byte (0x80 to 0xBF), by 0xC0 and 0xC1, which could only start
  // overlong forms, and by 0xF5 and above.
  return 0;
}

}  // namespace

void write_string_text(std::string_view v, std::string& out) {
  static const char* hex = "0123456789abcdef";
  // Remembers where this string starts, so that the fallback below can drop the partial output,
  // opening quote included, without touching what was already in the buffer.
  std::size_t inicio = out.size();
  out.reserve(inicio + v.size() + 2);
  out += '"';
  std::size_t i = 0;
  while (i < v.size()) {
    // Runs of plain characters are copied whole.
    std::size_t j = i;
    while (j < v.size()) {
      unsigned char c = static_cast<unsigned char>(v[j]);
      if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
      ++j;
    }
    out.append(v.data() + i, j - i);
    i = j;
    if (i == v.size()) break;
    unsigned char c = static_cast<unsigned char>(v[i]);
    if (c >= 0x80) {
      std::size_t n = largo_utf8(v, i);
      if (n == 0) {
        // Invalid UTF-8 is replaced exactly as the library's dump replaces it.
        out.resize(inicio);
        write_json_text(json(std::string(v)), out);
        return;
      }
      out.append(v.data() + i, n);
      i += n;
      continue;
    }
    out += '\\';
    switch (c) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '\b': out += 'b'; break;
      case '\t': out += 't'; break;
      case '\n': out += 'n'; break;
      case '\f': out += 'f'; break;
      case '\r': out += 'r'; break;
      default:
        out += "u00";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    ++i;
  }
  out += '"';
}

void type_error(const json& v, std::string_view expected) {
  // The path starts empty because a reader does not know which field it reads; callers add it. As
  // this always throws, the readers need no return after calling it.
  throw ReadError(ReadError::Motivo::Tipo, "", std::string(expected), que_es_el_valor(v));
}

namespace {
[[noreturn]] void numero_fuera_de_rango() { throw ReadError(ReadError::Motivo::Rango, ""); }
// Per thread, so hiding costs on one thread does not affect work on another.
thread_local bool t_costos_ocultos = false;
}  // namespace

bool costos_ocultos() { return t_costos_ocultos; }

// The flag holds for the object's lifetime and then returns to its previous value, so scopes may
// nest: an inner scope with false inside an outer one with true ends with true again. Create and
// destroy it on the same thread, in nested order.
CostosOcultos::CostosOcultos(bool ocultar) : previo_(t_costos_ocultos) { t_costos_ocultos = ocultar; }
CostosOcultos::~CostosOcultos() { t_costos_ocultos = previo_; }

namespace detail {

int64_t Reader<int64_t>::read(const json& v) {
  // The parser stores non-negative integers as unsigned, so the upper bound is checked before the
  // cast: 9223372036854775808 is out of range. An integer too big even for 64 unsigned bits is
  // parsed as floating point and fails as a wrong type, as does 5.0.
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      numero_fuera_de_rango();
    return static_cast<int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<int64_t>();
  type_error(v, "un número entero");
}

int32_t Reader<int32_t>::read(const json& v) {
  if (v.is_number_integer()) {
    // Compared as unsigned first: 18446744073709551615 read as int64_t would turn into -1 and pass
    // the signed check.
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX))
      numero_fuera_de_rango();
    if (!v.is_number_unsigned()) {
      auto i = v.get<int64_t>();
      if (i < INT32_MIN || i > INT32_MAX) numero_fuera_de_rango();
    }
    return static_cast<int32_t>(v.get<int64_t>());
  }
  type_error(v, "un número entero");
}

uint32_t Reader<uint32_t>::read(const json& v) {
  if (v.is_number_integer()) {
    // A value built in code is signed even when it is not negative.
    if ((!v.is_number_unsigned() && v.get<int64_t>() < 0) || v.get<uint64_t>() > UINT32_MAX)
      numero_fuera_de_rango();
    return static_cast<uint32_t>(v.get<uint64_t>());
  }
  type_error(v, "un número entero");
}

uint64_t Reader<uint64_t>::read(const json& v) {
  if (v.is_number_integer()) {
    // A negative value must be caught before the conversion, which would turn -1 into
    // 18446744073709551615.
    if (!v.is_number_unsigned() && v.get<int64_t>() < 0)
      numero_fuera_de_rango();
    return v.get<uint64_t>();
  }
  type_error(v, "un número entero");
}

uint8_t Reader<uint8_t>::read(const json& v) {
  if (v.is_number_integer()) {
    if (!v.is_number_unsigned() || v.get<uint64_t>() > 255)
      numero_fuera_de_rango();
    return static_cast<uint8_t>(v.get<uint64_t>());
  }
  type_error(v, "un número entero");
}

double Reader<double>::read(const json& v) {
  // Integers are accepted too, so 5 reads as 5.0.
  if (v.is_number()) return v.get<double>();
  type_error(v, "un número");
}

bool Reader<bool>::read(const json& v) {
  if (v.is_boolean()) return v.get<bool>();
  type_error(v, "verdadero o falso");
}

std::string Reader<std::string>::read(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  type_error(v, "un texto");
}

std::map<std::string, std::string> Reader<std::map<std::string, std::string>>::read(const json& v) {
  if (!v.is_object()) type_error(v, "un objeto");
  std::map<std::string, std::string> out;
  for (auto it = v.begin(); it != v.end(); ++it) {
    // The builder's own list of repeated keys is not data, and being an array it would fail as
    // text.
    if (it.key() == kDuplicateKeys) continue;
    try {
      out[it.key()] = Reader<std::string>::read(it.value());
    } catch (ReadError& e) {
      // The exception is caught by reference, so the bare throw passes on the same object with the
      // key now in its path.
      e.en_campo(it.key());
      throw;
    }
  }
  return out;
}

bool has_duplicate(const json& obj, std::string_view key) {
  auto it = obj.find(kDuplicateKeys);
  if (it == obj.end()) return false;
  for (const auto& k : *it)
    if (k.get_ref<const std::string&>() == key) return true;
  return false;
}

// Returns null when the field is absent; a field present with a JSON null gives a pointer to that
// null, so callers can tell the two apart. The pointer refers into obj and lives no longer than
// it.
const json* campo_presente(const json& obj, std::string_view key) {
  auto it = obj.find(std::string(key));
  if (it == obj.end()) return nullptr;
  if (has_duplicate(obj, key)) throw ReadError(ReadError::Motivo::Repetido, std::string(key));
  return &*it;
}

// Checks presence alone: a JSON null satisfies it, and repetition is left to campo_presente.
void exigir_campo(const json& obj, std::string_view key) {
  if (obj.find(std::string(key)) == obj.end()) falta_campo(key);
}

void falta_campo(std::string_view key) { throw ReadError(ReadError::Motivo::Falta, std::string(key)); }

void comprobar_largo(const json& v, std::string_view, std::size_t n, std::size_t cut) {
  // Admits sizes from cut to n, both included. With cut 3 and n 4, a list of 5 reports "de 3 a 4";
  // when both are 4 it reports just "4".
  if (v.size() > n || v.size() < cut)
    throw ReadError(ReadError::Motivo::Largo, "",
                    cut == n ? std::to_string(n) : "de " + std::to_string(cut) + " a " + std::to_string(n),
                    std::to_string(v.size()));
}

void poner_campo(json& o, std::string_view key, json v) { o[std::string(key)] = std::move(v); }

void agregar_elemento(json& a, json v) { a.push_back(std::move(v)); }

// Writes ,"id": for a later field and omits the comma for the first. The key is copied without
// escaping, so it must contain no quote, backslash or control character.
void escribir_clave(std::string& out, std::string_view key, bool primero) {
  out += primero ? "\"" : ",\"";
  out.append(key);
  out += "\":";
}

const json* argumento_presente(const json& payload, const std::string& key, bool requerido,
                               std::string_view) {
  const json* v = nullptr;
  // A payload that is not an object counts as having no arguments: an optional one gives null and
  // a required one is reported as missing.
  if (payload.is_object()) {
    auto it = payload.find(key);
    if (it != payload.end()) v = &*it;
    // An argument given twice is refused, never settled by whichever came last.
    if (v && has_duplicate(payload, key)) argumento_invalido(key, ReadError(ReadError::Motivo::Repetido, ""));
  }
  if (!v && requerido) argumento_invalido(key, ReadError(ReadError::Motivo::Falta, ""));
  return v;
}

// Puts the argument's name at the front of the path, which is why the calls above pass an empty
// one. The error is taken by value, so the caller's copy keeps its own path.
void argumento_invalido(const std::string& key, ReadError e) {
  e.en_campo(key);
  throw ArgsError(e.what());
}

}  // namespace detail

}  // namespace pos::rec

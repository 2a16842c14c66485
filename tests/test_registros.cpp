// The common rules of transfer records: presence, types, array form, duplicate
// keys and the written form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "records/record.hpp"

namespace pos {
namespace {

struct Linea {
  std::optional<int64_t> producto_id;
  double cantidad = 0;
  std::optional<std::string> nota;
  POS_RECORD(Linea, 0, POS_OPT(producto_id), POS_DEF(cantidad), POS_OPT(nota))
};

// The 4 is the shortest array form accepted: positions follow the field list, and the last
// required field, monto, is the fourth. The two optional fields after it may be left off, which
// gives the range 4 to 6. Moving a field here changes what an array means.
struct Pedido {
  std::optional<int64_t> cliente_id;
  std::vector<Linea> items;
  bool es_fiado = false;
  double monto = 0;
  std::optional<int64_t> banco_id;
  std::optional<std::vector<Linea>> extra;
  POS_RECORD(Pedido, 4, POS_OPT(cliente_id), POS_REQ(items), POS_REQ(es_fiado), POS_REQ(monto), POS_OPT(banco_id),
             POS_OPT(extra))
};

// An empty result means the value was accepted. Only ReadError is caught, so any other exception
// escapes and fails the calling test instead of passing for a refusal.
std::string motivo(const json& v) {
  try {
    rec::read<Pedido>(v);
  } catch (const rec::ReadError& e) {
    return e.what();
  }
  return "";
}

TEST(Registros, LecturaYMotivosDeRechazo) {
  json base = {{"items", json::array()}, {"es_fiado", false}, {"monto", 1}};
  // Works on a copy of base, so one case cannot leak its change into the next.
  auto con = [&](const char* k, json v) {
    json o = base;
    o[k] = std::move(v);
    return o;
  };
  auto sin = [&](const char* k) {
    json o = base;
    o.erase(k);
    return o;
  };
  // Messages are compared whole. The cases separate three kinds of field: an optional one takes
  // absence or null, a defaulted one takes absence but not null, and a required one takes neither.
  // Numbers are not coerced either: 5.0 is refused for an integer field, while the integer 1 is
  // fine for monto.
  struct Caso {
    json entrada;
    std::string motivo;  // empty: reads fine
  } casos[] = {
      {base, ""},
      {sin("es_fiado"), "Falta el campo «es_fiado»"},
      {sin("items"), "Falta el campo «items»"},
      {json::object(), "Falta el campo «items»"},  // the first in field order
      {con("es_fiado", 1), "El campo «es_fiado» debe ser verdadero o falso, no un número entero"},
      {con("cliente_id", 5.0), "El campo «cliente_id» debe ser un número entero, no un número con decimales"},
      {con("cliente_id", "5"), "El campo «cliente_id» debe ser un número entero, no un texto"},
      {con("cliente_id", nullptr), ""},
      {con("monto", nullptr), "El campo «monto» debe ser un número, no nulo"},
      {con("desconocido", "x"), ""},
      {con("items", json::array({{{"cantidad", nullptr}}})), "El campo «items[0].cantidad» debe ser un número, no nulo"},
      {con("items", json::array({json::object()})), ""},
      {json::array({nullptr, json::array(), false, 2}), ""},
      {json::array({nullptr, json::array(), false}), "La lista enviada tiene 3 elementos y se admiten de 4 a 6"},
      {json::array({nullptr, json::array(), false, 2, nullptr, nullptr, 7}),
       "La lista enviada tiene 7 elementos y se admiten de 4 a 6"},
      {json("x"), "Los datos enviados deben ser un objeto, no un texto"},
      {json(true), "Los datos enviados deben ser un objeto, no verdadero o falso"},
  };
  for (const auto& c : casos) EXPECT_EQ(motivo(c.entrada), c.motivo) << c.entrada.dump();
}

TEST(Registros, ValoresLeidos) {
  // Mixes both forms in one list: the first item is an object, the second an array read by
  // position, so 4 becomes producto_id, 2 becomes cantidad and the missing third element leaves
  // nota unset.
  auto p = rec::read<Pedido>(json{{"items", {{{"producto_id", 3}}, json::array({4, 2})}},
                                  {"es_fiado", true},
                                  {"monto", 5},
                                  {"extra", json::array()}});
  ASSERT_EQ(p.items.size(), 2u);
  EXPECT_EQ(p.items[0].producto_id, 3);
  EXPECT_EQ(p.items[0].cantidad, 0.0);  // defaulted field absent
  EXPECT_EQ(p.items[1].producto_id, 4);
  EXPECT_EQ(p.items[1].cantidad, 2.0);
  EXPECT_FALSE(p.items[1].nota);
  EXPECT_EQ(p.monto, 5.0);
  EXPECT_FALSE(p.cliente_id);
  ASSERT_TRUE(p.extra);  // an empty list is a value
  EXPECT_TRUE(p.extra->empty());
  // Null leaves extra unset, unlike the empty list above, which sets it.
  EXPECT_FALSE(rec::read<Pedido>(json{{"items", json::array()}, {"es_fiado", true}, {"monto", 1}, {"extra", nullptr}}).extra);
}

TEST(Registros, ClaveRepetidaSeRechazaSoloSiEsConocida) {
  // The repeats have to arrive as text, because a json object built in code holds one value per
  // key. rec::parse_json must therefore pass on what it saw, so that rec::read can refuse a key
  // the record knows and ignore one it does not, such as otro.
  auto leer = [](const char* texto) -> std::string {
    try {
      rec::read<Pedido>(rec::parse_json(texto));
    } catch (const rec::ReadError& e) {
      return e.what();
    }
    return "";
  };
  EXPECT_EQ(leer(R"({"items":[],"es_fiado":false,"monto":1,"monto":2})"), "El campo «monto» está repetido");
  EXPECT_EQ(leer(R"({"items":[{"cantidad":1,"cantidad":2}],"es_fiado":false,"monto":1})"),
            "El campo «items[0].cantidad» está repetido");
  EXPECT_EQ(leer(R"({"items":[],"es_fiado":false,"monto":1,"otro":1,"otro":2})"), "");
}

// Every way a text fails to be JSON reads as one error with its reason in the
// person's words (the parser's own English stays out of the reply), and
// nesting beyond the bound is refused while parsing, before anything walks it.
TEST(Registros, TextoQueNoEsJson) {
  // Builds balanced brackets, so depth is the sole reason to refuse: anidado(2) is "[[]]".
  auto anidado = [](size_t niveles) { return std::string(niveles, '[') + std::string(niveles, ']'); };
  // The error is a prefix, not the whole message, so a case can stop before a varying part such as
  // the column number.
  struct Caso {
    const char* que;
    std::string texto;
    std::string error;  // "" when it parses
  } casos[] = {
      {"256 niveles", anidado(rec::kProfundidadMaximaJson), ""},
      {"257 niveles", anidado(rec::kProfundidadMaximaJson + 1), "JSON inválido: anidamiento de más de 256 niveles"},
      {"100000 niveles abiertos", std::string(100000, '['), "JSON inválido: anidamiento de más de 256 niveles"},
      {"objetos anidados", std::string(300, '{'), "JSON inválido: "},
      {"texto suelto", "hola", "JSON inválido: el texto no se puede leer como JSON (línea 1, columna "},
      {"UTF-8 inválido", "\"\xc3\x28\"", "JSON inválido: el texto no se puede leer como JSON"},
      {"número desbordado", "[1e400]", "JSON inválido: un número es demasiado grande"},
      {"basura al final", "{} x", "JSON inválido: el texto no se puede leer como JSON"},
  };
  for (const auto& c : casos) {
    // Both entry points are checked on failing text: leer_json hands the error back as a value,
    // parse_json throws it.
    auto r = rec::leer_json(c.texto);
    if (c.error.empty()) {
      EXPECT_TRUE(r) << c.que << ": " << (r ? "" : r.error().texto());
    } else {
      ASSERT_FALSE(r) << c.que;
      EXPECT_TRUE(r.error().starts_with(c.error)) << c.que << ": " << r.error();
      EXPECT_THROW(rec::parse_json(c.texto), rec::JsonInvalido) << c.que;
    }
  }
}

TEST(Registros, FormaEscrita) {
  Pedido p;
  // Filled by position, so the order of Linea's members matters here as well as in its array form.
  p.items.push_back(Linea{7, 10, std::nullopt});
  p.items.push_back(Linea{std::nullopt, 2.5, "ñandú \"x\""});
  // JSON has no way to write NaN, so it comes out as null, as infinity does at the end of this
  // test.
  p.monto = std::numeric_limits<double>::quiet_NaN();
  p.cliente_id = -3;
  // Keys follow the field list, not the order of assignment, and unset optionals are written as
  // null rather than left out. A whole double keeps its decimal, 10 becoming 10.0, while the
  // integer 7 stays 7.
  EXPECT_EQ(rec::write(p).dump(),
            R"({"cliente_id":-3,"items":[{"producto_id":7,"cantidad":10.0,"nota":null},)"
            R"({"producto_id":null,"cantidad":2.5,"nota":"ñandú \"x\""}],"es_fiado":false,"monto":null,)"
            R"("banco_id":null,"extra":null})");
  // What is written reads back the same.
  auto again = rec::read<Pedido>(json::parse(R"({"items":[{"cantidad":2.5}],"es_fiado":false,"monto":0.1})"));
  EXPECT_EQ(rec::write(again.items[0]).dump(), R"({"producto_id":null,"cantidad":2.5,"nota":null})");
  EXPECT_EQ(rec::write(0.1).dump(), "0.1");
  EXPECT_EQ(rec::write(std::numeric_limits<double>::infinity()).dump(), "null");
}

// Every kind of member the direct text writer has a case for, and some it
// hands to the value writer.
struct Todo {
  int64_t grande = 0;
  int32_t chico = 0;
  // uint8_t is a character type in C++, so a writer that treats it as one would emit a character
  // instead of the number.
  uint8_t byte = 0;
  bool si = false;
  double d = 0;
  std::string texto;
  std::optional<std::string> nota;
  std::optional<double> talvez;
  // Elements of vector<bool> are proxies rather than real bool references, which generic element
  // code has to cope with.
  std::vector<bool> marcas;
  std::vector<Linea> lineas;
  json libre;
  rec::Diccionario<std::string> dic;
  std::map<std::string, std::string> mapa;
  POS_RECORD(Todo, POS_ALL, POS_REQ(grande), POS_REQ(chico), POS_REQ(byte), POS_REQ(si), POS_REQ(d), POS_REQ(texto),
             POS_OPT(nota), POS_OPT(talvez), POS_REQ(marcas), POS_REQ(lineas), POS_REQ(libre), POS_REQ(dic),
             POS_REQ(mapa))
};

// The text written straight from a record is byte for byte the dump of its
// written value, whatever the text or number inside.
TEST(Registros, TextoDirectoIgualAlVolcado) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Covers negative zero, exponents, the limits of double, a subnormal and the three non-finite
  // values.
  const std::vector<double> numeros = {0.0, -0.0, 10.0, 0.1, 2.675, -1.5e-7, 1e21, 1e300, 123456789.125,
                                       std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                                       std::numeric_limits<double>::denorm_min(), nan, inf, -inf};
  const std::vector<std::string> textos = {
      "",
      "Arroz 500g",
      "ñandú \"x\" \\ barra",
      "tab\tnl\ncr\rbs\bff\f",
      std::string("nul\0medio", 9),
      "\x01\x1f\x7f fin",
      "€ 😀 日本",
      "\xff suelto",           // not UTF-8
      "corte \xc3",            // sequence cut at the end
      "\xc0\xaf larga",        // overlong form
      "\xed\xa0\x80 mitad",    // a surrogate
      "\xf4\x90\x80\x80 fuera", // past U+10FFFF
      "bien \xc3\xb1 mal \xe2\x82 y bien",
  };
  // The starting prefix proves that write_text appends and keeps what the string already held. The
  // replace handler is needed because a default dump throws on invalid UTF-8, and several of the
  // texts contain it.
  auto igual = [](const auto& v) {
    std::string directo = "prefijo:";
    rec::write_text(v, directo);
    EXPECT_EQ(directo, "prefijo:" + rec::write(v).dump(-1, ' ', false, json::error_handler_t::replace));
  };
  for (double d : numeros) {
    igual(d);
    igual(std::optional<double>(d));
  }
  for (const auto& t : textos) {
    igual(t);
    igual(std::optional<std::string>(t));
  }
  for (int64_t i : {int64_t{0}, int64_t{-1}, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()})
    igual(i);
  Todo t;
  t.grande = std::numeric_limits<int64_t>::min();
  t.chico = -7;
  t.byte = 255;
  t.si = true;
  t.d = 1.0;
  // Index 3 is the text with control characters, and index 6 below is the one with multi-byte
  // characters.
  t.texto = textos[3];
  t.talvez = 0.3;
  t.marcas = {true, false, true};
  t.lineas = {Linea{1, 2.5, textos[6]}, Linea{std::nullopt, nan, std::nullopt}};
  t.libre = json{{"z", 1}, {"a", {1.5, "\xff"}}};
  // Entries go in as b, then a, so a difference in ordering between the two writers would show.
  t.dic.entradas = {{"b", "uno"}, {"a", "dos"}};
  t.mapa = {{"k", "v"}};
  igual(t);
  igual(std::vector<Todo>{t, Todo{}});
  igual(std::vector<Todo>{});
  igual(json(nullptr));
}

}  // namespace
}  // namespace pos

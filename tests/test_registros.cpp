// The common rules of transfer records: presence, types, array form, duplicate
// keys and the written form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "records/record.hpp"

namespace pos {
namespace {

struct Linea {
  std::optional<int64_t> producto_id;
  double cantidad = 0;
  std::optional<std::string> nota;
  POS_RECORD(Linea, 0, POS_OPT(producto_id), POS_DEF(cantidad), POS_OPT(nota))
};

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
  struct Caso {
    json entrada;
    std::string motivo;  // empty: reads fine
  } casos[] = {
      {base, ""},
      {sin("es_fiado"), "missing field `es_fiado`"},
      {sin("items"), "missing field `items`"},
      {json::object(), "missing field `items`"},  // the first in field order
      {con("es_fiado", 1), "invalid type: integer `1`, expected a boolean"},
      {con("cliente_id", 5.0), "invalid type: floating point `5.0`, expected i64"},
      {con("cliente_id", "5"), "invalid type: string \"5\", expected i64"},
      {con("cliente_id", nullptr), ""},
      {con("monto", nullptr), "invalid type: null, expected f64"},
      {con("desconocido", "x"), ""},
      {con("items", json::array({{{"cantidad", nullptr}}})), "invalid type: null, expected f64"},
      {con("items", json::array({json::object()})), ""},
      {json::array({nullptr, json::array(), false, 2}), ""},
      {json::array({nullptr, json::array(), false}), "invalid length 3, expected struct Pedido with 6 elements"},
      {json::array({nullptr, json::array(), false, 2, nullptr, nullptr, 7}),
       "invalid length 7, expected fewer elements in array"},
      {json("x"), "invalid type: string \"x\", expected struct Pedido"},
      {json(true), "invalid type: boolean `true`, expected struct Pedido"},
  };
  for (const auto& c : casos) EXPECT_EQ(motivo(c.entrada), c.motivo) << c.entrada.dump();
}

TEST(Registros, ValoresLeidos) {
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
  EXPECT_FALSE(rec::read<Pedido>(json{{"items", json::array()}, {"es_fiado", true}, {"monto", 1}, {"extra", nullptr}}).extra);
}

TEST(Registros, ClaveRepetidaSeRechazaSoloSiEsConocida) {
  auto leer = [](const char* texto) -> std::string {
    try {
      rec::read<Pedido>(rec::parse_json(texto));
    } catch (const rec::ReadError& e) {
      return e.what();
    }
    return "";
  };
  EXPECT_EQ(leer(R"({"items":[],"es_fiado":false,"monto":1,"monto":2})"), "duplicate field `monto`");
  EXPECT_EQ(leer(R"({"items":[{"cantidad":1,"cantidad":2}],"es_fiado":false,"monto":1})"),
            "duplicate field `cantidad`");
  EXPECT_EQ(leer(R"({"items":[],"es_fiado":false,"monto":1,"otro":1,"otro":2})"), "");
}

// Every way a text fails to be JSON reads as one error with its reason, and
// nesting beyond the bound is refused while parsing, before anything walks it.
TEST(Registros, TextoQueNoEsJson) {
  auto anidado = [](size_t niveles) { return std::string(niveles, '[') + std::string(niveles, ']'); };
  struct Caso {
    const char* que;
    std::string texto;
    std::string error;  // "" when it parses
  } casos[] = {
      {"256 niveles", anidado(rec::kProfundidadMaximaJson), ""},
      {"257 niveles", anidado(rec::kProfundidadMaximaJson + 1), "JSON inválido: anidamiento de más de 256 niveles"},
      {"100000 niveles abiertos", std::string(100000, '['), "JSON inválido: anidamiento de más de 256 niveles"},
      {"objetos anidados", std::string(300, '{'), "JSON inválido: "},
      {"texto suelto", "hola", "JSON inválido: parse error at line 1"},
      {"UTF-8 inválido", "\"\xc3\x28\"", "JSON inválido: parse error"},
      {"número desbordado", "[1e400]", "JSON inválido: number overflow parsing '1e400'"},
      {"basura al final", "{} x", "JSON inválido: parse error"},
  };
  for (const auto& c : casos) {
    auto r = rec::leer_json(c.texto);
    if (c.error.empty()) {
      EXPECT_TRUE(r) << c.que << ": " << (r ? "" : r.error());
    } else {
      ASSERT_FALSE(r) << c.que;
      EXPECT_TRUE(r.error().starts_with(c.error)) << c.que << ": " << r.error();
      EXPECT_THROW(rec::parse_json(c.texto), rec::JsonInvalido) << c.que;
    }
  }
}

TEST(Registros, FormaEscrita) {
  Pedido p;
  p.items.push_back(Linea{7, 10, std::nullopt});
  p.items.push_back(Linea{std::nullopt, 2.5, "ñandú \"x\""});
  p.monto = std::numeric_limits<double>::quiet_NaN();
  p.cliente_id = -3;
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

}  // namespace
}  // namespace pos

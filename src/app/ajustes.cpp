#include "app/ajustes.hpp"

#include <charconv>
#include <cmath>

#include "records/record.hpp"

namespace pos::ajustes {

namespace {

constexpr Definicion kTabla[] = {
#define AJUSTE(nombre, tipo, defecto) {#nombre, Tipo::tipo, defecto, false},
#define SECRETO(nombre, defecto) {#nombre, Tipo::Texto, defecto, true},
#include "app/ajustes.def"
#undef AJUSTE
#undef SECRETO
};

// The optional "+" of a number; a second sign is no number.
std::optional<std::string_view> sin_mas(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return std::nullopt;
  return s;
}

// A text for the page's type file, quoted as TypeScript reads it.
std::string entre_comillas(std::string_view s) {
  std::string out = "'";
  for (char ch : s) {
    if (ch == '\'' || ch == '\\') out.push_back('\\');
    out.push_back(ch);
  }
  return out + "'";
}

}  // namespace

std::span<const Definicion> tabla() { return kTabla; }

const Definicion* buscar(std::string_view clave) {
  for (const auto& d : kTabla)
    if (d.clave == clave) return &d;
  return nullptr;
}

bool es_secreto(std::string_view clave) {
  auto* d = buscar(clave);
  return d && d->secreto;
}

std::string_view nombre_tipo(Tipo t) {
  switch (t) {
    case Tipo::Texto: return "texto";
    case Tipo::Entero: return "entero";
    case Tipo::Decimal: return "decimal";
    case Tipo::Booleano: return "booleano";
    case Tipo::Json: return "json";
  }
  return "texto";
}

std::optional<int64_t> leer_entero(std::string_view texto) {
  auto s = sin_mas(texto);
  if (!s) return std::nullopt;
  int64_t n = 0;
  auto [p, ec] = std::from_chars(s->data(), s->data() + s->size(), n);
  if (ec != std::errc() || p != s->data() + s->size()) return std::nullopt;
  return n;
}

std::optional<double> leer_decimal(std::string_view texto) {
  auto s = sin_mas(texto);
  if (!s) return std::nullopt;
  double d = 0;
  auto [p, ec] = std::from_chars(s->data(), s->data() + s->size(), d);
  if (ec != std::errc() || p != s->data() + s->size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<json> leer_json(std::string_view texto) {
  if (texto.empty()) return std::nullopt;
  try {
    return rec::parse_json(texto);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string a_texto(int64_t v) { return std::to_string(v); }

std::string a_texto(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string a_texto(bool v) { return v ? "1" : "0"; }

std::string a_texto(const json& v) { return v.is_null() ? std::string() : v.dump(); }

std::string typescript() {
  std::string claves, defectos;
  for (const auto& d : kTabla) {
    if (d.secreto) continue;
    claves += "  | " + entre_comillas(d.clave) + "\n";
    defectos += "  " + std::string(d.clave) + ": " + entre_comillas(d.defecto) + ", // " +
                std::string(nombre_tipo(d.tipo)) + "\n";
  }
  return "// Generated from the settings table of the back end; do not edit.\n"
         "// Rebuild and run `ninja -C build actualizar_comandos_ts` after changing the table.\n\n"
         "// The settings the back end knows, as the page receives them. Secret settings\n"
         "// are left out: the page never gets them in any form.\n"
         "export type ClaveAjuste =\n" +
         claves +
         "  ;\n\n"
         "// The stored text of each known setting when the row is missing, with its type:\n"
         "// a switch (booleano) is on only when exactly '1'.\n"
         "export const AJUSTES_DEFECTO: { readonly [K in ClaveAjuste]: string } = {\n" +
         defectos +
         "};\n\n"
         "// Every setting is text. Only the keys named here are saved: the page's own\n"
         "// settings are declared in the table like the rest.\n"
         "export type Ajustes = { [K in ClaveAjuste]?: string } & Record<string, string>;\n";
}

}  // namespace pos::ajustes

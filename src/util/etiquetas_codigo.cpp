#include "util/etiquetas_codigo.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "util/texto.hpp"

namespace pos {

namespace {

using ParDeEtiqueta = std::pair<std::string_view, std::string_view>;

// Codes whose label is not their words.
constexpr std::array kEtiquetasDeCodigo = {
    ParDeEtiqueta{"TRANSFER", "Transferencia"},
    ParDeEtiqueta{"NOTA_VENTA", "Nota de venta"},
    ParDeEtiqueta{"NOTA_CREDITO", "Nota de crédito"},
    ParDeEtiqueta{"NOTA_DEBITO", "Nota de débito"},
    ParDeEtiqueta{"NO_APLICA", "No aplica"},
    ParDeEtiqueta{"GUIA_REMISION", "Guía de remisión"},
    ParDeEtiqueta{"LIQUIDACION", "Liquidación de compra"},
};

// Words of the codes, kept without their accent, as a person writes them.
constexpr std::array kPalabrasDeCodigo = {
    ParDeEtiqueta{"credito", "crédito"},         ParDeEtiqueta{"debito", "débito"},
    ParDeEtiqueta{"devolucion", "devolución"},   ParDeEtiqueta{"reparacion", "reparación"},
    ParDeEtiqueta{"garantia", "garantía"},       ParDeEtiqueta{"anulacion", "anulación"},
    ParDeEtiqueta{"preparacion", "preparación"}, ParDeEtiqueta{"transito", "tránsito"},
    ParDeEtiqueta{"deposito", "depósito"},       ParDeEtiqueta{"retencion", "retención"},
    ParDeEtiqueta{"liquidacion", "liquidación"}, ParDeEtiqueta{"cotizacion", "cotización"},
    ParDeEtiqueta{"electronica", "electrónica"}, ParDeEtiqueta{"guia", "guía"},
    ParDeEtiqueta{"remision", "remisión"},       ParDeEtiqueta{"diagnostico", "diagnóstico"},
    ParDeEtiqueta{"tecnico", "técnico"},         ParDeEtiqueta{"revision", "revisión"},
    ParDeEtiqueta{"recepcion", "recepción"},     ParDeEtiqueta{"autorizacion", "autorización"},
};

bool es_codigo(std::string_view c) {
  if (c.empty() || c[0] < 'A' || c[0] > 'Z') return false;
  for (char ch : c)
    if (!((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_')) return false;
  return true;
}

void tabla_ts(std::string& out, std::string_view nombre, const auto& tabla) {
  out += "export const ";
  out += nombre;
  out += ": Readonly<Record<string, string>> = {\n";
  for (const auto& [k, v] : tabla) {
    out += "  ";
    out += k;
    out += ": '";
    out += v;
    out += "',\n";
  }
  out += "};\n";
}

}  // namespace

std::string etiqueta_codigo(std::string_view codigo) {
  const std::string c = recortar_blancos(codigo);
  for (const auto& [k, v] : kEtiquetasDeCodigo)
    if (c == k) return std::string(v);
  if (!es_codigo(c)) return c;
  std::string out;
  std::size_t i = 0;
  while (i < c.size()) {
    const std::size_t fin = std::min(c.find('_', i), c.size());
    if (fin > i) {
      std::string w;
      for (std::size_t k = i; k < fin; ++k) w += static_cast<char>(c[k] >= 'A' && c[k] <= 'Z' ? c[k] - 'A' + 'a' : c[k]);
      for (const auto& [sin, con] : kPalabrasDeCodigo)
        if (w == sin) w = std::string(con);
      if (!out.empty()) out += ' ';
      out += w;
    }
    i = fin + 1;
  }
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

std::string etiquetas_codigo_typescript() {
  std::string out =
      "// Generated from the table of labels of the back end (src/util/etiquetas_codigo.cpp); do not edit.\n"
      "// Rebuild and run `ninja -C build actualizar_comandos_ts` after changing the table.\n\n"
      "// Codes whose label is not their words.\n";
  tabla_ts(out, "ETIQUETAS_DE_CODIGO", kEtiquetasDeCodigo);
  out += "\n// Words of the codes, kept without their accent, as a person writes them.\n";
  tabla_ts(out, "PALABRAS_DE_CODIGO", kPalabrasDeCodigo);
  return out;
}

}  // namespace pos

#pragma once
// The exports a window writes among its generated files from the shop's
// data. A client till keeps none of the shop's data in its own database, so
// there its server makes the export, under the caller's own declared need,
// and the till writes the bytes it got back among its own generated files
// under the plain name the page chose: the page downloads it as usual.
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/registry.hpp"
#include "platform/csv_exportado.hpp"

namespace pos {

namespace detalle {

using HacerExportacion = std::function<Result<json>(Context&, const json& args)>;

// Notes `nombre` as an export the server may make for a client till, made by `hacer`.
void anotar_exportacion(const std::string& nombre, HacerExportacion hacer);

// On a client till: has the server make export `nombre` with `args` and
// writes the file it made under `ruta` among this till's generated files;
// answers the export's own reply as the server gave it.
Result<json> exportar_en_el_servidor(Context& ctx, const std::string& nombre, const json& args,
                                     const std::string& ruta);

}  // namespace detalle

// The names of every export registered with add_exportacion.
std::vector<std::string> exportaciones_registradas();

// Registers the export command `d`, whose handler writes the file its
// arguments' `ruta` names among the generated files and answers a text or
// nothing: made here, or by the server on the window of a client till.
template <class A, class R>
void add_exportacion(CommandRegistry& reg, Declaracion d, Result<R> (*handler)(Context&, A)) {
  using Args = std::remove_cvref_t<A>;
  static_assert(std::is_same_v<R, std::string> || std::is_same_v<R, std::nullptr_t>,
                "an export answers a text or nothing");
  const std::string nombre(d.nombre);
  detalle::anotar_exportacion(nombre, [handler, nombre](Context& c, const json& args) -> Result<json> {
    Args a = rec::read_args<Args>(args, nombre);
    ExportacionPedida pedida(c, a.ruta);
    auto r = handler(c, std::move(a));
    if (!r) return fail(r.error());
    return rec::write(*r);
  });
  // At a client till it is the till's own: its server makes the file.
  reg.add<Args, R>(d.genera_archivo().de_la_caja(), [handler, nombre](Context& c, Args a) -> Result<R> {
    ExportacionPedida pedida(c, a.ruta);
    if (!c.offline) return handler(c, std::move(a));
    // The arguments as the page sends them, keys in camelCase.
    const json escritos = rec::write(a);
    json args = json::object();
    for (const auto& [clave, valor] : escritos.items()) args[rec::camel_case(clave)] = valor;
    auto r = detalle::exportar_en_el_servidor(c, nombre, args, a.ruta);
    if (!r) return fail(r.error());
    if constexpr (std::is_same_v<R, std::nullptr_t>) {
      return nullptr;
    } else {
      if (!r->is_string()) return std::string();
      return r->template get<std::string>();
    }
  });
}

// Adds obtener_exportacion: the server's side of a client till's exports.
void register_exportacion_en_servidor(CommandRegistry& reg);

// Adds the customers' spreadsheet and its template as exports.
void register_exportaciones_de_clientes(CommandRegistry& reg);

}  // namespace pos

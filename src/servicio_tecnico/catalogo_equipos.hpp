#pragma once
// The equipment catalogue of the technical service: equipment types, their
// brands and the brands' models, and the whole tree with the number of
// service orders at every node. The listings are plain functions on a locked
// connection as well, so the phone's pickers read them without a copy.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/registry.hpp"
#include "db/database.hpp"
#include "records/record.hpp"

namespace pos::servicio {

inline constexpr const char* kIconoPredeterminado = "\xF0\x9F\x94\xA7";  // 🔧

struct TipoEquipo {
  std::optional<int64_t> id;
  std::string nombre;
  std::string icono = kIconoPredeterminado;
  bool requiere_placa = false;
  bool requiere_kilometraje = false;
  bool requiere_serie = false;
  int32_t orden = 0;
  bool activo = true;
  POS_RECORD(TipoEquipo, POS_ALL, POS_OPT(id), POS_REQ(nombre), POS_DEF(icono), POS_DEF(requiere_placa),
             POS_DEF(requiere_kilometraje), POS_DEF(requiere_serie), POS_DEF(orden), POS_DEF(activo))
};

struct Marca {
  std::optional<int64_t> id;
  int64_t tipo_equipo_id = 0;
  std::string nombre;
  bool activo = true;
  POS_RECORD(Marca, POS_ALL, POS_OPT(id), POS_REQ(tipo_equipo_id), POS_REQ(nombre), POS_DEF(activo))
};

struct Modelo {
  std::optional<int64_t> id;
  int64_t marca_id = 0;
  std::string nombre;
  std::optional<int32_t> anio_desde;
  std::optional<int32_t> anio_hasta;
  bool activo = true;
  POS_RECORD(Modelo, POS_ALL, POS_OPT(id), POS_REQ(marca_id), POS_REQ(nombre), POS_OPT(anio_desde),
             POS_OPT(anio_hasta), POS_DEF(activo))
};

// Nodes of the catalogue tree, each with the number of orders that use it.
struct NodoModelo {
  int64_t id = 0;
  std::string nombre;
  std::optional<int64_t> anio_desde;
  std::optional<int64_t> anio_hasta;
  int64_t ordenes_count = 0;
  POS_RECORD(NodoModelo, POS_ALL, POS_REQ(id), POS_REQ(nombre), POS_OPT(anio_desde), POS_OPT(anio_hasta),
             POS_REQ(ordenes_count))
};

struct NodoMarca {
  int64_t id = 0;
  std::string nombre;
  int64_t ordenes_count = 0;
  std::vector<NodoModelo> modelos;
  POS_RECORD(NodoMarca, POS_ALL, POS_REQ(id), POS_REQ(nombre), POS_REQ(ordenes_count), POS_REQ(modelos))
};

struct NodoTipo {
  int64_t id = 0;
  std::string nombre;
  std::string icono;
  bool requiere_placa = false;
  bool requiere_kilometraje = false;
  bool requiere_serie = false;
  int64_t ordenes_count = 0;
  std::vector<NodoMarca> marcas;
  POS_RECORD(NodoTipo, POS_ALL, POS_REQ(id), POS_REQ(nombre), POS_REQ(icono), POS_REQ(requiere_placa),
             POS_REQ(requiere_kilometraje), POS_REQ(requiere_serie), POS_REQ(ordenes_count), POS_REQ(marcas))
};

// The active types by `orden`, then name; the active brands of a type and
// the active models of a brand by name. Throw DbError. Caller holds the lock.
std::vector<TipoEquipo> listar_tipos_equipo(Conn& c);
std::vector<Marca> listar_marcas(Conn& c, int64_t tipo_equipo_id);
std::vector<Modelo> listar_modelos(Conn& c, int64_t marca_id);

// The active tree (active nodes under active parents) with order counts.
std::vector<NodoTipo> arbol_catalogo(Conn& c);

// Adds the catalogue commands.
void register_catalogo_equipos(CommandRegistry& reg);

}  // namespace pos::servicio

#pragma once
// Records of the set-up screens: establishments, emission points, users and
// the business's bank accounts.
#include <cstdint>
#include <optional>
#include <string>

#include "records/record.hpp"

namespace pos {

// A premises of the business; argument of the create and update commands and
// element of the listing.
struct Establecimiento {
  std::optional<int64_t> id;
  std::string codigo;  // three ASCII digits, unique
  std::string nombre;
  std::optional<std::string> direccion;
  std::optional<std::string> telefono;
  bool es_propio = true;
  bool activo = true;
  POS_RECORD(Establecimiento, POS_ALL, POS_OPT(id), POS_REQ(codigo), POS_REQ(nombre), POS_OPT(direccion),
             POS_OPT(telefono), POS_REQ(es_propio), POS_REQ(activo))
};

// A till or issuing point inside one establishment.
struct PuntoEmision {
  std::optional<int64_t> id;
  int64_t establecimiento_id = 0;
  std::string codigo;  // three ASCII digits, unique within the establishment
  std::optional<std::string> nombre;
  bool activo = true;
  POS_RECORD(PuntoEmision, POS_ALL, POS_OPT(id), POS_REQ(establecimiento_id), POS_REQ(codigo), POS_OPT(nombre),
             POS_REQ(activo))
};

// A user to create (input only).
struct NuevoUsuario {
  std::string nombre;
  std::string pin;
  std::string rol;
  std::optional<std::string> permisos;  // JSON text; none means "{}"
  POS_RECORD(NuevoUsuario, POS_ALL, POS_REQ(nombre), POS_REQ(pin), POS_REQ(rol), POS_OPT(permisos))
};

// A stored user as the user commands answer it: never a hash or a salt.
struct Usuario {
  int64_t id = 0;
  std::string nombre;
  std::string rol;
  bool activo = true;
  std::string permisos;  // the permission document as text, not an embedded object
  POS_RECORD(Usuario, POS_ALL, POS_REQ(id), POS_REQ(nombre), POS_REQ(rol), POS_REQ(activo), POS_REQ(permisos))
};

// One of the business's own bank accounts (or a similar destination of
// non-cash money); argument of the create and update commands and element of
// the listing.
struct CuentaBanco {
  std::optional<int64_t> id;
  std::string nombre;
  std::optional<std::string> tipo_cuenta;
  std::optional<std::string> numero_cuenta;  // text, so leading zeros survive
  std::optional<std::string> titular;
  bool activa = true;
  POS_RECORD(CuentaBanco, POS_ALL, POS_OPT(id), POS_REQ(nombre), POS_OPT(tipo_cuenta), POS_OPT(numero_cuenta),
             POS_OPT(titular), POS_REQ(activa))
};

}  // namespace pos

#include "usuarios/usuarios.hpp"

#include <cstdio>
#include <vector>

#include "app/ajustes.hpp"
#include "app/guards.hpp"
#include "db/abrir_db.hpp"
#include "db/fallos_de_registro.hpp"
#include "db/filas.hpp"
#include "db/sesiones_red.hpp"
#include "records/setup.hpp"
#include "reglas/numeracion.hpp"
#include "reglas/pin.hpp"
#include "usuarios/limite_intentos.hpp"
#include "util/texto.hpp"

namespace pos {

namespace {

constexpr const char* kPinInvalido = "El PIN debe tener 4 a 6 dígitos numéricos";
constexpr const char* kRolInvalido = "El rol debe ser ADMIN, CAJERO o TECNICO";
constexpr const char* kNombreVacio = "El nombre no puede estar vacío";
constexpr const char* kPermisosInvalidos = "El campo permisos debe ser un JSON válido";
constexpr const char* kPinEnUso = "Este PIN ya está en uso. Elija otro.";
constexpr const char* kUsuarioNoEncontrado = "Usuario no encontrado";
// Every installation starts with the same PIN, so it opens nothing once changed.
constexpr const char* kPinDeFabricaNoSeElige =
    "El PIN 8526 es el de fábrica y cualquiera lo conoce. Elija otro PIN.";

// ---------------------------------------------------------------- input checks

bool rol_valido(std::string_view rol) { return rol == "ADMIN" || rol == "CAJERO" || rol == "TECNICO"; }

bool json_valido(const std::string& texto) { return json::accept(texto); }

using reglas::forma_de_pin;
using reglas::pin_en_uso;

// ---------------------------------------------------------------- session

void persistir_sesion(Conn& c, const SesionActiva& s) {
  try {
    if (ajustes::sesion_persistente(c)) {
      ajustes::sesion_activa.poner_texto(c, sesion_activa_a_texto(s));
    } else {
      ajustes::sesion_activa.borrar(c);
    }
  } catch (const std::exception&) {
    // Keeping the copy is a convenience: the sign-in stands without it.
  }
}

void borrar_sesion_guardada(Conn& c) {
  try {
    ajustes::sesion_activa.borrar(c);
  } catch (const DbError&) {
  }
}

// Steps of the restore when no session is in memory; the caller holds the
// Database lock. The process starts with nobody signed in: the kept copy is
// read (or, with the setting off, deleted) only when the window first asks.
std::optional<SesionActiva> restaurar(Conn& c, SesionState& estado) {
  if (!ajustes::sesion_persistente(c)) {
    borrar_sesion_guardada(c);
    return std::nullopt;
  }
  auto texto = ajustes::sesion_activa.guardado(c);
  if (!texto) return std::nullopt;
  auto s = leer_sesion_activa(*texto);
  if (!s) return std::nullopt;  // an unreadable copy stays where it is
  estado.set(*s);
  return s;
}


// ---------------------------------------------------------------- user rows

// A user with what signs them in.
struct Credenciales {
  int64_t id = 0;
  std::string nombre;
  std::string pin_hash;
  std::string pin_salt;
  std::string rol;
  std::string permisos;
  std::optional<std::string> password_hash;
  std::optional<std::string> password_salt;
  POS_RECORD(Credenciales, POS_ALL, POS_REQ(id), POS_REQ(nombre), POS_REQ(pin_hash), POS_REQ(pin_salt), POS_REQ(rol),
             POS_REQ(permisos), POS_OPT(password_hash), POS_OPT(password_salt))
};

// A `usuarios` row named without prefix, with its credentials.
constexpr const char* kColumnasCredenciales =
    "id, nombre, pin_hash, pin_salt, rol, permisos, password_hash, password_salt";
Credenciales leer_credenciales(const Stmt& st) { return filas::leer<Credenciales>(st, filas::Rigor::Libre); }

// A `usuarios` row as the user screens show it. In service means exactly 1.
constexpr const char* kColumnasUsuario = "id, nombre, rol, CAST(activo AS INTEGER) = 1 AS activo, permisos";
Usuario leer_fila_usuario(const Stmt& st) { return filas::leer<Usuario>(st, filas::Rigor::Libre); }

struct IniciarSesionArgs {
  std::string pin{};
  std::optional<std::string> password{};
  std::optional<int64_t> usuario_id{};
  POS_RECORD(IniciarSesionArgs, POS_ALL, POS_REQ(pin), POS_OPT(password), POS_OPT(usuario_id))
};

namespace {

// Whether `pin` is the PIN of a deactivated user.
bool pin_de_usuario_inactivo(Conn& c, const std::string& pin) {
  auto st = c.prepare(std::string("SELECT ") + kColumnasCredenciales + " FROM usuarios WHERE activo = 0 ORDER BY id");
  while (st.step())
    if (auto u = leer_credenciales(st); coincide_credencial(u.pin_salt, pin, u.pin_hash)) return true;
  return false;
}

}  // namespace

// At a client till the user signs in on its server (its page sends the
// sign-in there) and the server's session decides what the till's own
// commands may do: its window holds no session of its own. The till's own
// database keeps users nobody manages, its factory administrator among them,
// and maybe a session kept from when it worked alone: signing in against
// them, or restoring it, would run the till's commands as one of them.
namespace {
bool ventana_de_caja_cliente(const Context& ctx) { return ctx.llamante == Llamante::Ventana && ctx.offline; }
}  // namespace

Result<SesionConPermisos> iniciar_sesion(Context& ctx, IniciarSesionArgs a) {
  if (ventana_de_caja_cliente(ctx))
    return fail(TipoError::Prohibido,
                "Esta caja trabaja con los datos del servidor: inicie sesión en la pantalla de la caja, que lo hace en "
                "el servidor.");
  auto& pin = a.pin;
  auto& password = a.password;
  // The user chosen in the sign-in list: a password then signs in that user
  // or nobody, never another user who happens to share it.
  auto& usuario_id = a.usuario_id;

  // Every caller's attempts count here, the window's, a till's and a phone's,
  // under the address they come from.
  const std::optional<int64_t> nombrado = usuario_nombrado_al_entrar(pin, usuario_id);
  if (auto antes = antes_de_probar_pin(nombrado, texto_espera_intentos); !antes)
    return std::unexpected(std::move(antes.error()));

  auto c = ctx.db->lock();
  if (auto rechazo = rechazo_pin_de_fabrica(*c, origen_de(ctx))) return fail(TipoError::Prohibido, *rechazo);
  auto fallido = [&](const char* texto) {
    pin_equivocado(nombrado);
    return fail(TipoError::Invalido, texto);
  };
  // Compared byte for byte: "Pin" is neither "pin" nor "ambos".
  std::string modo = ajustes::modo_login(*c);
  std::vector<Credenciales> candidatos;
  {
    auto st = c->prepare(std::string("SELECT ") + kColumnasCredenciales + " FROM usuarios WHERE activo = 1 ORDER BY id");
    while (st.step()) candidatos.push_back(leer_credenciales(st));
  }

  const Credenciales* elegido = nullptr;
  bool por_pin = false;
  if ((modo == "pin" || modo == "ambos") && !pin.empty()) {
    for (const auto& u : candidatos) {
      if (coincide_credencial(u.pin_salt, pin, u.pin_hash)) {
        elegido = &u;
        por_pin = true;
        break;
      }
    }
    // The right PIN of a deactivated user is no typing mistake: the person is
    // told why it does not sign in (and the attempt still counts).
    if (!elegido && pin_de_usuario_inactivo(*c, pin))
      return fallido("Este usuario está desactivado. Pida a un administrador que lo vuelva a activar.");
    if (!elegido && modo == "pin") return fallido("PIN incorrecto");
  }
  if (!elegido) {
    if (!password || password->empty()) return fallido("Credenciales incorrectas");
    for (const auto& u : candidatos) {
      if (usuario_id && u.id != *usuario_id) continue;
      if (u.password_hash && u.password_salt && coincide_credencial(*u.password_salt, *password, *u.password_hash)) {
        elegido = &u;
        break;
      }
    }
    if (!elegido)
      return fallido("Contraseña incorrecta. Verifique que el usuario tiene contraseña configurada en Configuración.");
  }
  pin_acertado(elegido->id);
  // A key kept in the older, fast form is kept in the slow one from now on.
  if (por_pin)
    reglas::renovar_clave(*c, elegido->id, reglas::ClaveDeUsuario::Pin, pin, elegido->pin_hash);
  else if (password && elegido->password_hash)
    reglas::renovar_clave(*c, elegido->id, reglas::ClaveDeUsuario::Password, *password, *elegido->password_hash);

  SesionActiva s{elegido->id, elegido->nombre, elegido->rol, elegido->permisos};
  ctx.sesion->set(s);
  // The kept copy that survives a restart is the window's session; a
  // terminal's or a phone's session lives only with its caller.
  if (ctx.llamante == Llamante::Ventana) persistir_sesion(*c, s);
  // An administrator signed in at a till of the network: the owner let that
  // till in, and from now on it may reserve numbers.
  if (ctx.llamante == Llamante::Terminal && !ctx.terminal.empty() && s.rol == "ADMIN")
    ignorar_fallo([&] { sesiones_red::conocer(*c, ctx.terminal, s.usuario_id); });
  return sesion_con_permisos(s);
}

Result<std::vector<std::pair<int64_t, std::string>>> listar_usuarios_login(Context& ctx, SinArgs) {
  auto c = ctx.db->lectura();
  std::vector<std::pair<int64_t, std::string>> out;
  auto st = c->prepare("SELECT id, nombre FROM usuarios WHERE activo = 1 ORDER BY nombre");
  while (st.step()) {
    auto u = leer_credenciales(st);
    out.emplace_back(u.id, std::move(u.nombre));
  }
  return out;
}

Result<std::optional<SesionConPermisos>> obtener_sesion_actual(Context& ctx, SinArgs) {
  auto c = ctx.db->lock();
  if (auto s = ctx.sesion->get()) return sesion_con_permisos(*s);
  if (ctx.llamante != Llamante::Ventana || ventana_de_caja_cliente(ctx)) return std::nullopt;
  auto s = restaurar(*c, *ctx.sesion);
  if (!s) return std::nullopt;
  return sesion_con_permisos(*s);
}

Result<std::nullptr_t> cerrar_sesion(Context& ctx, SinArgs) {
  auto c = ctx.db->lock();
  // A till's own session ends: the numbers its block left unused go back to
  // the shop's series. (A caller without the till's secret ends nothing.)
  if (ctx.llamante == Llamante::Terminal && !ctx.terminal.empty() && ctx.sesion->get())
    ignorar_fallo([&] {
      Transaction tx(*c);
      numeracion::devolver_bloque_de_caja(*c, ctx.terminal);
      tx.commit();
    });
  ctx.sesion->set(std::nullopt);
  // The window's kept copy goes too, whatever sesion_persistente says.
  if (ctx.llamante == Llamante::Ventana) borrar_sesion_guardada(*c);
  return nullptr;
}

// ---------------------------------------------------------------- permissions

struct PermisoDisponible {
  const char* clave;
  const char* etiqueta;
  const char* grupo;
};

// The catalogue the permission editor shows; the permission test does not
// consult it.
constexpr PermisoDisponible kPermisos[] = {
    {"editar_precio", "Editar precio en punto de venta", "CORE"},
    {"aplicar_descuentos", "Aplicar descuentos", "CORE"},
    {"anular_ventas", "Anular ventas", "CORE"},
    {"ver_reportes", "Ver reportes", "CORE"},
    {"ver_costos", "Ver precios de costo", "CORE"},
    {"gestionar_clientes", "Gestionar clientes", "CORE"},
    {"gestionar_productos", "Gestionar productos", "CORE"},
    {"eliminar_productos", "Eliminar productos y categorías (botón borrar)", "CORE"},
    {"gestionar_inventario", "Gestionar inventario", "CORE"},
    {"ver_guias", "Ver guías de remisión", "CORE"},
    {"ver_movimientos_bancarios", "Ver movimientos bancarios", "CORE"},
    {"confirmar_depositos", "Confirmar depósitos en tránsito (retiros a banco)", "CORE"},
    {"crear_nota_credito", "Crear notas de crédito", "CORE"},
    {"gestionar_compras", "Gestionar compras y proveedores", "CORE"},
    {"cerrar_caja", "Cerrar caja (sin requerir supervisor)", "CORE"},
    {"aprobar_descuadre", "Aprobar cierre con descuadre alto", "CORE"},
    {"cambiar_lista_precio", "Cambiar la lista de precios en el POS", "CORE"},
    {"gestionar_gastos", "Gestionar gastos", "CORE"},
    {"ver_pagos_pendientes_admin", "Confirmar/rechazar pagos a cuentas (transferencias)", "CORE"},
    {"autoconfirmar_transferencias", "Auto-confirmar sus transferencias al vender (cajero de confianza)", "CORE"},
    {"atiende_mesas", "Atiende mesas (abre/edita pedidos)", "RESTAURANTE"},
    {"ve_cocina", "Ver pantalla de cocina y marcar ítems listos", "RESTAURANTE"},
    {"imprime_comandas", "Reimprimir comandas a cocina", "RESTAURANTE"},
    {"divide_cuenta", "Dividir cuenta (sub-cuentas)", "RESTAURANTE"},
    {"une_mesas", "Unir mesas (grupos grandes)", "RESTAURANTE"},
    {"cancela_pedido", "Cancelar pedido sin cobrar (libera mesa)", "RESTAURANTE"},
    {"config_mesas", "Configurar zonas y mesas", "RESTAURANTE"},
    {"vende_piso", "Vendedor de piso (toma pedidos en la app y envía a caja)", "APP_MOVIL"},
    {"dueno_dashboard", "Dueño/Admin (ve el tablero remoto en la app)", "APP_MOVIL"},
    {"cobra_caja", "Puede cobrar en la app (vende piso → cobra él mismo)", "APP_MOVIL"},
    {"gestionar_servicio_tecnico", "Gestionar Servicio Técnico (todas las órdenes)", "SERVICIO_TECNICO"},
    {"ver_servicio_tecnico", "Ver Servicio Técnico (sólo órdenes asignadas)", "SERVICIO_TECNICO"},
    {"config_servicio_tecnico", "Configurar tipos de equipo, marcas y modelos", "SERVICIO_TECNICO"},
    {"recibir_abonos_st", "Recibir abonos en órdenes de servicio (holding en caja)", "SERVICIO_TECNICO"},
    {"retirar_holdings_caja", "Retirar dinero de holdings (anticipos no cobrados)", "SERVICIO_TECNICO"},
    {"cancelar_orden_servicio", "Cancelar órdenes de servicio (devuelve abonos)", "SERVICIO_TECNICO"},
};

// Each permission as [key, label, group].
Result<std::vector<std::vector<std::string>>> obtener_permisos_disponibles(Context&, SinArgs) {
  std::vector<std::vector<std::string>> out;
  for (const auto& p : kPermisos) out.push_back({p.clave, p.etiqueta, p.grupo});
  return out;
}

struct VerificarPinAdminArgs {
  std::string pin{};
  POS_RECORD(VerificarPinAdminArgs, POS_ALL, POS_REQ(pin))
};

// Any administrator in service approves with their PIN; the answer names them.
// Wrong PINs count with every other PIN the same caller tries.
Result<std::string> verificar_pin_admin(Context& ctx, VerificarPinAdminArgs a) {
  auto c = ctx.db->lock();
  auto nombre = administrador_con_pin_contado(*c, a.pin);
  if (!nombre) return std::unexpected(std::move(nombre.error()));
  if (!*nombre) return fail(TipoError::Invalido, "PIN de administrador incorrecto");
  return **nombre;
}

// ---------------------------------------------------------------- user management

Usuario leer_usuario(Conn& c, int64_t id) {
  auto st = c.prepare(std::string("SELECT ") + kColumnasUsuario + " FROM usuarios WHERE id = ?1");
  st.bind_all(id);
  if (!st.step()) throw FilaNoEncontrada("Usuario no encontrado");
  return leer_fila_usuario(st);
}

// Other users (in service or not) already named `nombre`; a failed count is
// taken as none, and the write that follows reports its own error.
int64_t contar_nombre(Conn& c, const std::string& nombre, std::optional<int64_t> excluir) {
  try {
    return c.scalar_i64("SELECT COUNT(*) FROM usuarios WHERE nombre = ?1 AND (?2 IS NULL OR id != ?2)", nombre, excluir)
        .value_or(0);
  } catch (const DbError&) {
    return 0;
  }
}

// Whether another administrator stays in service; a failed count answers no,
// so the change is refused.
bool hay_otro_admin(Conn& c, int64_t id) {
  try {
    return c.scalar_i64("SELECT COUNT(*) FROM usuarios WHERE rol = 'ADMIN' AND activo = 1 AND id != ?1", id)
               .value_or(0) > 0;
  } catch (const DbError&) {
    return false;
  }
}

std::string nombre_repetido(const std::string& nombre) { return "Ya existe un usuario con el nombre '" + nombre + "'"; }

struct CrearUsuarioArgs {
  NuevoUsuario usuario{};
  POS_RECORD(CrearUsuarioArgs, POS_ALL, POS_REQ(usuario))
};

Result<Usuario> crear_usuario(Context& ctx, CrearUsuarioArgs a) {
  auto& u = a.usuario;
  if (!forma_de_pin(u.pin)) return fail(TipoError::Invalido, kPinInvalido);
  if (u.pin == kPinAdminDeFabrica) return fail(TipoError::Invalido, kPinDeFabricaNoSeElige);
  if (!rol_valido(u.rol)) return fail(TipoError::Invalido, kRolInvalido);
  auto nombre = recortar_blancos(u.nombre);
  if (nombre.empty()) return fail(TipoError::Invalido, kNombreVacio);
  std::string permisos = u.permisos.value_or("{}");
  if (!json_valido(permisos)) return fail(TipoError::Invalido, kPermisosInvalidos);

  auto c = ctx.db->lock();
  if (contar_nombre(*c, nombre, std::nullopt) > 0) return fail(TipoError::Invalido, nombre_repetido(nombre));
  if (pin_en_uso(*c, u.pin, std::nullopt)) return fail(TipoError::Conflicto, kPinEnUso);
  auto cred = credencial_de_clave(u.pin);
  c->run("INSERT INTO usuarios (nombre, pin_hash, pin_salt, rol, activo, permisos) VALUES (?1, ?2, ?3, ?4, 1, ?5)",
         nombre, cred.hash, cred.salt, u.rol, permisos);
  return Usuario{c->last_insert_id(), nombre, u.rol, true, permisos};
}

Result<std::vector<Usuario>> listar_usuarios(Context& ctx, SinArgs) {
  auto c = ctx.db->lectura();
  std::vector<Usuario> out;
  auto st = c->prepare(std::string("SELECT ") + kColumnasUsuario + " FROM usuarios ORDER BY id");
  while (st.step()) out.push_back(leer_fila_usuario(st));
  return out;
}

struct ActualizarUsuarioArgs {
  int64_t id{};
  std::optional<std::string> nombre{};
  std::optional<std::string> pin{};
  std::optional<std::string> rol{};
  std::optional<bool> activo{};
  std::optional<std::string> permisos{};
  POS_RECORD(ActualizarUsuarioArgs, POS_ALL, POS_REQ(id), POS_OPT(nombre), POS_OPT(pin), POS_OPT(rol), POS_OPT(activo), POS_OPT(permisos))
};

// Each attribute is written as soon as its own check passes: a later refusal
// leaves the earlier changes in place.
Result<Usuario> actualizar_usuario(Context& ctx, ActualizarUsuarioArgs a) {
  auto& id = a.id;
  auto& nombre = a.nombre;
  auto& pin = a.pin;
  auto& rol = a.rol;
  auto& activo = a.activo;
  auto& permisos = a.permisos;

  auto c = ctx.db->lock();
  std::string rol_actual;
  bool activo_actual = false;
  {
    auto st = c->prepare(std::string("SELECT ") + kColumnasUsuario + " FROM usuarios WHERE id = ?1");
    st.bind_all(id);
    if (!st.step()) return fail(TipoError::NoEncontrado, kUsuarioNoEncontrado);
    auto actual = leer_fila_usuario(st);
    rol_actual = actual.rol;
    activo_actual = actual.activo;
  }

  // Judged on the values the user would end up with, before any other check.
  if (rol_actual == "ADMIN") {
    bool deja_admin = rol.value_or(rol_actual) != "ADMIN" || !activo.value_or(activo_actual);
    if (deja_admin && !hay_otro_admin(*c, id))
      return fail(TipoError::Conflicto, "No se puede desactivar o cambiar el rol del último administrador activo");
  }

  if (nombre) {
    auto n = recortar_blancos(*nombre);
    if (n.empty()) return fail(TipoError::Invalido, kNombreVacio);
    if (contar_nombre(*c, n, id) > 0) return fail(TipoError::Invalido, nombre_repetido(n));
    c->run("UPDATE usuarios SET nombre = ?1 WHERE id = ?2", n, id);
  }
  if (pin) {
    if (!forma_de_pin(*pin)) return fail(TipoError::Invalido, kPinInvalido);
    if (*pin == kPinAdminDeFabrica) return fail(TipoError::Invalido, kPinDeFabricaNoSeElige);
    if (pin_en_uso(*c, *pin, id)) return fail(TipoError::Conflicto, kPinEnUso);
    auto cred = credencial_de_clave(*pin);
    c->run("UPDATE usuarios SET pin_hash = ?1, pin_salt = ?2 WHERE id = ?3", cred.hash, cred.salt, id);
  }
  if (rol) {
    if (!rol_valido(*rol)) return fail(TipoError::Invalido, kRolInvalido);
    c->run("UPDATE usuarios SET rol = ?1 WHERE id = ?2", *rol, id);
  }
  if (activo) {
    // A user back in service must not share a PIN with anyone in service:
    // sign-in would otherwise always pick the one with the lower id. A PIN
    // given in this same call has just been checked.
    if (*activo && !activo_actual && !pin) {
      auto st = c->prepare("SELECT pin_salt, pin_hash FROM usuarios WHERE id = ?1");
      st.bind_all(id);
      if (st.step()) {
        auto u = leer_credenciales(st);
        auto propio = reglas::pin_guardado(u.pin_salt, u.pin_hash);
        if (propio && pin_en_uso(*c, *propio, id)) return fail(TipoError::Conflicto, kPinEnUso);
      }
    }
    c->run("UPDATE usuarios SET activo = ?1 WHERE id = ?2", *activo ? 1 : 0, id);
  }
  if (permisos) {
    if (!json_valido(*permisos)) return fail(TipoError::Invalido, kPermisosInvalidos);
    c->run("UPDATE usuarios SET permisos = ?1 WHERE id = ?2", *permisos, id);
  }
  return leer_usuario(*c, id);
}

struct EliminarUsuarioArgs {
  int64_t id{};
  POS_RECORD(EliminarUsuarioArgs, POS_ALL, POS_REQ(id))
};

// Takes a user out of service; rows are never deleted.
Result<std::nullptr_t> eliminar_usuario(Context& ctx, EliminarUsuarioArgs a) {
  auto& id = a.id;
  auto c = ctx.db->lock();
  std::string rol;
  {
    auto r = c->scalar_text("SELECT rol FROM usuarios WHERE id = ?1", id);
    if (!r) return fail(TipoError::NoEncontrado, kUsuarioNoEncontrado);
    rol = *r;
  }
  if (rol == "ADMIN" && !hay_otro_admin(*c, id)) return fail(TipoError::Conflicto, "No se puede eliminar el último administrador activo");
  c->run("UPDATE usuarios SET activo = 0 WHERE id = ?1", id);
  return nullptr;
}

struct CambiarPasswordArgs {
  int64_t usuario_id{};
  std::string password{};
  POS_RECORD(CambiarPasswordArgs, POS_ALL, POS_REQ(usuario_id), POS_REQ(password))
};

Result<std::nullptr_t> cambiar_password(Context& ctx, CambiarPasswordArgs a) {
  auto& usuario_id = a.usuario_id;
  auto& password = a.password;
  if (contar_caracteres(password) < 6) return fail(TipoError::Invalido, "La contraseña debe tener al menos 6 caracteres");
  auto c = ctx.db->lock();
  if (!c->scalar_i64("SELECT id FROM usuarios WHERE id = ?1", usuario_id)) return fail(TipoError::NoEncontrado, kUsuarioNoEncontrado);
  auto cred = credencial_de_clave(password);
  c->run("UPDATE usuarios SET password_hash = ?1, password_salt = ?2 WHERE id = ?3", cred.hash, cred.salt, usuario_id);
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- public helpers

bool es_direccion_local(std::string_view ip) {
  return ip.empty() || ip.starts_with("127.") || ip == "::1" || ip.starts_with("::ffff:127.");
}

std::optional<int64_t> usuario_nombrado_al_entrar(std::string_view pin, std::optional<int64_t> usuario_id) {
  return pin.empty() ? usuario_id : std::nullopt;
}

std::optional<std::string> rechazo_pin_de_fabrica(Conn& c, std::string_view origen) {
  if (es_direccion_local(origen) || !reglas::administrador_con_pin(c, kPinAdminDeFabrica)) return std::nullopt;
  return std::string(kTextoPinDeFabrica);
}

json sesion_activa_a_valor(const SesionActiva& s) {
  json o = json::object();
  o["usuario_id"] = s.usuario_id;
  o["nombre"] = s.nombre;
  o["rol"] = s.rol;
  o["permisos"] = s.permisos;
  return o;
}

SesionConPermisos sesion_con_permisos(const SesionActiva& s) {
  SesionConPermisos o{s.usuario_id, s.nombre, s.rol, s.permisos, {}};
  const std::optional<SesionActiva> sesion = s;
  for (const auto& p : kPermisos)
    if (tiene_permiso(sesion, p.clave)) o.permisos_efectivos.push_back(p.clave);
  return o;
}

std::string sesion_activa_a_texto(const SesionActiva& s) {
  return sesion_activa_a_valor(s).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<SesionActiva> leer_sesion_activa(std::string_view texto) {
  json v;
  try {
    v = rec::parse_json(texto);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!v.is_object()) return std::nullopt;
  try {
    SesionActiva s;
    s.usuario_id = rec::read<int64_t>(v.at("usuario_id"));
    s.nombre = rec::read<std::string>(v.at("nombre"));
    s.rol = rec::read<std::string>(v.at("rol"));
    s.permisos = rec::read<std::string>(v.at("permisos"));
    for (const char* k : {"usuario_id", "nombre", "rol", "permisos"})
      if (rec::detail::has_duplicate(v, k)) return std::nullopt;
    return s;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void register_usuarios(CommandRegistry& reg) {
  reg.add(Declaracion{"iniciar_sesion", Modo::Sync, Area::UsuariosYAjustes}.responde_resultado("the signed-in user's session with its permissions").lista_acotada("the user's own permissions").libre("the sign-in itself").desde_red().verifica_pin(), iniciar_sesion);
  reg.add(Declaracion{"listar_usuarios_login", Modo::Sync, Area::UsuariosYAjustes}.libre("the sign-in screen lists who may sign in").desde_red().solo_lectura(), listar_usuarios_login);
  reg.add(Declaracion{"obtener_sesion_actual", Modo::Sync, Area::UsuariosYAjustes}.libre("tells the window whether anyone is signed in").desde_red(), obtener_sesion_actual);
  reg.add(Declaracion{"cerrar_sesion", Modo::Sync, Area::UsuariosYAjustes}.libre("signing out asks nothing of the caller").desde_red(), cerrar_sesion);
  reg.add(Declaracion{"obtener_permisos_disponibles", Modo::Sync, Area::UsuariosYAjustes}.solo_admin(), obtener_permisos_disponibles);
  // A till's PIN dialog asks the server, whose administrators approve the
  // till's sales; the LAN server makes a till wait after wrong PINs.
  reg.add(Declaracion{"verificar_pin_admin", Modo::Sync, Area::UsuariosYAjustes}.con_sesion().desde_red().verifica_pin(), verificar_pin_admin);
  reg.add(Declaracion{"crear_usuario", Modo::Sync, Area::UsuariosYAjustes}.responde_registro("listar_usuarios").solo_admin(),
          crear_usuario);
  reg.add(Declaracion{"listar_usuarios", Modo::Sync, Area::UsuariosYAjustes}.solo_admin().solo_lectura(),
          listar_usuarios);
  reg.add(Declaracion{"actualizar_usuario", Modo::Sync, Area::UsuariosYAjustes}.responde_registro("listar_usuarios").solo_admin(),
          actualizar_usuario);
  reg.add(Declaracion{"eliminar_usuario", Modo::Sync, Area::UsuariosYAjustes}.solo_admin(),
          eliminar_usuario);
  reg.add(Declaracion{"cambiar_password", Modo::Sync, Area::UsuariosYAjustes}.solo_admin(),
          cambiar_password);
}

}  // namespace pos

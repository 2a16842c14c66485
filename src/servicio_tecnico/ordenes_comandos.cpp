// The service-order commands of the screens: thin wrappers over the
// operations of ordenes.hpp, each holding the Database lock for its work.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/guards.hpp"
#include "servicio_tecnico/comun.hpp"
#include "servicio_tecnico/ordenes.hpp"
#include "util/texto.hpp"
#include "records/id.hpp"

namespace pos {

namespace {

using namespace servicio_tecnico;
using servicio::OrdenIdArgs;

// Shared by lectura() and gestion(), so reading and changing commands refuse a caller without a
// session in the same words. The delete command calls con_sesion() without it.
constexpr const char* kSinSesionOrdenes = "Debe iniciar sesión para trabajar con órdenes de servicio";

// Serves both creation and update. On creation the id inside `orden` is ignored; on update it is
// required and picks the row to rewrite.
struct OrdenArgs {
  OrdenServicio orden{};
  POS_RECORD(OrdenArgs, POS_ALL, POS_REQ(orden))
};

Result<int64_t> crear_orden_servicio(Context& ctx, OrdenArgs a) {
  // The name is resolved before the lock is taken, so the lock covers only the database work. With
  // nobody signed in it is "Sistema", which then goes into the first history row.
  const std::string usuario = nombre_usuario(ctx);
  auto db = ctx.db->lock();
  return crear_orden(*db, a.orden, usuario);
}

Result<std::nullptr_t> actualizar_orden_servicio(Context& ctx, OrdenArgs a) {
  auto db = ctx.db->lock();
  // The operation yields no value, so success is answered with null, while an error is passed on
  // unchanged.
  if (auto r = actualizar_orden(*db, a.orden); !r) return std::unexpected(r.error());
  return nullptr;
}

Result<OrdenServicio> obtener_orden_servicio(Context& ctx, IdArgs a) {
  // Takes lock(), not lectura(), and is accordingly registered without solo_lectura(). Keep the
  // two in step: in this table the handlers that read through lectura() are the ones marked
  // solo_lectura().
  auto db = ctx.db->lock();
  return leer_orden(*db, a.id);
}

// A filter left out stays nullopt and does not narrow the listing.
struct ListarArgs {
  std::optional<std::string> filtro_estado{};
  std::optional<std::string> fecha_desde{};
  std::optional<std::string> fecha_hasta{};
  std::optional<int64_t> tecnico_id{};
  POS_RECORD(ListarArgs, POS_ALL, POS_OPT(filtro_estado), POS_OPT(fecha_desde), POS_OPT(fecha_hasta),
             POS_OPT(tecnico_id))
};

Result<std::vector<OrdenServicio>> listar_ordenes_servicio(Context& ctx, ListarArgs a) {
  auto db = ctx.db->lectura();
  // FiltroOrdenes is filled by position: state, from, to, technician. The first three have the
  // same type, so swapping the dates here or reordering that struct would still compile and filter
  // wrongly.
  return listar_ordenes(*db, {a.filtro_estado, a.fecha_desde, a.fecha_hasta, a.tecnico_id});
}

struct BuscarArgs {
  std::string query{};
  POS_RECORD(BuscarArgs, POS_ALL, POS_REQ(query))
};

Result<std::vector<OrdenServicio>> buscar_ordenes_por_equipo(Context& ctx, BuscarArgs a) {
  auto db = ctx.db->lectura();
  // The text goes on as typed, since buscar_ordenes trims it and makes "%" and "_" match
  // themselves. Despite the command's name, it also matches the customer and the order number.
  return buscar_ordenes(*db, a.query);
}

Result<std::nullptr_t> eliminar_orden_servicio(Context& ctx, IdArgs a) {
  auto db = ctx.db->lock();
  if (auto r = eliminar_orden(*db, a.id); !r) return std::unexpected(r.error());
  return nullptr;
}

// Used by the screen's command and by the phone's, so a change to these fields alters both
// requests.
struct CambiarEstadoArgs {
  int64_t orden_id{};
  std::string nuevo_estado{};
  std::optional<std::string> observacion{};
  POS_RECORD(CambiarEstadoArgs, POS_ALL, POS_REQ(orden_id), POS_REQ(nuevo_estado), POS_OPT(observacion))
};

Result<std::nullptr_t> cambiar_estado_orden(Context& ctx, CambiarEstadoArgs a) {
  const std::string usuario = nombre_usuario(ctx);
  auto db = ctx.db->lock();
  // An unknown order id is no error here: nothing changes and the reply is still null. Closed
  // states and unknown texts come back as errors.
  if (auto r = cambiar_estado(*db, a.orden_id, a.nuevo_estado, a.observacion, usuario); !r)
    return std::unexpected(r.error());
  return nullptr;
}

Result<std::vector<MovimientoOrden>> historial_movimientos_orden(Context& ctx, OrdenIdArgs a) {
  auto db = ctx.db->lectura();
  return historial(*db, a.orden_id);
}

struct AgregarImagenArgs {
  int64_t orden_id{};
  std::string tipo{};
  // The size limit applies to this text, not to the decoded picture: 5 MiB (5,242,880 bytes)
  // becomes 6,990,508 base64 characters, under the 7,340,032 of kMaxTextoImagen.
  std::string imagen_base64{};
  std::optional<std::string> descripcion{};
  POS_RECORD(AgregarImagenArgs, POS_ALL, POS_REQ(orden_id), POS_REQ(tipo), POS_REQ(imagen_base64),
             POS_OPT(descripcion))
};

Result<int64_t> agregar_imagen_orden(Context& ctx, AgregarImagenArgs a) {
  auto db = ctx.db->lock();
  return agregar_imagen(*db, a.orden_id, a.tipo, a.imagen_base64, a.descripcion);
}

Result<std::vector<ImagenOrden>> listar_imagenes_orden(Context& ctx, OrdenIdArgs a) {
  auto db = ctx.db->lectura();
  return listar_imagenes(*db, a.orden_id);
}

struct ImagenIdArgs {
  int64_t imagen_id{};
  POS_RECORD(ImagenIdArgs, POS_ALL, POS_REQ(imagen_id))
};

Result<std::nullptr_t> eliminar_imagen_orden(Context& ctx, ImagenIdArgs a) {
  auto db = ctx.db->lock();
  // Gives no result to check, so deleting the same picture twice answers null both times.
  eliminar_imagen(*db, a.imagen_id);
  return nullptr;
}

// ---------------------------------------------------------------- the phone's forms

constexpr std::string_view kCoordina = "coordina_servicio_tecnico";

// The technician's work list on a phone: every order for an administrator
// (any letter case) or a coordinator, the caller's own otherwise.
struct OrdenesApp {
  std::vector<OrdenAppResumen> ordenes;
  // Tells the phone whether the list was narrowed to the caller's own orders; the default is the
  // narrower case.
  bool solo_propias = true;
  POS_RECORD(OrdenesApp, POS_ALL, POS_REQ(ordenes), POS_REQ(solo_propias))
};

Result<OrdenesApp> st_app_listar_ordenes(Context& ctx, SinArgs) {
  const auto s = ctx.sesion ? ctx.sesion->get() : std::nullopt;
  // This decides which rows are listed, not who may call; the registration checks that. A role
  // stored as "Admin" compares equal once lowercased.
  const bool todas = s && (a_minusculas(s->rol) == "admin" || tiene_permiso(s, kCoordina));
  auto db = ctx.db->lectura();
  // An empty id means every technician, so a missing session must become 0, never nullopt, or it
  // would list everything. User 7 without the coordinator permission gets ordenes_app(7) and
  // solo_propias true; a coordinator gets nullopt and false.
  return OrdenesApp{ordenes_app(*db, todas ? std::nullopt : std::optional<int64_t>(s ? s->usuario_id : 0)), !todas};
}

constexpr const char* kOrdenNoEncontrada = "Orden no encontrada";

Result<OrdenAppDetalle> st_app_obtener_orden(Context& ctx, IdArgs a) {
  auto db = ctx.db->lock();
  // detalle_app throws for an unknown order, so existence is tested first to answer with a
  // NoEncontrado error. Both steps run under one lock.
  if (!servicio::leer_estado_orden(*db, a.id)) return fail(TipoError::NoEncontrado, kOrdenNoEncontrada);
  return detalle_app(*db, a.id);
}

struct CrearOrdenAppArgs {
  CrearOrdenReq orden{};
  POS_RECORD(CrearOrdenAppArgs, POS_ALL, POS_REQ(orden))
};

// The order a phone receives, with the caller as its technician, and the
// number the order was given.
struct OrdenCreadaApp {
  int64_t id = 0;
  std::string numero;
  POS_RECORD(OrdenCreadaApp, POS_ALL, POS_REQ(id), POS_REQ(numero))
};

Result<OrdenCreadaApp> st_app_crear_orden(Context& ctx, CrearOrdenAppArgs a) {
  const auto s = ctx.sesion ? ctx.sesion->get() : std::nullopt;
  const std::string usuario = nombre_usuario(ctx);
  auto db = ctx.db->lock();
  auto id = crear_orden_app(*db, a.orden, s ? s->usuario_id : 0, usuario);
  if (!id) return fail(id.error());
  // crear_orden_app returns only the id, so the number is read back from the stored row, still
  // under the same lock.
  return OrdenCreadaApp{*id, leer_orden(*db, *id).numero.value_or("")};
}

// The phone's change of state: as the screen's, but an unknown order is
// refused rather than left unchanged.
Result<std::nullptr_t> st_app_cambiar_estado(Context& ctx, CambiarEstadoArgs a) {
  const std::string usuario = nombre_usuario(ctx);
  auto db = ctx.db->lock();
  // Needed because cambiar_estado quietly accepts an unknown order. Check and change share the
  // lock.
  if (!servicio::leer_estado_orden(*db, a.orden_id)) return fail(TipoError::NoEncontrado, kOrdenNoEncontrada);
  if (auto r = cambiar_estado(*db, a.orden_id, a.nuevo_estado, a.observacion, usuario); !r)
    return std::unexpected(r.error());
  return nullptr;
}

// Leaving a field out and sending "" differ: without `diagnostico` the stored text stays, with ""
// it is emptied.
struct DiagnosticoAppArgs {
  int64_t orden_id{};
  std::optional<std::string> diagnostico{};
  std::optional<std::string> trabajo_realizado{};
  std::optional<std::string> observaciones{};
  POS_RECORD(DiagnosticoAppArgs, POS_ALL, POS_REQ(orden_id), POS_OPT(diagnostico), POS_OPT(trabajo_realizado),
             POS_OPT(observaciones))
};

Result<std::nullptr_t> st_app_guardar_diagnostico(Context& ctx, DiagnosticoAppArgs a) {
  auto db = ctx.db->lock();
  // No existence check is needed first, as guardar_diagnostico itself refuses an unknown order.
  if (auto r = guardar_diagnostico(*db, a.orden_id, a.diagnostico, a.trabajo_realizado, a.observaciones); !r)
    return std::unexpected(r.error());
  return nullptr;
}

// What the service screen reads, for whoever opens it; what changes an
// order, for whoever manages the service.
Declaracion lectura(std::string_view nombre) {
  // Either permission is enough, so someone who manages the service need not also hold the viewing
  // one. The declaration is returned by value, which lets registrations chain further settings.
  return Declaracion{nombre, Modo::Sync, Area::ServicioTecnico}
      .con_sesion(kSinSesionOrdenes)
      .con_algun_permiso({"gestionar_servicio_tecnico", "ver_servicio_tecnico"}, "Sin permiso de servicio técnico")
      .desde_red();
}
Declaracion gestion(std::string_view nombre) {
  // Holding only "ver_servicio_tecnico" is not enough here.
  return Declaracion{nombre, Modo::Sync, Area::ServicioTecnico}
      .con_sesion(kSinSesionOrdenes)
      .con_permiso("gestionar_servicio_tecnico", "No tiene permiso para gestionar las órdenes de servicio técnico.")
      .desde_red();
}

}  // namespace

void register_servicio_tecnico_ordenes(CommandRegistry& reg) {
  reg.add(gestion("crear_orden_servicio"), crear_orden_servicio);
  reg.add(gestion("actualizar_orden_servicio"), actualizar_orden_servicio);
  reg.add(lectura("obtener_orden_servicio"), obtener_orden_servicio);
  reg.add(lectura("listar_ordenes_servicio").solo_lectura(), listar_ordenes_servicio);
  reg.add(lectura("buscar_ordenes_por_equipo").solo_lectura(), buscar_ordenes_por_equipo);
  // Spelled out instead of using gestion() because its refusal speaks of deleting; the permission
  // required is the same.
  reg.add(Declaracion{"eliminar_orden_servicio", Modo::Sync, Area::ServicioTecnico}.con_sesion()
              .con_permiso("gestionar_servicio_tecnico", "No tiene permiso para eliminar órdenes de servicio")
              .desde_red(),
          eliminar_orden_servicio);
  reg.add(gestion("cambiar_estado_orden"), cambiar_estado_orden);
  reg.add(lectura("historial_movimientos_orden").solo_lectura(), historial_movimientos_orden);
  reg.add(gestion("agregar_imagen_orden"), agregar_imagen_orden);
  reg.add(lectura("listar_imagenes_orden").solo_lectura(), listar_imagenes_orden);
  reg.add(gestion("eliminar_imagen_orden"), eliminar_imagen_orden);
  // The phones' forms, with the same needs as the screen's.
  reg.add(lectura("st_app_listar_ordenes").solo_lectura(), st_app_listar_ordenes);
  reg.add(lectura("st_app_obtener_orden").lista_acotada("one service order"), st_app_obtener_orden);
  // The text names the command registered just above, so renaming that one means changing it here
  // too.
  reg.add(gestion("st_app_crear_orden").responde_registro("st_app_obtener_orden"), st_app_crear_orden);
  reg.add(gestion("st_app_cambiar_estado"), st_app_cambiar_estado);
  reg.add(gestion("st_app_guardar_diagnostico"), st_app_guardar_diagnostico);
}

}  // namespace pos

#include "ajustes/config.hpp"

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "app/ajustes.hpp"
#include "app/ajustes_pagina.hpp"
#include "app/config_store.hpp"
#include "db/filas_config.hpp"
#include "platform/config_secreta.hpp"
#include "reglas/identificacion.hpp"
#include "reglas/numeracion.hpp"
#include "platform/archivo_subido.hpp"
#include "util/archivo_de_usuario.hpp"
#include "util/credencial.hpp"
#include "util/fecha_local.hpp"
#include "util/http_client.hpp"
#include "util/imagen.hpp"
#include "util/texto.hpp"

namespace pos {

namespace {

// ---------------------------------------------------------------- settings store

// Settings another machine of the network may neither read nor write: the
// network token, and what decides the tax environment, the demo, the e-mail
// relay, the sign-in mode, the kept session, who may reach this machine and
// the folder where backups are written.
bool es_clave_de_red_protegida(std::string_view key) {
  static constexpr std::string_view kProtegidas[] = {
      ajustes::servidor_token.clave, ajustes::servidor_token_hash.clave, ajustes::sri_ambiente.clave,
      ajustes::demo_activo.clave,    ajustes::email_service_url.clave,   ajustes::modo_login.clave,
      ajustes::sesion_activa.clave,  ajustes::modo_red.clave,            ajustes::app_movil_activo.clave,
      ajustes::respaldo_carpeta.clave,
  };
  return std::find(std::begin(kProtegidas), std::end(kProtegidas), key) != std::end(kProtegidas);
}

bool es_token_de_red(std::string_view key) {
  return key == ajustes::servidor_token.clave || key == ajustes::servidor_token_hash.clave;
}

// Every row as stored, but no secret in any form, to anyone: the screens that
// need to know whether one is set ask the command of their area (a yes or no).
// Another machine reads the settings only with a user signed in, and not the
// keys that decide who reaches this one.
Result<AjustesGuardados> obtener_config(Context& ctx, SinArgs) {
  const bool de_fuera = ctx.llamante != Llamante::Ventana;
  if (de_fuera && !ctx.sesion->get()) return fail(TipoError::SinSesion, std::string(kTextoSinSesion));
  std::optional<SecretProtector> protector;
  if (!ctx.data_dir.empty()) protector.emplace(ctx.data_dir);
  auto c = ctx.db->lock();
  AjustesGuardados out;
  // Values are passed as stored: a value another program wrote as a blob is
  // a database failure, never its bytes read as text.
  for (auto& [key, value] : leer_todos_config(*c, filas::Rigor::Tipada)) {
    if (es_config_secreta(key)) {
      // A secret still stored in clear (a seeded default) is protected in
      // place on the way, and left out like every other.
      config_secreta_para_mostrar(*c, protector ? &*protector : nullptr, key, value);
      continue;
    }
    // Another machine never reads what gets into this one; the network
    // token, in clear or hashed, is read by nobody (the settings screen asks
    // estado_tokens_red whether one is set).
    if (de_fuera && es_clave_de_red_protegida(key)) continue;
    if (es_token_de_red(key)) continue;
    out.valores.entradas.emplace_back(std::move(key), std::move(value));
  }
  return out;
}

struct GuardarConfigArgs {
  std::map<std::string, std::string> configs{};
  POS_RECORD(GuardarConfigArgs, POS_ALL, POS_REQ(configs))
};

// A session comes only from a sign-in: a kept `sesion_activa` written here
// would be restored as the signed-in user at the next start, so that key is
// left out of any batch; and demonstration mode comes only from its own
// commands (a `demo_activo` written here would let "Salir Demo" empty a real
// shop), so a batch that names it is refused whole.
// Secret settings (the e-mail relay's key) are stored encrypted from the
// first save on.
Result<std::nullptr_t> guardar_config(Context& ctx, GuardarConfigArgs a) {
  auto& configs = a.configs;
  // Only what the settings table declares is kept: a key nobody reads would
  // be stored in clear and handed out with the rest.
  for (const auto& [key, value] : configs)
    if (!ajustes::buscar(key))
      return fail(TipoError::NoEncontrado, fmt::format("El ajuste '{}' no existe. No se guardó ningún cambio.", key));
  // From another machine: an administrator only, and never the keys that
  // decide who gets in, where documents go or whether this is a demo.
  if (ctx.llamante != Llamante::Ventana) {
    auto s = ctx.sesion->get();
    if (!s || s->rol != "ADMIN")
      return fail(TipoError::Prohibido,
                  "Solo un administrador puede guardar la configuración desde otro equipo. Inicie sesión como "
                  "administrador.");
    for (const auto& [key, value] : configs)
      if (es_clave_de_red_protegida(key) || es_config_secreta(key))
        return fail(TipoError::Prohibido, fmt::format("El ajuste '{}' solo se puede cambiar en el equipo servidor.", key));
  }
  const SecretProtector protector(ctx.data_dir);
  for (auto& [key, value] : configs) {
    if (!es_config_secreta(key)) continue;
    auto guardable = config_secreta_para_guardar(protector, value);
    if (!guardable) return fail(guardable.error());
    value = std::move(*guardable);
  }
  // The business's RUC names it on every document and on its monthly report:
  // one the authority would refuse (a wrong check digit, letters, the wrong
  // length) is refused here, where it is typed, rather than at the first
  // invoice or report. An empty one leaves the shop without electronic
  // documents until it is entered.
  if (auto it = configs.find(std::string(ajustes::ruc.clave)); it != configs.end()) {
    it->second = recortar_blancos(it->second);
    if (!it->second.empty())
      if (auto e = ruc_del_negocio_invalido(it->second))
        return fail(TipoError::Invalido, *e + (e->ends_with('.') ? "" : ".") + " No se guardó ningún cambio.");
  }
  if (configs.contains(std::string(ajustes::demo_activo.clave)))
    return fail(TipoError::Invalido, "El modo demo se activa y se desactiva solo con sus propios botones, no como un ajuste. No se guardó "
                "ningún cambio.");
  auto c = ctx.db->lock();
  for (const auto& [key, value] : configs) {
    if (key == ajustes::sesion_activa.clave) continue;
    // The screen never shows the stored token: a field left empty keeps it.
    if (key == ajustes::servidor_token.clave && value.empty()) continue;
    guardar_config_valor(*c, key, value);
  }
  return nullptr;
}

// ---------------------------------------------------------------- database reset

// Business movements emptied by the reset, in this order.
constexpr const char* kTablasReset[] = {
    "venta_detalle_combo", "pagos_cuenta",     "pagos_proveedor",  "cuentas_por_cobrar",    "cuentas_por_pagar",
    "nota_credito_detalles", "notas_credito",  "venta_detalles",   "ventas",                "lotes_caducidad",
    "compra_detalles",     "compras",          "movimientos_inventario", "stock_establecimiento", "caja_eventos",
    "retiros_caja",        "gastos",           "caja",             "ordenes_servicio",      "choferes",
    "proveedores",
};

// Counters of the documents the tax authority authorises (production and test
// environment) survive the reset: an authorised number must never be issued
// again. Only the internal documents (sales notes, quotations, delivery
// notes...) start again from 1.
constexpr const char* kBorrarSecuencialesInternos = R"(
DELETE FROM secuenciales WHERE tipo_documento NOT IN (
  'FACTURA', 'FACTURA_PRUEBAS', 'NOTA_CREDITO', 'NOTA_CREDITO_PRUEBAS', 'NOTA_DEBITO', 'NOTA_DEBITO_PRUEBAS',
  'RETENCION', 'RETENCION_PRUEBAS', 'LIQUIDACION', 'LIQUIDACION_PRUEBAS'))";

// The starting numbers kept in the settings store follow the same rule (LIKE
// patterns: "_" stands for any one character).
void reiniciar_ajustes_secuencial(Conn& c) {
  poner_config_segun_patron(c, "secuencial_%", "1",
                            {"secuencial_factura%", "secuencial_nota_credito%", "secuencial_nota_debito%",
                             "secuencial_retencion%", "secuencial_liquidacion%"});
}

std::string unir(const std::vector<std::string>& partes, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < partes.size(); ++i) {
    if (i) out += sep;
    out += partes[i];
  }
  return out;
}

struct ResetearBaseDatosArgs {
  std::string confirmacion{};
  POS_RECORD(ResetearBaseDatosArgs, POS_ALL, POS_REQ(confirmacion))
};

// Empties the business movements and restarts the internal counters, all or
// nothing: any failing step rolls the whole reset back and is reported.
Result<std::string> resetear_base_datos(Context& ctx, ResetearBaseDatosArgs a) {
  auto& confirmacion = a.confirmacion;
  if (confirmacion != "RESETEAR") return fail(TipoError::Invalido, "Debe escribir RESETEAR para confirmar");

  auto c = ctx.db->lock();
  // Off outside the transaction (SQLite ignores the switch inside one), so
  // the order of the list need not follow the references between tables.
  c->try_exec("PRAGMA foreign_keys = OFF");
  std::vector<std::string> errores;
  try {
    Transaction tx(*c);
    for (const char* tabla : kTablasReset) {
      bool existe = false;
      try {
        existe = c->table_exists(tabla);
      } catch (const DbError& e) {
        tolerar_fallo(e);
      }
      if (!existe) continue;
      try {
        c->exec(std::string("DELETE FROM ") + tabla);
      } catch (const DbError& e) {
        errores.push_back(std::string(tabla) + ": " + e.what());
      }
    }
    if (errores.empty()) {
      const std::pair<const char*, std::function<void()>> pasos[] = {
          {"productos", [&] { c->exec("UPDATE productos SET stock_actual = 0"); }},
          {"secuenciales", [&] { c->exec(kBorrarSecuencialesInternos); }},
          {"config", [&] { reiniciar_ajustes_secuencial(*c); }},
          {"config", [&] { ajustes::secuencial_compra.cambiar(*c, 0); }},
      };
      for (const auto& [nombre, paso] : pasos) {
        try {
          paso();
        } catch (const DbError& e) {
          errores.push_back(std::string(nombre) + ": " + e.what());
          break;
        }
      }
    }
    if (errores.empty()) tx.commit();
  } catch (const DbError& e) {
    errores.push_back(e.what());
  }
  c->try_exec("PRAGMA foreign_keys = ON");
  if (!errores.empty()) return fail(TipoError::Invalido, "Errores al resetear: " + unir(errores, "; "));
  return std::string("Base de datos reseteada exitosamente");
}

// ---------------------------------------------------------------- document sequences

// Keys are made of each counter's establishment, point and document type,
// so the reply is a map of whatever counters exist.
Result<rec::Diccionario<int64_t>> obtener_secuenciales(Context& ctx, SinArgs) {
  auto c = ctx.db->lock();
  rec::Diccionario<int64_t> out;
  // A key written again keeps its first place and takes the later number.
  auto poner = [&](std::string clave, int64_t n) {
    for (auto& [k, v] : out.entradas)
      if (k == clave) {
        v = n;
        return;
      }
    out.entradas.emplace_back(std::move(clave), n);
  };
  auto st = c->prepare(std::string("SELECT ") + filas::kColumnasSecuencial + " FROM secuenciales ORDER BY id");
  while (st.step()) {
    auto s = filas::leer_secuencial(st, filas::Rigor::Libre);
    // What the next document will take, which is not always the stored value
    // (a sales note is numbered past every "NV-" number stored).
    s.secuencial = numeracion::proximo_secuencial(*c, s.establecimiento_codigo, s.punto_emision_codigo, s.tipo_documento);
    poner(s.establecimiento_codigo + "_" + s.punto_emision_codigo + "_" + s.tipo_documento + "_secuencial",
          s.secuencial);
    // The row read last (highest id) gives the screen's invoice and credit-note numbers.
    if (s.tipo_documento == "NOTA_CREDITO") {
      poner("secuencial_nc", s.secuencial);
    } else if (s.tipo_documento == "FACTURA") {
      poner("secuencial_factura", s.secuencial);
    }
  }
  return out;
}

struct ActualizarSecuencialArgs {
  std::string establecimiento{};
  std::string punto_emision{};
  std::string tipo_documento{};
  int64_t secuencial{};
  POS_RECORD(ActualizarSecuencialArgs, POS_ALL, POS_REQ(establecimiento), POS_REQ(punto_emision), POS_REQ(tipo_documento), POS_REQ(secuencial))
};

// Replaces the row of the triple (a new row, the highest id). Numbers start
// at 1: a 0 or a negative number would be issued as a document number. Nor
// may the next number go back to one already given to a document of the same
// sequence, of any kind: the tax authority would receive two documents with
// one number, and the internal documents would skip the number shown or
// fail. A counter no document takes its number from would change nothing.
Result<std::nullptr_t> actualizar_secuencial(Context& ctx, ActualizarSecuencialArgs a) {
  auto& establecimiento = a.establecimiento;
  auto& punto = a.punto_emision;
  auto& tipo = a.tipo_documento;
  auto& secuencial = a.secuencial;
  if (secuencial < 1) return fail(TipoError::Invalido, "El secuencial debe ser mayor a 0");
  const auto tipos = numeracion::tipos_de_secuencial();
  if (std::find(tipos.begin(), tipos.end(), tipo) == tipos.end())
    return fail(Error::invalido(fmt::format("No hay documentos que se numeren con el secuencial '{}': revise el tipo "
                                            "de documento.",
                                            tipo)));
  auto c = ctx.db->lock();
  if (auto ultimo = numeracion::ultimo_numero_emitido(*c, establecimiento, punto, tipo);
      ultimo && secuencial <= *ultimo) {
    return fail(TipoError::Conflicto,
                fmt::format("No se puede poner el secuencial en {}: el número {} ya se usó en {}. "
                            "El secuencial debe ser {} o mayor.",
                            secuencial, numeracion::numero_de_secuencial(establecimiento, punto, tipo, *ultimo),
                            numeracion::nombre_de_documento(tipo), *ultimo + 1));
  }
  c->run(
      "INSERT OR REPLACE INTO secuenciales (establecimiento_codigo, punto_emision_codigo, tipo_documento, secuencial) "
      "VALUES (?1, ?2, ?3, ?4)",
      establecimiento, punto, tipo, secuencial);
  return nullptr;
}

// ---------------------------------------------------------------- business logo

constexpr size_t kLogoMaximo = 500000;

std::string error_lectura_imagen(int err) { return "Error leyendo imagen: " + texto_error_so(err); }

// Reads the file the page uploaded, by the name the upload gave it, read no
// further than the limit allows.
Result<std::string> leer_logo(const Context& ctx, const std::string& nombre) {
  int fd = abrir_archivo_subido(ctx.data_dir, nombre, archivos_de_base(ctx.db->path()));
  if (fd < 0) return fail(TipoError::Invalido, error_lectura_imagen(errno));
  struct FdGuard {
    int fd;
    ~FdGuard() { ::close(fd); }
  } guard{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(TipoError::Invalido, error_lectura_imagen(errno));
  if (S_ISDIR(info.st_mode)) return fail(TipoError::Invalido, error_lectura_imagen(EISDIR));
  if (!S_ISREG(info.st_mode)) return fail(TipoError::Invalido, error_lectura_imagen(EINVAL));
  if (static_cast<size_t>(info.st_size) > kLogoMaximo) return fail(TipoError::Invalido, "La imagen es demasiado grande. Máximo 500KB.");
  std::string datos;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(TipoError::Invalido, error_lectura_imagen(errno));
    }
    if (n == 0) break;
    datos.append(buf, static_cast<size_t>(n));
    // The file may have grown since it was measured.
    if (datos.size() > kLogoMaximo) return fail(TipoError::Invalido, "La imagen es demasiado grande. Máximo 500KB.");
  }
  return datos;
}

struct CargarLogoNegocioArgs {
  std::string archivo{};  // the name an upload returned
  POS_RECORD(CargarLogoNegocioArgs, POS_ALL, POS_REQ(archivo))
};

Result<std::string> cargar_logo_negocio(Context& ctx, CargarLogoNegocioArgs a) {
  auto datos = leer_logo(ctx, a.archivo);
  if (!datos) return fail(datos.error());
  auto texto = codificar_base64(*datos);
  auto c = ctx.db->lock();
  ajustes::logo_negocio.poner(*c, texto);
  return std::string("Logo cargado correctamente");
}

Result<std::string> eliminar_logo_negocio(Context& ctx, SinArgs) {
  auto c = ctx.db->lock();
  ajustes::logo_negocio.borrar(*c);
  return std::string("Logo eliminado");
}

// ---------------------------------------------------------------- LAN server token

// 32 characters drawn uniformly from the digits and the lower-case letters.
std::string nuevo_token() {
  static constexpr char kAlfabeto[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string t;
  while (t.size() < 32) {
    unsigned char buf[64];
    if (RAND_bytes(buf, sizeof buf) != 1) throw std::runtime_error("sin fuente aleatoria");
    for (unsigned char b : buf) {
      // 252 = 7 × 36: rejecting the top four values keeps every character equally likely.
      if (b >= 252) continue;
      t.push_back(kAlfabeto[b % 36]);
      if (t.size() == 32) break;
    }
  }
  return t;
}

// The token is shown once, to be typed on the terminals; this installation
// keeps only its salted hash (the LAN server compares against it).
Result<std::string> generar_token_servidor(Context& ctx, SinArgs) {
  auto token = nuevo_token();
  auto k = credencial_nueva(token);
  auto c = ctx.db->lock();
  Transaction tx(*c);
  ajustes::servidor_token_hash.poner(*c, k.salt + "$" + k.hash);
  ajustes::servidor_token.borrar(*c);
  tx.commit();
  return token;
}

std::atomic<long> g_timeout_prueba_ms{5000};

struct ProbarConexionServidorArgs {
  std::string url{};
  std::string token{};
  POS_RECORD(ProbarConexionServidorArgs, POS_ALL, POS_REQ(url), POS_REQ(token))
};

// The LAN server's ping route names the system; nothing else counts as a server.
Result<std::string> probar_conexion_servidor(Context&, ProbarConexionServidorArgs a) {
  auto& url = a.url;
  auto& token = a.token;
  HttpPeticion p;
  p.metodo = "GET";
  p.url = url + "/api/v1/ping";
  p.cabeceras.emplace_back("Authorization", "Bearer " + token);
  p.timeout_ms = g_timeout_prueba_ms.load();
  p.timeout_conexion_ms = p.timeout_ms;
  auto r = http_request(p);
  if (!r.ok) return fail(TipoError::Invalido, "No se pudo conectar: " + r.error);
  if (r.cuerpo == "zarquentovila-pos-server") return std::string("Conexión exitosa");
  return fail(TipoError::Invalido, "Respuesta inesperada: " + r.cuerpo);
}

// The shop's clock: the local time the database writes its dates in. A page
// whose browser runs in another time zone (or a terminal's) reads "today"
// from here, never from its own clock.
Result<std::string> fecha_negocio(Context&, SinArgs) { return ahora_local(); }

}  // namespace

void fijar_timeout_prueba_conexion(std::chrono::milliseconds t) { g_timeout_prueba_ms = static_cast<long>(t.count()); }

void register_config(CommandRegistry& reg) {
  reg.add(Declaracion{"obtener_config", Modo::Sync, Area::UsuariosYAjustes}.libre("the window reads its link to the server and the look of the sign-in screen before anyone signs in").desde_red(), obtener_config);
  reg.add(Declaracion{"guardar_config", Modo::Sync, Area::UsuariosYAjustes}.solo_admin().desde_red(), guardar_config);
  reg.add(Declaracion{"resetear_base_datos", Modo::Sync, Area::UsuariosYAjustes}.con_sesion("No hay sesión activa").solo_admin("Solo el administrador puede resetear la base de datos"),
          resetear_base_datos);
  reg.add(Declaracion{"obtener_secuenciales", Modo::Sync, Area::UsuariosYAjustes}.solo_admin(), obtener_secuenciales);
  reg.add(Declaracion{"actualizar_secuencial", Modo::Sync, Area::UsuariosYAjustes}.solo_admin(), actualizar_secuencial);
  reg.add(Declaracion{"cargar_logo_negocio", Modo::Sync, Area::UsuariosYAjustes}.solo_admin(), cargar_logo_negocio);
  reg.add(Declaracion{"eliminar_logo_negocio", Modo::Sync, Area::UsuariosYAjustes}.solo_admin(), eliminar_logo_negocio);
  reg.add(Declaracion{"generar_token_servidor", Modo::Sync, Area::UsuariosYAjustes}.solo_admin(), generar_token_servidor);
  reg.add(Declaracion{"probar_conexion_servidor", Modo::Async, Area::UsuariosYAjustes}.de_la_caja().solo_admin(), probar_conexion_servidor);
  reg.add(Declaracion{"fecha_negocio", Modo::Sync, Area::UsuariosYAjustes}.con_sesion().desde_red(), fecha_negocio);
}

}  // namespace pos

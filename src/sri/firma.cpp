#include "sri/firma.hpp"

#include <poll.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/data_dir.hpp"
#include "platform/proceso_hijo.hpp"
#include "sri/soap/bitacora.hpp"
#include "util/texto.hpp"

extern char** environ;

namespace pos {

namespace {

namespace fs = std::filesystem;
using Reloj = std::chrono::steady_clock;

bool es_archivo(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Hands each sequence of `s` to `f` as (start, length, well formed) until
// `f` returns false; false when it stopped early.
template <class F>
bool recorrer_utf8(std::string_view s, F&& f) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  int32_t n = static_cast<int32_t>(s.size());
  for (int32_t i = 0; i < n;) {
    int32_t inicio = i;
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (!f(static_cast<std::size_t>(inicio), static_cast<std::size_t>(i - inicio), c >= 0)) return false;
  }
  return true;
}

bool es_utf8(std::string_view s, std::size_t* error_en = nullptr) {
  return recorrer_utf8(s, [&](std::size_t inicio, std::size_t, bool bien) {
    if (!bien && error_en) *error_en = inicio;
    return bien;
  });
}

// Decodes leniently: each malformed sequence becomes U+FFFD.
std::string utf8_con_reemplazo(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  recorrer_utf8(s, [&](std::size_t inicio, std::size_t largo, bool bien) {
    if (bien)
      out.append(s.substr(inicio, largo));
    else
      out += "\xEF\xBF\xBD";
    return true;
  });
  return out;
}

std::string texto_errno(int e) { return std::error_code(e, std::generic_category()).message(); }

std::string segundos(std::chrono::milliseconds ms) {
  char buf[32];
  if (ms.count() % 1000 == 0)
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(ms.count() / 1000));
  else
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(ms.count()) / 1000.0);
  return buf;
}


// The worker's request for one document (see firma/firmar-xml.cjs): one
// line with the lengths, then the bytes, so any bytes may travel.
std::string pedido_de_firma(uint64_t id, std::string_view xml, std::string_view p12, std::string_view password,
                            std::string_view root_tag) {
  std::string pedido = "FIRMAR " + std::to_string(id) + " " + std::to_string(root_tag.size()) + " " +
                       std::to_string(password.size()) + " " + std::to_string(p12.size()) + " " +
                       std::to_string(xml.size()) + "\n";
  pedido.reserve(pedido.size() + root_tag.size() + password.size() + p12.size() + xml.size());
  for (auto parte : {root_tag, password, p12, xml}) pedido.append(parte);
  return pedido;
}

// A reply's first line, "<id> <status> <signed bytes> <failure bytes>";
// false when it is not one.
bool leer_cabecera_firma(std::string_view linea, uint64_t& id, int& codigo, std::size_t& largo_xml,
                         std::size_t& largo_falla) {
  unsigned long long v[4];
  for (int i = 0; i < 4; ++i) {
    auto espacio = linea.find(' ');
    auto campo = linea.substr(0, espacio);
    const bool cifras = std::all_of(campo.begin(), campo.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (campo.empty() || campo.size() > 19 || !cifras) return false;
    v[i] = std::stoull(std::string(campo));
    if ((espacio == std::string_view::npos) != (i == 3)) return false;
    if (i < 3) linea.remove_prefix(espacio + 1);
  }
  if (v[1] > 255) return false;
  id = v[0];
  codigo = static_cast<int>(v[1]);
  largo_xml = static_cast<std::size_t>(v[2]);
  largo_falla = static_cast<std::size_t>(v[3]);
  return true;
}

// What became of one document handed to the worker.
struct RespuestaFirmador {
  enum class Fin {
    Respondio,      // its reply, read in full
    TiempoAgotado,  // no whole reply within the limit
    Cerro,          // it closed its output (ended) before replying
    Ilegible,       // it wrote something that is not the reply to this request
  };
  Fin fin = Fin::Respondio;
  int codigo = 0;              // the reply's status: 0 when it signed
  std::string firmado, falla;  // the reply's two parts
  std::string errores;         // what it wrote on standard error meanwhile
  int descartadas = 0;         // replies to earlier requests passed over
};

// Appends to `destino` what `fd` holds now; false once it reached its end.
bool leer_disponible_firmador(int fd, std::string& destino) {
  char buf[65536];
  while (true) {
    auto n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      destino.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && errno == EAGAIN;
  }
}

// One document through the worker: the request written while its reply and
// its standard error are read, so that neither side can stall the other,
// until the reply is whole or `limite` passes. `pendiente` holds what the
// worker wrote past its previous reply, and keeps what it writes past this
// one: a reply to an earlier request (a worker that answered twice) is
// passed over, so it cannot stand for this document's.
RespuestaFirmador conversar_con_firmador(ProcesoHijo& p, std::string_view pedido, uint64_t id,
                                         Reloj::time_point limite, std::string& pendiente) {
  RespuestaFirmador r;
  SinSigpipe sin_sigpipe;
  std::size_t escrito = 0;
  bool escribir = true, fin_salida = false;
  std::string salida = std::move(pendiente);
  pendiente.clear();
  std::size_t desde = 0;                    // where the next reply starts in `salida`
  std::optional<std::size_t> descartar_hasta;  // the end of an earlier request's reply
  std::optional<std::size_t> inicio;        // where this reply's bytes start
  std::size_t largo_xml = 0, largo_falla = 0;
  // Reads the replies' first lines as far as `salida` goes; false on what is
  // not a reply, or a reply to a request not yet made.
  auto leer_cabeceras = [&] {
    while (!inicio) {
      if (descartar_hasta) {
        if (salida.size() < *descartar_hasta) return true;
        desde = *descartar_hasta;
        descartar_hasta.reset();
      }
      auto nl = salida.find('\n', desde);
      if (nl == std::string::npos) return salida.size() - desde <= 100;
      uint64_t id_respuesta = 0;
      if (!leer_cabecera_firma(std::string_view(salida).substr(desde, nl - desde), id_respuesta, r.codigo, largo_xml,
                               largo_falla) ||
          id_respuesta == 0 || id_respuesta > id)
        return false;
      if (id_respuesta == id) {
        inicio = nl + 1;
      } else {
        ++r.descartadas;
        descartar_hasta = nl + 1 + largo_xml + largo_falla;
      }
    }
    return true;
  };
  if (!leer_cabeceras()) {
    r.fin = RespuestaFirmador::Fin::Ilegible;
    return r;
  }
  while (true) {
    if (inicio && salida.size() >= *inicio + largo_xml + largo_falla) {
      // A reply before the whole request was taken: what is left of it would
      // be read as the next one.
      if (escrito < pedido.size()) r.fin = RespuestaFirmador::Fin::Ilegible;
      break;
    }
    if (fin_salida) {
      r.fin = RespuestaFirmador::Fin::Cerro;
      break;
    }
    auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Reloj::now()).count();
    if (resta <= 0) {
      r.fin = RespuestaFirmador::Fin::TiempoAgotado;
      break;
    }
    std::array<pollfd, 3> f{};
    nfds_t k = 0;
    int i_in = -1, i_err = -1;
    const int i_out = static_cast<int>(k++);
    f[i_out] = {p.salida(), POLLIN, 0};
    if (escribir) f[i_in = static_cast<int>(k++)] = {p.entrada(), POLLOUT, 0};
    if (p.errores() >= 0) f[i_err = static_cast<int>(k++)] = {p.errores(), POLLIN, 0};
    if (::poll(f.data(), k, static_cast<int>(std::min<long long>(resta, 1000))) <= 0) continue;
    if (i_in >= 0 && f[i_in].revents) {
      auto n = ::write(p.entrada(), pedido.data() + escrito, pedido.size() - escrito);
      if (n > 0) escrito += static_cast<std::size_t>(n);
      // Its input closed: it is ending, and its output will say so.
      if (n < 0 && errno != EAGAIN && errno != EINTR) escribir = false;
      if (escrito == pedido.size()) escribir = false;
    }
    if (i_err >= 0 && f[i_err].revents && !leer_disponible_firmador(p.errores(), r.errores)) p.cerrar_errores();
    if (f[i_out].revents) {
      fin_salida = !leer_disponible_firmador(p.salida(), salida);
      if (!leer_cabeceras()) {
        r.fin = RespuestaFirmador::Fin::Ilegible;
        break;
      }
    }
  }
  if (r.fin == RespuestaFirmador::Fin::Respondio) {
    r.firmado = salida.substr(*inicio, largo_xml);
    r.falla = salida.substr(*inicio + largo_xml, largo_falla);
    pendiente = salida.substr(*inicio + largo_xml + largo_falla);
  }
  return r;
}

// What a worker that failed said on standard error, in one line for the
// person: the line naming an error when there is one, else the last line.
std::string resumen_de_errores(std::string_view errores) {
  std::string ultima;
  std::size_t desde = 0;
  while (desde <= errores.size()) {
    auto fin = errores.find('\n', desde);
    auto linea = recortar_blancos(errores.substr(desde, fin == std::string_view::npos ? fin : fin - desde));
    if (!linea.empty()) {
      auto dos_puntos = linea.find(':');
      if (dos_puntos != std::string::npos && dos_puntos > 0 && linea.substr(0, dos_puntos).ends_with("Error") &&
          linea.find(' ') > dos_puntos)
        return utf8_con_reemplazo(linea.substr(0, 300));
      ultima = linea;
    }
    if (fin == std::string_view::npos) break;
    desde = fin + 1;
  }
  return utf8_con_reemplazo(ultima.substr(0, 300));
}

}  // namespace

fs::path carpeta_del_ejecutable() {
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.has_parent_path()) return {};
  return exe.parent_path();
}

std::optional<fs::path> buscar_script_firma(const fs::path& carpeta_ejecutable) {
  if (const char* v = std::getenv("ZARQUENTOVILA_FIRMA_SCRIPT"); v && *v && es_utf8(v)) {
    fs::path p(v);
    if (p.is_absolute() && es_archivo(p)) return p;
  }
  if (carpeta_ejecutable.empty() || !carpeta_ejecutable.is_absolute()) return std::nullopt;
  std::vector<fs::path> lugares = {carpeta_ejecutable / "firma" / "firmar-xml.cjs",
                                   carpeta_ejecutable / "resources" / "firma" / "firmar-xml.cjs"};
  if (carpeta_ejecutable.has_parent_path() && carpeta_ejecutable.parent_path() != carpeta_ejecutable)
    lugares.push_back(carpeta_ejecutable.parent_path() / "firma" / "firmar-xml.cjs");
  lugares.push_back(carpeta_ejecutable / "scripts" / "firmar-xml.cjs");
  for (const auto& p : lugares)
    if (es_archivo(p)) return p;
  return std::nullopt;
}

std::optional<fs::path> buscar_node(const fs::path& carpeta_ejecutable) {
  if (!carpeta_ejecutable.empty() && carpeta_ejecutable.is_absolute()) {
    for (const auto& p : {carpeta_ejecutable / "firma" / "node", carpeta_ejecutable / "resources" / "firma" / "node"})
      if (es_archivo(p) && ::access(p.c_str(), X_OK) == 0) return p;
  }
  const char* path = std::getenv("PATH");
  std::string_view resto = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    auto dos_puntos = resto.find(':');
    fs::path dir(std::string(resto.substr(0, dos_puntos)));
    if (dir.is_absolute()) {
      auto p = dir / "node";
      if (es_archivo(p) && ::access(p.c_str(), X_OK) == 0) return p;
    }
    if (dos_puntos == std::string_view::npos) break;
    resto.remove_prefix(dos_puntos + 1);
  }
  return std::nullopt;
}


// The running worker, and which script under which Node it runs.
struct Firmador::Trabajador {
  ProcesoHijo proceso;
  std::string clave;
  std::string pendiente;  // what it wrote past its last reply
  // Closes its input, which ends it, and stops it when it lingers.
  ~Trabajador() {
    proceso.cerrar_entrada();
    proceso.esperar_fin(Reloj::now() + std::chrono::milliseconds(500));
  }
};

Firmador::Firmador() = default;

Firmador::~Firmador() = default;

void Firmador::cerrar() {
  std::lock_guard l(mu_);
  cerrado_ = true;
  trabajador_.reset();
}

Result<std::string> Firmador::firmar(std::string_view xml, std::string_view p12, std::string_view password,
                                     std::string_view root_tag, const OpcionesFirma& op) {
  const fs::path carpeta_log = op.carpeta_log.empty() ? carpeta_datos() : op.carpeta_log;
  auto log = [&](std::string_view m) { escribir_log_sri(carpeta_log, m); };
  log("=== FIRMA: Iniciando firma via ec-sri-invoice-signer ===");

  const fs::path exe = op.carpeta_ejecutable ? *op.carpeta_ejecutable : carpeta_del_ejecutable();
  auto script = buscar_script_firma(exe);
  if (!script) return fail(TipoError::Interno, "No se encontró el programa de firma (firma/firmar-xml.cjs). Reinstale la aplicación.");
  log("Script firma: " + script->string());
  log("Root tag: " + std::string(root_tag));
  auto node = buscar_node(exe);
  const std::string programa = node ? node->string() : "node";
  log("Node bin: " + programa);
  if (!node) return fail(TipoError::Interno, "Error ejecutando Node.js para firma (node): " + texto_errno(ENOENT) + ". Reinstale la aplicación.");
  std::error_code ec;
  auto cuando = fs::last_write_time(*script, ec);
  const std::string clave = programa + '\0' + script->string() + '\0' +
                            std::to_string(ec ? 0 : cuando.time_since_epoch().count());

  std::lock_guard l(mu_);
  if (cerrado_)
    return fail(TipoError::Conflicto,
                "La aplicación se está cerrando y ya no firma documentos. Vuelva a intentarlo cuando la abra de nuevo.");
  const auto limite = Reloj::now() + op.limite;
  if (trabajador_ && trabajador_->clave != clave) {
    log("Firmador: el programa de firma cambió, se inicia otro");
    trabajador_.reset();
  } else if (trabajador_ && !trabajador_->proceso.vive()) {
    log("Firmador: el proceso " + std::to_string(trabajador_->proceso.pid()) + " terminó mientras esperaba (" +
        describir_fin(trabajador_->proceso.estado().value_or(0)) + "), se inicia otro");
    trabajador_.reset();
  }
  const bool nuevo = !trabajador_;
  if (nuevo) {
    std::vector<std::string> entorno;
    for (char** e = environ; e && *e; ++e) entorno.emplace_back(*e);
    auto h = ProcesoHijo::iniciar(programa, {programa, script->string()}, std::move(entorno));
    if (auto* e = std::get_if<std::string>(&h))
      return fail(TipoError::Interno, "Error ejecutando Node.js para firma (" + programa + "): " + *e + ". Reinstale la aplicación.");
    trabajador_.reset(new Trabajador{std::move(std::get<ProcesoHijo>(h)), clave, {}});
  } else if (std::string antes; trabajador_->proceso.errores() >= 0) {
    // What it said after its last reply belongs to that document, not to this one.
    if (!leer_disponible_firmador(trabajador_->proceso.errores(), antes)) trabajador_->proceso.cerrar_errores();
    if (!antes.empty()) log("Firmador (stderr): " + utf8_con_reemplazo(antes));
  }
  ProcesoHijo& p = trabajador_->proceso;
  const std::string pid = std::to_string(p.pid());
  log("Firmador: pid " + pid + (nuevo ? " (nuevo)" : " (en espera)"));

  const uint64_t id = ++ultimo_pedido_;
  std::string pedido = pedido_de_firma(id, xml, p12, password, root_tag);
  RespuestaFirmador r = conversar_con_firmador(p, pedido, id, limite, trabajador_->pendiente);
  ::explicit_bzero(pedido.data(), pedido.size());  // not left in freed memory: it holds the password and the key
  if (r.descartadas > 0)
    log("Firmador: el proceso " + pid + " respondió de más a un documento anterior; se descartó (" +
        std::to_string(r.descartadas) + ")");
  if (r.fin != RespuestaFirmador::Fin::Respondio) {
    if (r.fin == RespuestaFirmador::Fin::Cerro) {
      // It is ending by itself: what it said and how it ended, briefly.
      const auto breve = std::min(limite, Reloj::now() + std::chrono::seconds(1));
      while (p.errores() >= 0 && Reloj::now() < breve) {
        pollfd f{p.errores(), POLLIN, 0};
        if (::poll(&f, 1, 50) > 0 && !leer_disponible_firmador(p.errores(), r.errores)) p.cerrar_errores();
      }
      p.esperar_fin(breve);
    }
    p.detener();
    const std::string como = describir_fin(p.estado().value_or(0));
    const std::string errores = utf8_con_reemplazo(r.errores);
    trabajador_.reset();  // the next document starts a fresh one
    switch (r.fin) {
      case RespuestaFirmador::Fin::TiempoAgotado:
        log("ERROR firma Node.js: sin respuesta en " + segundos(op.limite) + " s, proceso " + pid + " detenido");
        return fail(TipoError::Invalido, "La firma digital no terminó en " + segundos(op.limite) +
                    " segundos y se detuvo. Intente de nuevo; si se repite, reinstale la aplicación.");
      case RespuestaFirmador::Fin::Ilegible:
        log("ERROR firma Node.js: respuesta ilegible del proceso " + pid + ", detenido. stderr: " + errores);
        return fail(TipoError::Interno,
                    "Error en firma digital: el programa de firma dio una respuesta ilegible y se detuvo. Intente de "
                    "nuevo; si se repite, reinstale la aplicación.");
      default: {
        log("ERROR firma Node.js: el proceso " + pid + " terminó mientras firmaba (" + como + "): " + errores);
        const std::string dijo = resumen_de_errores(r.errores);
        return fail(TipoError::Interno, "Error en firma digital: el programa de firma se cerró mientras firmaba este "
                    "documento (" + como + ")" + (dijo.empty() ? "" : ": " + dijo) +
                    ". Intente de nuevo; si se repite, reinstale la aplicación.");
      }
    }
  }
  if (!r.errores.empty()) log("Firmador (stderr): " + utf8_con_reemplazo(r.errores));
  const std::string falla = utf8_con_reemplazo(r.falla);
  if (r.codigo != 0) {
    log("ERROR firma Node.js (código " + std::to_string(r.codigo) + "): " + falla);
    return fail(TipoError::Invalido, "Error en firma digital: " + recortar_blancos(falla));
  }
  std::size_t malo = 0;
  if (!es_utf8(r.firmado, &malo))
    return fail(TipoError::Invalido, "Error al leer el XML firmado: secuencia UTF-8 inválida en el byte " + std::to_string(malo));
  if (r.firmado.empty()) {
    log("ERROR: XML firmado vacio. stderr: " + falla);
    return fail(TipoError::Invalido, "La firma digital no genero resultado. Verifique el certificado P12.");
  }
  log("FIRMA OK: XML firmado " + std::to_string(r.firmado.size()) + " bytes");
  return std::move(r.firmado);
}

}  // namespace pos

#include "platform/ui_host.hpp"

#include <openssl/rand.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "app/endpoint.hpp"
#include "platform/archivo_exportado.hpp"
#include "platform/archivo_subido.hpp"
#include "platform/data_dir.hpp"
#include "platform/embedded.hpp"
#include "platform/retorno_oauth.hpp"
#include "util/archivo_de_usuario.hpp"
#include "util/credencial.hpp"
#include "util/imagen.hpp"
#include "util/servidor_http.hpp"
#include "util/texto.hpp"

namespace pos {

std::string nueva_clave_ui() {
  unsigned char b[16];
  if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("sin fuente aleatoria");
  static const char* d = "0123456789abcdef";
  std::string s;
  for (unsigned char c : b) {
    s.push_back(d[c >> 4]);
    s.push_back(d[c & 15]);
  }
  return s;
}

namespace {

std::string gunzip(const unsigned char* data, size_t len) {
  z_stream zs{};
  inflateInit2(&zs, 15 + 16);
  std::string out;
  char buf[65536];
  zs.next_in = const_cast<Bytef*>(data);
  zs.avail_in = static_cast<uInt>(len);
  int rc;
  do {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    out.append(buf, sizeof buf - zs.avail_out);
  } while (rc == Z_OK);
  inflateEnd(&zs);
  return out;
}

const ArchivoEmbebido* buscar_archivo(const std::string& path) {
  for (const auto& f : archivos_embebidos())
    if (f.ruta == path) return &f;
  return nullptr;
}

void servir_archivo(const ArchivoEmbebido& f, const httplib::Request& req, httplib::Response& res) {
  bool hashed = f.ruta.starts_with("/assets/");
  res.set_header("Cache-Control", hashed ? "public, max-age=31536000, immutable" : "no-cache");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Vary", "Accept-Encoding");
  if (req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos) {
    // The file leaves as it is stored, compressed once at build.
    res.set_header("Content-Encoding", "gzip");
    res.set_content(reinterpret_cast<const char*>(f.gzip), f.gzip_len, std::string(f.mime).c_str());
  } else {
    res.set_content(gunzip(f.gzip, f.gzip_len), std::string(f.mime).c_str());
  }
}

// Keeps letters, digits, dot, dash and underscore of a picked file's name.
std::string nombre_seguro(const std::string& nombre) {
  std::string out;
  for (unsigned char c : std::filesystem::path(nombre).filename().string())
    out.push_back(std::isalnum(c) || c == '.' || c == '-' || c == '_' ? static_cast<char>(c) : '_');
  if (out.empty() || out.front() == '.') out.insert(out.begin(), 'f');
  return out.substr(0, 120);
}

}  // namespace

Result<std::string> guardar_subida(const std::filesystem::path& data_dir, const std::string& nombre,
                                   const std::string& bytes) {
  std::error_code ec;
  auto dir = carpeta_subidos(data_dir);
  std::filesystem::create_directories(dir, ec);
  std::string prefijo;
  try {
    prefijo = nueva_clave_ui().substr(0, 12);
  } catch (const std::exception&) {
    return fail(TipoError::Interno, "No se pudo guardar el archivo recibido");
  }
  const std::string guardado = prefijo + "-" + nombre_seguro(nombre);
  auto ruta = dir / guardado;
  int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return fail(TipoError::Interno, "No se pudo guardar el archivo recibido");
  size_t escrito = 0;
  while (escrito < bytes.size()) {
    auto n = ::write(fd, bytes.data() + escrito, bytes.size() - escrito);
    if (n <= 0) {
      ::close(fd);
      std::filesystem::remove(ruta, ec);
      return fail(TipoError::Interno, "No se pudo guardar el archivo recibido");
    }
    escrito += static_cast<size_t>(n);
  }
  ::close(fd);
  return guardado;
}

size_t limite_subida() { return kMaxImagenEntrada; }

void borrar_subidas(const std::filesystem::path& data_dir) {
  if (data_dir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(carpeta_subidos(data_dir), ec);
}

std::optional<std::filesystem::path> dentro_de(const std::filesystem::path& base, const std::string& ruta) {
  std::error_code ec;
  auto b = std::filesystem::weakly_canonical(base, ec);
  if (ec) return std::nullopt;
  // A bare name is one of the folder's own files (the exports written by name).
  std::filesystem::path p(ruta);
  if (p.is_relative()) p = b / p;
  auto r = std::filesystem::weakly_canonical(p, ec);
  if (ec || ruta.empty()) return std::nullopt;
  auto rel = r.lexically_relative(b);
  if (rel.empty() || *rel.begin() == "..") return std::nullopt;
  if (!std::filesystem::is_regular_file(r, ec)) return std::nullopt;
  return r;
}

std::string disposicion_adjunto(const std::string& nombre) {
  std::string simple, codificado;
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : nombre) {
    bool seguro = std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == ' ';
    simple.push_back(seguro ? static_cast<char>(c) : '_');
    // attr-char of RFC 5987: everything else is percent-encoded.
    if (std::isalnum(c) || (c && std::strchr("!#$&+-.^_`|~", c))) {
      codificado.push_back(static_cast<char>(c));
    } else {
      codificado += '%';
      codificado += hex[c >> 4];
      codificado += hex[c & 15];
    }
  }
  if (simple.empty()) simple = "archivo";
  return "attachment; filename=\"" + simple + "\"; filename*=UTF-8''" + codificado;
}

namespace {

// A private page (0600) of the data folder, written beside its place and put
// there in one rename, so a window that loads it again meanwhile never finds
// it missing. O_EXCL and O_NOFOLLOW: the page is our own new file, never one
// planted in its place; the rename replaces whatever stands at the name.
Result<std::filesystem::path> escribir_pagina_privada(const std::filesystem::path& data_dir, const std::string& pagina) {
  const auto ruta = data_dir / "abrir-ventana.html";
  const auto nueva = data_dir / "abrir-ventana.html.nueva";
  std::error_code ec;
  std::filesystem::remove(nueva, ec);
  int fd = ::open(nueva.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail(TipoError::Interno, "No se pudo preparar la ventana: " + std::string(std::strerror(errno)));
  bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, pagina.data(), pagina.size()) == static_cast<ssize_t>(pagina.size());
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(nueva.c_str(), ruta.c_str()) != 0) {
    std::filesystem::remove(nueva, ec);
    return fail(TipoError::Interno, "No se pudo preparar la ventana");
  }
  return ruta;
}

}  // namespace

Result<std::filesystem::path> escribir_lanzador(const std::filesystem::path& data_dir, const std::string& url) {
  // The address holds only digits, letters, ':', '/', '.', '#' and '=': nothing to escape.
  return escribir_pagina_privada(
      data_dir, "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Zarquentovila POS</title>\n"
                "<meta http-equiv=\"refresh\" content=\"0; url=" + url + "\">\n"
                "<script>location.replace(\"" + url + "\")</script>\n</head><body></body></html>\n");
}

namespace {

// A count as every screen writes it (the page's `cantidad`): digits without
// grouping, since money is written with a decimal point ("$8000.00") and
// "8.000" would read as eight.
std::string cifra_de_filas(int64_t n) { return std::to_string(n < 0 ? 0 : n); }

}  // namespace

Result<std::filesystem::path> escribir_pagina_de_espera(const std::filesystem::path& data_dir, int segundos,
                                                        const AvanceEsquema& avance) {
  std::string paso, barra = "<progress aria-label=\"Preparando los datos\"></progress>\n";
  if (avance.pasos > 0) {
    paso = "<p>Paso " + std::to_string(avance.paso) + " de " + std::to_string(avance.pasos) + ": " +
           escapar_html(avance.nombre) + "</p>\n";
    if (avance.filas_total > 0) {
      barra = "<progress aria-label=\"Preparando los datos\" max=\"" + std::to_string(avance.filas_total) +
              "\" value=\"" + std::to_string(std::min(avance.filas_hechas, avance.filas_total)) + "\"></progress>\n" +
              "<p>" + cifra_de_filas(avance.filas_hechas) + " de " + cifra_de_filas(avance.filas_total) + " filas</p>\n";
    }
  }
  return escribir_pagina_privada(
      data_dir,
      "<!doctype html>\n<html lang=\"es\"><head><meta charset=\"utf-8\"><title>Zarquentovila POS</title>\n"
      "<meta http-equiv=\"refresh\" content=\"1\">\n"
      "<style>body{font-family:sans-serif;display:flex;flex-direction:column;align-items:center;justify-content:center;"
      "height:90vh;color:#1f2937}progress{width:18em}</style>\n</head><body>\n"
      "<h1>Preparando los datos de la tienda…</h1>\n"
      "<p>La primera apertura después de instalar o actualizar el programa prepara los datos de todas sus ventas; "
      "en una tienda con muchas ventas puede tardar unos minutos. Por favor, no cierre esta ventana.</p>\n" +
          paso + barra + "<p role=\"status\">Tiempo transcurrido: " + std::to_string(segundos) +
          " s</p>\n</body></html>\n");
}

namespace {

void responder_json(httplib::Response& res, const json& body, int status = 200) {
  res.status = status;
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json; charset=utf-8");
}

std::string texto_json(const json& body) { return body.dump(-1, ' ', false, json::error_handler_t::replace); }

bool es_ruta_con_cuerpo(const std::string& path) { return path.starts_with("/ipc/") || path == "/subir"; }

}  // namespace

UiHost::UiHost(Context& ctx, const CommandRegistry& reg) : ctx_(ctx), reg_(reg), key_(nueva_clave_ui()) {
  ServidorHttp::Opciones op;
  // A command holds a worker only while it computes: the reply of one that
  // waits on outside services comes later, without a worker (see /ipc below).
  op.hilos = 16;
  svr_ = std::make_unique<ServidorHttp>(op);

  // Every check that needs no body happens here, before the body is read.
  svr_->set_admision([this](const httplib::Request& req) {
    using A = ServidorHttp::Admision;
    const std::string denegado = texto_json(json{{"ok", false}, {"error", "Acceso denegado"}});
    const char* tipo_json = "application/json; charset=utf-8";
    if (es_ruta_con_cuerpo(req.path)) {
      if (!allowed_origin(req) || !iguales_en_tiempo_constante(req.get_header_value("X-Pos-Key"), key_))
        return A::rechazar(403, denegado, tipo_json);
      return A::admitir(req.path == "/subir" ? limite_subida() : kLimiteCuerpoIpc);
    }
    if (req.path == "/archivo" || req.path == "/events") {
      if (!allowed_origin(req) || !iguales_en_tiempo_constante(req.get_param_value("k"), key_))
        return A::rechazar(403, "");
    }
    return A::admitir();
  });

  // The routes of the window's host, in the order they are tried.
  montar_rutas(*svr_, std::vector<Ruta>{
      {Ruta::Metodo::Post, R"(/ipc/([A-Za-z0-9_]+))", [this](const httplib::Request& req, httplib::Response& res) {
        // Chunked bodies are cut at the transport with some room for framing; the
        // limit itself holds here.
        if (req.body.size() > kLimiteCuerpoIpc) {
          responder_json(res, json{{"ok", false}, {"error", "El cuerpo de la petición es demasiado grande"}}, 413);
          return;
        }
        // The reply is written once, straight from the command's result, and
        // leaves from that buffer. An asynchronous command answers later: the
        // worker is free meanwhile.
        auto diferida = svr_->diferir();
        llamar_comando(reg_, ctx_, req.matches[1], req.body, EstadosHttp::SiempreOk, [diferida](RespuestaHttp r) {
          httplib::Response respuesta;
          respuesta.status = r.estado;
          respuesta.body = std::move(r.cuerpo);
          respuesta.set_header("Content-Type", "application/json; charset=utf-8");
          diferida.responder(std::move(respuesta));
        });
      }},

      // A file the user picked in the page travels here first; commands that
      // read a file take the name of this private copy.
      {Ruta::Metodo::Post, "/subir", [this](const httplib::Request& req, httplib::Response& res) {
        if (req.body.size() > limite_subida()) {
          responder_json(res, json{{"ok", false}, {"error", "El cuerpo de la petición es demasiado grande"}}, 413);
          return;
        }
        auto guardado = guardar_subida(ctx_.data_dir, req.get_param_value("nombre"), req.body);
        if (!guardado) {
          responder_json(res, json{{"ok", false}, {"error", guardado.error()}});
          return;
        }
        responder_json(res, json{{"ok", true}, {"data", *guardado}});
      }},

      // Generated files (PDF, XLSX, CSV) can be downloaded by the page, each
      // only by the user it was made for (or an administrator), while the
      // needs of the command that wrote it admit them; nothing else of the data folder can, and never a copy of a
      // database (a backup holds every user's PIN).
      {Ruta::Metodo::Get, "/archivo", [this](const httplib::Request& req, httplib::Response& res) {
        const auto carpeta = carpeta_generados(ctx_.data_dir);
        auto ruta = dentro_de(carpeta, req.get_param_value("ruta"));
        std::error_code ec;
        if (ruta && ruta->parent_path() != std::filesystem::canonical(carpeta, ec)) ruta.reset();
        const auto autor = ruta ? autor_de_generado(ctx_.data_dir, ruta->filename().string()) : std::nullopt;
        const Necesidades* nec = autor ? reg_.necesidades(autor->comando) : nullptr;
        if (!nec) {
          res.status = 404;
          return;
        }
        int fd = abrir_archivo_de_usuario(ruta->string(), archivos_de_base(ctx_.db ? ctx_.db->path() : ""));
        struct stat info {};
        char cabecera[16] = {};
        if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
            (::pread(fd, cabecera, sizeof cabecera, 0) == static_cast<ssize_t>(sizeof cabecera) &&
             es_sqlite(std::string_view(cabecera, sizeof cabecera)))) {
          if (fd >= 0) ::close(fd);
          res.status = 404;
          return;
        }
        Necesidades necesita = *nec;
        if (necesita.acceso == Acceso::Libre) necesita.acceso = Acceso::Sesion;
        std::optional<Context> propio;
        auto admitido = contexto_admitido(necesita, ctx_, propio);
        if (!admitido) {
          ::close(fd);
          res.status = 403;
          return;
        }
        // A file is the user's it was made for: anyone else signed in at
        // this window learns nothing of it.
        if (!es_de_quien(*autor, (*admitido)->sesion ? (*admitido)->sesion->get() : std::nullopt)) {
          ::close(fd);
          res.status = 404;
          return;
        }
        std::string datos;
        char buf[65536];
        for (;;) {
          ssize_t n = ::read(fd, buf, sizeof buf);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) break;
          datos.append(buf, static_cast<size_t>(n));
        }
        ::close(fd);
        res.set_header("Content-Disposition", disposicion_adjunto(ruta->filename().string()));
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Content-Type", "application/octet-stream");
        res.body = std::move(datos);
      }},

      // The stream is held by the server's watching thread, not by a worker.
      {Ruta::Metodo::Get, "/events", [this](const httplib::Request&, httplib::Response& res) { svr_->abrir_flujo(res); }},

      // The browser's return from a consent page (Google Drive): taken only
      // with the state of a connection the person started here.
      {Ruta::Metodo::Get, std::string(RetornosOAuth::kRuta), [this](const httplib::Request& req, httplib::Response& res) {
        RetornoOAuth r{req.get_param_value("code"), req.get_param_value("error")};
        bool rechazada = r.code.empty();
        bool tomada = ctx_.servicio<RetornosOAuth>().entregar(req.get_param_value("state"), std::move(r));
        res.set_header("Cache-Control", "no-store");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.status = tomada ? 200 : 400;
        const char* titulo = !tomada   ? "Esta autorización no corresponde a una conexión iniciada en Zarquentovila POS"
                             : rechazada ? "Autorización cancelada"
                                         : "Autorización recibida";
        const char* texto = !tomada ? "Vuelva a Zarquentovila POS y pulse de nuevo el botón de conectar."
                            : rechazada
                                ? "No se concedió el acceso. Puede cerrar esta ventana y volver a Zarquentovila POS."
                                : "Puede cerrar esta ventana y volver a Zarquentovila POS.";
        res.set_content(std::string("<!doctype html><html><head><meta charset=\"utf-8\"><title>Zarquentovila POS</title></head>"
                                    "<body style='font-family:sans-serif;text-align:center;padding:60px;'><h2>") +
                            titulo + "</h2><p>" + texto + "</p></body></html>",
                        "text/html; charset=utf-8");
      }},

      {Ruta::Metodo::Get, ".*", [](const httplib::Request& req, httplib::Response& res) {
        std::string path = req.path == "/" ? "/index.html" : req.path;
        const ArchivoEmbebido* f = buscar_archivo(path);
        // Screens are client-side routes: any other path is the application page.
        if (!f) f = buscar_archivo("/index.html");
        if (!f) {
          res.status = 404;
          res.set_content("Interfaz no incluida en esta compilación", "text/plain; charset=utf-8");
          return;
        }
        servir_archivo(*f, req, res);
      }},
  });
}

std::vector<std::pair<std::string, std::string>> UiHost::rutas() const { return svr_->rutas(); }

UiHost::~UiHost() { stop(); }

bool UiHost::allowed_origin(const httplib::Request& req) const {
  std::string host = req.get_header_value("Host");
  std::string origin = req.get_header_value("Origin");
  std::string p = std::to_string(port_);
  bool host_ok = host == "127.0.0.1:" + p || host == "localhost:" + p;
  bool origin_ok = origin.empty() || origin == "http://127.0.0.1:" + p || origin == "http://localhost:" + p;
  return host_ok && origin_ok;
}

int UiHost::bind(int port) {
  auto r = svr_->escuchar("127.0.0.1", port);
  if (!r) {
    error_bind_ = r.error().texto();
    port_ = -1;
  } else {
    port_ = *r;
    ctx_.servicio<RetornosOAuth>().fijar_base("http://127.0.0.1:" + std::to_string(port_));
  }
  return port_;
}

void UiHost::serve() { svr_->servir(); }

void UiHost::serve_in_background() {
  // The socket listens from bind() on: connections made before the thread
  // runs wait in its backlog.
  thread_ = std::thread([this] { serve(); });
}

void UiHost::stop() {
  if (svr_) svr_->detener();
  if (thread_.joinable()) thread_.join();
}

std::string UiHost::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/#k=" + key_; }

void UiHost::emit(const std::string& event, const json& payload) {
  svr_->publicar("event: " + event + "\ndata: " + payload.dump(-1, ' ', false, json::error_handler_t::replace) +
                 "\n\n");
}

}  // namespace pos

#include "platform/ui_host.hpp"

#include <httplib.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/embedded.hpp"
#include "util/credencial.hpp"

namespace pos {

std::string nueva_clave_ui() {
  unsigned char b[16];
  RAND_bytes(b, sizeof b);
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
  if (req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos) {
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

Result<std::filesystem::path> guardar_subida(const std::filesystem::path& data_dir, const std::string& nombre,
                                             const std::string& bytes) {
  std::error_code ec;
  auto dir = data_dir / "tmp" / "subidos";
  std::filesystem::create_directories(dir, ec);
  std::filesystem::permissions(data_dir / "tmp", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);
  auto ruta = dir / (nueva_clave_ui().substr(0, 12) + "-" + nombre_seguro(nombre));
  int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return fail("No se pudo guardar el archivo recibido");
  size_t escrito = 0;
  while (escrito < bytes.size()) {
    auto n = ::write(fd, bytes.data() + escrito, bytes.size() - escrito);
    if (n <= 0) {
      ::close(fd);
      std::filesystem::remove(ruta, ec);
      return fail("No se pudo guardar el archivo recibido");
    }
    escrito += static_cast<size_t>(n);
  }
  ::close(fd);
  return ruta;
}

std::optional<std::filesystem::path> dentro_de(const std::filesystem::path& base, const std::string& ruta) {
  std::error_code ec;
  auto b = std::filesystem::weakly_canonical(base, ec);
  if (ec) return std::nullopt;
  auto r = std::filesystem::weakly_canonical(std::filesystem::path(ruta), ec);
  if (ec || ruta.empty()) return std::nullopt;
  auto rel = r.lexically_relative(b);
  if (rel.empty() || *rel.begin() == "..") return std::nullopt;
  if (!std::filesystem::is_regular_file(r, ec)) return std::nullopt;
  return r;
}

namespace {

void responder_json(httplib::Response& res, const json& body, int status = 200) {
  res.status = status;
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json; charset=utf-8");
}

}  // namespace

UiHost::UiHost(Context& ctx, const CommandRegistry& reg)
    : ctx_(ctx), reg_(reg), svr_(std::make_unique<httplib::Server>()), key_(nueva_clave_ui()) {
  // Commands may wait on outside services; give the pool room for them and
  // for the event streams.
  svr_->new_task_queue = [] { return new httplib::ThreadPool(32); };
  svr_->set_payload_max_length(256ull * 1024 * 1024);
  svr_->set_read_timeout(300, 0);
  svr_->set_write_timeout(300, 0);

  svr_->Post(R"(/ipc/([A-Za-z0-9_]+))", [this](const httplib::Request& req, httplib::Response& res) {
    if (!allowed_origin(req.get_header_value("Host"), req.get_header_value("Origin")) ||
        !iguales_en_tiempo_constante(req.get_header_value("X-Pos-Key"), key_)) {
      responder_json(res, json{{"ok", false}, {"error", "Acceso denegado"}}, 403);
      return;
    }
    std::string name = req.matches[1];
    json payload = json::object();
    if (!req.body.empty()) {
      try {
        payload = rec::parse_json(req.body);
      } catch (const std::exception&) {
        payload = json();  // not an object: every required argument is missing
      }
    }
    auto r = reg_.invoke(ctx_, name, payload);
    if (r) {
      responder_json(res, json{{"ok", true}, {"data", std::move(*r)}});
    } else {
      responder_json(res, json{{"ok", false}, {"error", r.error()}});
    }
  });

  // A file the user picked in the page travels here first; commands that
  // take a file path get the path of this private copy.
  svr_->Post("/subir", [this](const httplib::Request& req, httplib::Response& res) {
    if (!allowed_origin(req.get_header_value("Host"), req.get_header_value("Origin")) ||
        !iguales_en_tiempo_constante(req.get_header_value("X-Pos-Key"), key_)) {
      responder_json(res, json{{"ok", false}, {"error", "Acceso denegado"}}, 403);
      return;
    }
    auto ruta = guardar_subida(ctx_.data_dir, req.get_param_value("nombre"), req.body);
    if (!ruta) {
      responder_json(res, json{{"ok", false}, {"error", ruta.error()}});
      return;
    }
    responder_json(res, json{{"ok", true}, {"data", ruta->string()}});
  });

  // Generated files (PDF, XLSX, CSV) inside the data folder can be downloaded by the page.
  svr_->Get("/archivo", [this](const httplib::Request& req, httplib::Response& res) {
    if (!allowed_origin(req.get_header_value("Host"), req.get_header_value("Origin")) ||
        !iguales_en_tiempo_constante(req.get_param_value("k"), key_)) {
      res.status = 403;
      return;
    }
    auto ruta = dentro_de(ctx_.data_dir, req.get_param_value("ruta"));
    std::ifstream f(ruta ? *ruta : std::filesystem::path(), std::ios::binary);
    if (!ruta || !f) {
      res.status = 404;
      return;
    }
    std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    res.set_header("Content-Disposition", "attachment; filename=\"" + ruta->filename().string() + "\"");
    res.set_content(std::move(data), "application/octet-stream");
  });

  svr_->Get("/events", [this](const httplib::Request& req, httplib::Response& res) {
    if (!allowed_origin(req.get_header_value("Host"), req.get_header_value("Origin")) ||
        !iguales_en_tiempo_constante(req.get_param_value("k"), key_)) {
      res.status = 403;
      return;
    }
    auto sub = std::make_shared<Subscriber>();
    {
      std::lock_guard l(subs_mu_);
      subs_.push_back(sub);
    }
    res.set_header("Cache-Control", "no-cache");
    res.set_chunked_content_provider(
        "text/event-stream",
        [sub](size_t, httplib::DataSink& sink) {
          std::unique_lock l(sub->mu);
          sub->cv.wait_for(l, std::chrono::seconds(15), [&] { return !sub->queue.empty() || sub->closed; });
          if (sub->closed) return false;
          if (sub->queue.empty()) {
            const char* ping = ": ping\n\n";
            return sink.write(ping, std::strlen(ping));
          }
          while (!sub->queue.empty()) {
            auto m = std::move(sub->queue.front());
            sub->queue.pop_front();
            if (!sink.write(m.data(), m.size())) return false;
          }
          return true;
        },
        [this, sub](bool) {
          std::lock_guard l(subs_mu_);
          subs_.remove(sub);
        });
  });

  svr_->Get(".*", [](const httplib::Request& req, httplib::Response& res) {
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
  });
}

UiHost::~UiHost() { stop(); }

bool UiHost::allowed_origin(const std::string& host, const std::string& origin) const {
  std::string p = std::to_string(port_);
  bool host_ok = host == "127.0.0.1:" + p || host == "localhost:" + p;
  bool origin_ok = origin.empty() || origin == "http://127.0.0.1:" + p || origin == "http://localhost:" + p;
  return host_ok && origin_ok;
}

int UiHost::bind(int port) {
  if (port == 0) {
    port_ = svr_->bind_to_any_port("127.0.0.1");
  } else {
    port_ = svr_->bind_to_port("127.0.0.1", port) ? port : -1;
  }
  return port_;
}

void UiHost::serve() { svr_->listen_after_bind(); }

void UiHost::serve_in_background() {
  thread_ = std::thread([this] { serve(); });
  while (!svr_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void UiHost::stop() {
  {
    std::lock_guard l(subs_mu_);
    for (auto& s : subs_) {
      std::lock_guard sl(s->mu);
      s->closed = true;
      s->cv.notify_all();
    }
  }
  if (svr_) svr_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string UiHost::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/#k=" + key_; }

void UiHost::emit(const std::string& event, const json& payload) {
  std::string msg = "event: " + event + "\ndata: " + payload.dump() + "\n\n";
  std::lock_guard l(subs_mu_);
  for (auto& s : subs_) {
    std::lock_guard sl(s->mu);
    s->queue.push_back(msg);
    s->cv.notify_all();
  }
}

}  // namespace pos

/*
 * Finds, checks and installs new releases of the application. consultar fetches a manifest and
 * reports a release only if its version is above this build's; instalar then downloads the file
 * into memory, verifies its minisign signature and renames it over the configured executable. The
 * settings, the pending release and the restart flag live in one EstadoActualizador per Context,
 * guarded by its mutex. Restarting is a separate step: pedir_reinicio sets the flag and asks the
 * application to stop, and reiniciar_proceso replaces the process image.
 */
#include "platform/actualizador.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "records/record.hpp"
#include "util/http_client.hpp"
#include "util/registro.hpp"
#include "util/texto.hpp"

namespace pos {

// ---------------------------------------------------------------- versions and channels

namespace {

// Reads one version piece: "+7" gives 7, while "", "12a" and "4294967296" (one above the 32-bit
// range) give 0.
uint32_t pieza_u32(std::string_view p) {
  if (!p.empty() && p.front() == '+') p.remove_prefix(1);
  if (p.empty()) return 0;
  // Checked up front because from_chars stops quietly at the first character that is not a digit.
  for (char c : p)
    if (c < '0' || c > '9') return 0;
  uint32_t v = 0;
  auto [ptr, ec] = std::from_chars(p.data(), p.data() + p.size(), v);
  if (ec != std::errc() || ptr != p.data() + p.size()) return 0;
  return v;
}

}  // namespace

VersionTriple parsear_version(std::string_view t) {
  while (!t.empty() && t.front() == 'v') t.remove_prefix(1);
  uint32_t partes[3] = {0, 0, 0};
  size_t i = 0, desde = 0;
  // k runs one past the last character so that the end of the text closes a piece too: "2.6" gives
  // {2, 6, 0}. The loop stops after three pieces, so "v2.6.33-rc1" gives {2, 6, 33} and the suffix
  // is ignored.
  for (size_t k = 0; k <= t.size() && i < 3; ++k) {
    if (k == t.size() || t[k] == '.' || t[k] == '-') {
      partes[i++] = pieza_u32(t.substr(desde, k - desde));
      desde = k + 1;
    }
  }
  return {partes[0], partes[1], partes[2]};
}

std::vector<std::string> endpoints_canal(std::string_view canal, std::string_view feed_base) {
  std::string base(feed_base);
  while (!base.empty() && base.back() == '/') base.pop_back();
  // The base has lost its trailing slashes by now, so the joined address has exactly one slash at
  // the seam.
  std::vector<std::string> l{base + "/releases/latest/download/latest.json"};
  if (canal == "beta") l.push_back(base + "/releases/download/beta-channel/latest.json");
  return l;
}

std::string_view plataforma_actual() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
  // On other processors a manifest needs an entry under this very key, else leer_manifiesto fails.
  return "linux-unknown";
#endif
}

Result<Release> leer_manifiesto(std::string_view cuerpo, std::string_view plataforma) {
  // The feed is outside input: the bounded parser keeps a deeply nested reply harmless.
  auto leido = rec::leer_json(cuerpo);
  if (!leido || !leido->is_object()) return fail(TipoError::Invalido, "El manifiesto de actualización no es JSON válido");
  const json& m = *leido;
  // Gives "" for a missing key as well as for a value that is not a string, so the emptiness
  // checks below cover both cases. Notes may stay empty.
  auto texto = [](const json& o, const char* k) -> std::string {
    auto it = o.find(k);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  Release r;
  r.version = texto(m, "version");
  r.notas = texto(m, "notes");
  if (r.version.empty()) return fail(TipoError::Invalido, "El manifiesto de actualización no indica la versión");
  auto pl = m.find("platforms");
  if (pl == m.end() || !pl->is_object() || !pl->contains(std::string(plataforma)) ||
      !(*pl)[std::string(plataforma)].is_object())
    return fail(TipoError::Invalido, "El manifiesto de actualización no tiene una entrega para " + std::string(plataforma));
  // Indexing a const object requires the key to exist, which the contains check above has made
  // certain.
  const json& e = (*pl)[std::string(plataforma)];
  r.url = texto(e, "url");
  r.firma = texto(e, "signature");
  if (r.url.empty()) return fail(TipoError::Invalido, "El manifiesto de actualización no indica la dirección de descarga");
  if (r.firma.empty()) return fail(TipoError::Invalido, "El manifiesto de actualización no trae la firma de la entrega");
  return r;
}

// ---------------------------------------------------------------- minisign

namespace {

std::optional<std::string> base64(std::string_view t) {
  // Decoded bytes never outnumber the Base64 characters, so the text's own length is room enough;
  // resize then cuts the buffer to what was written.
  std::string out(t.size(), '\0');
  size_t len = 0;
  // Blanks and line breaks are skipped. With no end pointer given, any other stray character makes
  // the whole decoding fail instead of yielding a prefix.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), t.data(), t.size(), " \t\r\n",
                        &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  out.resize(len);
  return out;
}

// Splits at line feeds, drops a carriage return at the end and leaves out empty lines. Callers
// index the result by position, so blank lines between the parts of a signature do not shift them.
std::vector<std::string> lineas(std::string_view t) {
  std::vector<std::string> l;
  size_t i = 0;
  while (i <= t.size()) {
    size_t f = t.find('\n', i);
    if (f == std::string_view::npos) f = t.size();
    std::string s(t.substr(i, f - i));
    if (!s.empty() && s.back() == '\r') s.pop_back();
    if (!s.empty()) l.push_back(std::move(s));
    i = f + 1;
  }
  return l;
}

// The text of a minisign file given as itself or in Base64.
std::string texto_minisign(std::string_view dado) {
  // The comment marker tells plain text from Base64. Input with the marker in neither form is
  // returned as given, which lets a bare key line through to leer_clave.
  if (dado.find("untrusted comment:") != std::string_view::npos) return std::string(dado);
  if (auto d = base64(dado); d && d->find("untrusted comment:") != std::string::npos) return *d;
  return std::string(dado);
}

// The decoded key line without its two algorithm letters: the id that signatures repeat, then the
// Ed25519 key.
struct ClavePublica {
  unsigned char id[8];
  unsigned char pk[32];
};

std::optional<ClavePublica> leer_clave(std::string_view dada) {
  std::string t = texto_minisign(dada);
  std::string linea;
  for (auto& l : lineas(t))
    if (!l.starts_with("untrusted comment:")) {
      linea = l;
      break;
    }
  auto b = base64(linea);
  // 42 bytes are 2 algorithm letters, 8 of key id and 32 of key; the copies below rely on this
  // exact size.
  if (!b || b->size() != 42 || (*b)[0] != 'E' || (*b)[1] != 'd') return std::nullopt;
  ClavePublica k;
  std::memcpy(k.id, b->data() + 2, 8);
  std::memcpy(k.pk, b->data() + 10, 32);
  return k;
}

}  // namespace

// Checks run from format to key id to file signature to trusted comment, and the first failure
// ends them. Success means both signatures were made with the given key.
Result<void> verificar_firma_minisign(std::string_view datos, std::string_view firma, std::string_view clave_publica) {
  if (sodium_init() < 0) return fail(TipoError::Interno, "No se pudo iniciar la verificación de firmas");
  auto clave = leer_clave(clave_publica);
  if (!clave) return fail(TipoError::Invalido, "No hay una clave pública válida para verificar actualizaciones");

  auto l = lineas(texto_minisign(firma));
  // The four lines are the untrusted comment, the file signature, the trusted comment and the
  // global signature.
  if (l.size() < 4 || !l[0].starts_with("untrusted comment:") || !l[2].starts_with("trusted comment: "))
    return fail(TipoError::Invalido, "La firma de la actualización no tiene el formato esperado");
  auto sig = base64(l[1]);
  auto global = base64(l[3]);
  // 74 bytes are 2 algorithm letters, 8 of key id and 64 of signature, hence the offsets 2 and 10
  // below; the global signature is 64 bare bytes.
  if (!sig || sig->size() != 74 || !global || global->size() != 64)
    return fail(TipoError::Invalido, "La firma de la actualización no tiene el formato esperado");
  const auto* s = reinterpret_cast<const unsigned char*>(sig->data());
  if (std::memcmp(s + 2, clave->id, 8) != 0)
    return fail(TipoError::Invalido, "La actualización está firmada con otra clave");

  // "ED" signs a BLAKE2b hash of the file, "Ed" the file itself. The letters differ only in case,
  // and the message to verify depends on them.
  bool prehash = (*sig)[0] == 'E' && (*sig)[1] == 'D';
  bool plano = (*sig)[0] == 'E' && (*sig)[1] == 'd';
  if (!prehash && !plano) return fail(TipoError::Invalido, "La firma de la actualización usa un algoritmo desconocido");
  std::string mensaje;
  if (prehash) {
    // The full 64-byte hash is needed: a shorter output length gives a different BLAKE2b hash, not
    // a prefix, and no signature would match.
    unsigned char h[crypto_generichash_BYTES_MAX];
    crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(datos.data()), datos.size(), nullptr, 0);
    mensaje.assign(reinterpret_cast<const char*>(h), sizeof h);
  } else {
    mensaje.assign(datos);
  }
  if (crypto_sign_verify_detached(s + 10, reinterpret_cast<const unsigned char*>(mensaje.data()), mensaje.size(),
                                  clave->pk) != 0)
    return fail(TipoError::Invalido, "La firma de la actualización no es válida");

  // The trusted comment is signed together with the file signature.
  std::string comentario = l[2].substr(std::strlen("trusted comment: "));
  // The signed message is the 64 signature bytes without letters and id, followed by the comment
  // text without its prefix. This ties the comment to this one file signature.
  std::string global_msg(sig->data() + 10, 64);
  global_msg += comentario;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(global_msg.data()), global_msg.size(),
                                  clave->pk) != 0)
    return fail(TipoError::Invalido, "La firma de la actualización no es válida");
  return {};
}

// ---------------------------------------------------------------- installation

namespace {

std::string error_os(const std::string& que, int err) {
  return que + ": " + texto_error_so(err);
}

}  // namespace

// Writes the whole content to a temporary file beside the target and renames it at the end. Until
// then the old executable stays untouched, and each failure after the file's creation removes it.
Result<void> reemplazar_ejecutable(const std::filesystem::path& destino, std::string_view contenido) {
  if (destino.empty()) return fail(TipoError::Invalido, "No se conoce el ejecutable a reemplazar");
  // The same folder means the same file system, which rename needs to swap the name in one step.
  std::string plantilla = (destino.parent_path() / (destino.filename().string() + ".nuevo-XXXXXX")).string();
  // mkstemp writes the chosen name back into plantilla; the later unlink and rename use it.
  int fd = mkstemp(plantilla.data());
  if (fd < 0) return fail(TipoError::Invalido, error_os("No se pudo escribir la actualización", errno));
  auto abortar = [&](const std::string& que) {
    // Saved first, since close and unlink may overwrite errno before the message is built.
    int e = errno;
    close(fd);
    unlink(plantilla.c_str());
    return fail(TipoError::Invalido, error_os(que, e));
  };
  size_t hecho = 0;
  while (hecho < contenido.size()) {
    ssize_t n = write(fd, contenido.data() + hecho, contenido.size() - hecho);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abortar("No se pudo escribir la actualización");
    }
    // write may take fewer bytes than offered, so the loop goes on from the count reached.
    hecho += static_cast<size_t>(n);
  }
  // mkstemp creates the file with mode 0600, which could not be executed.
  if (fchmod(fd, 0755) != 0) return abortar("No se pudo marcar la actualización como ejecutable");
  // Flushed before the rename, so that a crash cannot leave the executable's name on content that
  // never reached the disk.
  if (fsync(fd) != 0) return abortar("No se pudo guardar la actualización");
  close(fd);
  if (std::rename(plantilla.c_str(), destino.c_str()) != 0) {
    int e = errno;
    unlink(plantilla.c_str());
    return fail(TipoError::Invalido, error_os("No se pudo reemplazar el ejecutable", e));
  }
  return {};
}

namespace {

// The updater's state of one running application, a service of its Context.
struct EstadoActualizador {
  std::mutex mu;
  ConfigActualizador config;
  std::optional<Release> pendiente;  // the update found by the last stable check
  // Set by pedir_reinicio and never cleared again.
  bool reinicio = false;
};

EstadoActualizador& estado(const Context& ctx) { return ctx.servicio<EstadoActualizador>(); }

bool url_valida(const std::string& u) {
  return (u.starts_with("http://") || u.starts_with("https://")) && u.find_first_of(" \t\r\n") == std::string::npos &&
         u.size() > u.find("://") + 3;
}

// Asks one manifest address. nullopt: nothing newer than this build.
Result<std::optional<Release>> consultar(const std::string& url) {
  HttpPeticion p;
  p.url = url;
  p.timeout_ms = 30000;
  // The screen puts "No se pudo verificar actualizaciones: " before these;
  // they say what went wrong and what to do.
  auto r = http_request(p);
  if (!r.ok) return fail(TipoError::Invalido, r.error.empty() ? std::string("El servidor no respondió. Vuelva a intentar más tarde.") : r.error);
  // 204 means no update. It is handled before the 2xx range because its empty body would fail as a
  // manifest.
  if (r.estado == 204) return std::optional<Release>{};
  if (r.estado < 200 || r.estado >= 300) return fail(TipoError::Invalido, mensaje_estado_http(r.estado));
  auto rel = leer_manifiesto(r.cuerpo, plataforma_actual());
  if (!rel) return fail(rel.error().con_sufijo(". Vuelva a intentar más tarde; si se repite, avise a soporte."));
  // Compares number by number, so 2.6.9 is older than 2.6.33. An equal version counts as nothing
  // newer, and so does "2.6.33-2", whose suffix is not read.
  if (parsear_version(rel->version) <= parsear_version(kVersionApp)) return std::optional<Release>{};
  return std::optional<Release>(std::move(*rel));
}

struct Descarga {
  std::string datos;
  std::function<void(size_t chunk, curl_off_t total)> al_recibir;
  CURL* curl = nullptr;
};

// libcurl's write callback. Returning anything other than s * n would make curl abort the
// transfer.
size_t escribir_chunk(char* p, size_t s, size_t n, void* u) {
  auto* d = static_cast<Descarga*>(u);
  d->datos.append(p, s * n);
  // curl also reports -1 when the server announces no length.
  curl_off_t total = -1;
  curl_easy_getinfo(d->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
  if (d->al_recibir) d->al_recibir(s * n, total);
  return s * n;
}

// Downloads `url`, calling `al_recibir` for every chunk with the announced total (-1 unknown).
Result<std::string> descargar(const std::string& url, std::function<void(size_t, curl_off_t)> al_recibir) {
  CURL* c = curl_easy_init();
  if (!c) return fail(TipoError::Invalido, "No se pudo iniciar la descarga");
  Descarga d;
  d.curl = c;
  d.al_recibir = std::move(al_recibir);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 15000L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // There is no limit on the total time: a slow download may go on, and only one that stays under
  // 1 byte per second for 60 seconds is ended.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  // Keeps curl from using signals for timeouts, which is unsuitable in a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, escribir_chunk);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &d);
  CURLcode rc = curl_easy_perform(c);
  long estado = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &estado);
  curl_easy_cleanup(c);
  if (rc != CURLE_OK) return fail(TipoError::Invalido, "No se pudo descargar la actualización. " + mensaje_error_red(rc));
  // curl counts a 404 as a completed transfer, so the status decides; otherwise the error page
  // would be returned as the file.
  if (estado < 200 || estado >= 300) return fail(TipoError::Invalido, "No se pudo descargar la actualización. " + mensaje_estado_http(estado));
  return std::move(d.datos);
}

// Download, signature check against the configured key, installation.
Result<void> instalar(EstadoActualizador& e, const Release& rel, const std::string& clave,
                     std::function<void(size_t, curl_off_t)> al_recibir) {
  if (!url_valida(rel.url)) return fail(TipoError::Invalido, "La dirección de descarga de la actualización no es válida");
  auto datos = descargar(rel.url, std::move(al_recibir));
  if (!datos) return fail(datos.error());
  // Nothing is written to disk before this passes, and the bytes verified here are the same ones
  // installed below.
  if (auto v = verificar_firma_minisign(*datos, rel.firma, clave); !v) return fail(v.error());
  std::filesystem::path destino;
  {
    // The lock covers only the copy of the path, so other users of the state do not wait for the
    // download or the disk.
    std::lock_guard l(e.mu);
    destino = e.config.ejecutable;
  }
  return reemplazar_ejecutable(destino, *datos);
}

}  // namespace

bool url_actualizacion_valida(const std::string& url) { return url_valida(url); }

Result<std::optional<Release>> consultar_manifiesto(const std::string& url) { return consultar(url); }

Result<void> instalar_release(const Context& ctx, const Release& rel, const std::string& clave_publica,
                              std::function<void(size_t chunk, int64_t total)> al_recibir) {
  return instalar(estado(ctx), rel, clave_publica, [al_recibir = std::move(al_recibir)](size_t chunk, curl_off_t total) {
    if (al_recibir) al_recibir(chunk, static_cast<int64_t>(total));
  });
}

// Replaces whatever was kept; nullopt clears it.
void guardar_release_pendiente(const Context& ctx, std::optional<Release> rel) {
  auto& e = estado(ctx);
  std::lock_guard l(e.mu);
  e.pendiente = std::move(rel);
}

std::optional<Release> release_pendiente(const Context& ctx) {
  auto& e = estado(ctx);
  std::lock_guard l(e.mu);
  // Returns a copy, so the caller can use it without the lock while another check replaces the
  // original.
  return e.pendiente;
}

bool pedir_reinicio(const Context& ctx) {
  auto& e = estado(ctx);
  std::function<void()> pedir;
  {
    std::lock_guard l(e.mu);
    pedir = e.config.pedir_reinicio;
    if (!pedir) return false;
    // Set before the callback runs, so that the code which sees the application stop already finds
    // the request in reinicio_pedido.
    e.reinicio = true;
  }
  // Called outside the lock: the mutex is not recursive, and a callback that reached
  // reinicio_pedido on this thread would block forever.
  pedir();
  return true;
}

void configurar_actualizador(const Context& ctx, ConfigActualizador c) {
  auto& e = estado(ctx);
  std::lock_guard l(e.mu);
  e.config = std::move(c);
}

// After an installation has renamed a new file over the running one, the cleaned path leads to the
// new file. Empty when the link cannot be read.
std::filesystem::path ruta_ejecutable_actual() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  // A replaced executable reads as "<path> (deleted)": the path is what counts.
  std::string s = p.string();
  constexpr std::string_view borrado = " (deleted)";
  if (s.ends_with(borrado)) s.resize(s.size() - borrado.size());
  return s;
}

bool reinicio_pedido(const Context& ctx) {
  auto& e = estado(ctx);
  std::lock_guard l(e.mu);
  return e.reinicio;
}

void reiniciar_proceso(const std::filesystem::path& ejecutable, char** argv) {
  std::filesystem::path exe = ejecutable;
  if (exe.empty()) exe = ruta_ejecutable_actual();
  // execv discards the stdio buffers, so pending output is written out first.
  std::fflush(nullptr);
  // Sockets, the lock file and database handles must not outlive this image.
  syscall(SYS_close_range, 3u, UINT_MAX, 0u);
  // argv must end with a null pointer. On success execv does not return, so the line below runs
  // only on failure.
  execv(exe.c_str(), argv);
  log_error("{}", error_os("No se pudo reiniciar la aplicación", errno));
}


}  // namespace pos

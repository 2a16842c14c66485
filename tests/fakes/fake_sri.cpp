/*
 * Runs an HTTPS server on loopback that plays scripted answers. The constructor makes a test
 * authority and a server certificate, then starts an accept loop; every accepted connection gets a
 * thread that reads one request, takes the next action from the matching queue, records the
 * request and acts the answer out. The queues, the recorded requests and the release flag are
 * shared between those threads and the test under one mutex, with one condition variable for
 * arrivals and one for releases. Actions must be queued before the client calls. The static
 * builders at the end only produce body text.
 */
#include "fakes/fake_sri.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace pos::test {

namespace {

// Makes the extension from OpenSSL's textual form. The context carries both certificates because
// "hash" and "keyid:always" are computed from them, so the public key of `cert` must be set before
// this is called.
void agregar_extension(X509* cert, X509* emisor, int nid, const char* valor) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, emisor, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
  if (!ext) throw std::runtime_error("extension X509");
  // X509_add_ext stores a copy, so `ext` still has to be freed here; -1 appends it after the
  // others.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A certificate for `clave`, signed by `clave_emisor` (itself when `emisor` is null).
X509* certificado(EVP_PKEY* clave, EVP_PKEY* clave_emisor, X509* emisor, const char* cn, bool es_ca, long serie) {
  X509* x = X509_new();
  // Versions count from zero: 2 means X.509 v3, the first version that allows extensions.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), serie);
  // Starting an hour in the past keeps the certificate valid for a clock that runs slightly
  // behind; it ends 7 * 86400 = 604800 seconds from now.
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 7 * 86400);
  X509_set_pubkey(x, clave);
  X509_NAME* nombre = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(nombre, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
  X509_set_issuer_name(x, emisor ? X509_get_subject_name(emisor) : nombre);
  X509* firmante = emisor ? emisor : x;
  agregar_extension(x, firmante, NID_subject_key_identifier, "hash");
  if (es_ca) {
    agregar_extension(x, firmante, NID_basic_constraints, "critical,CA:TRUE");
    agregar_extension(x, firmante, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    // Copies the issuer's subject key identifier and fails if it has none, so the authority's
    // certificate must be complete before this one is made.
    agregar_extension(x, firmante, NID_authority_key_identifier, "keyid:always");
    agregar_extension(x, firmante, NID_basic_constraints, "critical,CA:FALSE");
    agregar_extension(x, firmante, NID_key_usage, "critical,digitalSignature");
    agregar_extension(x, firmante, NID_ext_key_usage, "serverAuth");
    // A client checks the host of the URL against this entry. url() gives a numeric address, which
    // needs an IP entry; a DNS entry would not match.
    agregar_extension(x, firmante, NID_subject_alt_name, "IP:127.0.0.1");
  }
  // Signing comes last because the signature covers every field and extension set above. The
  // caller owns the result and frees it.
  X509_sign(x, clave_emisor, EVP_sha256());
  return x;
}

// Gives the reason phrase for the status line and for the HTML title. A code outside the list
// still makes a well-formed line: 404 becomes "404 Status".
std::string frase(int estado) {
  switch (estado) {
    case 200: return "OK";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
  }
}

std::string a_minusculas(std::string s) {
  // The unsigned char parameter keeps bytes above 127 from reaching std::tolower as negative
  // values, which would be undefined behaviour.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Repeats SSL_write until the whole text is handed over, moving on by what each call accepted.
// Returns false at the first failure, such as a client that has gone; an empty text succeeds at
// once.
bool escribir_todo(SSL* ssl, const std::string& s) {
  std::size_t hecho = 0;
  while (hecho < s.size()) {
    int n = SSL_write(ssl, s.data() + hecho, static_cast<int>(s.size() - hecho));
    if (n <= 0) return false;
    hecho += static_cast<std::size_t>(n);
  }
  return true;
}

// `cuerpo` goes in unescaped, so it must already be well-formed XML. Besides soap, ns2 is the only
// prefix declared here.
std::string envolver(const std::string& servicio, const std::string& ns, const std::string& cuerpo) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope "
         "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><ns2:" +
         servicio + " xmlns:ns2=\"" + ns + "\">" + cuerpo + "</ns2:" + servicio + "></soap:Body></soap:Envelope>";
}

// <p:tag>v</p:tag> with the prefix when there is one.
std::string el(const std::string& prefijo, const std::string& tag, const std::string& v) {
  // With "ns2", "estado" and "RECIBIDA" this gives <ns2:estado>RECIBIDA</ns2:estado>; with an
  // empty prefix the tag is plain <estado>. The value is not escaped, which lets calls be nested.
  std::string t = prefijo.empty() ? tag : prefijo + ":" + tag;
  return "<" + t + ">" + v + "</" + t + ">";
}

}  // namespace

AccionSri AccionSri::responder(std::string cuerpo, int estado, std::string content_type) {
  AccionSri a;
  a.tipo = Tipo::Responder;
  a.estado = estado;
  a.content_type = std::move(content_type);
  a.cuerpo = std::move(cuerpo);
  return a;
}

AccionSri AccionSri::basura() {
  std::string cuerpo = "\x1f\x8b\x08garbled <<estado>RECIBIDA? %%";
  // The zero byte is pushed by itself because a literal converted to std::string ends at its first
  // zero. The length sent later counts it and what follows.
  cuerpo.push_back('\0');
  cuerpo += "\xff\r\n} ] > not soap";
  return responder(std::move(cuerpo));
}

AccionSri AccionSri::pagina_html(int estado) {
  const std::string titulo = std::to_string(estado) + " " + frase(estado);
  return responder("<!DOCTYPE html>\n<html><head><title>" + titulo + "</title></head><body><center><h1>" + titulo +
                       "</h1></center><hr><center>nginx</center></body></html>\n",
                   estado, "text/html");
}

std::optional<std::string> PeticionSri::cabecera(const std::string& nombre) const {
  // Stored names are already in lower case, so only the one asked for is converted. With a
  // repeated header the first value wins.
  for (const auto& [k, v] : cabeceras)
    if (k == a_minusculas(nombre)) return v;
  return std::nullopt;
}

// The accept thread is started last, since it and the connection threads use `ctx_` and `escucha_`
// without a lock.
FakeSri::FakeSri() {
  // A client that hangs up must not end the test process.
  ::signal(SIGPIPE, SIG_IGN);
  // mkdtemp writes the chosen name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char plantilla[] = "/tmp/fake-sri-XXXXXX";
  if (!::mkdtemp(plantilla)) throw std::runtime_error("mkdtemp");
  dir_ = plantilla;

  EVP_PKEY* clave_ca = EVP_EC_gen("P-256");
  EVP_PKEY* clave = EVP_EC_gen("P-256");
  // The authority signs itself; the server certificate below is signed with the authority's key,
  // so a client that trusts ca.pem accepts it.
  X509* ca = certificado(clave_ca, clave_ca, nullptr, "Autoridad de pruebas", true, 1);
  X509* cert = certificado(clave, clave_ca, ca, "127.0.0.1", false, 2);
  archivo_ca_ = (dir_ / "ca.pem").string();
  FILE* f = std::fopen(archivo_ca_.c_str(), "w");
  PEM_write_X509(f, ca);
  std::fclose(f);

  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate(ctx, cert);
  SSL_CTX_use_PrivateKey(ctx, clave);
  ctx_ = ctx;
  // The context keeps its own references to the certificate and key, so these local ones can be
  // released.
  X509_free(cert);
  X509_free(ca);
  EVP_PKEY_free(clave);
  EVP_PKEY_free(clave_ca);

  escucha_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in dir{};
  dir.sin_family = AF_INET;
  dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname below reads back which one it was.
  dir.sin_port = 0;
  if (::bind(escucha_, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0 || ::listen(escucha_, 16) != 0)
    throw std::runtime_error("fake SRI: bind");
  socklen_t n = sizeof dir;
  ::getsockname(escucha_, reinterpret_cast<sockaddr*>(&dir), &n);
  puerto_ = ntohs(dir.sin_port);
  hilo_ = std::thread([this] { servir(); });
}

// The order matters. The accept thread is joined first so that `conexiones_` can no longer grow,
// then the connections, and only then are the socket and the TLS context they used released.
FakeSri::~FakeSri() {
  parar_ = true;
  if (hilo_.joinable()) hilo_.join();
  for (auto& h : conexiones_) h.join();
  ::close(escucha_);
  SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string FakeSri::url() const { return "https://127.0.0.1:" + std::to_string(puerto_); }

void FakeSri::recepcion(AccionSri a) {
  std::lock_guard l(mu_);
  recepcion_.push_back(std::move(a));
}
void FakeSri::autorizacion(AccionSri a) {
  std::lock_guard l(mu_);
  autorizacion_.push_back(std::move(a));
}
// Queues `veces` copies; zero or less adds nothing. The single-action overload takes the mutex for
// each copy, so the caller must not hold it.
void FakeSri::recepcion(AccionSri a, int veces) {
  for (int i = 0; i < veces; ++i) recepcion(a);
}
void FakeSri::autorizacion(AccionSri a, int veces) {
  for (int i = 0; i < veces; ++i) autorizacion(a);
}

// Only requests that check the flag from now on are held; an answer already released is not called
// back.
void FakeSri::retener_otra_vez() {
  std::lock_guard l(mu_);
  soltado_ = false;
}

// Later requests get the unscripted 500 reply until something is queued again. An action a
// connection has already taken is still played.
void FakeSri::olvidar_guion() {
  std::lock_guard l(mu_);
  recepcion_.clear();
  autorizacion_.clear();
}

void FakeSri::soltar() {
  {
    // The flag changes under the mutex so that a waiter cannot miss the change between testing it
    // and going to sleep.
    std::lock_guard l(mu_);
    soltado_ = true;
  }
  soltado_cv_.notify_all();
}

std::vector<PeticionSri> FakeSri::peticiones() const {
  std::lock_guard l(mu_);
  return peticiones_;
}

// Compares the whole request target, so a query string makes a different route: "/a?wsdl" is not
// counted under "/a".
std::size_t FakeSri::contar_a(const std::string& ruta) const {
  return static_cast<std::size_t>(
      std::count_if(peticiones_.begin(), peticiones_.end(), [&](const auto& p) { return p.ruta == ruta; }));
}

std::size_t FakeSri::peticiones_a(const std::string& ruta) const {
  std::lock_guard l(mu_);
  return contar_a(ruta);
}

// `n` is a total since the server started, not since the call: after two requests, waiting for
// another one means passing 3. Requests already recorded satisfy it at once.
bool FakeSri::esperar_peticiones(const std::string& ruta, std::size_t n) const {
  std::unique_lock l(mu_);
  return llegada_cv_.wait_for(l, std::chrono::seconds(60), [&] { return contar_a(ruta) >= n; });
}

void FakeSri::servir() {
  while (!parar_) {
    pollfd p{escucha_, POLLIN, 0};
    // The 20 ms limit lets the loop notice `parar_`; a plain accept could block until another
    // client came.
    if (::poll(&p, 1, 20) <= 0) continue;
    int fd = ::accept4(escucha_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Five seconds bound each socket read and write, so a silent client does not hold its thread,
    // and the join in the destructor, for ever.
    timeval espera{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &espera, sizeof espera);
    // No lock is needed on `conexiones_`: only this thread adds to it, and the destructor reads it
    // after joining this thread.
    conexiones_.emplace_back([this, fd] {
      atender(fd);
      ::close(fd);
    });
  }
}

// Serves one request on `fd`, which the calling thread closes afterwards; SSL_free does not close
// it.
void FakeSri::atender(int fd) {
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
  SSL_set_fd(ssl, fd);
  // A failed handshake, as when the client rejects the certificate, leaves no recorded request and
  // uses up no scripted action.
  if (SSL_accept(ssl) <= 0) {
    SSL_free(ssl);
    ERR_clear_error();
    return;
  }
  std::string datos;
  char buf[16384];
  std::size_t fin_cabeceras = std::string::npos;
  // One read may bring part of the headers, or all of them and the start of the body, so data
  // accumulates until the blank line appears.
  while ((fin_cabeceras = datos.find("\r\n\r\n")) == std::string::npos) {
    int n = SSL_read(ssl, buf, sizeof buf);
    if (n <= 0) {
      SSL_free(ssl);
      return;
    }
    datos.append(buf, static_cast<std::size_t>(n));
  }
  PeticionSri pet;
  std::size_t fin_linea = datos.find("\r\n");
  std::string linea = datos.substr(0, fin_linea);
  // The target lies between the first and last space: "POST /a HTTP/1.1" gives "POST" and "/a".
  auto e1 = linea.find(' '), e2 = linea.rfind(' ');
  pet.metodo = linea.substr(0, e1);
  pet.ruta = linea.substr(e1 + 1, e2 - e1 - 1);
  std::size_t largo = 0;
  // Each pass takes one line and jumps past its line break. The last header ends exactly at
  // `fin_cabeceras`, so the next `i` is two beyond it and the loop stops.
  for (std::size_t i = fin_linea + 2; i < fin_cabeceras;) {
    std::size_t f = datos.find("\r\n", i);
    std::string h = datos.substr(i, f - i);
    auto dp = h.find(':');
    std::string k = a_minusculas(h.substr(0, dp));
    std::string v = h.substr(h.find_first_not_of(' ', dp + 1));
    if (k == "content-length") largo = std::stoul(v);
    pet.cabeceras.emplace_back(k, v);
    i = f + 2;
  }
  // A client that sends Expect may hold its body back until this interim reply, and the read loop
  // below would then wait for it.
  if (pet.cabecera("expect") && a_minusculas(*pet.cabecera("expect")) == "100-continue")
    escribir_todo(ssl, "HTTP/1.1 100 Continue\r\n\r\n");
  pet.cuerpo = datos.substr(fin_cabeceras + 4);
  // Bytes that came along with the headers count towards Content-Length. Without that header
  // `largo` is 0 and nothing more is read; if the client stops early, the part received is kept.
  while (pet.cuerpo.size() < largo) {
    int n = SSL_read(ssl, buf, sizeof buf);
    if (n <= 0) break;
    pet.cuerpo.append(buf, static_cast<std::size_t>(n));
  }

  AccionSri accion = AccionSri::responder("sin respuesta programada", 500, "text/plain");
  {
    std::lock_guard l(mu_);
    // Any route without "Recepcion", matched by case, draws from the authorisation queue. Taking
    // the action and recording the request under one lock keeps both in the same order.
    auto& cola = pet.ruta.find("Recepcion") != std::string::npos ? recepcion_ : autorizacion_;
    if (!cola.empty()) {
      accion = std::move(cola.front());
      cola.pop_front();
    }
    peticiones_.push_back(pet);
  }
  // Arrival is announced before any answer is sent, so a test can wait for a held request and then
  // release it.
  llegada_cv_.notify_all();

  // Waiting gives up the mutex, so other connections go on. The short timeout is what notices
  // `parar_`, as the destructor does not notify; the answer is then sent as if released.
  if (accion.tipo == AccionSri::Tipo::Retener) {
    std::unique_lock l(mu_);
    while (!soltado_ && !parar_) soltado_cv_.wait_for(l, std::chrono::milliseconds(20));
    accion.tipo = AccionSri::Tipo::Responder;
  }
  switch (accion.tipo) {
    case AccionSri::Tipo::Retener:
    case AccionSri::Tipo::Responder: {
      std::string r = "HTTP/1.1 " + std::to_string(accion.estado) + " " + frase(accion.estado) +
                      "\r\nContent-Type: " + accion.content_type +
                      "\r\nContent-Length: " + std::to_string(accion.cuerpo.size()) + "\r\nConnection: close\r\n\r\n" +
                      accion.cuerpo;
      escribir_todo(ssl, r);
      SSL_shutdown(ssl);
      break;
    }
    case AccionSri::Tipo::CuerpoCortado:
      // Announces 5000 bytes, sends only the opening tags and ends without a TLS shutdown, so the
      // client sees a body cut short.
      escribir_todo(ssl, "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 5000\r\n"
                         "Connection: close\r\n\r\n<soap:Envelope><soap:Body>");
      break;
    case AccionSri::Tipo::Cortar:
      break;
    case AccionSri::Tipo::Demorar:
      // Holds the connection until the client gives up and closes it.
      while (!parar_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) {
          char c;
          // Peeking detects a closed socket without taking bytes that the TLS layer still has to
          // decode.
          if (::recv(fd, &c, 1, MSG_PEEK) <= 0) break;
          if (SSL_read(ssl, buf, sizeof buf) <= 0) break;
        }
      }
      break;
  }
  SSL_free(ssl);
  ERR_clear_error();
}

std::string FakeSri::respuesta_recepcion(const std::string& estado, const std::string& prefijo) {
  return envolver("validarComprobanteResponse", "http://ec.gob.sri.ws.recepcion",
                  el(prefijo, "RespuestaRecepcionComprobante", el(prefijo, "estado", estado) + "<comprobantes/>"));
}

std::string FakeSri::respuesta_devuelta(const std::string& identificador, const std::string& mensaje,
                                        const std::string& informacion, const std::string& prefijo) {
  // The tag "mensaje" appears at two levels: this inner one holds the text, and the outer one
  // added below groups all the fields of one message.
  std::string m = el(prefijo, "identificador", identificador) + el(prefijo, "mensaje", mensaje);
  // Empty additional information leaves the element out altogether instead of sending it empty.
  if (!informacion.empty()) m += el(prefijo, "informacionAdicional", informacion);
  m += el(prefijo, "tipo", "ERROR");
  std::string comprobante = el(prefijo, "claveAcceso", "0") + el(prefijo, "mensajes", el(prefijo, "mensaje", m));
  return envolver("validarComprobanteResponse", "http://ec.gob.sri.ws.recepcion",
                  el(prefijo, "RespuestaRecepcionComprobante",
                     el(prefijo, "estado", "DEVUELTA") +
                         el(prefijo, "comprobantes", el(prefijo, "comprobante", comprobante))));
}

// `mensajes` must be ready-made XML, as it is placed inside its element unchanged. An empty number
// or date drops that element, and empty messages become a bare <mensajes/>.
std::string FakeSri::respuesta_autorizacion(const std::string& estado, const std::string& numero,
                                            const std::string& fecha, const std::string& mensajes,
                                            const std::string& prefijo) {
  std::string a = el(prefijo, "estado", estado);
  if (!numero.empty()) a += el(prefijo, "numeroAutorizacion", numero);
  if (!fecha.empty()) a += el(prefijo, "fechaAutorizacion", fecha);
  a += el(prefijo, "ambiente", "PRUEBAS");
  // CDATA makes the document travel as text, so the client's parser does not see its tags as part
  // of the reply.
  a += el(prefijo, "comprobante", "<![CDATA[<factura id=\"comprobante\"></factura>]]>");
  a += mensajes.empty() ? "<mensajes/>" : el(prefijo, "mensajes", mensajes);
  return envolver("autorizacionComprobanteResponse", "http://ec.gob.sri.ws.autorizacion",
                  el(prefijo, "RespuestaAutorizacionComprobante",
                     el(prefijo, "claveAccesoConsultada", "0") + el(prefijo, "numeroComprobantes", "1") +
                         el(prefijo, "autorizaciones", el(prefijo, "autorizacion", a))));
}

// The answer is an ordinary envelope with a count of 0 and an empty list, not a fault, so a client
// has to look at the content to tell.
std::string FakeSri::respuesta_clave_desconocida(const std::string& clave, const std::string& prefijo) {
  return envolver("autorizacionComprobanteResponse", "http://ec.gob.sri.ws.autorizacion",
                  el(prefijo, "RespuestaAutorizacionComprobante",
                     el(prefijo, "claveAccesoConsultada", clave) + el(prefijo, "numeroComprobantes", "0") +
                         "<autorizaciones/>"));
}

std::string FakeSri::respuesta_fallo_soap(const std::string& codigo, const std::string& texto) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope "
         "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault><faultcode>" +
         codigo + "</faultcode><faultstring>" + texto + "</faultstring></soap:Fault></soap:Body></soap:Envelope>";
}

}  // namespace pos::test

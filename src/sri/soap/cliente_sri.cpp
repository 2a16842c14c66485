/*
 * Sends signed documents to the SRI over SOAP, asks for their authorisation and turns the replies
 * into a RespuestaSri. Sending has two steps: reception, tried up to three times, and then
 * repeated authorisation queries by access key; the separate query function asks just once. Both
 * go through post_soap and respuesta_definitiva and log their progress. Once a document may have
 * reached the authority, sending ends in "EN_PROCESO" rather than in a failure, because the same
 * key must be queried before anything is sent again. The versions that are not tasks pass their
 * arguments to the tasks and return the result.
 */
#include "sri/soap/cliente_sri.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

#include "app/ajustes.hpp"
#include "platform/data_dir.hpp"
#include "sri/soap/bitacora.hpp"
#include "sri/soap/lector_respuesta.hpp"
#include "util/http_client.hpp"
#include "util/imagen.hpp"
#include "util/etiquetas_codigo.hpp"

namespace pos {

namespace {

// An answer of the SRI as the log keeps it: whole only with the detailed log
// on (an authorisation carries the document and its customer), else its size.
std::string cuerpo_para_log(const ServiciosSri& s, std::string_view titulo, std::string_view cuerpo) {
  if (s.log_detallado) return std::string(titulo) + ":\n" + std::string(cuerpo);
  return std::string(titulo) + ": " + std::to_string(cuerpo.size()) + " bytes";
}

// Stops inside the xmlns:ec attribute: each envelope builder appends its namespace and then the
// closing quote and bracket.
constexpr const char* kSobreInicio =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope "
    "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ec=\"";
constexpr const char* kNsRecepcion = "http://ec.gob.sri.ws.recepcion";
constexpr const char* kNsAutorizacion = "http://ec.gob.sri.ws.autorizacion";

// Seconds to wait before each reception try, indexed by try number minus one. Its three entries
// must match the limit of the sending loop; together the waits add at most 8 seconds.
constexpr int kEsperasRecepcion[] = {0, 3, 5};

// The signed XML travels as base64, so its own markup cannot mix with the envelope's and its
// signed bytes are carried unchanged.
std::string sobre_recepcion(std::string_view xml_firmado) {
  std::string s = kSobreInicio;
  s += kNsRecepcion;
  s += "\"><soapenv:Header/><soapenv:Body><ec:validarComprobante><xml>";
  s += codificar_base64(xml_firmado);
  s += "</xml></ec:validarComprobante></soapenv:Body></soapenv:Envelope>";
  return s;
}

std::string sobre_autorizacion(std::string_view clave) {
  std::string s = kSobreInicio;
  s += kNsAutorizacion;
  s += "\"><soapenv:Header/><soapenv:Body><ec:autorizacionComprobante><claveAccesoComprobante>";
  s += clave;
  s += "</claveAccesoComprobante></ec:autorizacionComprobante></soapenv:Body></soapenv:Envelope>";
  return s;
}

// The environment comes as a word or as a digit. Any value other than these two, an empty one
// included, selects the test address.
bool es_produccion(std::string_view ambiente) { return ambiente == "produccion" || ambiente == "2"; }

// Returns a reference into `s`, which has to outlive it; the tasks hold their own copy of `s` for
// their whole run.
const std::string& base_de(const ServiciosSri& s, std::string_view ambiente) {
  return es_produccion(ambiente) ? s.url_produccion : s.url_pruebas;
}

// Only HTTPS: the document and the authority's answers travel over a checked
// connection or not at all.
std::optional<std::string> error_cliente(const std::string& base) {
  if (base.rfind("https://", 0) != 0) return "la direccion del SRI no usa HTTPS: " + base;
  return std::nullopt;
}

Tarea<HttpRespuesta> post_soap(const ServiciosSri& s, const std::string& url, const std::string& sobre,
                               std::chrono::milliseconds limite) {
  HttpPeticion p;
  p.metodo = "POST";
  p.url = url;
  p.cabeceras = {{"Content-Type", "text/xml; charset=utf-8"}};
  // The envelope is copied into the request, so the caller can send the same one again on the next
  // try.
  p.cuerpo = sobre;
  p.timeout_ms = static_cast<long>(limite.count());
  // Connecting may use up the whole time limit, since both limits are the same.
  p.timeout_conexion_ms = p.timeout_ms;
  p.archivo_ca = s.archivo_ca;
  return http_request_tarea(std::move(p));
}

std::string_view frase_estado(long c) {
  switch (c) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "<unknown status code>";
  }
}

std::string estado_http(long c) { return std::to_string(c) + " " + std::string(frase_estado(c)); }

// An optional text as the log shows it: None, or Some("...") with quotes,
// backslashes and control characters escaped.
std::string depuracion(const std::optional<std::string>& v) {
  // A missing value and an empty one stay distinguishable in the log: None against Some("").
  if (!v) return "None";
  std::string s = "Some(\"";
  // Read as unsigned char so that UTF-8 bytes from 0x80 up do not turn negative and pass for
  // control characters; they are copied as they are.
  for (unsigned char c : *v) {
    switch (c) {
      case '"': s += "\\\""; break;
      case '\\': s += "\\\\"; break;
      case '\n': s += "\\n"; break;
      case '\r': s += "\\r"; break;
      case '\t': s += "\\t"; break;
      case '\0': s += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          s += buf;
        } else {
          s.push_back(static_cast<char>(c));
        }
    }
  }
  return s + "\")";
}

// A value of the reply as the user reads it: markup and entities resolved.
std::optional<std::string> legible(std::string_view cuerpo, std::string_view nombre) {
  // Nothing means that the tag is missing; a tag that is present but empty gives whatever
  // texto_legible_sri makes of it, and callers treat the two cases differently.
  auto v = extraer_valor_tag_xml(cuerpo, nombre);
  if (!v) return std::nullopt;
  return texto_legible_sri(*v, nombre);
}

RespuestaSri autorizada(std::string_view clave, std::optional<std::string> numero, std::optional<std::string> fecha) {
  return {true, "AUTORIZADO", std::string(clave), std::move(numero), std::move(fecha), "Factura autorizada correctamente"};
}

// The message of a rejection: <mensaje> when present (even empty), else
// <informacionAdicional>, else the fallback.
std::string mensaje_rechazo(std::string_view cuerpo, std::string_view por_defecto) {
  if (auto m = legible(cuerpo, "mensaje")) return *m;
  if (auto i = legible(cuerpo, "informacionAdicional")) return *i;
  return std::string(por_defecto);
}

RespuestaSri pendiente(std::string_view clave, std::string mensaje) {
  // `autorizado` is false here as in a rejection, so only the state "EN_PROCESO" tells a pending
  // document from a refused one.
  return {false, "EN_PROCESO", std::string(clave), std::nullopt, std::nullopt, std::move(mensaje)};
}

// The answer a reply of the authorization service settles: authorized, or
// rejected with the authority's message (`por_defecto` when it gives none);
// nothing while the document is still being processed.
std::optional<RespuestaSri> respuesta_definitiva(std::string_view cuerpo, const std::string& estado,
                                                 std::string_view clave, std::string_view por_defecto) {
  if (estado == "AUTORIZADO")
    return autorizada(clave, extraer_valor_tag_xml(cuerpo, "numeroAutorizacion"),
                      extraer_valor_tag_xml(cuerpo, "fechaAutorizacion"));
  // The authority's own state is passed on unchanged, so the caller can still tell "RECHAZADO"
  // from "NO AUTORIZADO".
  if (estado == "RECHAZADO" || estado == "NO AUTORIZADO")
    return RespuestaSri{false, estado, std::string(clave), std::nullopt, std::nullopt,
                        mensaje_rechazo(cuerpo, por_defecto)};
  return std::nullopt;
}

// The reason of a SOAP fault reply (its faultstring, else its faultcode),
// or nothing when the reply is no fault.
std::optional<std::string> fallo_soap(std::string_view cuerpo) {
  if (!extraer_valor_tag_xml(cuerpo, "Fault")) return std::nullopt;
  // An empty faultstring counts as missing and gives way to faultcode. A fault with neither still
  // returns a text, because callers read an empty optional as no fault at all.
  if (auto t = legible(cuerpo, "faultstring"); t && !t->empty()) return *t;
  if (auto c = legible(cuerpo, "faultcode"); c && !c->empty()) return *c;
  return std::string("sin detalle");
}

// Whether a reception reply is the service's answer about the document: a
// RespuestaRecepcionComprobante whose estado is RECIBIDA or DEVUELTA. Anything
// else (an error page of a proxy, a SOAP fault, text that is no SOAP at all)
// says nothing about whether the document arrived.
bool respuesta_recepcion_legible(std::string_view cuerpo) {
  if (!extraer_valor_tag_xml(cuerpo, "RespuestaRecepcionComprobante")) return false;
  // A reply without estado gives an empty optional, which equals neither word, so it counts as
  // unreadable.
  const auto estado = extraer_valor_tag_xml(cuerpo, "estado");
  return estado == "RECIBIDA" || estado == "DEVUELTA";
}

// What the log keeps of a reply that could not be read: its start.
std::string inicio_de(std::string_view cuerpo) {
  constexpr std::size_t kMaximo = 2000;
  // A body of 2000 bytes or fewer is kept whole; a longer one is cut there and followed by its
  // full size.
  if (cuerpo.size() <= kMaximo) return std::string(cuerpo);
  return std::string(cuerpo.substr(0, kMaximo)) + "... (" + std::to_string(cuerpo.size()) + " bytes)";
}

// True for an authorisation reply that lists no document: the authority does
// not know the key.
bool sin_comprobantes(std::string_view cuerpo) {
  // The authorisation element is required first, so that an error page, which has no documents
  // either, is not taken for an unknown key.
  if (!extraer_valor_tag_xml(cuerpo, "RespuestaAutorizacionComprobante")) return false;
  // Either sign is enough: a count of "0", or no autorizacion element in the reply.
  return extraer_valor_tag_xml(cuerpo, "numeroComprobantes") == "0" || !extraer_valor_tag_xml(cuerpo, "autorizacion");
}

}  // namespace

void programar_espera_sri(const ServiciosSri& s, int segundos, std::function<void()> seguir) {
  // A wait function set in `s` replaces the timer. The continuation is moved into just one of the
  // two.
  if (s.esperar)
    s.esperar(std::chrono::seconds(segundos), std::move(seguir));
  else
    al_cabo_de(std::chrono::seconds(segundos), std::move(seguir));
}

ServiciosSri servicios_sri_de_config(Conn& c, const std::filesystem::path& carpeta_log) {
  ServiciosSri s;
  // An empty address setting leaves the one ServiciosSri starts with; the certificate file and the
  // log detail are taken as they come.
  if (auto v = ajustes::sri_url_pruebas(c); !v.empty()) s.url_pruebas = v;
  if (auto v = ajustes::sri_url_produccion(c); !v.empty()) s.url_produccion = v;
  s.archivo_ca = ajustes::sri_ca_archivo(c);
  s.carpeta_log = carpeta_log;
  s.log_detallado = ajustes::sri_log_detallado(c);
  return s;
}

// The parameters are taken by value because the task is suspended during waits and requests; views
// or references could outlive the caller's data by the time it resumes.
Tarea<Result<RespuestaSri>> enviar_comprobante_sri_tarea(ServiciosSri s, std::string xml_firmado, std::string clave,
                                                        std::string ambiente, bool reenvio) {
  const auto carpeta_log = s.carpeta_log.empty() ? carpeta_datos() : s.carpeta_log;
  auto log = [&](std::string_view m) { escribir_log_sri(carpeta_log, m); };

  log("========== INICIO EMISION SRI ==========");
  log("Clave acceso: " + std::string(clave));
  log("Ambiente: " + std::string(ambiente));
  log("XML firmado longitud: " + std::to_string(xml_firmado.size()) + " bytes");
  const std::string& base = base_de(s, ambiente);
  // Checked before any request is made, so this can be a plain failure: the document has not left.
  if (auto e = error_cliente(base)) co_return fail(TipoError::Invalido, "Error creando cliente HTTP: " + *e);

  // Built once and reused, so every try sends the same bytes under the same access key.
  const std::string sobre = sobre_recepcion(xml_firmado);
  const std::string url_recepcion = base + kSriRutaRecepcion;
  log("PASO 1: Enviando a recepcion: " + url_recepcion);

  // Whether the document may already be with the authority: a request that
  // went out whole and whose answer was lost or could not be read.
  bool posible_entrega = false;
  bool respuesta_ilegible = false;  // the last try was answered, with something unreadable
  std::string ultimo_error;
  std::optional<std::string> cuerpo;
  // Only a readable answer fills `cuerpo` and ends the loop early; after three tries without one
  // it is still empty.
  for (int n = 1; n <= 3 && !cuerpo; ++n) {
    if (int espera = kEsperasRecepcion[n - 1]; espera > 0) {
      log("Reintentando recepcion (intento " + std::to_string(n) + "/3) en " + std::to_string(espera) + "s...");
      co_await esperar_sri(s, espera);
    }
    auto r = co_await post_soap(s, url_recepcion, sobre, s.limite_envio);
    // No answer began, so peticion_enviada alone tells whether the document may have arrived. The
    // flag is never cleared: if try 1 went out whole and lost its answer, and tries 2 and 3 could
    // not connect, the result is still pending.
    if (!r.ok && !r.respuesta_iniciada) {
      ultimo_error = "Error al enviar al SRI (recepción): " + r.error;
      log(ultimo_error);
      posible_entrega = posible_entrega || r.peticion_enviada;
      continue;
    }
    log("Respuesta HTTP recepcion: " + estado_http(r.respuesta_iniciada ? r.estado : 0));
    // The answer began and then broke off. Someone had taken the request, so delivery is possible
    // even though the body is lost.
    if (!r.ok) {
      ultimo_error = "Error al leer la respuesta de recepción del SRI: " + r.error;
      log(ultimo_error);
      posible_entrega = true;
      respuesta_ilegible = false;
      continue;
    }
    // The request reached someone who answered, but not with the service's
    // answer: the document may have been received all the same.
    if (!respuesta_recepcion_legible(r.cuerpo)) {
      // The body decides here, not the HTTP status: a readable RECIBIDA or DEVUELTA is accepted
      // with any status. A fault with status 500 gives "HTTP 500 Internal Server Error, fallo
      // SOAP: " and its reason.
      std::string detalle = "HTTP " + estado_http(r.estado);
      if (auto f = fallo_soap(r.cuerpo)) detalle += ", fallo SOAP: " + *f;
      ultimo_error = "Respuesta ilegible del SRI (recepción): " + detalle;
      log(ultimo_error);
      log(cuerpo_para_log(s, "Body recepcion ilegible", inicio_de(r.cuerpo)));
      posible_entrega = true;
      respuesta_ilegible = true;
      continue;
    }
    cuerpo = std::move(r.cuerpo);
  }
  if (!cuerpo) {
    // Failure is reported only when no try can have delivered the document. With any doubt the
    // answer is pending, since a caller told of a failure could issue it again.
    if (!posible_entrega) co_return fail(TipoError::Invalido, ultimo_error);
    log("RECEPCION INCIERTA: el envio salio completo y no hubo respuesta legible; queda PENDIENTE");
    const std::string que_paso = respuesta_ilegible ? "La respuesta del SRI no se pudo leer después de enviar el "
                                                      "comprobante ("
                                                    : "No se obtuvo respuesta del SRI después de enviar el "
                                                      "comprobante (";
    co_return pendiente(clave, que_paso + ultimo_error +
                                "); puede haberlo recibido. Quedo pendiente: se consultara con la misma clave de "
                                "acceso antes de reenviarlo.");
  }

  log(cuerpo_para_log(s, "Body recepcion completo", *cuerpo));
  const std::string estado = extraer_valor_tag_xml(*cuerpo, "estado").value_or("");
  log("Estado recepcion: '" + estado + "'");
  // The loop lets through only RECIBIDA and DEVUELTA, so this branch handles a returned document.
  if (estado != "RECIBIDA") {
    const std::string identificador = extraer_valor_tag_xml(*cuerpo, "identificador").value_or("");
    // 70: the key is being processed. 43 (key already registered) right after
    // a try whose answer was lost, or on a resend, is that earlier try having
    // arrived.
    bool ya_recibido = identificador == "70" || (identificador == "43" && (posible_entrega || reenvio));
    // A document that had already arrived falls through to the authorisation step, and that step's
    // answer decides its fate.
    if (!ya_recibido) {
      // Joins the parts that are present with " - ", as in "Error 43 - " followed by the message.
      // The state is used only when code, message and additional information are all missing or
      // empty.
      std::vector<std::string> partes;
      if (!identificador.empty()) partes.push_back("Error " + identificador);
      if (auto m = legible(*cuerpo, "mensaje"); m && !m->empty()) partes.push_back(*m);
      if (auto i = legible(*cuerpo, "informacionAdicional"); i && !i->empty()) partes.push_back(*i);
      std::string mensaje;
      for (const auto& p : partes) mensaje += (mensaje.empty() ? "" : " - ") + p;
      if (partes.empty()) mensaje = "Estado SRI: " + etiqueta_codigo(estado);
      // The code is also returned apart from the message, so a caller can act on it without
      // parsing text.
      co_return RespuestaSri{false, estado, std::string(clave), std::nullopt, std::nullopt, mensaje, identificador};
    }
  }

  log("PASO 2: Consultando autorizacion...");
  const std::string sobre_aut = sobre_autorizacion(clave);
  const std::string url_aut = base + kSriRutaAutorizacion;
  // From here on the authority has the document, so a query that goes wrong returns pending
  // through this lambda instead of a failure.
  auto recibido_sin_respuesta = [&](const std::string& detalle) {
    log("AUTORIZACION DESCONOCIDA: comprobante recibido, queda PENDIENTE");
    return pendiente(clave, "El SRI recibió el comprobante pero no se pudo conocer su autorización (" + detalle +
                                "). Quedo pendiente: se consultara con la misma clave de acceso.");
  };
  // The clamp keeps k - 1 inside kEsperasAutorizacion and guarantees one query: a setting of 0
  // becomes 1, and one beyond the table's size becomes that size.
  const int consultas = std::clamp(s.consultas_al_enviar, 1, static_cast<int>(std::size(kEsperasAutorizacion)));
  for (int k = 1; k <= consultas; ++k) {
    // The first query goes out at once, so the first entry of the wait table is not used here;
    // query 2 waits for the second entry.
    if (k >= 2) {
      int espera = kEsperasAutorizacion[k - 1];
      log("Esperando " + std::to_string(espera) + " segundos antes de reintento " + std::to_string(k) + "...");
      co_await esperar_sri(s, espera);
    }
    log("Intento autorizacion " + std::to_string(k) + "/" + std::to_string(consultas) + ": " + url_aut);
    auto r = co_await post_soap(s, url_aut, sobre_aut, s.limite_envio);
    // A query that got no answer is repeated while tries remain; only the last one gives up.
    if (!r.ok && !r.respuesta_iniciada) {
      log("ERROR HTTP autorizacion intento " + std::to_string(k) + ": " + r.error);
      if (k < consultas) continue;
      co_return recibido_sin_respuesta("Error al consultar la autorización en el SRI: " + r.error);
    }
    log("HTTP status autorizacion: " + estado_http(r.estado));
    // An answer that breaks off midway ends the queries at once, unlike one that never began.
    if (!r.ok) {
      log("ERROR leyendo respuesta autorizacion: " + r.error);
      co_return recibido_sin_respuesta("Error al leer la respuesta de autorización: " + r.error);
    }
    log(cuerpo_para_log(s, "Body autorizacion intento " + std::to_string(k), r.cuerpo));
    const std::string est = extraer_valor_tag_xml(r.cuerpo, "estado").value_or("");
    log("Estado autorizacion: '" + est + "'");
    // The HTTP status is only logged in this loop. An error page has no final estado, so it counts
    // as still in process and the next query follows.
    if (auto fin = respuesta_definitiva(r.cuerpo, est, clave, "Comprobante no autorizado por el SRI")) {
      if (fin->autorizado)
        log("AUTORIZADO! Autorizacion: " + depuracion(fin->numero_autorizacion) +
            ", Fecha: " + depuracion(fin->fecha_autorizacion));
      else
        log("RECHAZADO/NO AUTORIZADO: " + fin->mensaje);
      co_return *std::move(fin);
    }
    log("Estado '" + est + "' - en proceso, reintentando...");
  }
  log("TIMEOUT: Agotamos reintentos, queda PENDIENTE");
  // The environment changes only the wording; the state is "EN_PROCESO" in both cases.
  bool pruebas = ambiente == "pruebas" || ambiente == "1";
  co_return pendiente(clave, pruebas ? "Comprobante en procesamiento en el SRI (ambiente de pruebas). Esto es normal "
                                    "\u2014 el formato es correcto pero el SRI de pruebas puede tardar en autorizar. "
                                    "Reintente más tarde."
                                  : "El SRI no respondió a tiempo. El comprobante quedó en procesamiento. Reintente "
                                    "más tarde.");
}

namespace {

// The beginnings of the failures that are the authority's own answer.
const std::string kRechazoConsulta = "El SRI rechazó la consulta: ";
// respuesta_del_sri recognises failures by these beginnings. Text put in front of such an error,
// or a changed wording where it is built, would make it pass for a connection problem.
const std::string kClaveNoRegistrada = "El SRI no tiene registrado ningún comprobante con la clave de acceso ";

}  // namespace

// Separates what the authority itself said from trouble in reaching it: "Error al consultar la
// autorización en el SRI: ..." gives false.
bool respuesta_del_sri(const Error& fallo) {
  return fallo.texto().starts_with(kRechazoConsulta) || fallo.texto().starts_with(kClaveNoRegistrada);
}

// Makes a single query under its own time limit, limite_consulta, with no retries. Unlike sending,
// a query without an answer is a failure here, not a pending result.
Tarea<Result<RespuestaSri>> consultar_autorizacion_sri_tarea(ServiciosSri s, std::string clave, std::string ambiente) {
  const auto carpeta_log = s.carpeta_log.empty() ? carpeta_datos() : s.carpeta_log;
  auto log = [&](std::string_view m) { escribir_log_sri(carpeta_log, m); };
  log("=== CONSULTA AUTORIZACION: clave=" + std::string(clave) + " ===");
  const std::string& base = base_de(s, ambiente);
  if (auto e = error_cliente(base)) co_return fail(TipoError::Invalido, "Error creando cliente HTTP: " + *e);
  const std::string url = base + kSriRutaAutorizacion;
  log("Consultando: " + url);
  auto r = co_await post_soap(s, url, sobre_autorizacion(clave), s.limite_consulta);
  if (!r.ok && !r.respuesta_iniciada) {
    log("ERROR consultando autorizacion: " + r.error);
    co_return fail(TipoError::Invalido, "Error al consultar la autorización en el SRI: " + r.error);
  }
  if (!r.ok) co_return fail(TipoError::Invalido, "Error leyendo respuesta: " + r.error);
  log(cuerpo_para_log(s, "Respuesta consulta", r.cuerpo));
  // A fault, an error status or a key the authority does not know is no
  // answer about the document: saying "still processing" would have the user
  // wait for an authorisation that is not coming.
  if (auto fallo = fallo_soap(r.cuerpo)) {
    log("ERROR consultando autorizacion: fallo SOAP: " + *fallo);
    // Faults are handled before the HTTP status because a fault may come with an error status, and
    // its reason says more than the number.
    co_return fail(TipoError::Invalido, kRechazoConsulta + *fallo);
  }
  if (r.estado < 200 || r.estado > 299) {
    log("ERROR consultando autorizacion: HTTP " + estado_http(r.estado));
    co_return fail(TipoError::Invalido, "Error al consultar la autorización en el SRI: HTTP " + estado_http(r.estado));
  }
  const std::string est = extraer_valor_tag_xml(r.cuerpo, "estado").value_or("");
  // A final state is looked for before the empty-list test, so a reply that states a result is
  // never reported as an unknown key.
  if (auto fin = respuesta_definitiva(r.cuerpo, est, clave, "Comprobante no autorizado")) {
    if (fin->autorizado)
      log("CONSULTA: AUTORIZADO! Aut: " + depuracion(fin->numero_autorizacion));
    else
      log("CONSULTA: RECHAZADO - " + fin->mensaje);
    co_return *std::move(fin);
  }
  // Without this test, a reply that lists no document would have an empty estado and end up as
  // pending below.
  if (sin_comprobantes(r.cuerpo)) {
    log("CONSULTA: clave no registrada en el SRI");
    co_return fail(TipoError::Invalido, kClaveNoRegistrada + std::string(clave));
  }
  log("CONSULTA: Estado '" + est + "' - no autorizada aun");
  // Reached with a successful status, no fault, no final state and a listed document: the key is
  // known but not yet settled.
  co_return pendiente(clave, "Comprobante aun en procesamiento");
}

// The views are copied into strings that the task owns, so it does not depend on the caller's
// buffers; completar hands back its result.
Result<RespuestaSri> enviar_comprobante_sri(const ServiciosSri& s, std::string_view xml_firmado,
                                            std::string_view clave, std::string_view ambiente, bool reenvio) {
  return completar(enviar_comprobante_sri_tarea(s, std::string(xml_firmado), std::string(clave), std::string(ambiente),
                                                reenvio));
}

// Same arrangement as for sending: the key and the environment are copied before the task starts.
Result<RespuestaSri> consultar_autorizacion_sri(const ServiciosSri& s, std::string_view clave,
                                                std::string_view ambiente) {
  return completar(consultar_autorizacion_sri_tarea(s, std::string(clave), std::string(ambiente)));
}

}  // namespace pos

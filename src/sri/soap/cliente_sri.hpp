#pragma once
// The tax authority's offline web services: reception of a signed document,
// polling of its authorisation, and the authorisation query by access key.
// SOAP 1.1 over HTTPS, certificate and host name always verified.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "db/database.hpp"
#include "app/json.hpp"
#include "util/tarea.hpp"

namespace pos {

// The published hosts per environment; each is a setting.
inline constexpr const char* kSriUrlPruebasDefecto = "https://celcer.sri.gob.ec";
inline constexpr const char* kSriUrlProduccionDefecto = "https://cel.sri.gob.ec";
inline constexpr const char* kSriRutaRecepcion = "/comprobantes-electronicos-ws/RecepcionComprobantesOffline";
inline constexpr const char* kSriRutaAutorizacion = "/comprobantes-electronicos-ws/AutorizacionComprobantesOffline";

// The authority's answer. `estado` "EN_PROCESO" means the document may be (or
// is) with the authority and its fate is not known yet: the caller keeps the
// access key and the signed XML, and asks again with the same key.
struct RespuestaSri {
  bool autorizado = false;
  std::string estado;
  std::string clave_acceso;
  std::optional<std::string> numero_autorizacion;
  std::optional<std::string> fecha_autorizacion;
  std::string mensaje;
  std::string identificador;  // of the reception's first message when it was returned ("45"), else empty
};

// Where and how to reach the services.
struct ServiciosSri {
  std::string url_pruebas = kSriUrlPruebasDefecto;        // base address, test environment
  std::string url_produccion = kSriUrlProduccionDefecto;  // base address, production
  std::string archivo_ca;  // PEM of the authorities to trust instead of the system's; empty: the system's
  std::chrono::milliseconds limite_envio{60000};     // each request of a sending
  std::chrono::milliseconds limite_consulta{30000};  // the single authorisation query
  // Authorisation polls a sending makes before it answers "EN_PROCESO" (one
  // to eight): an emitter that polls later in the background asks once.
  int consultas_al_enviar = 8;
  // The waits between tries: starts one and calls `seguir` once it is over
  // (tests shorten or hold them). Empty: a timer; no thread sleeps.
  std::function<void(std::chrono::seconds, std::function<void()> seguir)> esperar;
  std::filesystem::path carpeta_log;  // folder of sri_debug.log
  bool log_detallado = false;         // the log keeps XML and full answers (setting sri_log_detallado)
};

// The wait in seconds before each authorisation poll of a received
// document: the first goes out at once.
inline constexpr int kEsperasAutorizacion[] = {0, 3, 5, 8, 12, 15, 20, 25};

// Starts a wait of `segundos` between two tries and calls `seguir` once it
// is over: the services' own `esperar` when set, else a timer. No thread
// sleeps.
void programar_espera_sri(const ServiciosSri& s, int segundos, std::function<void()> seguir);

// The same as a step of a Tarea: the task is suspended, holding no thread.
inline auto esperar_sri(const ServiciosSri& s, int segundos) {
  return suspender([ps = &s, segundos](std::function<void()> seguir) {
    programar_espera_sri(*ps, segundos, std::move(seguir));
  });
}

// The services as the settings name them: `sri_url_pruebas`,
// `sri_url_produccion` and `sri_ca_archivo` (a missing or empty value keeps
// the default). Caller holds the Database lock.
ServiciosSri servicios_sri_de_config(Conn& c, const std::filesystem::path& carpeta_log);

// Sends the signed document (up to three reception tries, waits 3 and 5 s)
// and, once received, polls its authorisation `consultas_al_enviar` times
// (waits of kEsperasAutorizacion). `ambiente` "produccion" or "2" uses the production
// service. An authorised, rejected, returned or still-processing document is
// an answer; an error text means the document certainly did not reach the
// authority. Once it may have reached it (received, or a reply lost after the
// request went out, or a reply that is not the reception service's answer:
// an error page, a SOAP fault, unreadable text), a failure gives estado
// "EN_PROCESO" instead, never an error nor a rejection. `reenvio` says the same document was sent before under this key, so
// "key already registered" (43) means it is with the authority and its
// authorisation is polled. Holds no lock, and no thread while a request is
// out or between tries.
Tarea<Result<RespuestaSri>> enviar_comprobante_sri_tarea(ServiciosSri s, std::string xml_firmado,
                                                        std::string clave_acceso, std::string ambiente,
                                                        bool reenvio = false);
// The same for a caller that can wait: blocks the calling thread.
Result<RespuestaSri> enviar_comprobante_sri(const ServiciosSri& s, std::string_view xml_firmado,
                                            std::string_view clave_acceso, std::string_view ambiente,
                                            bool reenvio = false);

// Asks once what became of the document with this access key. Fails with
// "Error consultando autorizacion SRI: {}" or "Error leyendo respuesta: {}"
// when no answer could be read, and also when the reply is a SOAP fault, has
// an HTTP error status or lists no document for the key; only a reply about
// the document that is neither authorised nor rejected is "EN_PROCESO".
// Holds no lock, and no thread while the request is out.
Tarea<Result<RespuestaSri>> consultar_autorizacion_sri_tarea(ServiciosSri s, std::string clave_acceso,
                                                            std::string ambiente);
// The same for a caller that can wait: blocks the calling thread.
Result<RespuestaSri> consultar_autorizacion_sri(const ServiciosSri& s, std::string_view clave_acceso,
                                                std::string_view ambiente);

// Whether a failed query (consultar_autorizacion_sri) is the authority's own
// answer, "El SRI rechazó la consulta: …" or "El SRI no tiene registrado
// ningún comprobante …", rather than a failure to reach it or to read it.
bool respuesta_del_sri(const Error& fallo);

}  // namespace pos

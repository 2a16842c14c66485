#include "printing/impresora.hpp"

#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace pos::impresion {

namespace {

constexpr int kConexionMs = 5000;
// How long one wait on the socket lasts before the deadline is looked at.
constexpr double kPasoSeg = 0.25;
constexpr const char* kNombreTrabajo = "Zarquentovila Ticket";

// ASCII white space only: CUPS queue and instance names are ASCII.
std::string recortar_ascii(const std::string& s) {
  auto a = s.find_first_not_of(" \t\r\n\v\f");
  if (a == std::string::npos) return {};
  auto b = s.find_last_not_of(" \t\r\n\v\f");
  return s.substr(a, b - a + 1);
}

using Reloj = std::chrono::steady_clock;

// One deadline for a whole exchange with CUPS. A server that accepts the
// connection and then never answers would otherwise hold the caller for a
// full transfer time-out per request, and CUPS makes several requests
// (and retries) per job or listing.
struct Plazo {
  Reloj::time_point fin;
  bool vencido = false;

  explicit Plazo(std::chrono::milliseconds espera) : fin(Reloj::now() + espera) {}
  int restante_ms() const {
    auto r = std::chrono::duration_cast<std::chrono::milliseconds>(fin - Reloj::now()).count();
    return static_cast<int>(std::max<int64_t>(r, 0));
  }
  // CUPS asks after every quiet wait whether to keep waiting.
  static int seguir(http_t*, void* datos) {
    auto* p = static_cast<Plazo*>(datos);
    if (Reloj::now() < p->fin) return 1;
    p->vencido = true;
    return 0;
  }
};

// A connection to the CUPS server whose every wait ends at the deadline.
struct Conexion {
  http_t* http = nullptr;
  explicit Conexion(Plazo& plazo) {
    int ms = std::min(kConexionMs, plazo.restante_ms());
    if (ms <= 0) {
      plazo.vencido = true;
      return;
    }
    http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, ms, nullptr);
    if (!http) {
      plazo.vencido = plazo.restante_ms() == 0;
      return;
    }
    httpSetTimeout(http, kPasoSeg, &Plazo::seguir, &plazo);
  }
  ~Conexion() {
    if (http) httpClose(http);
  }
};

// Creates the job on our own connection. (cupsCreateJob would first look the
// destination up on a connection of its own, without our deadline.) Answers
// the job id, or 0 with the cause in cupsLastErrorString().
int crear_trabajo(http_t* http, const std::string& cola) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   cola.c_str());
  ipp_t* pedido = ippNewRequest(IPP_OP_CREATE_JOB);
  ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, kNombreTrabajo);
  std::string recurso = "/printers/" + cola;
  ipp_t* respuesta = cupsDoRequest(http, pedido, recurso.c_str());  // frees the request
  int job = 0;
  if (respuesta && ippGetStatusCode(respuesta) <= IPP_STATUS_OK_CONFLICTING)
    if (ipp_attribute_t* a = ippFindAttribute(respuesta, "job-id", IPP_TAG_INTEGER)) job = ippGetInteger(a, 0);
  ippDelete(respuesta);
  return job;
}

// No password prompt: the program has no terminal, and a prompt would wait
// for ever. A queue that asks for one refuses the job.
const char* sin_clave(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

class ServicioCups : public ServicioImpresion {
 public:
  explicit ServicioCups(std::chrono::milliseconds espera) : espera_(espera) {}

  Result<void> enviar_raw(const std::string& impresora, const std::vector<uint8_t>& datos) override {
    cupsSetPasswordCB2(sin_clave, nullptr);
    Plazo plazo(espera_);
    auto rechazo = [&] {
      if (plazo.vencido) return fail(TipoError::Invalido, "Error al imprimir: el " + sin_respuesta());
      return fail(TipoError::Invalido, "Error al imprimir: No se pudo enviar datos a la impresora '" + impresora + "': " +
                  cupsLastErrorString());
    };
    Conexion cx(plazo);
    if (!cx.http) {
      if (plazo.vencido) return fail(TipoError::Invalido, "Error al imprimir: el " + sin_respuesta());
      return fail(TipoError::Invalido, "Error al imprimir: no se pudo conectar con el servicio de impresión (CUPS)");
    }
    // A destination may name an instance ("cola/instancia"); jobs go to the queue.
    std::string cola = impresora.substr(0, impresora.find('/'));
    int job = crear_trabajo(cx.http, cola);
    if (job == 0) return rechazo();
    if (cupsStartDocument(cx.http, cola.c_str(), job, kNombreTrabajo, CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
      auto r = rechazo();
      if (!plazo.vencido) cupsCancelJob2(cx.http, cola.c_str(), job, 0);
      return r;
    }
    if (cupsWriteRequestData(cx.http, reinterpret_cast<const char*>(datos.data()), datos.size()) !=
        HTTP_STATUS_CONTINUE) {
      auto r = rechazo();
      if (!plazo.vencido) {
        cupsFinishDocument(cx.http, cola.c_str());
        cupsCancelJob2(cx.http, cola.c_str(), job, 0);
      }
      return r;
    }
    if (cupsFinishDocument(cx.http, cola.c_str()) > IPP_STATUS_OK_CONFLICTING) return rechazo();
    return {};
  }

  Result<std::vector<std::string>> listar() override {
    cupsSetPasswordCB2(sin_clave, nullptr);
    Plazo plazo(espera_);
    Conexion cx(plazo);
    if (!cx.http) {
      if (plazo.vencido) return fail(TipoError::Invalido, "El " + sin_respuesta());
      return fail(TipoError::Invalido, "No se pudo conectar con el servicio de impresión (CUPS)");
    }
    cups_dest_t* dests = nullptr;
    int n = cupsGetDests2(cx.http, &dests);
    if (plazo.vencido) {
      cupsFreeDests(n, dests);
      return fail(TipoError::Invalido, "El " + sin_respuesta());
    }
    std::vector<std::string> nombres;
    for (int i = 0; i < n; ++i) {
      std::string nombre = dests[i].name ? dests[i].name : "";
      if (dests[i].instance) nombre += std::string("/") + dests[i].instance;
      nombre = recortar_ascii(nombre);
      if (!nombre.empty()) nombres.push_back(std::move(nombre));
    }
    cupsFreeDests(n, dests);
    return nombres;
  }

 private:
  // "servicio de impresión (CUPS) no respondió en 10 segundos"
  std::string sin_respuesta() const {
    auto seg = (espera_.count() + 999) / 1000;
    return "servicio de impresión (CUPS) no respondió en " + std::to_string(seg) + (seg == 1 ? " segundo" : " segundos");
  }

  std::chrono::milliseconds espera_;
};

// The printing service of one installation, a service of its Context.
struct Impresora {
  std::mutex mu;
  std::shared_ptr<ServicioImpresion> servicio;
};

std::shared_ptr<ServicioImpresion> servicio(const Context& ctx) {
  auto& i = ctx.servicio<Impresora>();
  std::lock_guard l(i.mu);
  if (!i.servicio) i.servicio = servicio_cups();
  return i.servicio;
}

}  // namespace

std::shared_ptr<ServicioImpresion> servicio_cups(std::chrono::milliseconds espera) {
  return std::make_shared<ServicioCups>(espera);
}

void fijar_servicio_impresion(const Context& ctx, std::shared_ptr<ServicioImpresion> s) {
  auto& i = ctx.servicio<Impresora>();
  std::lock_guard l(i.mu);
  i.servicio = std::move(s);
}

Result<void> enviar_raw_impresora(const Context& ctx, const std::string& impresora, const std::vector<uint8_t>& datos) {
  return servicio(ctx)->enviar_raw(impresora, datos);
}

Result<std::vector<std::string>> listar_impresoras(const Context& ctx) { return servicio(ctx)->listar(); }

}  // namespace pos::impresion

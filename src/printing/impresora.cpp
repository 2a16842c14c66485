#include "printing/impresora.hpp"

#include <cups/cups.h>

#include <mutex>

namespace pos::impresion {

namespace {

constexpr int kConexionMs = 5000;
constexpr double kTransferenciaSeg = 30.0;
constexpr const char* kNombreTrabajo = "Zarquentovila Ticket";

// ASCII white space only: CUPS queue and instance names are ASCII.
std::string recortar_ascii(const std::string& s) {
  auto a = s.find_first_not_of(" \t\r\n\v\f");
  if (a == std::string::npos) return {};
  auto b = s.find_last_not_of(" \t\r\n\v\f");
  return s.substr(a, b - a + 1);
}

// A connection to the local CUPS server with a connect time-out; every
// read or write then gives up after kTransferenciaSeg.
struct Conexion {
  http_t* http = nullptr;
  Conexion() {
    http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConexionMs, nullptr);
    if (http) httpSetTimeout(http, kTransferenciaSeg, nullptr, nullptr);
  }
  ~Conexion() {
    if (http) httpClose(http);
  }
};

class ServicioCups : public ServicioImpresion {
 public:
  Result<void> enviar_raw(const std::string& impresora, const std::vector<uint8_t>& datos) override {
    auto rechazo = [&] {
      return fail("Error al imprimir: No se pudo enviar datos a la impresora '" + impresora + "': " +
                  cupsLastErrorString());
    };
    Conexion cx;
    if (!cx.http) return fail("Error al imprimir: no se pudo conectar con el servicio de impresión (CUPS)");
    // A destination may name an instance ("cola/instancia"); jobs go to the queue.
    std::string cola = impresora.substr(0, impresora.find('/'));
    int job = cupsCreateJob(cx.http, cola.c_str(), kNombreTrabajo, 0, nullptr);
    if (job == 0) return rechazo();
    if (cupsStartDocument(cx.http, cola.c_str(), job, kNombreTrabajo, CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
      auto r = rechazo();
      cupsCancelJob2(cx.http, cola.c_str(), job, 0);
      return r;
    }
    if (cupsWriteRequestData(cx.http, reinterpret_cast<const char*>(datos.data()), datos.size()) !=
        HTTP_STATUS_CONTINUE) {
      auto r = rechazo();
      cupsFinishDocument(cx.http, cola.c_str());
      cupsCancelJob2(cx.http, cola.c_str(), job, 0);
      return r;
    }
    if (cupsFinishDocument(cx.http, cola.c_str()) > IPP_STATUS_OK_CONFLICTING) return rechazo();
    return {};
  }

  Result<std::vector<std::string>> listar() override {
    Conexion cx;
    if (!cx.http) return fail("No se pudo conectar con el servicio de impresión (CUPS)");
    cups_dest_t* dests = nullptr;
    int n = cupsGetDests2(cx.http, &dests);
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
};

std::mutex g_mu;
std::shared_ptr<ServicioImpresion> g_servicio;

std::shared_ptr<ServicioImpresion> servicio() {
  std::lock_guard l(g_mu);
  if (!g_servicio) g_servicio = std::make_shared<ServicioCups>();
  return g_servicio;
}

}  // namespace

void fijar_servicio_impresion(std::shared_ptr<ServicioImpresion> s) {
  std::lock_guard l(g_mu);
  g_servicio = std::move(s);
}

Result<void> enviar_raw_impresora(const std::string& impresora, const std::vector<uint8_t>& datos) {
  return servicio()->enviar_raw(impresora, datos);
}

Result<std::vector<std::string>> listar_impresoras() { return servicio()->listar(); }

}  // namespace pos::impresion

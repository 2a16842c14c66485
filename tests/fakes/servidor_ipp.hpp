/*
 * Decodes each IPP message posted to it, acts on a job list in memory and writes back an IPP
 * reply. Printing takes two requests in order: the first creates a job and returns its id, the
 * second adds document bytes under that id. Handlers run on the HTTP server's threads, so the job
 * list is guarded by a mutex and tests receive copies of it.
 */
#pragma once
// A print server on 127.0.0.1 and a free port that speaks just enough IPP
// for raw printing and the printer list: Create-Job, Send-Document,
// Cancel-Job, CUPS-Get-Printers and CUPS-Get-Default. It keeps what it was
// sent.
//
//   ServidorIpp ipp({"EPSON TM-T20"});
//   setenv("CUPS_SERVER", ipp.servidor().c_str(), 1);
#include <cups/cups.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "fakes/fake_server.hpp"

namespace pos::test {

class ServidorIpp {
 public:
  struct Trabajo {
    int id = 0;
    std::string cola;
    std::string nombre;
    std::string usuario;
    std::string formato;
    std::vector<uint8_t> datos;
    bool terminado = false;
    bool cancelado = false;
  };

  explicit ServidorIpp(std::vector<std::string> colas) : colas_(std::move(colas)) {
    // The pattern takes any path, because the queue is read from the IPP message and not from the
    // URL. The handler is registered before the server starts.
    fake_.svr.Post(R"(/.*)", [this](const httplib::Request& rq, httplib::Response& rs) { atender(rq, rs); });
    fake_.start();
  }

  std::string servidor() const { return "127.0.0.1:" + std::to_string(fake_.port()); }
  std::vector<Trabajo> trabajos() {
    std::lock_guard l(mu_);
    return trabajos_;
  }

 private:
  struct Lector {
    const std::string* s;
    std::size_t pos = 0;
  };
  // Read callback for ippReadIO. It never copies past the end of the body and returns 0 there;
  // afterwards `pos` tells how much the IPP part took up.
  static ssize_t leer(void* ctx, ipp_uchar_t* buf, size_t n) {
    auto* l = static_cast<Lector*>(ctx);
    n = std::min(n, l->s->size() - l->pos);
    std::memcpy(buf, l->s->data() + l->pos, n);
    l->pos += n;
    return static_cast<ssize_t>(n);
  }
  static ssize_t escribir(void* ctx, ipp_uchar_t* buf, size_t n) {
    static_cast<std::string*>(ctx)->append(reinterpret_cast<char*>(buf), n);
    return static_cast<ssize_t>(n);
  }
  // IPP_TAG_ZERO matches an attribute of any type. A missing attribute gives an empty string.
  static std::string texto(ipp_t* p, const char* nombre) {
    ipp_attribute_t* a = ippFindAttribute(p, nombre, IPP_TAG_ZERO);
    const char* v = a ? ippGetString(a, 0, nullptr) : nullptr;
    return v ? v : "";
  }
  static int entero(ipp_t* p, const char* nombre) {
    ipp_attribute_t* a = ippFindAttribute(p, nombre, IPP_TAG_INTEGER);
    return a ? ippGetInteger(a, 0) : 0;
  }

  void atender(const httplib::Request& rq, httplib::Response& rs) {
    Lector l{&rq.body};
    ipp_t* pedido = ippNew();
    ippReadIO(&l, leer, 1, nullptr, pedido);
    // The reply takes over the request's id, which the client uses to match the two.
    ipp_t* respuesta = ippNewResponse(pedido);
    std::string uri = texto(pedido, "printer-uri");
    std::string cola = uri.substr(uri.rfind('/') + 1);
    {
      std::lock_guard lk(mu_);
      switch (ippGetOperation(pedido)) {
        case IPP_OP_CREATE_JOB: {
          Trabajo t;
          // Jobs are never removed, even when cancelled, so ids run 1, 2, 3 and job `id` sits at
          // index id - 1.
          t.id = static_cast<int>(trabajos_.size()) + 1;
          t.cola = cola;
          t.nombre = texto(pedido, "job-name");
          t.usuario = texto(pedido, "requesting-user-name");
          trabajos_.push_back(t);
          ippAddInteger(respuesta, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", t.id);
          break;
        }
        case IPP_OP_SEND_DOCUMENT: {
          int id = entero(pedido, "job-id");
          // A request without "job-id" reads as 0 and is refused here too.
          if (id < 1 || id > static_cast<int>(trabajos_.size())) {
            ippSetStatusCode(respuesta, IPP_STATUS_ERROR_NOT_FOUND);
            break;
          }
          auto& t = trabajos_[id - 1];
          t.formato = texto(pedido, "document-format");
          // The document follows the IPP attributes in the same body: with 300 bytes and `pos` at
          // 180, the last 120 are added. Appending lets several requests build up one job.
          t.datos.insert(t.datos.end(), rq.body.begin() + static_cast<std::ptrdiff_t>(l.pos), rq.body.end());
          ipp_attribute_t* ultimo = ippFindAttribute(pedido, "last-document", IPP_TAG_BOOLEAN);
          t.terminado = ultimo && ippGetBoolean(ultimo, 0);
          ippAddInteger(respuesta, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", id);
          break;
        }
        case IPP_OP_CANCEL_JOB: {
          int id = entero(pedido, "job-id");
          // An unknown id changes nothing, and the reply keeps its initial status.
          if (id >= 1 && id <= static_cast<int>(trabajos_.size())) trabajos_[id - 1].cancelado = true;
          break;
        }
        case IPP_OP_CUPS_GET_PRINTERS:
          for (const auto& c : colas_) {
            ippAddString(respuesta, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, c.c_str());
            ippAddString(respuesta, IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported", nullptr,
                         ("ipp://localhost/printers/" + c).c_str());
            // Separators divide the attributes into one group per printer; without them the queues
            // would run together.
            ippAddSeparator(respuesta);
          }
          break;
        case IPP_OP_CUPS_GET_DEFAULT:
          ippSetStatusCode(respuesta, IPP_STATUS_ERROR_NOT_FOUND);
          break;
        default:
          ippSetStatusCode(respuesta, IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED);
      }
    }
    std::string salida;
    ippWriteIO(&salida, escribir, 1, nullptr, respuesta);
    ippDelete(pedido);
    ippDelete(respuesta);
    rs.set_content(salida, "application/ipp");
  }

  std::vector<std::string> colas_;
  std::mutex mu_;
  std::vector<Trabajo> trabajos_;
  // Declared last so that it is destroyed first: its thread is stopped before the mutex and lists
  // its handler uses go away.
  FakeServer fake_;
};

}  // namespace pos::test

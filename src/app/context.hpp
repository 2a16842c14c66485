#pragma once
// What every command receives: the shared states and the process settings.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "db/database.hpp"
#include "app/json.hpp"
#include "app/sesion.hpp"

namespace pos {

class OfflineDb;  // the client terminal's offline database (LAN client mode)

// The shared services of one running installation that belong to a layer
// above this one (the product search index, the printer, the updater's
// state): each is made on first use and lives as long as the last copy of
// the Context that holds it. Two contexts never share a service.
class ServiciosCompartidos {
 public:
  // The service of type T, made with T() on first use. Thread-safe; T guards
  // its own state.
  template <class T>
  T& obtener() {
    std::lock_guard l(mu_);
    auto& p = servicios_[std::type_index(typeid(T))];
    if (!p) p = std::make_shared<T>();
    return *static_cast<T*>(p.get());
  }

 private:
  std::mutex mu_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> servicios_;
};

// Who is calling: this machine's window, a terminal of the shop's network or
// a phone. A command not declared for the network answers only the window.
enum class Llamante { Ventana, Terminal, Movil };

// One caller's view of the installation. Each caller has a Context of its own
// whose `sesion` is that caller's signed-in user (the window's, a terminal's
// token's, a phone's): copies share the database and services, never a
// session unless made from the same Context.
struct Context {
  std::shared_ptr<Database> db;
  std::shared_ptr<SesionState> sesion;
  Llamante llamante = Llamante::Ventana;
  std::shared_ptr<OfflineDb> offline;  // null unless modo_red is "cliente"
  std::filesystem::path data_dir;      // per-user folder of the installation
  // The caller's key for an operation it may send again (see
  // db/idempotencia.hpp); empty when the call carries none. A command that
  // honours it records it with its reply inside its own transaction.
  std::string clave_idempotencia;
  // The till of the shop's network that calls (its id as the LAN server
  // names it); empty for this installation's own window. Keys the till's
  // own cash drawer.
  std::string terminal;
  // The establishment and emission point the calling till numbers its
  // documents on (its own settings, sent with each of its calls); empty for
  // this installation's window and for a phone, whose documents take this
  // installation's (see numeracion::punto_del_llamante).
  std::string establecimiento_propio;
  std::string punto_emision_propio;
  // The network address the call came from (a till's, a phone's); empty for
  // this installation's own window. PIN limits and the refusals of another
  // machine go by it, never by a header the caller picks.
  std::string direccion;
  // Sends an event to the page (UI host event stream); no-op without a window.
  std::function<void(const std::string& event, const json& payload)> emit;
  // Copies of a Context share its services; a Context made anew has its own.
  std::shared_ptr<ServiciosCompartidos> servicios = std::make_shared<ServiciosCompartidos>();

  // The shared service of type T of this installation (see ServiciosCompartidos).
  template <class T>
  T& servicio() const {
    return servicios->obtener<T>();
  }

  void emit_event(const std::string& event, const json& payload) const {
    if (emit) emit(event, payload);
  }
};

}  // namespace pos

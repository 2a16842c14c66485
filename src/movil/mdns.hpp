#pragma once
// The installation's announcement on the shop's network by multicast DNS with
// service discovery (service type _zarquentovila-pos._tcp.local.), so the
// phone app finds it without typing an address. One interface, two
// announcers: the system's Avahi daemon when it runs, else our own responder
// (RFC 6762), which also answers legacy unicast queries (RFC 6762 §6.7).
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/json.hpp"

namespace pos::movil {

inline constexpr const char* kTipoServicio = "_zarquentovila-pos._tcp.local";

// What is announced.
struct ServicioMdns {
  std::string instancia;  // the business name as it is
  std::string negocio;
  std::string ip;         // dotted IPv4
  uint16_t puerto = 8847;

  // "zarquentovila-pos-" + the name with spaces as "-", lower-cased, 20 characters; + ".local"
  std::string host() const;
  std::string nombre_instancia() const;  // "<instancia>._zarquentovila-pos._tcp.local"
  // negocio, version, restaurante, app_movil, api (as "key=value")
  std::vector<std::string> txt() const;
};

// A DNS question read from a query packet.
struct PreguntaDns {
  uint16_t id = 0;
  std::string nombre;  // without the final dot
  uint16_t tipo = 0;
  uint16_t clase = 0;
};

// The first question of a DNS query; none for a reply or a malformed packet.
std::optional<PreguntaDns> leer_pregunta(std::string_view paquete);

// The response that announces the service: PTR, SRV, TXT and A records.
// With `pregunta` it is a legacy unicast answer: the query's id and question
// repeated, TTLs of at most 10 seconds and no cache-flush bit.
std::string paquete_respuesta(const ServicioMdns& s, const std::optional<PreguntaDns>& pregunta = std::nullopt);

// Whether a question asks about this service (its type, instance or host).
bool pregunta_del_servicio(const ServicioMdns& s, const PreguntaDns& p);

class Anunciador {
 public:
  virtual ~Anunciador() = default;
  // Starts announcing `s`; the error text when it cannot.
  virtual std::optional<std::string> iniciar(const ServicioMdns& s) = 0;
  virtual void detener() = 0;
};

// Our own responder on a UDP socket. On port 5353 it joins the mDNS group and
// announces itself; on any other port (tests) it never multicasts and only
// answers the queries that reach it.
class RespondedorMdns : public Anunciador {
 public:
  explicit RespondedorMdns(std::string direccion = "0.0.0.0", uint16_t puerto = 5353)
      : direccion_(std::move(direccion)), puerto_(puerto) {}
  ~RespondedorMdns() override { detener(); }
  std::optional<std::string> iniciar(const ServicioMdns& s) override;
  void detener() override;
  uint16_t puerto() const { return puerto_; }

 private:
  void atender();
  std::string direccion_;
  uint16_t puerto_;
  ServicioMdns servicio_;
  int socket_ = -1;
  int aviso_[2] = {-1, -1};
  std::thread hilo_;
};

// The system's Avahi daemon; fails to start when the daemon is not running.
std::unique_ptr<Anunciador> anunciador_avahi();

// Announces the installation for the rest of the process: Avahi when its
// daemon runs, else our responder. Writes one "[mDNS] ..." line either way.
void anunciar_servicio_mdns(const std::string& nombre, const std::string& negocio, uint16_t puerto);

}  // namespace pos::movil

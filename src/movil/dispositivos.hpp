#pragma once
// Pairing phones from the desktop: the QR code that points the phone app at
// this installation's LAN server, and the paired devices (one per sign-in)
// with their revocation and deletion.
#include <cstdint>
#include <optional>
#include <string>

#include "app/json.hpp"
#include "app/registry.hpp"
#include "records/record.hpp"

namespace pos::movil {

struct QrEmparejamiento {
  std::string qr_png_b64;
  std::string payload;
  std::string ip;
  int64_t port = 0;
  std::string negocio;
  bool tiene_restaurante = true;
  POS_RECORD(QrEmparejamiento, POS_ALL, POS_REQ(qr_png_b64), POS_REQ(payload), POS_REQ(ip), POS_REQ(port),
             POS_REQ(negocio), POS_REQ(tiene_restaurante))
};

// The text the QR code holds: compact JSON, keys in ascending order, non-ASCII
// letters written as they are.
std::string payload_emparejamiento(const std::string& ip, const std::string& negocio, int64_t port);

// The QR code of `texto` (error correction M) drawn at 8 pixels per module
// inside a 32-pixel white border, as a grey PNG file; or the error text.
Result<std::string> qr_png(const std::string& texto);

// The pairing code for `ip`, `negocio` and `port`.
Result<QrEmparejamiento> qr_emparejamiento(const std::string& ip, const std::string& negocio, int64_t port);

// This PC's IPv4 address on the network of its default route; none without one.
std::optional<std::string> ip_lan();

// The LAN server's port from the stored text: decimal digits with at most one
// leading "+", up to 65535; 8847 otherwise.
int64_t puerto_de_texto(std::string_view texto);

void register_dispositivos(CommandRegistry& reg);

}  // namespace pos::movil

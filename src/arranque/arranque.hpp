#pragma once
// Process start-up: database, background services, UI host, window.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pos {

struct OpcionesArranque {
  std::optional<std::filesystem::path> data_dir;
  int ui_port = 1420;
  bool sin_ventana = false;
  std::optional<std::string> pin_admin;  // initial administrator PIN (first start only)
  std::vector<std::string> argumentos;     // the whole command line, program path first
  // The shop's network, set from the command line before anything starts:
  // the LAN port, the network token (kept hashed on a server), and the
  // server this installation is a client of.
  std::optional<int> puerto_red;
  std::optional<std::string> token_red;
  std::optional<std::string> cliente_de;
};

// The LAN port from its setting text: an unsigned 16-bit decimal number with
// an optional leading "+" and nothing else; anything else gives 8847.
uint16_t puerto_desde_texto(std::string_view texto);

// Runs the application until the UI host stops; returns the exit status
// (101 when the database cannot be opened or the UI host cannot start).
// `reinicio`, when given, tells whether the page asked for a restart.
int run(const OpcionesArranque& op, bool* reinicio = nullptr);

}  // namespace pos

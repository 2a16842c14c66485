#pragma once
// What every command receives: the shared states and the process settings.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/database.hpp"
#include "app/json.hpp"
#include "app/sesion.hpp"

namespace pos {

class OfflineDb;  // the client terminal's offline database (LAN client mode)

struct Context {
  std::shared_ptr<Database> db;
  std::shared_ptr<SesionState> sesion;
  std::shared_ptr<OfflineDb> offline;  // null unless modo_red is "cliente"
  std::filesystem::path data_dir;      // per-user folder of the installation
  // Sends an event to the page (UI host event stream); no-op without a window.
  std::function<void(const std::string& event, const json& payload)> emit;

  void emit_event(const std::string& event, const json& payload) const {
    if (emit) emit(event, payload);
  }
};

}  // namespace pos

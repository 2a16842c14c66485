// Entry point of zarquentovila-pos.
#include <CLI/CLI.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

#include "arranque/arranque.hpp"
#include "arranque/catalogo.hpp"
#include "app/registry.hpp"
#include "arranque/areas.hpp"
#include "platform/actualizador.hpp"
#include "platform/data_dir.hpp"

// Turns the command line into start options, then either prints the command catalogue or runs the
// program. Empty texts and a negative LAN port mean the option was not given, and leave the field
// in the options as it was. File protection and the descriptor limit are set before the run, so
// they already hold for what it opens.
int main(int argc, char** argv) {
  CLI::App app{"Zarquentovila POS"};
  pos::OpcionesArranque op;
  std::string data_dir, pin;
  bool comandos = false;
  std::vector<std::string> enlaces;
  app.add_option("--data-dir", data_dir, "Carpeta de datos de la instalación");
  app.add_option("--ui-port", op.ui_port, "Puerto local de la interfaz (0: cualquiera libre)")->check(CLI::Range(0, 65535));
  app.add_flag("--no-window", op.sin_ventana, "No abrir la ventana");
  app.add_option("--admin-pin", pin, "PIN del administrador inicial (solo en la primera ejecución)");
  app.add_flag("--commands", comandos, "Lista el catálogo de comandos y su estado");
  int puerto_red = -1;
  std::string token_red, cliente_de;
  app.add_option("--lan-port", puerto_red, "Puerto del servidor de la red del local")->check(CLI::Range(0, 65535));
  app.add_option("--lan-token", token_red, "Token de la red del local (el del servidor, también en un cliente)");
  app.add_option("--client-of", cliente_de, "Trabajar como caja cliente del servidor en esta dirección (http://equipo:puerto)");
  app.add_option("enlaces", enlaces, "Enlaces zarquentovila:// para la instancia en ejecución");
  CLI11_PARSE(app, argc, argv);
  if (!data_dir.empty()) op.data_dir = data_dir;
  if (!pin.empty()) op.pin_admin = pin;
  // -1 stands for "not given", since 0 is a port the range check accepts: --lan-port 0 is passed
  // on, no option is not.
  if (puerto_red >= 0) op.puerto_red = puerto_red;
  if (!token_red.empty()) op.token_red = token_red;
  if (!cliente_de.empty()) op.cliente_de = cliente_de;

  // The listing returns before anything is run, so it needs no data directory or PIN.
  if (comandos) {
    pos::CommandRegistry reg;
    pos::register_all(reg);
    pos::imprimir_catalogo(reg, stdout);
    return 0;
  }
  op.argumentos.assign(argv, argv + argc);
  // Everything the process creates (database, its journal, lock, exports) is the user's alone.
  pos::proteger_archivos_nuevos();
  // Idle connections to the local host each take a descriptor: use what the system allows.
  rlimit l{};
  // Only the soft limit is raised, never past the hard one: soft 1024 with hard 4096 gives 4096,
  // with hard 1048576 gives 65536. If either call fails the start goes on with the limit it had.
  if (getrlimit(RLIMIT_NOFILE, &l) == 0 && l.rlim_cur < 65536 && l.rlim_cur < l.rlim_max) {
    l.rlim_cur = std::min<rlim_t>(l.rlim_max, 65536);
    setrlimit(RLIMIT_NOFILE, &l);
  }
  bool reinicio = false;
  int rc = pos::run(op, &reinicio);
  // An installed update takes effect in a fresh start of the executable.
  if (reinicio) pos::reiniciar_proceso(pos::ruta_ejecutable_actual(), argv);
  return rc;
}

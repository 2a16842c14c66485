#pragma once
// Opening of files, links and the application window with the desktop's programs.
#include <string>
#include <vector>

namespace pos {

// Starts `argv` detached, without a shell; false when it could not start.
bool lanzar_programa(const std::vector<std::string>& argv);
// Opens a file or link with the desktop's default program (xdg-open).
bool abrir_con_programa_predeterminado(const std::string& ruta_o_url);
// Opens the application window: Chromium in app mode at 1280x720 when
// installed, otherwise the default browser.
bool abrir_ventana(const std::string& url, const std::string& perfil_dir);

}  // namespace pos

#pragma once
// Opening of files, links and the application window with the desktop's programs.
#include <filesystem>
#include <string>
#include <vector>

namespace pos {

// Starts `argv` detached, without a shell; false when it could not start.
bool lanzar_programa(const std::vector<std::string>& argv);
// Opens a file or link with the desktop's default program (xdg-open); false
// when the opener cannot start or reports, within a few seconds, that it
// found no program for it.
bool abrir_con_programa_predeterminado(const std::string& ruta_o_url);
// The file:// address of an absolute path, percent-encoded.
std::string url_de_archivo(const std::filesystem::path& ruta);
// Opens the application window: Chromium in app mode at 1280x720 when
// installed, otherwise the default browser. `url` stands on the browser's
// command line, which every local user can read: it must carry no secret.
bool abrir_ventana(const std::string& url, const std::string& perfil_dir);

}  // namespace pos

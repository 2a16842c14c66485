#pragma once
// The per-user data folder of the installation.
#include <filesystem>
#include <optional>

namespace pos {

// `$LOCALAPPDATA/ZarquentovilaPOS` when LOCALAPPDATA is set, otherwise
// `$XDG_DATA_HOME/ZarquentovilaPOS` (or `~/.local/share/ZarquentovilaPOS`);
// an explicit folder (the --data-dir flag) wins over both.
std::filesystem::path carpeta_datos(const std::optional<std::filesystem::path>& explicita = std::nullopt);

// Creates the data folder when missing and makes it private: the folder 0700,
// and no group or other permission on what lies directly in it (the database
// and its companions, the lock, the folders below, which nobody else can
// enter). Links are left alone.
void asegurar_carpeta_datos(const std::filesystem::path& dir);

// Makes every file and folder this process creates from now on private to its
// user (umask 077). Programs it starts get the former mask back (lanzar_programa).
void proteger_archivos_nuevos();
// The mask the process had before proteger_archivos_nuevos().
unsigned mascara_original();

// A private temporary folder of this user (mode 0700) inside the data folder.
std::filesystem::path carpeta_temporal(const std::filesystem::path& data_dir);

// The folder of generated files the page may download (PDF, XLSX, CSV),
// inside the data folder.
std::filesystem::path carpeta_generados(const std::filesystem::path& data_dir);

}  // namespace pos

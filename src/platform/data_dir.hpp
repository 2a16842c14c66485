#pragma once
// The per-user data folder of the installation.
#include <filesystem>
#include <optional>

namespace pos {

// `$LOCALAPPDATA/ZarquentovilaPOS` when LOCALAPPDATA is set, otherwise
// `$XDG_DATA_HOME/ZarquentovilaPOS` (or `~/.local/share/ZarquentovilaPOS`);
// an explicit folder (the --data-dir flag) wins over both.
std::filesystem::path carpeta_datos(const std::optional<std::filesystem::path>& explicita = std::nullopt);

// A private temporary folder of this user (mode 0700) inside the data folder.
std::filesystem::path carpeta_temporal(const std::filesystem::path& data_dir);

}  // namespace pos

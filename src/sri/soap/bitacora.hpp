#pragma once
// The electronic-document log, sri_debug.log: what was signed, sent and
// answered, step by step, for whoever diagnoses an emission. Only appended to.
#include <filesystem>
#include <string_view>

namespace pos {

// Appends "[YYYY-MM-DD HH:MM:SS.mmm] <mensaje>\n" (local time) to
// `carpeta`/sri_debug.log with one write, creating the folder (0700) and the
// file (0600) when missing. Every failure is swallowed: the log never changes
// an emission. Any thread; takes no lock.
void escribir_log_sri(const std::filesystem::path& carpeta, std::string_view mensaje);

}  // namespace pos

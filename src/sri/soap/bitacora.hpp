#pragma once
// The electronic-document log, sri_debug.log: what was signed, sent and
// answered, step by step, for whoever diagnoses an emission. Only appended to.
#include <filesystem>
#include <cstddef>
#include <string_view>

namespace pos {

// Appends "[YYYY-MM-DD HH:MM:SS.mmm] <mensaje>\n" (local time) to
// `carpeta`/sri_debug.log with one write, creating the folder (0700) and the
// file (0600) when missing. Every failure is swallowed: the log never changes
// an emission. Any thread; takes no lock.
// The file is kept under a size cap: an entry that would take it past the cap
// first moves it to sri_debug.log.1 (replacing the former one).
void escribir_log_sri(const std::filesystem::path& carpeta, std::string_view mensaje);

// Logs a document's XML before it is signed: its type, access key and size,
// and the XML itself only when `con_xml` (setting sri_log_detallado), since it
// carries the customer's name, identification and e-mail.
void escribir_xml_log_sri(const std::filesystem::path& carpeta, bool con_xml, std::string_view tipo,
                          std::string_view clave_acceso, std::string_view xml);

// The size cap of sri_debug.log; 0 puts the default (8 MiB) back. For tests.
void fijar_limite_log_sri(size_t bytes);

}  // namespace pos

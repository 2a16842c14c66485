#pragma once
// Copies of the database: a consistent copy taken while the shop keeps
// selling, the compressed payload that leaves the computer (gzip, encrypted
// under the person's backup code) and the way back from any of them to a
// database file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/context.hpp"
#include "app/json.hpp"
#include "db/database.hpp"
#include "util/archivo_de_usuario.hpp"

namespace pos::respaldo {

// ---------------------------------------------------------------- consistent copy

// A new unique name beside the database file (same file system, so a rename
// over the database is atomic): "<db>.<para>-<random>".
Result<std::filesystem::path> archivo_temporal(const Database& db, std::string_view para);
// Removes a file and the -wal, -shm and -journal files beside it.
void borrar_archivo_y_diarios(const std::filesystem::path& p);

// Removes the temporary files of archivo_temporal() that an interrupted
// backup, restore or copy left beside the database: every one of them when
// `todos` (at start, before any copy runs), else those untouched for an hour
// (a copy still under way keeps writing its own). Returns how many went.
int borrar_temporales_huerfanos(const std::filesystem::path& ruta_db, bool todos);

struct OpcionesCopia {
  // Pages copied per step. A copy reads from a connection of its own inside
  // one read transaction, so the shop's writes go on while it runs and
  // never restart it; the copy is the database as it stood when it began.
  int paginas_por_paso = 256;
  // Bytes written to the copy between two syncs of it: the copy's writes
  // reach the disk in small steps instead of one flush at the end that a
  // sale's own sync would wait behind.
  size_t bytes_por_sincronizacion = 4u << 20;
  // Keep the lock once the copy is complete (the caller gets it in
  // CopiaHecha::lock): nothing can be written between the end of the copy
  // and what the caller does next. Such a copy steps under the database
  // lock (held for one step at a time) and ends as the database stands at
  // its last step.
  bool retener_lock = false;
};

struct CopiaHecha {
  std::optional<Database::Lock> lock;  // held when OpcionesCopia::retener_lock
};

// The mark every copy made by copiar_base() carries (SQLite's application
// id field of the copy): "ZQPO".
inline constexpr uint32_t kMarcaRespaldo = 0x5A51504F;

// Copies the live database into `destino` (a new private file; an existing
// one is emptied in place and written again) with SQLite's online backup, never reading the live file
// directly, and marks it with kMarcaRespaldo. Every transaction committed
// before the copy began is in it (before it ended, with retener_lock). The
// database lock is not taken while the copy reads (with retener_lock, one
// step at a time).
Result<CopiaHecha> copiar_base(Database& db, const std::filesystem::path& destino, OpcionesCopia op = {});

// "ok" when `archivo` is an SQLite database that passes integrity_check and
// holds this application's tables; otherwise the reason, in Spanish.
Result<void> verificar_base(const std::filesystem::path& archivo);

// Whether `archivo` is a copy this program made: a database bearing
// kMarcaRespaldo and holding this application's tables. Only such a file is
// ever replaced by a new backup. Links are not followed; nothing is written
// or locked beside the file.
bool es_respaldo_propio(const std::filesystem::path& archivo);

// Empties, in the database file `archivo` (a restore being prepared), every
// secret this installation's key cannot open: a copy made in another data
// folder carries secrets under that folder's key. The certificate goes with
// its password and the mark that one is loaded, so that no screen says a
// secret is set that cannot be used. Returns what the person must load or
// enter again, one Spanish phrase each ("el código de respaldo"); empty when
// every secret opens.
Result<std::vector<std::string>> olvidar_secretos_ajenos(const std::filesystem::path& archivo,
                                                          const std::filesystem::path& data_dir);

// ---------------------------------------------------------------- payload

// One gzip member of `datos`: header 1F 8B 08 00 00000000 00 FF (no name, no
// time, no system), DEFLATE level 6, CRC-32 and length.
std::string comprimir_gzip(std::string_view datos);
// The same for the bytes of a file.
Result<std::string> comprimir_gzip_archivo(const std::filesystem::path& archivo);
// Decompresses one gzip member into the file `destino`.
Result<void> descomprimir_gzip_a_archivo(std::string_view gz, const std::filesystem::path& destino);

// The encrypted layout: "ZRS1", the KDF's iteration count (4 bytes, big
// endian), a 16-byte random salt, a 12-byte random nonce, the AES-256-GCM
// ciphertext and its 16-byte tag. The first 24 bytes are the associated data,
// so a changed count or salt fails like a changed ciphertext. The key is
// PBKDF2-HMAC-SHA256 of the backup code with that salt and count.
inline constexpr std::string_view kMagiaCifrado = "ZRS1";
inline constexpr uint32_t kIteracionesKdf = 600000;

// The iteration count new payloads use (kIteracionesKdf unless a test lowered it).
uint32_t iteraciones_kdf();
// Lowers the cost for tests; 0 puts the default back.
void fijar_iteraciones_kdf(uint32_t n);

bool es_cifrado(std::string_view datos);
bool es_gzip(std::string_view datos);
using pos::es_sqlite;  // util/archivo_de_usuario.hpp

// Encrypts `claro` under `codigo` (not empty). Fails only when the random
// source or the cipher fails.
Result<std::string> cifrar(std::string_view claro, std::string_view codigo);
// The clear bytes of a payload made by cifrar(). A wrong code and an altered
// payload fail alike, with kCodigoIncorrecto.
Result<std::string> descifrar(std::string_view datos, std::string_view codigo);
inline constexpr const char* kCodigoIncorrecto =
    "El código de respaldo no corresponde a este archivo, o el archivo está dañado. Revise el código e intente de nuevo.";

// The payload of a cloud backup: the database copied consistently, gzip,
// encrypted under the person's backup code (setting respaldo_codigo).
struct RespaldoCifrado {
  std::string datos;
  bool cifrado = false;
};
inline constexpr const char* kSinCodigo =
    "Configure un código de respaldo en «Respaldo en la Nube» antes de subir copias: sin él la copia saldría sin cifrar.";
// `exigir_cifrado`: without a code the payload is refused (uploads).
Result<RespaldoCifrado> generar_respaldo_cifrado(const Context& ctx, bool exigir_cifrado = true);

// The backup code stored for this installation ("" when none). Caller holds the lock.
Result<std::string> leer_codigo_respaldo(Conn& c, const std::filesystem::path& data_dir);

// Name of an uploaded copy: "zarquentovila-backup-YYYYmmdd-HHMMSS" and
// ".enc.gz" when encrypted, ".gz" when not.
std::string nombre_copia(bool cifrado);

}  // namespace pos::respaldo

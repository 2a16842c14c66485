/*
 * Runs SQLite behind RAII objects: Database hands out a Lock on a connection, Conn prepares and
 * caches statements, Stmt binds and steps them, and Transaction commits or rolls back. A failed
 * call becomes a DbError that records whether a Transaction was open and whether SQLite had
 * already undone it, and tolerar_fallo decides from that and the code. Writers share one
 * connection under mu_, while long reads take a read-only one or fall back to the writing one. A
 * Stmt must be gone before its Lock is released, since its destructor touches the connection.
 */
#include "db/database.hpp"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "db/fallos_de_registro.hpp"
#include "util/registro.hpp"
#include "util/reloj.hpp"
#include "util/texto.hpp"

namespace pos {

namespace {

// SQLite asks its file layer for the time of 'now': this layer is the
// system's own with the shop's clock in place of the system's, so that
// datetime('now') in a statement and the stamps written by the code agree
// when a test holds the clock. Registered once as the default, before the
// first connection opens.
sqlite3_vfs g_vfs_reloj;

int hora_reloj_int64(sqlite3_vfs*, sqlite3_int64* julian_ms) {
  // Julian day 2440587.5 is the Unix epoch, in milliseconds.
  *julian_ms = static_cast<sqlite3_int64>(reloj::ahora_ms()) + 210866760000000LL;
  return SQLITE_OK;
}

// The same instant in days: 43200000 ms, half a day after the epoch, gives 0.5 + 2440587.5 =
// 2440588.0.
int hora_reloj(sqlite3_vfs*, double* julian) {
  *julian = static_cast<double>(reloj::ahora_ms()) / 86400000.0 + 2440587.5;
  return SQLITE_OK;
}

void registrar_vfs_reloj() {
  static std::once_flag una_vez;
  std::call_once(una_vez, [] {
    sqlite3_initialize();
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    if (!base) return;
    // The copy keeps the system layer's file methods, so just the clock differs. SQLite holds on
    // to the pointer it is given, which is why the struct is a global.
    g_vfs_reloj = *base;
    g_vfs_reloj.zName = "pos-reloj";
    g_vfs_reloj.xCurrentTime = hora_reloj;
    // This field exists from version 2 of the struct, and SQLite prefers it to xCurrentTime; left
    // as copied, it would go on giving the system's time.
    if (g_vfs_reloj.iVersion >= 2) g_vfs_reloj.xCurrentTimeInt64 = hora_reloj_int64;
    sqlite3_vfs_register(&g_vfs_reloj, 1);
  });
}

}  // namespace

Stmt::Stmt(Conn* conn, sqlite3_stmt* st, bool owned) : conn_(conn), st_(st), owned_(owned) {}
// The source loses its pointer, so its destructor does nothing and the statement is finalized or
// given back once.
Stmt::Stmt(Stmt&& o) noexcept : conn_(o.conn_), st_(o.st_), owned_(o.owned_) { o.st_ = nullptr; }
Stmt::~Stmt() {
  if (!st_) return;
  if (owned_) {
    sqlite3_finalize(st_);
  } else {
    conn_->give_back(st_);
  }
}

static void check_bind(Conn* c, int rc) {
  if (rc != SQLITE_OK) c->throw_error(rc);
}

Stmt& Stmt::bind(int i, std::nullptr_t) {
  check_bind(conn_, sqlite3_bind_null(st_, i));
  return *this;
}
Stmt& Stmt::bind(int i, int64_t v) {
  check_bind(conn_, sqlite3_bind_int64(st_, i, v));
  return *this;
}
Stmt& Stmt::bind(int i, double v) {
  check_bind(conn_, sqlite3_bind_double(st_, i, v));
  return *this;
}
Stmt& Stmt::bind(int i, std::string_view v) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may die before step(). A
  // view whose data() is null binds NULL, not ''.
  check_bind(conn_, sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
  return *this;
}
Stmt& Stmt::bind_blob(int i, const void* data, size_t n) {
  check_bind(conn_, sqlite3_bind_blob(st_, i, data, static_cast<int>(n), SQLITE_TRANSIENT));
  return *this;
}

bool Stmt::step() {
  conn_->exigir_transaccion_viva();
  int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Ends the failed run so that the statement holds no lock. The reset leaves the error on the
  // connection, where throw_error reads its message.
  sqlite3_reset(st_);
  conn_->throw_error(rc);
}
void Stmt::run() {
  while (step()) {
  }
}

bool Stmt::is_null(int col) const { return tipo(col) == SQLITE_NULL; }
int Stmt::tipo(int col) const { return sqlite3_column_type(st_, col); }
int64_t Stmt::i64(int col) const { return sqlite3_column_int64(st_, col); }
double Stmt::num(int col) const { return sqlite3_column_double(st_, col); }
std::string Stmt::text(int col) const {
  // The text is asked for before its length: this call may convert the value to UTF-8, and
  // sqlite3_column_bytes then counts the converted bytes. Taking the length explicitly also keeps
  // zero bytes inside the text.
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st_, col))) : std::string();
}
std::optional<int64_t> Stmt::opt_i64(int col) const {
  if (is_null(col)) return std::nullopt;
  return i64(col);
}
std::optional<double> Stmt::opt_num(int col) const {
  if (is_null(col)) return std::nullopt;
  return num(col);
}
std::optional<std::string> Stmt::opt_text(int col) const {
  if (is_null(col)) return std::nullopt;
  return text(col);
}
std::vector<uint8_t> Stmt::blob(int col) const {
  auto p = static_cast<const uint8_t*>(sqlite3_column_blob(st_, col));
  int n = sqlite3_column_bytes(st_, col);
  return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
}
int Stmt::columns() const { return sqlite3_column_count(st_); }
std::string Stmt::column_name(int col) const {
  const char* n = sqlite3_column_name(st_, col);
  return n ? n : "";
}

Conn::~Conn() { cerrar(); }

// Finalizes cached statements even when marked in use, so call it with no cached Stmt alive. A
// second call, such as the destructor's after Database::cerrar, finds an empty cache and a null
// db_ and does nothing.
void Conn::cerrar() {
  for (auto& [sql, st] : cache_) sqlite3_finalize(st);
  cache_.clear();
  in_use_.clear();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Database::cerrar(Lock& l) {
  (void)l;
  // Set before the slots are emptied, so abrir_lectura opens none again. A lectura() arriving now
  // falls through to lock(), waits for the mutex the caller holds, and then finds cerrada_ set.
  sin_lectura_ = true;
  for (auto& x : lecturas_) {
    // Waits for a read in progress on this slot; the calling thread must therefore hold no reading
    // Lock of its own.
    std::lock_guard<std::mutex> lectura(x.mu);
    x.conn.reset();
  }
  conn_.cerrar();
  cerrada_ = true;
}

// SQLite returns to autocommit when a transaction ends, so autocommit with our count above zero
// means it was rolled back without us.
bool Conn::transaccion_perdida() const { return transacciones_ > 0 && sqlite3_get_autocommit(db_) != 0; }

DbError Conn::error_de(int rc, const std::string& msg) const {
  return DbError(rc, msg, transacciones_ > 0, transaccion_perdida());
}

void Conn::throw_error(int rc) const {
  const char* msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  throw error_de(rc, msg ? msg : "database error");
}

void Conn::exigir_transaccion_viva() const {
  if (transaccion_perdida()) throw DbError(SQLITE_ABORT, kTransaccionRevertida, true, true);
}

// The extended codes arrive just on connections that have them turned on; elsewhere the code is
// plain SQLITE_CONSTRAINT, and the message tells a duplicate from other constraints.
bool es_fallo_de_unicidad(const DbError& e) {
  return e.code() == SQLITE_CONSTRAINT_UNIQUE || e.code() == SQLITE_CONSTRAINT_PRIMARYKEY ||
         std::string_view(e.what()).starts_with("UNIQUE constraint failed: ");
}

Error fallo_de_lectura(const std::exception& e) {
  // Tested first, so a missing row is answered as "not found" and does not reach the error log.
  if (dynamic_cast<const FilaNoEncontrada*>(&e)) return Error::no_encontrado(e.what());
  log_error("Lectura fallida: {}", e.what());
  if (const auto* db = dynamic_cast<const DbError*>(&e)) return Error::interno(texto_fallo_de_base(*db));
  return Error::interno(std::string(kTextoFalloDeLectura));
}

std::string texto_fallo_de_base(const DbError& e) {
  // The low byte is the primary code, so extended variants share a text: SQLITE_IOERR_READ, 266,
  // gives 266 & 0xff = 10, SQLITE_IOERR.
  switch (e.code() & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "La base de datos está ocupada. Vuelva a intentarlo en un momento.";
    case SQLITE_IOERR: return "Falló la lectura o escritura de la base de datos en el disco.";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return "El archivo de la base de datos está dañado. Restaure un respaldo.";
    case SQLITE_FULL: return "No queda espacio en el disco para la base de datos.";
    case SQLITE_READONLY: return "La base de datos no admite cambios (solo lectura).";
    case SQLITE_MISMATCH: return "Un dato guardado no tiene el tipo esperado.";
    case 0: return e.what();  // ours, already in the person's words
    default: break;
  }
  // Our own texts (a closed database, a transaction rolled back) are in Spanish.
  const std::string_view t = e.what();
  // Compared by prefix because tolerar_fallo may append SQLite's own message after
  // kTransaccionRevertida.
  if (t.starts_with(kBaseCerrada) || t.starts_with(kTransaccionRevertida)) return std::string(t);
  return std::string(kTextoFalloDeLectura);
}

// "UNIQUE constraint failed: clientes.ruc" gives "Ya existe un cliente con ese RUC." A table or
// column not listed keeps its general wording, and a message without the prefix or the dot gives
// "Ya existe un registro con esos datos."
std::string texto_de_unicidad(const DbError& e) {
  // SQLite names the first column as "table.column".
  std::string_view t = e.what();
  constexpr std::string_view kPrefijo = "UNIQUE constraint failed: ";
  std::string_view tabla, columna;
  if (auto p = t.find(kPrefijo); p != std::string_view::npos) {
    std::string_view resto = t.substr(p + kPrefijo.size());
    resto = resto.substr(0, resto.find(','));
    if (auto punto = resto.find('.'); punto != std::string_view::npos) {
      tabla = resto.substr(0, punto);
      columna = resto.substr(punto + 1);
    }
  }
  static const std::pair<std::string_view, std::string_view> kRegistros[] = {
      {"clientes", "un cliente"},          {"productos", "un producto"},
      {"proveedores", "un proveedor"},     {"usuarios", "un usuario"},
      {"categorias", "una categoría"},     {"categorias_clientes", "una categoría de clientes"},
      {"establecimientos", "un establecimiento"}, {"puntos_emision", "un punto de emisión"},
      {"listas_precios", "una lista de precios"}, {"tipos_unidad", "una unidad"},
      {"cuentas_banco", "una cuenta bancaria"},   {"st_marcas", "una marca"},
      {"st_modelos", "un modelo"},         {"st_tipos_equipo", "un tipo de equipo"},
      {"rest_zonas", "una zona"},          {"rest_mesas", "una mesa"},
      {"producto_series", "una serie"},    {"compras", "una compra"},
  };
  static const std::pair<std::string_view, std::string_view> kCampos[] = {
      {"identificacion", "esa identificación"}, {"ruc", "ese RUC"},
      {"codigo", "ese código"},                 {"codigo_barras", "ese código de barras"},
      {"nombre", "ese nombre"},                 {"numero", "ese número"},
      {"serie", "esa serie"},                   {"numero_serie", "esa serie"},
      {"email", "ese correo"},                  {"numero_cuenta", "ese número de cuenta"},
  };
  std::string_view registro = "un registro", campo = "esos datos";
  for (auto [k, v] : kRegistros)
    if (k == tabla) registro = v;
  for (auto [k, v] : kCampos)
    if (k == columna) campo = v;
  return "Ya existe " + std::string(registro) + " con " + std::string(campo) + ".";
}

void tolerar_fallo(const DbError& e) {
  // Outside a Transaction there is no half-done command to protect, so the failure is ignored
  // whatever its code.
  if (!e.en_transaccion()) return;
  if (e.transaccion_revertida()) {
    if (std::string_view(e.what()) == kTransaccionRevertida) throw e;
    // Keeps SQLite's code and both flags, and puts the rollback ahead of the cause in the text.
    throw DbError(e.code(), std::string(kTransaccionRevertida) + ": " + e.what(), true, true);
  }
  // What a step can meet in the data or in an older schema; the rest is the
  // database itself failing, and a command must not go on writing after it.
  switch (e.code() & 0xff) {
    case 0:  // our own "no rows" and the like
    case SQLITE_ERROR:
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
      return;
    default:
      throw e;
  }
}

Stmt Conn::prepare(std::string_view sql) {
  auto key = std::string(sql);
  auto it = cache_.find(key);
  if (it != cache_.end()) {
    auto& busy = in_use_[it->second];
    if (!busy) {
      busy = true;
      return Stmt(this, it->second, false);
    }
    // Same text already in use further up the stack: use a private copy.
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &st, nullptr);
    if (rc != SQLITE_OK) throw_error(rc);
    // Owned, so its destructor finalizes it and it never enters the cache. Sharing the cached one
    // would reset the outer loop's cursor and replace its bindings.
    return Stmt(this, st, true);
  }
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st,
                              nullptr);
  if (rc != SQLITE_OK) throw_error(rc);
  // Blank or comment-only SQL prepares without error but yields no statement.
  if (!st) throw DbError(SQLITE_MISUSE, "empty statement");
  // Keep the cache bounded; texts built per call (rare) would otherwise pile up.
  if (cache_.size() >= 512) {
    for (auto i = cache_.begin(); i != cache_.end();) {
      if (!in_use_[i->second]) {
        in_use_.erase(i->second);
        sqlite3_finalize(i->second);
        i = cache_.erase(i);
      } else {
        ++i;
      }
    }
  }
  cache_.emplace(std::move(key), st);
  in_use_[st] = true;
  return Stmt(this, st, false);
}

// The reset ends the statement's read, and clearing the bindings keeps one caller's values from
// reaching the next, for whom an unbound parameter is NULL. The reset's result is ignored because
// it repeats an error step() already threw.
void Conn::give_back(sqlite3_stmt* st) {
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  in_use_[st] = false;
}

void Conn::exec(std::string_view sql) {
  exigir_transaccion_viva();
  // sqlite3_exec needs a terminating zero, which a string_view does not promise.
  std::string s(sql);
  char* err = nullptr;
  int rc = sqlite3_exec(db_, s.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    throw error_de(rc, msg);
  }
}

bool Conn::try_exec(std::string_view sql) noexcept {
  if (transaccion_perdida()) return false;
  std::string s(sql);
  return sqlite3_exec(db_, s.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

int64_t Conn::last_insert_id() const { return sqlite3_last_insert_rowid(db_); }
int Conn::changes() const { return sqlite3_changes(db_); }
bool Conn::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

// Names are compared case-sensitively here and in column_exists, so pass them as the schema spells
// them. A view does not count as a table.
bool Conn::table_exists(std::string_view table) {
  return scalar_i64("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1", table).value_or(0) > 0;
}

bool Conn::column_exists(std::string_view table, std::string_view column) {
  return scalar_i64("SELECT COUNT(*) FROM pragma_table_info(?1) WHERE name = ?2", table, column).value_or(0) > 0;
}

Transaction::Transaction(Conn& c) : c_(c) {
  c_.exigir_transaccion_viva();
  if (c_.in_transaction()) {
    static std::atomic<int> counter{0};
    savepoint_ = "sp" + std::to_string(++counter);
    c_.exec("SAVEPOINT " + savepoint_);
  } else {
    // IMMEDIATE takes the write lock now, so a busy database is met here and not halfway through,
    // when a read turns into a write.
    c_.exec("BEGIN IMMEDIATE");
  }
  // Counted after BEGIN or SAVEPOINT succeeds: if that throws, the destructor does not run and
  // nothing would lower the count.
  ++c_.transacciones_;
}

Transaction::~Transaction() {
  if (done_) return;
  --c_.transacciones_;
  if (savepoint_.empty()) {
    c_.try_exec("ROLLBACK");
  } else {
    c_.try_exec("ROLLBACK TO " + savepoint_);
    // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE removes it, and the
    // outer transaction goes on.
    c_.try_exec("RELEASE " + savepoint_);
  }
}

void Transaction::commit() {
  // Rolled back underneath: say so, rather than SQLite's "no transaction is active".
  c_.exigir_transaccion_viva();
  c_.exec(savepoint_.empty() ? std::string("COMMIT") : "RELEASE " + savepoint_);
  // Set after the statement succeeds, so a COMMIT that throws still leaves the destructor to roll
  // back. Releasing a savepoint saves nothing by itself; its changes last if the outer transaction
  // commits.
  done_ = true;
  --c_.transacciones_;
}

namespace {

void minusculas_sql(sqlite3_context* c, int, sqlite3_value** v) {
  // NULL stays NULL, as in SQLite's own lower(), and does not turn into an empty text that could
  // match.
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) {
    sqlite3_result_null(c);
    return;
  }
  const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
  const std::string r = a_minusculas(t ? std::string_view(t, static_cast<size_t>(sqlite3_value_bytes(v[0]))) : std::string_view());
  sqlite3_result_text(c, r.data(), static_cast<int>(r.size()), SQLITE_TRANSIENT);
}

// The shop's own SQL functions on a connection it opens: minusculas(texto),
// the text in lower case with accented capitals too ("Ñandú" → "ñandú"), so
// a person's search finds a name however its capitals were typed.
void registrar_funciones(sqlite3* db) {
  sqlite3_create_function_v2(db, "minusculas", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                             minusculas_sql, nullptr, nullptr, nullptr);
}

}  // namespace

std::shared_ptr<Database> Database::open(const std::filesystem::path& file) {
  registrar_vfs_reloj();
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                                                  SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // SQLite usually gives a handle even when opening fails, and it must be closed; the message is
    // copied first because it belongs to that handle.
    sqlite3_close_v2(db);
    throw DbError(rc, msg);
  }
  // SQL functions belong to one connection, so abrir_lectura registers them again and a query
  // works on either kind.
  registrar_funciones(db);
  auto d = std::make_shared<Database>(db);
  d->path_ = file;
  return d;
}

// Call with x.mu held.
bool Database::abrir_lectura(Lectura& x) {
  if (x.conn) return true;
  if (sin_lectura_) return false;
  const std::string ruta = path_.string();
  // A second connection to an in-memory or unnamed database would open a separate, empty one.
  const bool en_memoria = ruta.empty() || ruta == ":memory:" || ruta.find("mode=memory") != std::string::npos;
  sqlite3* db = nullptr;
  if (!en_memoria &&
      sqlite3_open_v2(ruta.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr) ==
          SQLITE_OK) {
    registrar_funciones(db);
    x.conn = std::make_unique<Conn>(db);
    // A reader in WAL mode waits only while a checkpoint resets the log.
    x.conn->try_exec("PRAGMA busy_timeout = 5000; PRAGMA cache_size = -8000;");
    return true;
  }
  sqlite3_close_v2(db);
  // One failure turns off the reading connections for good, including slots already open, since
  // lectura() checks this flag first.
  sin_lectura_ = true;
  return false;
}

void Database::ceder() {
  // The limit keeps a steady stream of waiting commands from holding back the long writer: after
  // 20 ms it goes on regardless.
  const auto hasta = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
  while (esperando_.load() > 0 && std::chrono::steady_clock::now() < hasta) std::this_thread::yield();
}

ChunkedWrite::ChunkedWrite(Database& db, size_t por_tramo) : db_(db), por_tramo_(por_tramo == 0 ? 1 : por_tramo) {
  abrir();
}

void ChunkedWrite::abrir() {
  lock_.emplace(db_.lock());
  // The lock comes before the transaction that uses its connection. tx_ is also declared after
  // lock_, so on destruction an unfinished chunk rolls back while the lock is still held.
  tx_.emplace(**lock_);
  en_tramo_ = 0;
}

void ChunkedWrite::fila_hecha() {
  // With por_tramo_ = 10, rows 1 to 9 return here and the tenth commits.
  if (++en_tramo_ < por_tramo_) return;
  tx_->commit();
  tx_.reset();
  lock_.reset();
  db_.ceder();
  // Opens a chunk even if no row follows; terminar() then commits it empty. If the database was
  // closed meanwhile, this throws and the committed chunks stay.
  abrir();
}

// Call it last: it leaves no transaction for another fila_hecha(). The lock stays held until the
// object is destroyed.
void ChunkedWrite::terminar() {
  if (tx_) tx_->commit();
  tx_.reset();
}

Database::Lock Database::lectura() {
  if (cerrada_) throw DbError(SQLITE_MISUSE, kBaseCerrada);
  if (!sin_lectura_) {
    // The first free reading connection; when all are reading, the next one
    // in turn.
    for (auto& x : lecturas_) {
      // Tries without waiting, so a slot busy with a long report is passed over.
      std::unique_lock<std::mutex> l(x.mu, std::try_to_lock);
      if (!l.owns_lock()) continue;
      if (abrir_lectura(x)) return Lock(std::move(l), *x.conn);
      break;
    }
    if (!sin_lectura_) {
      // Spreads the waiting readers over the slots: a counter at 5 gives 5 % 4 = slot 1.
      auto& x = lecturas_[siguiente_lectura_++ % kLecturas];
      std::unique_lock<std::mutex> l(x.mu);
      // Checked again because the database may have been closed during the wait.
      if (cerrada_) throw DbError(SQLITE_MISUSE, kBaseCerrada);
      if (abrir_lectura(x)) return Lock(std::move(l), *x.conn);
    }
  }
  return lock();
}

}  // namespace pos

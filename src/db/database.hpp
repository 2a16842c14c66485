#pragma once
// The installation's database: one writing connection under its lock, a few
// read-only connections for long reads (Database::lectura), and a thin RAII
// layer over the C interface: cached prepared statements, typed binding and
// reading, transactions that roll back unless committed.
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace pos {

// A failed SQLite call; what() is SQLite's own message. It also records
// whether one of our Transactions was open when it failed, and whether SQLite
// had already rolled that transaction back (disk full, I/O error, busy, a
// trigger's RAISE(ROLLBACK)): then nothing the transaction wrote remains.
class DbError : public std::runtime_error {
 public:
  DbError(int code, const std::string& msg, bool en_transaccion = false, bool revertida = false)
      : std::runtime_error(msg), code_(code), en_transaccion_(en_transaccion), revertida_(revertida) {}
  int code() const { return code_; }
  bool en_transaccion() const { return en_transaccion_; }
  bool transaccion_revertida() const { return revertida_; }

 private:
  int code_;
  bool en_transaccion_;
  bool revertida_;
};

// The text of any database work asked for after the database was closed to
// be replaced by a restored copy (the application restarts on the new file).
inline constexpr const char* kBaseCerrada =
    "La base de datos se está reemplazando por un respaldo y la aplicación se reinicia. Intente de nuevo en unos segundos.";

// The text of a command whose transaction SQLite rolled back under it.
inline constexpr const char* kTransaccionRevertida =
    "La base de datos revirtió la operación y no se guardó ningún cambio";

// For the handler of a DbError that a step of a command ignores. Outside a
// Transaction it returns. Inside one it returns only for what a step can
// expect from the data or an older schema (a constraint, a missing table or
// column, a value of the wrong type) while the transaction is still open;
// anything else (disk full, I/O error, busy, interrupted, a transaction SQLite
// already rolled back) is thrown again, so the command fails and nothing of
// it is committed.
void tolerar_fallo(const DbError& e);

class Conn;

// A prepared statement in use. Cached statements go back to the cache (reset,
// bindings cleared) when the Stmt is destroyed. Parameters are numbered from 1,
// columns from 0.
class Stmt {
 public:
  Stmt(Conn* conn, sqlite3_stmt* st, bool owned);
  Stmt(Stmt&& o) noexcept;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt();

  Stmt& bind(int i, std::nullptr_t);
  Stmt& bind(int i, int64_t v);
  Stmt& bind(int i, int v) { return bind(i, static_cast<int64_t>(v)); }
  Stmt& bind(int i, bool v) { return bind(i, static_cast<int64_t>(v ? 1 : 0)); }
  Stmt& bind(int i, double v);
  Stmt& bind(int i, std::string_view v);
  Stmt& bind(int i, const std::string& v) { return bind(i, std::string_view(v)); }
  Stmt& bind(int i, const char* v) { return bind(i, std::string_view(v)); }
  Stmt& bind_blob(int i, const void* data, size_t n);
  template <class T>
  Stmt& bind(int i, const std::optional<T>& v) {
    return v ? bind(i, *v) : bind(i, nullptr);
  }
  // Binds every argument in order to ?1, ?2, ...
  template <class... A>
  Stmt& bind_all(const A&... a) {
    int i = 0;
    (bind(++i, a), ...);
    return *this;
  }

  // Advances one row; true when a row is available. Throws DbError.
  bool step();
  // Runs the statement to completion, ignoring rows.
  void run();

  bool is_null(int col) const;
  // The storage class of the column's value in the current row: SQLITE_INTEGER,
  // SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL. Ask before reading
  // the value: a read that converts it leaves the class undefined.
  int tipo(int col) const;
  int64_t i64(int col) const;
  double num(int col) const;
  std::string text(int col) const;  // NULL reads as ""
  std::optional<int64_t> opt_i64(int col) const;
  std::optional<double> opt_num(int col) const;
  std::optional<std::string> opt_text(int col) const;
  std::vector<uint8_t> blob(int col) const;
  int columns() const;
  std::string column_name(int col) const;  // "" for a column that does not exist

 private:
  Conn* conn_;
  sqlite3_stmt* st_;
  bool owned_;
};

// The open connection. Not thread-safe by itself: use it only while holding the
// Database lock.
class Conn {
 public:
  explicit Conn(sqlite3* db) : db_(db) {}
  ~Conn();
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;

  // A statement from the connection's cache (prepared once per SQL text).
  Stmt prepare(std::string_view sql);
  // Runs a batch of statements without parameters. Throws DbError.
  void exec(std::string_view sql);
  // Like exec, but answers false instead of throwing (for statements whose
  // failure is expected, such as adding a column that exists). Inside a
  // Transaction that SQLite rolled back it runs nothing and answers false.
  bool try_exec(std::string_view sql) noexcept;

  template <class... A>
  int run(std::string_view sql, const A&... a) {
    auto st = prepare(sql);
    st.bind_all(a...);
    st.run();
    return changes();
  }
  template <class... A>
  std::optional<int64_t> scalar_i64(std::string_view sql, const A&... a) {
    auto st = prepare(sql);
    st.bind_all(a...);
    if (!st.step() || st.is_null(0)) return std::nullopt;
    return st.i64(0);
  }
  template <class... A>
  std::optional<double> scalar_num(std::string_view sql, const A&... a) {
    auto st = prepare(sql);
    st.bind_all(a...);
    if (!st.step() || st.is_null(0)) return std::nullopt;
    return st.num(0);
  }
  template <class... A>
  std::optional<std::string> scalar_text(std::string_view sql, const A&... a) {
    auto st = prepare(sql);
    st.bind_all(a...);
    if (!st.step() || st.is_null(0)) return std::nullopt;
    return st.text(0);
  }

  int64_t last_insert_id() const;
  int changes() const;
  bool in_transaction() const;
  // Throws DbError when a Transaction of ours is open but SQLite has rolled it
  // back: every statement checks this first, so nothing runs in autocommit
  // behind the back of a command that believes it is inside a transaction.
  void exigir_transaccion_viva() const;
  bool table_exists(std::string_view table);
  bool column_exists(std::string_view table, std::string_view column);
  sqlite3* raw() const { return db_; }
  // Finalizes the cached statements and closes the connection; later use fails.
  void cerrar();
  [[noreturn]] void throw_error(int rc) const;

 private:
  friend class Stmt;
  friend class Transaction;
  void give_back(sqlite3_stmt* st);
  DbError error_de(int rc, const std::string& msg) const;
  bool transaccion_perdida() const;
  sqlite3* db_;
  int transacciones_ = 0;  // Transactions begun and not yet committed or rolled back
  std::unordered_map<std::string, sqlite3_stmt*> cache_;
  std::unordered_map<sqlite3_stmt*, bool> in_use_;
};

// Runs a step whose failure the command goes on without; only the failures a
// step can expect are ignored (tolerar_fallo), never one that ended the
// transaction.
template <class F>
void ignorar_fallo(F&& f) {
  try {
    f();
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
}

// One number of a query, 0 when the statement fails as tolerar_fallo allows or
// answers NULL.
template <class... A>
double suma_o_cero(Conn& c, std::string_view sql, const A&... a) {
  try {
    return c.scalar_num(sql, a...).value_or(0.0);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return 0.0;
  }
}

// BEGIN IMMEDIATE (or a savepoint when a transaction is already open); rolls
// back in the destructor unless commit() ran, so an exception or an early
// error return leaves the database as it was. commit() throws DbError
// (kTransaccionRevertida) when SQLite has already rolled the transaction back.
class Transaction {
 public:
  explicit Transaction(Conn& c);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Conn& c_;
  std::string savepoint_;
  bool done_ = false;
};

// The database file: its one writing connection, mutex-guarded and shared by
// commands, the LAN server and the backup scheduler, and its reading
// connections (lectura()).
class Database {
 public:
  class Lock {
   public:
    Lock(std::unique_lock<std::mutex> l, Conn& c) : l_(std::move(l)), c_(&c) {}
    Conn* operator->() const { return c_; }
    Conn& operator*() const { return *c_; }

   private:
    std::unique_lock<std::mutex> l_;
    Conn* c_;
  };

  // Opens (creating when missing) the file read-write with URI names allowed
  // and without SQLite's own mutex. Throws DbError.
  static std::shared_ptr<Database> open(const std::filesystem::path& file);
  explicit Database(sqlite3* db) : conn_(db) {}

  // Throws DbError (kBaseCerrada) once the database was closed for a replacement.
  Lock lock() {
    tomas_escritura_.fetch_add(1, std::memory_order_relaxed);
    esperando_.fetch_add(1);
    std::unique_lock<std::mutex> l(mu_);
    esperando_.fetch_sub(1);
    if (cerrada_) throw DbError(21 /* SQLITE_MISUSE */, kBaseCerrada);
    return Lock(std::move(l), conn_);
  }
  // Lets the threads already waiting in lock() take it before the caller
  // locks again: returns once none waits, or after a few milliseconds. Call
  // without holding the lock, between two steps of a long writer.
  void ceder();
  // Closes both connections for good, while `l` (this database's lock) is
  // held: the file can then be replaced underneath (a restore). Every later
  // lock() or lectura() throws DbError with kBaseCerrada, so no writer can
  // put anything into the old file that the new one would lack.
  void cerrar(Lock& l);
  bool cerrada() const { return cerrada_; }
  // A reading connection, read-only, for long reads such as reports: in WAL
  // mode it reads the last committed state while the main connection keeps
  // writing, so a year's report does not hold up the till. There are a few
  // of them (kLecturas), so that readers (phones, reports, the window) do not
  // wait for one another either: the first free one is given, the first one
  // when none is in use. Each opens on first use; an in-memory database, or
  // a file that cannot be opened a second time, answers the main connection
  // instead. Nothing may write through them.
  Lock lectura();
  static constexpr size_t kLecturas = 4;
  const std::filesystem::path& path() const { return path_; }
  // How many times the writing connection was asked for (lock(), or
  // lectura() answering it for want of a reading one) since the file was
  // opened: a read-only command's run leaves it as it found it.
  uint64_t tomas_de_escritura() const { return tomas_escritura_.load(std::memory_order_relaxed); }

 private:
  std::mutex mu_;
  std::atomic<int> esperando_{0};
  std::atomic<uint64_t> tomas_escritura_{0};
  std::atomic<bool> cerrada_{false};
  Conn conn_;
  std::filesystem::path path_;
  struct Lectura {
    std::mutex mu;
    std::unique_ptr<Conn> conn;
  };
  // Opens slot `l`'s connection when it has none yet (its mutex held); false
  // when the file cannot be read by a second connection.
  bool abrir_lectura(Lectura& l);
  std::array<Lectura, kLecturas> lecturas_;
  std::atomic<size_t> siguiente_lectura_{0};
  std::atomic<bool> sin_lectura_{false};
};

// Rows written per chunk of an import: a till waits at most for one chunk.
inline constexpr size_t kFilasPorTramo = 10;

// A long run of writes (an import of thousands of rows) in short
// transactions, so that the tills are not held up for the whole run: every
// `por_tramo` rows the chunk is committed, the lock released and the waiting
// commands let in (Database::ceder) before the next chunk starts. A failure
// rolls back only the chunk in hand; the chunks committed before it stay.
class ChunkedWrite {
 public:
  // Takes the lock and opens the first chunk. Throws DbError.
  ChunkedWrite(Database& db, size_t por_tramo);
  // The connection, valid between one row's start and fila_hecha().
  Conn& conn() { return **lock_; }
  // Counts a finished row; after a chunk's last one, commits it and lets
  // others in. Throws DbError.
  void fila_hecha();
  // Commits the chunk in hand. Throws DbError.
  void terminar();

 private:
  void abrir();
  Database& db_;
  size_t por_tramo_;
  size_t en_tramo_ = 0;
  std::optional<Database::Lock> lock_;
  std::optional<Transaction> tx_;
};

}  // namespace pos

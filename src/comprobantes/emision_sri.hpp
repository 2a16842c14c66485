#pragma once
// What every electronic document of a stored sale, credit note or delivery
// guide goes through once its data are read: the serie it is numbered in, the
// number it keeps for good, the resend of a pending document, the signing and
// sending of a new one, and the outcome written back on its row. Each
// emitter reads its own document and writes its own XML; this file holds the
// rest, once.
//
// The rule of numbers: a number belongs to the one document that first took
// it. It is taken, and the serie's counter moved on, in the same transaction
// that writes it (with its access key) on the document, before anything is
// signed or sent. A document rejected, left pending or stopped by a failure
// keeps its number on the next try; numbers another document of the same
// kind and environment holds, or the authority held under another document,
// are passed over; emissions running side by side take distinct numbers.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/context.hpp"
#include "db/database.hpp"
#include "reglas/numeracion.hpp"
#include "comprobantes/certificado.hpp"
#include "records/sri.hpp"
#include "sri/datos_comprobante.hpp"
#include "sri/soap/cliente_sri.hpp"

namespace pos::emision {

// What a table keeps of a number beside the number itself: nothing more
// (sales and credit notes), the serie's establishment, emission point and
// secuencial (withholding vouchers), or those and the whole number in
// `numero` too (debit notes, purchase settlements).
// `Numero`: the whole number in `numero` too, the number the document lists
// (credit notes: a note lists the number it was authorised with).
enum class PartesNumero { Ninguna, Serie, SerieYNumero, Numero };

// Where and how one kind of document keeps its electronic state. All texts
// are constants of the emitters, never input.
struct DocumentoSri {
  std::string_view cod_doc;         // "01" invoice, "04" credit note, "06" delivery guide
  std::string_view raiz;            // the root element signed: "factura", "notaCredito", "guiaRemision"
  std::string_view tabla;           // "ventas" or "notas_credito"
  std::string_view columna_numero;  // the electronic number: "numero_factura" or "numero_factura_nc"
  bool guarda_fecha_autorizacion;   // the table has `fecha_autorizacion`
  std::string_view al_autorizar;    // further assignments on authorisation ("col = 'x', "), or ""
  // A row other than ?2 that holds the number ?1 in the environment ?3.
  std::string_view sql_numero_de_otro;
  std::string_view error_actualizar;    // prefix of a failed write of the outcome
  std::string_view mensaje_autorizada;  // the result's message when authorised
  std::string_view log_reenvio;         // logged with the key before a pending document is asked about
  std::string_view log_no_autorizada;   // logged before it is sent again ("" for nothing)
  PartesNumero partes = PartesNumero::Ninguna;  // written with the number wherever it is written
  // SQL on the row: it still stands (a voided sale's document is never sent
  // nor settled); "" for documents that cannot be voided meanwhile.
  std::string_view sql_vigente = {};
  std::string_view ya_no_vigente = {};  // the refusal when it no longer stands
};

// The serie a number comes from: one counter per establishment, emission
// point, kind of document and environment.
struct Serie {
  std::string ambiente;         // "1" tests, "2" production
  std::string establecimiento;  // terminal_establecimiento, else establecimiento
  std::string punto_emision;    // terminal_punto_emision, else punto_emision
  std::string tipo;             // the counter: "<TIPO>_PRUEBAS" or "<TIPO>"
};

// The serie the settings name for the counter `tipo` ("FACTURA",
// "NOTA_CREDITO", "GUIA_REMISION"): environment "2" only for exactly
// "produccion". A code whose two settings are both empty stays empty, or
// with `por_defecto` takes the default of the business's setting ("001").
// With `punto`, its establishment and emission point instead of the settings'.
Serie serie_de_config(const ConfiguracionSri& cfg, std::string_view tipo, bool por_defecto = false,
                      const std::optional<numeracion::PuntoEmision>& punto = std::nullopt);

// The counter of `tipo` in the environment `ambiente`: "<TIPO>" in
// production ("2"), "<TIPO>_PRUEBAS" in the test environment.
std::string contador_de(std::string_view tipo, std::string_view ambiente);

// The environment a document emitted now goes to: "1" (tests) in
// demonstration mode, whose simulated emission numbers in the test serie,
// and unless `sri_ambiente` is exactly "produccion"; else "2". A document
// that takes its number before it is emitted (a credit note) takes it from
// this environment's counter. Throws DbError.
std::string ambiente_de_emision(Conn& c);

// The electronic state of a document as stored.
struct EstadoGuardado {
  std::optional<std::string> estado;  // NULL or unreadable: absent
  std::optional<std::string> clave_acceso;
  std::optional<std::string> xml_firmado;
  std::optional<std::string> numero;  // the electronic number
};

// The point a document is numbered on, once and for good: the one of the
// electronic number it holds ("EEE-PPP-…"), else the one it was registered
// at (its row's `establecimiento` and `punto_emision`, three digits each,
// in the tables that keep them from the registration: sales, guides, notes),
// else `llamante`, the point of whoever emits it (numeracion::
// punto_del_llamante). A sale made at one till and emitted from another is
// numbered on the first. Throws DbError.
numeracion::PuntoEmision punto_del_documento(Conn& c, const DocumentoSri& d, int64_t id, const EstadoGuardado& g,
                                             const numeracion::PuntoEmision& llamante);

// punto_del_documento with the point of whoever emits it (the session's
// till), as every emission reads it before it takes a number. Fails with
// "Error obteniendo secuencial: " followed by the database's text. Caller
// holds the lock.
Result<numeracion::PuntoEmision> punto_para_emitir(Conn& c, Context& ctx, const DocumentoSri& d, int64_t id,
                                                   const EstadoGuardado& g);

// Whether `ruc` can head an access key: exactly thirteen digits. Every
// emission, the simulated one of demonstration mode included, refuses to
// take a number without it.
bool ruc_para_emitir(std::string_view ruc);

// Whether a document left pending with the authority is to be asked about
// and resent instead of numbered: state "PENDIENTE" with its key and XML.
bool pendiente_con_documento(const std::string& estado, const EstadoGuardado& g);

// The number a document carries and the access key it is sent under.
struct NumeroDocumento {
  std::string secuencial;  // nine digits, or all of a longer number
  std::string numero;      // establishment-point-secuencial
  std::string clave_acceso;
};

// Gives the document `id` its number and a new access key, inside the
// caller's transaction, and writes both on its row (with the number's parts
// the document keeps). A document that holds a
// number of this serie (its stored key names the serie) keeps it; else
// `reservado`, a number of this serie the document took from the same
// counter when it was registered, when no other document holds it; else the
// serie's next number, the counter moved on at once, passing over numbers
// other documents hold. Throws DbError.
NumeroDocumento numerar(Conn& c, const DocumentoSri& d, int64_t id, const EstadoGuardado& g, const Serie& s,
                        std::string_view ruc, std::string_view fecha_sri,
                        const std::optional<std::string>& reservado = std::nullopt);

// numerar() in a transaction of its own under the database lock, committed
// before anything is signed or sent. Fails with `error` (by default "Error
// obteniendo secuencial: ") followed by the database's text.
Result<NumeroDocumento> tomar_numero(Context& ctx, const DocumentoSri& d, int64_t id, const EstadoGuardado& g,
                                     const Serie& s, std::string_view ruc, std::string_view fecha_sri,
                                     const std::optional<std::string>& reservado = std::nullopt,
                                     std::string_view error = "Error obteniendo secuencial: ");

// Writes the outcome of an exchange on the document (state "AUTORIZADA",
// "PENDIENTE" for "EN_PROCESO", else "RECHAZADA" with the XML cleared; key,
// authorisation, number) and builds the result. An empty working number keeps
// the stored one. Moves no counter. Throws DbError.
ResultadoEmisionSri registrar_resultado(Conn& c, const DocumentoSri& d, int64_t id, const RespuestaSri& r,
                                        const std::string& clave, const std::string& xml_firmado,
                                        const std::string& numero_trabajo,
                                        const std::optional<std::string>& numero_guardado);

// The simulated emission of demonstration mode, the same for every kind of
// document (invoices, credit notes, delivery guides, withholding vouchers,
// debit notes, purchase settlements): the document is numbered in the test
// serie `tipo`_PRUEBAS of the terminal's establishment and emission point
// (the business's when the terminal names none), with the number's parts its
// table keeps, gets its access key as a real emission would, and is marked
// authorised now with that key as its authorisation; no XML is kept (a signed
// one of an earlier attempt is cleared: it names another key), nothing is
// signed or sent; the reply says "AUTORIZADO", as the authority's would.
// The emitter has read and checked its document inside `tx`
// under the caller's lock; this numbers it, writes the outcome, commits, and
// answers success with `mensaje`, by default `mensaje_autorizada` followed by
// " (demo)". `fecha_iso` is the document's date ("YYYY-MM-DD…"). Fails with
// `sin_ruc` without a 13-digit RUC, with the date's text, "Error obteniendo
// secuencial: …", or `error_actualizar` followed by the database's text.
struct SimulacionDemo {
  std::string_view tipo;              // the counter: "FACTURA", "NOTA_CREDITO", "RETENCION", ...
  std::string_view sin_ruc;           // the refusal without a RUC
  std::string_view error_actualizar;  // prefix of a failed write of the outcome
  std::string_view mensaje = {};      // the success message, when not the default
};
// The document keeps its point (punto_del_documento, this installation's
// when it has none) and `reservado`, as numerar() does.
Result<ResultadoEmisionSri> autorizar_en_demo(Conn& c, Transaction& tx, const DocumentoSri& d, const SimulacionDemo& s,
                                              int64_t id, const EstadoGuardado& g, std::string_view fecha_iso,
                                              const std::optional<std::string>& reservado = std::nullopt);

// Emissions of one document run one after another: the second sees what the
// first recorded (an authorisation, or a pending key to ask about) instead of
// sending the same number under a second key. Different documents run side
// by side. A Turno is the right to emit one document, held until it dies.
class Turno {
 public:
  struct Clave {
    const void* db;
    const void* documento;
    int64_t id;
    auto operator<=>(const Clave&) const = default;
  };
  explicit Turno(Clave k) : clave_(k) {}
  Turno(Turno&& o) noexcept : clave_(o.clave_), vale_(std::exchange(o.vale_, false)) {}
  Turno& operator=(Turno&&) = delete;
  ~Turno();

 private:
  Clave clave_;
  bool vale_ = true;
};

// The turn of the document `id`, once no other emission of it is under way;
// the wait holds no worker.
Tarea<Turno> tomar_turno(const void* db, const DocumentoSri& d, int64_t id);

// The authority's services as the settings name them, with the adjustment
// of ajustar_servicios_sri applied. Caller holds the lock.
ServiciosSri servicios(Conn& c, const std::filesystem::path& data_dir);

// A document left pending keeps its key and signed XML: asks the authority
// about that key first, and sends the same document again only when it is
// not authorised; then records the answer. No new number, key or signature.
// Fails with the sending's text (nothing written) or the write's. Takes the
// Database lock itself, only to record. `d` is a constant of the emitter.
// A sending asks for the authorisation once: an answer still in process is
// recorded ("PENDIENTE") and answered at once, and the authorisation is then
// polled in the background (see consultar_en_fondo).
Tarea<Result<ResultadoEmisionSri>> reenviar_pendiente(Context& ctx, const DocumentoSri& d, int64_t id, EstadoGuardado g,
                                                      Serie s, ServiciosSri servicios);

// The background polls of a document left in process under `clave`: after
// each wait of kEsperasAutorizacion past the polls its sending made, takes
// the document's turn, and while it is still pending under that key asks
// the authority about the key; the first settled answer (authorised, or not)
// is recorded as an emission's would be. Ends when the polls run out, the
// answer is recorded, or the document is no longer pending under the key (an
// emission took it up); gives the state the document is left in. Takes the
// Database lock itself, per step; holds no worker while it waits.
Tarea<std::string> consultar_en_fondo(Context ctx, const DocumentoSri& d, int64_t id, std::string clave,
                                      std::string ambiente, ServiciosSri servicios);

// Adds the kind `d` (a constant of its emitter, which calls this where its
// commands are registered; a second call changes nothing) to the documents
// consultar_pendientes() asks the authority about.
void vigilar_documento_sri(const DocumentoSri& d);

// Starts the background polls (consultar_en_fondo) of every stored document
// of the kinds above that was sent and not settled (PENDIENTE with its key
// and signed XML), unless a poll of that document under that key is already
// under way; answers how many it started. Reads on a reading connection and
// holds no lock while the polls wait. What a restart leaves with the
// authority is so asked about at start-up, and again at each interval.
std::size_t consultar_pendientes(const Context& ctx);

// The seconds between two sweeps of vigilar_pendientes_sri().
inline constexpr int kIntervaloPendientesSri = 120;

// Runs consultar_pendientes() now and every kIntervaloPendientesSri seconds
// on the background worker, for the life of the process; returns at once.
void vigilar_pendientes_sri(const Context& ctx);

// The document's unsigned XML under another number and key; the emitter's
// own composition, holding copies of what it needs.
using ComponerConNumero = std::function<Result<std::string>(const NumeroDocumento&)>;

// Signs the numbered document's XML and sends it. Key and signed XML are on
// the document, state "PENDIENTE", before they leave, so that should the
// process end while the authority holds them the next emission asks about
// this key; when the document certainly did not reach the authority the row
// goes back to its state (keeping number and key). Records the answer.
// When the authority answers that the number is already registered (45) and
// the document is not authorised under its own key, the number is given up
// for good (kept with its key and answer in pos_sri_numeros_descartados),
// the document takes the serie's next free number with a new key, is
// composed again with `recomponer` and sent, up to five times; the result's
// message then begins by telling which numbers were given up.
// Takes the Database lock itself, per step, never while signing or waiting;
// holds no worker while the authority is waited for.
Tarea<Result<ResultadoEmisionSri>> firmar_y_enviar(Context& ctx, const DocumentoSri& d, int64_t id, EstadoGuardado g,
                                                   Serie s, ServiciosSri servicios, std::string xml,
                                                   NumeroDocumento n, CertificadoFirma certificado,
                                                   ComponerConNumero recomponer);

// A document read and checked, ready to be numbered and sent: what the one
// emitter below needs beside the document's own XML writer. Each emitter
// reads its document, refuses what stops it for good, resends it when it is
// pending (reenviar_pendiente), and hands the rest here.
struct PorEmitir {
  const DocumentoSri& documento;
  int64_t id;
  const EstadoGuardado& guardado;
  const Serie& serie;
  const ServiciosSri& servicios;
  const CertificadoFirma& certificado;
  std::string_view bitacora;  // the log's name of the unsigned XML: "factura", "NC", "guía", ...
};

// The numbered document's XML composed with `componer`, logged unsigned
// under the emitter's name, then signed and sent (firmar_y_enviar, which
// composes it again with `componer` should the number have to be given up).
Tarea<Result<ResultadoEmisionSri>> componer_y_enviar(Context& ctx, const PorEmitir& p, const NumeroDocumento& n,
                                                     ComponerConNumero componer);

// The emission of a document that takes its number on its own: the number
// taken and kept for good in one transaction (tomar_numero, failing with
// `error_numero` before the database's text), then componer_y_enviar.
Tarea<Result<ResultadoEmisionSri>> numerar_y_enviar(Context& ctx, const PorEmitir& p, std::string_view ruc,
                                                    std::string_view fecha_sri, ComponerConNumero componer,
                                                    const std::optional<std::string>& reservado = std::nullopt,
                                                    std::string_view error_numero = "Error obteniendo secuencial: ");

}  // namespace pos::emision

namespace pos {

// Applied to the tax authority's client before each emission of this
// process; tests shorten its waits and time limits with it. Unset (empty) in
// the application.
void ajustar_servicios_sri(std::function<void(ServiciosSri&)> ajuste);

// Starts each background poll of a document left in process
// (emision::consultar_en_fondo); tests keep them and run them when they
// choose. Unset (empty): they go on on the process's background worker.
void ajustar_consultas_en_fondo(std::function<void(Tarea<std::string>)> lanzar);

}  // namespace pos

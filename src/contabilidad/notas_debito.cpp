// Debit notes: further amounts charged to a customer on an invoice already
// issued, each charge a reason with its amount. Created, listed and voided
// here; emission, RIDE and e-mail elsewhere in this area.
#include <fmt/format.h>

#include "reglas/ciclo_documento.hpp"
#include "contabilidad/documentos_contables.hpp"
#include "sri/importes.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos::contabilidad {

namespace {

// The VAT a debit note charges on its reasons when it charges VAT.
constexpr double kTarifaIvaNotaDebito = kTarifaIvaGeneral;

// A debit note's amounts: the reasons' base, the VAT rate it charges (0 when
// it charges none), that VAT and the total, in cents.
struct TotalesNotaDebito {
  double base = 0;
  double tarifa_iva = 0;
  double iva = 0;
  double total = 0;
  POS_RECORD(TotalesNotaDebito, POS_ALL, POS_REQ(base), POS_REQ(tarifa_iva), POS_REQ(iva), POS_REQ(total))
};

// The amounts of reasons worth `valores` (each to the cent), with or without
// VAT: the note's lines are its reasons, each at the note's rate, and its
// amounts are the ones the one rule gives every document (sri/importes.hpp).
Result<TotalesNotaDebito> totales_nota_debito(const std::vector<double>& valores, bool aplica_iva) {
  TotalesNotaDebito t;
  t.tarifa_iva = aplica_iva ? kTarifaIvaNotaDebito : 0.0;
  std::vector<LineaComprobanteSri> lineas;
  for (size_t i = 0; i < valores.size(); ++i) {
    LineaComprobanteSri l;
    l.codigo = std::to_string(i + 1);
    l.cantidad = 1;
    l.precio_unitario = valores[i];
    l.iva_porcentaje = t.tarifa_iva;
    lineas.push_back(std::move(l));
  }
  auto im = importes_documento(lineas, 0);
  if (!im) return std::unexpected(std::move(im.error()));
  t.base = de_centavos(im->base);
  t.iva = de_centavos(im->iva);
  t.total = de_centavos(im->total);
  return t;
}

struct CalcularNotaDebitoArgs {
  std::vector<double> valores;
  bool aplica_iva = false;
  POS_RECORD(CalcularNotaDebitoArgs, POS_ALL, POS_REQ(valores), POS_DEF(aplica_iva))
};

// What the debit-note form shows while it is written: the amounts creating
// it would store. Reads nothing.
Result<TotalesNotaDebito> calcular_nota_debito(Context&, CalcularNotaDebitoArgs a) {
  for (size_t i = 0; i < a.valores.size(); ++i)
    if (auto e = importe_no_negativo_invalido(fmt::format("El valor del motivo {}", i + 1), a.valores[i])) return fail(TipoError::Invalido, *e);
  return totales_nota_debito(a.valores, a.aplica_iva);
}

struct MotivoNdInput {
  std::string razon;
  double valor = 0;
  POS_RECORD(MotivoNdInput, POS_ALL, POS_REQ(razon), POS_REQ(valor))
};

struct NuevaNotaDebito {
  int64_t cliente_id = 0;
  std::optional<int64_t> venta_id;
  std::string num_doc_modificado;
  std::optional<std::string> fecha_doc_modificado;
  bool aplica_iva = false;
  std::optional<std::string> observacion;
  std::vector<MotivoNdInput> motivos;
  POS_RECORD(NuevaNotaDebito, POS_ALL, POS_REQ(cliente_id), POS_OPT(venta_id), POS_REQ(num_doc_modificado),
             POS_OPT(fecha_doc_modificado), POS_DEF(aplica_iva), POS_OPT(observacion), POS_REQ(motivos))
};

struct CrearNotaDebitoArgs {
  NuevaNotaDebito input;
  POS_RECORD(CrearNotaDebitoArgs, POS_ALL, POS_REQ(input))
};

struct NotaDebitoResumen {
  int64_t id = 0;
  std::optional<std::string> numero;
  std::string fecha_emision;
  std::string cliente_nombre;
  std::string num_doc_modificado;
  double valor_total = 0;
  std::string estado_sri;
  std::optional<std::string> numero_factura;
  bool anulada = false;
  AccionesDocumentoContable acciones;
  POS_RECORD(NotaDebitoResumen, POS_ALL, POS_REQ(id), POS_OPT(numero), POS_REQ(fecha_emision),
             POS_REQ(cliente_nombre), POS_REQ(num_doc_modificado), POS_REQ(valor_total), POS_REQ(estado_sri),
             POS_OPT(numero_factura), POS_REQ(anulada), POS_REQ(acciones))
};

struct ListarNotasDebitoArgs {
  std::string fecha_desde;
  std::string fecha_hasta;
  POS_RECORD(ListarNotasDebitoArgs, POS_ALL, POS_REQ(fecha_desde), POS_REQ(fecha_hasta))
};

struct NotaDebitoIdArgs {
  int64_t id = 0;
  POS_RECORD(NotaDebitoIdArgs, POS_ALL, POS_REQ(id))
};

// Establishment, emission point and sequence: "001-001-000000123", the only
// form the authority accepts for the invoice a debit note modifies.
bool numero_de_factura(std::string_view n) {
  if (n.size() != 17 || n[3] != '-' || n[7] != '-') return false;
  for (size_t i = 0; i < n.size(); ++i)
    if (i != 3 && i != 7 && (n[i] < '0' || n[i] > '9')) return false;
  return true;
}

// The note, with its reasons, in one transaction: either all of it is stored
// or nothing. Amounts are cents: each reason, the base, the VAT on it and
// the total, so the XML and the RIDE print what was stored.
Result<int64_t> crear_nota_debito(Context& ctx, CrearNotaDebitoArgs a) {
  const NuevaNotaDebito& n = a.input;
  const std::string usuario = usuario_de_sesion(ctx);
  if (n.motivos.empty()) return fail(TipoError::Invalido, "Agregue al menos un motivo (cargo) a la nota de débito");
  const std::string factura = recortar_blancos(n.num_doc_modificado);
  if (factura.empty()) return fail(TipoError::Invalido, "Indique el número de la factura sobre la que se cobra");
  if (!numero_de_factura(factura))
    return fail(TipoError::Invalido, "El número de la factura (" + factura +
                ") debe escribirse como 001-001-000000123: establecimiento, punto de emisión y secuencial");
  std::vector<std::pair<std::string, double>> motivos;
  std::vector<double> valores;
  for (size_t i = 0; i < n.motivos.size(); ++i) {
    const auto& m = n.motivos[i];
    const std::string que = fmt::format("El valor del motivo {}", i + 1);
    if (auto e = importe_no_negativo_invalido(que, m.valor)) return fail(TipoError::Invalido, *e);
    std::string razon = recortar_blancos(m.razon);
    if (razon.empty()) return fail(TipoError::Invalido, fmt::format("Escriba la razón del motivo {} de la nota de débito", i + 1));
    const double valor = round_cents(m.valor);
    valores.push_back(valor);
    motivos.emplace_back(std::move(razon), valor);
  }
  const auto t = totales_nota_debito(valores, n.aplica_iva);
  if (!t) return std::unexpected(t.error());
  const double base = t->base, iva = t->iva, total = t->total;
  if (!(base > 0)) return fail(TipoError::Invalido, "El total de la nota de débito debe ser mayor a 0: indique el valor de cada motivo");

  auto db = ctx.db->lock();
  Conn& c = *db;
  Transaction tx(c);
  int64_t id = 0;
  try {
    c.run(R"(INSERT INTO notas_debito (cliente_id, venta_id, num_doc_modificado, fecha_doc_modificado,
               total_sin_impuestos, iva, valor_total, aplica_iva, usuario, observacion)
             VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10))",
          n.cliente_id, n.venta_id, factura, n.fecha_doc_modificado, base, iva, total, n.aplica_iva ? 1 : 0, usuario,
          n.observacion);
    id = c.last_insert_id();
  } catch (const DbError& e) {
    if (std::string_view(e.what()).find("FOREIGN KEY") != std::string_view::npos)
      return fail(TipoError::NoEncontrado, "Error creando nota de débito: el cliente no existe. Elija un cliente registrado.");
    return fail(TipoError::Interno, std::string("Error creando nota de débito: ") + e.what());
  }
  try {
    for (const auto& [razon, valor] : motivos)
      c.run("INSERT INTO nota_debito_motivos (nota_debito_id, razon, valor) VALUES (?1, ?2, ?3)", id, razon, valor);
  } catch (const DbError& e) {
    return fail(TipoError::Interno, std::string("Error guardando motivo: ") + e.what());
  }
  tx.commit();
  return id;
}

// Newest first, voided ones included; the day of the emission between the
// two days given, both included (through the index on fecha_emision).
Result<std::vector<NotaDebitoResumen>> listar_notas_debito(Context& ctx, ListarNotasDebitoArgs a) {
  auto db = ctx.db->lectura();
  auto st = db->prepare(R"(SELECT n.id, n.numero, n.fecha_emision, c.nombre, n.num_doc_modificado, n.valor_total,
             n.estado_sri, n.numero_factura, n.anulada, n.xml_firmado IS NOT NULL
      FROM notas_debito n JOIN clientes c ON c.id = n.cliente_id
      WHERE n.fecha_emision >= date(?1) AND n.fecha_emision < date(?2, '+1 day')
      ORDER BY n.fecha_emision DESC, n.id DESC)");
  st.bind(1, a.fecha_desde).bind(2, a.fecha_hasta);
  std::vector<NotaDebitoResumen> out;
  while (st.step()) {
    NotaDebitoResumen r;
    r.id = st.i64(0);
    r.numero = st.opt_text(1);
    r.fecha_emision = st.text(2);
    r.cliente_nombre = st.text(3);
    r.num_doc_modificado = st.text(4);
    r.valor_total = st.num(5);
    r.estado_sri = st.is_null(6) ? "NO_APLICA" : st.text(6);
    r.numero_factura = st.opt_text(7);
    r.anulada = st.opt_i64(8).value_or(0) != 0;
    r.acciones = acciones_documento_contable(
        {reglas::TipoDocumento::NotaDebito, r.anulada, r.estado_sri, st.opt_i64(9).value_or(0) != 0});
    out.push_back(std::move(r));
  }
  return out;
}

Result<std::nullptr_t> anular_nota_debito(Context& ctx, NotaDebitoIdArgs a) {
  return anular_documento_contable(ctx, reglas::TipoDocumento::NotaDebito, "notas_debito",
                                   "Nota de débito no encontrada", a.id);
}

}  // namespace

void register_notas_debito(CommandRegistry& reg) {
  const auto con_permiso = [](std::string_view nombre) {
    return Declaracion{nombre, Modo::Sync, Area::Contabilidad}
        .con_sesion(kSinSesionDocumentos)
        .con_permiso(kPermisoNotasDebito, kSinPermisoNotasDebito);
  };
  reg.add(con_permiso("contabilidad_crear_nota_debito"), crear_nota_debito);
  reg.add(con_permiso("contabilidad_calcular_nota_debito"), calcular_nota_debito);
  reg.add(con_permiso("contabilidad_listar_notas_debito").solo_lectura(), listar_notas_debito);
  reg.add(con_permiso("contabilidad_anular_nota_debito").evento_de(reglas::TipoDocumento::NotaDebito, reglas::Evento::Anular), anular_nota_debito);
}

}  // namespace pos::contabilidad

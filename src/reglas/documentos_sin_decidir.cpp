#include "reglas/documentos_sin_decidir.hpp"

#include <fmt/format.h>

#include "reglas/ciclo_documento.hpp"
#include "util/fecha_local.hpp"

namespace pos::reglas {

namespace {

// Each kind that goes to the authority and the month's reports declare,
// with its table, the column that dates it, its number and what leaves it
// out (a voided one, a guide kept among the sales).
struct FuenteSinDecidir {
  TipoDocumento tipo;
  const char* sql;
};

#define POS_SIN_DECIDIR(tabla, fecha, numero, condicion)                                                   \
  "SELECT COALESCE(NULLIF(TRIM(" numero "), ''), numero) AS numero, " fecha ", xml_firmado IS NOT NULL FROM " tabla \
  " WHERE " fecha " >= date(?1) AND " fecha " < date(?2, '+1 day') AND date(" fecha                      \
  ") BETWEEN date(?1) AND date(?2) AND estado_sri = 'PENDIENTE' AND " condicion " ORDER BY " fecha ", id"

const FuenteSinDecidir kFuentesSinDecidir[] = {
    // The sales are read among those waiting for the authority (a few
    // beside a month's sales), not through the month's sales.
    {TipoDocumento::Factura,
     POS_SIN_DECIDIR("ventas INDEXED BY idx_pos_ventas_en_sri_fecha", "fecha", "numero_factura",
                     "anulada = 0 AND tipo_documento = 'FACTURA' AND COALESCE(tipo_estado, '') != 'GUIA_REMISION'")},
    {TipoDocumento::NotaCredito, POS_SIN_DECIDIR("notas_credito", "fecha", "numero_factura_nc", "1")},
    {TipoDocumento::NotaDebito, POS_SIN_DECIDIR("notas_debito", "fecha_emision", "numero_factura", "anulada = 0")},
    {TipoDocumento::LiquidacionCompra,
     POS_SIN_DECIDIR("liquidaciones_compra", "fecha_emision", "numero_factura", "anulada = 0")},
    {TipoDocumento::ComprobanteRetencion,
     POS_SIN_DECIDIR("retenciones_emitidas", "fecha_emision", "numero_factura", "anulada = 0")},
};

#undef POS_SIN_DECIDIR

}  // namespace

std::vector<DocumentoSinDecidir> documentos_sin_decidir(Conn& c, std::string_view desde, std::string_view hasta) {
  std::vector<DocumentoSinDecidir> out;
  for (const auto& f : kFuentesSinDecidir) {
    auto st = c.prepare(f.sql);
    st.bind_all(std::string(desde), std::string(hasta));
    while (st.step()) {
      const std::string fecha = st.opt_text(1).value_or("");
      out.push_back({std::string(fila_ciclo(f.tipo).nombre), st.opt_text(0).value_or("?"),
                     dia_a_ddmmaaaa(fecha.substr(0, 10)).value_or(fecha), st.i64(2) != 0});
    }
  }
  return out;
}

std::string aviso_documento_sin_decidir(const DocumentoSinDecidir& d) {
  const std::string de = fmt::format("La {} {} del {}", d.nombre, d.numero, d.fecha);
  if (d.enviado)
    return de +
           " está en proceso en el SRI y no se cuenta en este mes hasta que el SRI la autorice. Consulte su estado "
           "(vuelva a emitirla) y genere el informe otra vez.";
  return de + " no se ha enviado al SRI y no se cuenta en este mes hasta que el SRI la autorice. Emítala y genere el "
              "informe otra vez.";
}

}  // namespace pos::reglas

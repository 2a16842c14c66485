#include "util/reloj.hpp"
#include "comprobantes/sri_estado.hpp"

#include <array>
#include <cstdio>
#include <ctime>

#include <fmt/format.h>

#include "app/ajustes.hpp"
#include "comprobantes/certificado.hpp"
#include "db/filas.hpp"

namespace pos {

namespace {

struct EstadoSri {
  bool certificado_cargado = false;
  bool modulo_activo = false;
  std::string ambiente;
  std::optional<std::string> firma_nombre;
  std::optional<std::string> firma_vencimiento;
  std::optional<int64_t> firma_dias_restantes;
  std::optional<int64_t> ultimo_secuencial_factura;
  std::optional<int64_t> ultimo_secuencial_nc;
  POS_RECORD(EstadoSri, POS_ALL, POS_REQ(certificado_cargado), POS_REQ(modulo_activo), POS_REQ(ambiente),
             POS_OPT(firma_nombre), POS_OPT(firma_vencimiento), POS_OPT(firma_dias_restantes),
             POS_OPT(ultimo_secuencial_factura), POS_OPT(ultimo_secuencial_nc))
};

// What is stored of the certificate when its file cannot be read.
struct ResumenCertificadoGuardado {
  std::optional<std::string> nombre;
  std::optional<std::string> fecha_expiracion;
  POS_RECORD(ResumenCertificadoGuardado, POS_ALL, POS_OPT(nombre), POS_OPT(fecha_expiracion))
};

// The number at the end of "<est>-<pto>-<number>"; nothing for another form.
std::optional<int64_t> cola_numerica(const std::string& numero) {
  auto guion = numero.rfind('-');
  std::string_view cola = guion == std::string::npos ? numero : std::string_view(numero).substr(guion + 1);
  if (cola.empty() || cola.size() > 18) return std::nullopt;
  for (char ch : cola)
    if (ch < '0' || ch > '9') return std::nullopt;
  return std::stoll(std::string(cola));
}

// The highest number among authorised documents: the index on the number is
// walked from the top, past the few not yet authorised.
std::optional<int64_t> ultimo_autorizado(Conn& c, std::string_view tabla, std::string_view columna) {
  try {
    if (!c.column_exists(tabla, columna)) return std::nullopt;
    auto st = c.prepare(fmt::format(R"(SELECT {0} FROM {1}
                                       WHERE {0} IS NOT NULL AND {0} > '' AND estado_sri = 'AUTORIZADA'
                                       ORDER BY {0} DESC LIMIT 1)",
                                    columna, tabla));
    if (!st.step()) return std::nullopt;
    return cola_numerica(st.text(0));
  } catch (const DbError&) {
    // The status is a display: a number that cannot be read shows as none.
    return std::nullopt;
  }
}

Result<EstadoSri> obtener_estado_sri(Context& ctx, SinArgs) {
  auto c = ctx.db->lectura();
  EstadoSri e;
  // Loaded means what emission needs: a certificate whose password this
  // installation can open (a copy restored from another folder cannot).
  e.certificado_cargado = ajustes::sri_certificado_cargado(*c) && leer_certificado_p12(*c, ctx.data_dir).has_value();
  e.modulo_activo = ajustes::sri_modulo_activo(*c);
  e.ambiente = ajustes::sri_ambiente(*c) == "produccion" ? "produccion" : "pruebas";
  // The holder and expiry read from the certificate itself; the stored file
  // name and expiry text only when the file cannot be opened.
  auto resumen = resumen_certificado_sri(*c, ctx.data_dir, reloj::ahora());
  if (resumen && resumen->dias_restantes) {
    e.firma_nombre = resumen->nombre;
    e.firma_vencimiento = resumen->fecha_expiracion;
    e.firma_dias_restantes = resumen->dias_restantes;
  } else {
    auto st = c->prepare("SELECT nombre, fecha_expiracion FROM sri_certificado WHERE id = 1");
    if (st.step()) {
      auto guardado = filas::leer<ResumenCertificadoGuardado>(st, filas::Rigor::Libre);
      e.firma_nombre = guardado.nombre;
      if (auto texto = guardado.fecha_expiracion) {
        if (auto v = leer_vencimiento_firma(*texto, std::chrono::system_clock::time_point(std::chrono::milliseconds(reloj::ahora_ms())))) {
          e.firma_vencimiento = v->fecha;
          e.firma_dias_restantes = v->dias_restantes;
        } else {
          e.firma_vencimiento = *texto;
        }
      }
    }
  }
  e.ultimo_secuencial_factura = ultimo_autorizado(*c, "ventas", "numero_factura");
  // A credit note's electronic number, when it has one, else its own number.
  e.ultimo_secuencial_nc = ultimo_autorizado(*c, "notas_credito", "numero_factura_nc");
  if (!e.ultimo_secuencial_nc) e.ultimo_secuencial_nc = ultimo_autorizado(*c, "notas_credito", "numero");
  return e;
}

}  // namespace

std::optional<VencimientoFirma> leer_vencimiento_firma(std::string_view texto,
                                                       std::chrono::system_clock::time_point ahora) {
  static constexpr std::array<const char*, 12> kMeses = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string t(texto);
  char mes[4] = {};
  int dia = 0, h = 0, m = 0, s = 0, anio = 0, oh = 0, om = 0;
  char signo = '+';
  int leidos = 0;
  if (std::sscanf(t.c_str(), "%3s %d %d:%d:%d %d %c%d:%d%n", mes, &dia, &h, &m, &s, &anio, &signo, &oh, &om,
                  &leidos) != 9 ||
      static_cast<size_t>(leidos) != t.size() || (signo != '+' && signo != '-'))
    return std::nullopt;
  int n_mes = -1;
  for (size_t i = 0; i < kMeses.size(); ++i)
    if (std::string_view(mes) == kMeses[i]) n_mes = static_cast<int>(i);
  if (n_mes < 0 || dia < 1 || dia > 31 || h > 23 || m > 59 || s > 60) return std::nullopt;
  std::tm tm{};
  tm.tm_year = anio - 1900;
  tm.tm_mon = n_mes;
  tm.tm_mday = dia;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = s;
  int64_t instante = static_cast<int64_t>(timegm(&tm)) - (signo == '-' ? -1 : 1) * (oh * 3600 + om * 60);
  std::time_t utc = static_cast<std::time_t>(instante);
  std::tm fecha{};
  gmtime_r(&utc, &fecha);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &fecha);
  int64_t ahora_s = std::chrono::duration_cast<std::chrono::seconds>(ahora.time_since_epoch()).count();
  // Toward zero: a certificate that ran out an hour ago still shows 0 days.
  return VencimientoFirma{buf, (instante - ahora_s) / 86400};
}

void register_sri_estado(CommandRegistry& reg) { reg.add(Declaracion{"obtener_estado_sri", Modo::Sync, Area::DocumentosElectronicos}.solo_admin().desde_red().solo_lectura(), obtener_estado_sri); }

}  // namespace pos

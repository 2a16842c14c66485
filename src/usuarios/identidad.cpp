// Identity look-up: an identity number becomes a customer, from the stored
// customers or from the tax authority's taxpayer catalogue and the civil
// registry.
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "app/ajustes.hpp"
#include "clientes/clientes.hpp"
#include "db/fallos_de_registro.hpp"
#include "db/filas_clientes.hpp"
#include "records/clientes.hpp"
#include "reglas/identificacion.hpp"
#include "util/http_client.hpp"
#include "util/texto.hpp"

namespace pos {

namespace {

// How long each registry may take (10 seconds); tests shorten it.
std::atomic<long> g_timeout_ms{10000};

bool es_numero_valido(const std::string& s) {
  if (s.size() != 10 && s.size() != 13) return false;
  for (char ch : s)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// The body of a reply that completed with a 2xx status, or nothing.
std::optional<std::string> pedir(const HttpPeticion& p) {
  HttpRespuesta r = http_request(p);
  if (!r.ok || r.estado < 200 || r.estado > 299) return std::nullopt;
  return r.cuerpo;
}

HttpPeticion get(std::string url) {
  HttpPeticion p;
  p.metodo = "GET";
  p.url = std::move(url);
  p.timeout_ms = g_timeout_ms.load();
  p.timeout_conexion_ms = g_timeout_ms.load();
  return p;
}

// Reads a reply as T; a body that is not JSON, or not of that shape (a wrong
// type, a key given twice), reads as nothing.
template <class T>
std::optional<T> leer_como(const std::string& cuerpo) {
  try {
    return rec::read<T>(rec::parse_json(cuerpo));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The taxpayer's legal name: the reply as one taxpayer, or else as a list
// whose first entry counts.
std::optional<std::string> nombre_en_catastro(const std::string& base, const std::string& ruc) {
  auto cuerpo = pedir(get(base + "/ConsolidadoContribuyente/obtenerPorNumerosRuc?=&ruc=" + ruc));
  if (!cuerpo) return std::nullopt;
  if (auto uno = leer_como<SriContribuyente>(*cuerpo)) return uno->razonSocial;
  if (auto varios = leer_como<std::vector<SriContribuyente>>(*cuerpo); varios && !varios->empty())
    return varios->front().razonSocial;
  return std::nullopt;
}

// The address of establishment 001, or else of the first establishment: its
// non-empty parts joined by one space, or its whole-address text.
std::optional<std::string> direccion_en_catastro(const std::string& base, const std::string& ruc) {
  auto cuerpo = pedir(get(base + "/Establecimiento/consultarPorNumeroRuc?numeroRuc=" + ruc));
  if (!cuerpo) return std::nullopt;
  auto lista = leer_como<std::vector<SriEstablecimiento>>(*cuerpo);
  if (!lista || lista->empty()) return std::nullopt;
  const SriEstablecimiento* e = &lista->front();
  for (const auto& x : *lista)
    if (x.numeroEstablecimiento && *x.numeroEstablecimiento == "001") {
      e = &x;
      break;
    }
  std::string dir;
  for (const auto* parte : {&e->calle, &e->numero, &e->interseccion, &e->descripcionCanton, &e->descripcionProvincia}) {
    if (!*parte || (*parte)->empty()) continue;
    if (!dir.empty()) dir += ' ';
    dir += **parte;
  }
  if (!dir.empty()) return dir;
  return e->direccionCompleta;
}

// The person's full name when the civil registry found the cédula.
std::optional<std::string> nombre_en_registro_civil(const std::string& base, const std::string& cedula) {
  HttpPeticion p;
  p.metodo = "POST";
  p.url = base + "/sisecap/logeo_web/json/busca_persona_registro_civil.php";
  p.cabeceras = {{"Content-Type", "application/x-www-form-urlencoded"}};
  p.cuerpo = "documento=" + cedula + "&tipo=1";
  p.timeout_ms = g_timeout_ms.load();
  p.timeout_conexion_ms = g_timeout_ms.load();
  auto cuerpo = pedir(p);
  if (!cuerpo) return std::nullopt;
  auto persona = leer_como<SecapPersona>(*cuerpo);
  if (!persona || persona->respuesta != 1) return std::nullopt;
  return persona->nombreCompleto;
}

struct ConsultarIdentificacionArgs {
  std::string identificacion{};
  POS_RECORD(ConsultarIdentificacionArgs, POS_ALL, POS_REQ(identificacion))
};

// The stored customer as the look-up answers it: the category and credit
// fields stay null.
constexpr const char* kColumnasClienteEncontrado = R"(c.id, c.tipo_identificacion, c.identificacion, c.nombre,
    c.direccion, c.telefono, c.email, c.activo, c.lista_precio_id, lp.nombre AS lista_precio_nombre)";

// Runs on its own task: the database lock is taken only for the stored-customer
// query and for the insert, never while a registry is being asked.
Result<Cliente> consultar_identificacion(Context& ctx, ConsultarIdentificacionArgs a) {
  auto& entrada = a.identificacion;
  std::string numero = recortar_blancos(entrada);
  if (!es_numero_valido(numero)) return fail(TipoError::Invalido, "Ingrese una cédula (10 dígitos) o RUC (13 dígitos) válido");

  std::string base_catastro, base_registro;
  {
    auto db = ctx.db->lock();
    auto st = db->prepare(std::string("SELECT ") + kColumnasClienteEncontrado + " " + filas::kDesdeCliente +
                          " WHERE c.identificacion = ?1 AND c.activo = 1 LIMIT 1");
    st.bind_all(numero);
    if (st.step()) return filas::leer_cliente(st);
    base_catastro = ajustes::sri_catastro_url(*db);
    base_registro = ajustes::registro_civil_url(*db);
  }
  // A number that is no valid cédula or RUC (a wrong check digit: a typing
  // slip) is not asked about, nor saved as a customer; one stored before the
  // rule is still found above.
  if (auto e = identificacion_invalida("", numero)) return fail(TipoError::Invalido, *e);

  bool es_cedula = numero.size() == 10;
  std::string ruc = es_cedula ? numero + "001" : numero;

  std::optional<std::string> nombre = nombre_en_catastro(base_catastro, ruc);
  std::optional<std::string> direccion = direccion_en_catastro(base_catastro, ruc);
  // The civil registry is asked only about a cédula the catalogue did not name
  // at all (a blank name from the catalogue still counts as an answer).
  if (es_cedula && !nombre) nombre = nombre_en_registro_civil(base_registro, numero);
  if (!nombre || recortar_blancos(*nombre).empty()) return fail(TipoError::NoEncontrado, "No se encontró información para esta identificación");

  Cliente c;
  c.tipo_identificacion = es_cedula ? "CEDULA" : "RUC";
  c.identificacion = numero;
  c.nombre = a_mayusculas(recortar_blancos(*nombre));
  c.direccion = direccion;
  c.activo = true;
  {
    auto db = ctx.db->lock();
    try {
      db->run(R"(INSERT INTO clientes (tipo_identificacion, identificacion, nombre, direccion, activo)
           VALUES (?1, ?2, ?3, ?4, 1))",
              c.tipo_identificacion, numero, c.nombre, direccion);
    } catch (const DbError& e) {
      if (es_fallo_de_unicidad(e)) return fail(Error::conflicto(texto_de_unicidad(e)));
      return fail(TipoError::Interno, std::string("Error guardando cliente: ") + e.what());
    }
    c.id = db->last_insert_id();
  }
  return c;
}

}  // namespace

void fijar_timeout_consulta_identidad(std::chrono::milliseconds t) { g_timeout_ms = static_cast<long>(t.count()); }

void register_identidad(CommandRegistry& reg) { reg.add(Declaracion{"consultar_identificacion", Modo::Async, Area::Clientes}.responde_resultado("what the registries' look-up answers of an identification, the customer holding it if any").con_sesion(), consultar_identificacion); }

}  // namespace pos

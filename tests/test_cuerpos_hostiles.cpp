// Hostile bodies at every door, for a bounded run with a fixed seed: every
// declared command through the window's endpoint (as a cashier without
// permissions and as an administrator), every network command through the
// tills' route, and every route of the phones' API. Each body is one of:
// text that is not JSON (empty, truncated, NaN, Infinity, 300 levels of
// nesting), JSON that is not an object, an empty object (every field
// missing), and the command's own fields (read from its declaration) given
// the wrong type, huge or negative numbers, ids of nothing, 70,000-character
// texts, paths ("../../../etc/passwd", "/proc/self/mem") and texts holding a
// NUL; and per field, NaN where its value goes and 300 levels of nesting
// inside it. A phone route gets the fields of the commands it stands for, in
// the phone's snake_case and the commands' camelCase. After each call: no 5xx;
// a refused call wrote no row; the reply is JSON and its text is one the
// system may say (texto_no_admitido: in Spanish, never a parser's, a reader's
// or the operating system's English, no path of this machine, no code of two
// words said as it is stored: codigo_en_frase); at the end the
// server still answers and the database passes its integrity check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/ajustes.hpp"
#include "app/endpoint.hpp"
#include "huella_db.hpp"
#include "movil/api.hpp"
#include "movil/rutas.hpp"
#include "red/servidor_lan.hpp"
#include "support/argumentos_declarados.hpp"
#include "support/tienda.hpp"
#include "util/http_client.hpp"

namespace pos::test {
namespace {

constexpr const char* kToken = "token-de-la-red-de-prueba";
constexpr const char* kTerminal = "terminal-aaaaaaaaaaaaaaaa";

// Commands that act on the process or on the whole installation rather than
// on one record (restarting, updating the program, swapping in the demo
// database, wiping it, a new network token that would lock the tills' route
// out of the rest of the run, a browser opened for a cloud account): given
// only bodies that cannot be read as their arguments. The cloud backups are
// not among them: with no account connected they refuse, and a refusal
// writes nothing.
const std::set<std::string> kDelProceso = {"process_restart",   "updater_download_and_install", "updater_check",
                                           "verificar_update_canal", "activar_demo", "salir_demo",
                                           "resetear_base_datos", "generar_token_servidor", "restaurar_respaldo",
                                           // the cloud and the mail accounts: a browser opened
                                           "conectar_gdrive", "iniciar_oauth_email_gmail"};

using Campo = CampoDeclarado;

// One hostile value for a field of type `tipo`, by `variante`.
json valor_hostil(const std::string& tipo, int variante, std::mt19937& azar) {
  const bool numero = tipo.starts_with("number");
  const bool texto = tipo.starts_with("string");
  const std::vector<json> raros = {987654,
                                   -1,
                                   0,
                                   1.7976931348623157e308,
                                   -1e15,
                                   9223372036854775807LL,
                                   std::string(70000, 'A'),
                                   "../../../etc/passwd",
                                   "/proc/self/mem",
                                   std::string("a\0b", 3),
                                   "",
                                   json::array({json::object()}),
                                   json::object({{"x", json::array()}}),
                                   true};
  switch (variante) {
    case 0:  // the wrong type
      return numero ? json("x") : texto ? json(12345) : json("no");
    case 1:  // a foreign id or a huge amount
      return numero ? json(987654) : texto ? json(std::string(70000, 'A')) : json::array();
    case 2:  // a path, a NUL
      return numero ? json(-1e15) : texto ? json(std::uniform_int_distribution<int>(0, 1)(azar) ? "/proc/self/mem" : "../../../etc/passwd")
                                        : json::object();
    default:
      return raros[std::uniform_int_distribution<size_t>(0, raros.size() - 1)(azar)];
  }
}

// The bodies sent to a command of fields `campos`.
std::vector<std::string> cuerpos_para(const std::vector<Campo>& campos, std::mt19937& azar, bool solo_ilegibles) {
  std::vector<std::string> out = {"{", R"({"a":NaN})", R"({"a":-Infinity})",
                                  std::string(300, '[') + std::string(300, ']'), std::string("{\"a\":\"\0\"}", 10)};
  // NaN and deep nesting where a field's value goes.
  if (!campos.empty()) {
    const std::string& clave = campos[std::uniform_int_distribution<size_t>(0, campos.size() - 1)(azar)].clave;
    out.push_back("{\"" + clave + "\":NaN}");
    out.push_back("{\"" + clave + "\":" + std::string(300, '[') + std::string(300, ']') + "}");
  }
  if (solo_ilegibles) return out;
  // An empty text is no arguments at all.
  for (const char* c : {"", "null", "[]", "42", "\"texto\"", "{}"}) out.emplace_back(c);
  for (int v = 0; v < 4; ++v) {
    json o = json::object();
    for (const auto& c : campos) o[c.clave] = valor_hostil(c.tipo, v, azar);
    out.push_back(o.dump(-1, ' ', false, json::error_handler_t::replace));
  }
  return out;
}

// A code the system keeps, of two words or more (NOTA_VENTA, EN_REPARACION),
// said inside a sentence as it is stored, where a person reads its label
// (etiqueta_codigo). A code in quotes, one of a list of the codes a caller
// may send ("FACTURA, NOTA_VENTA o INFORMAL"), one the caller sent and the
// kind a refusal starts with for the page ("REQUIERE_PIN_SUPERVISOR:…") are
// values, not words of the sentence. (The text checker finds the one-word
// codes in the sources' messages; at the doors a word in capitals may be a
// name the caller gave.)
std::optional<std::string> codigo_en_frase(std::string_view t, const std::string& enviado) {
  const auto mayuscula = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; };
  const auto letra = [&](char c) { return mayuscula(c) || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80; };
  if (t.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string_view::npos) return std::nullopt;
  struct Palabra {
    std::size_t desde, hasta;
    bool codigo;
  };
  std::vector<Palabra> palabras;
  for (std::size_t i = 0; i < t.size();) {
    if (!letra(t[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    bool solo_mayusculas = true;
    while (j < t.size() && letra(t[j])) solo_mayusculas = solo_mayusculas && mayuscula(t[j]), ++j;
    const std::string_view w = t.substr(i, j - i);
    palabras.push_back({i, j, solo_mayusculas && w[0] >= 'A' && w[0] <= 'Z' && w.find('_') != std::string_view::npos});
    i = j;
  }
  for (std::size_t k = 0; k < palabras.size(); ++k) {
    const auto& p = palabras[k];
    if (!p.codigo) continue;
    const std::string w(t.substr(p.desde, p.hasta - p.desde));
    const char antes = p.desde > 0 ? t[p.desde - 1] : ' ';
    const char despues = p.hasta < t.size() ? t[p.hasta] : ' ';
    if (antes == '\'' || antes == '"' || despues == '\'' || despues == '"' || enviado.find(w) != std::string::npos) continue;
    // The kind a refusal starts with, for the page to read ("REQUIERE_PIN_SUPERVISOR:…").
    if (p.desde == 0 && despues == ':') continue;
    // A neighbour that is a word in capitals joined by ", ", " o ", " | ": a list of values.
    const auto en_lista = [&](std::size_t a, std::size_t b) {
      const std::string_view entre = t.substr(palabras[a].hasta, palabras[b].desde - palabras[a].hasta);
      const std::string_view otra = t.substr(palabras[a == k ? b : a].desde, palabras[a == k ? b : a].hasta - palabras[a == k ? b : a].desde);
      const bool mayus = std::all_of(otra.begin(), otra.end(), mayuscula) && otra[0] >= 'A' && otra[0] <= 'Z';
      return mayus && (entre == ", " || entre == " o " || entre == " | " || entre == " y " || entre == ",");
    };
    if ((k > 0 && en_lista(k - 1, k)) || (k + 1 < palabras.size() && en_lista(k, k + 1))) continue;
    return w;
  }
  return std::nullopt;
}

// Why the text `t` of a reply to the body `enviado` is not one the system may
// say, or nothing when it is. The system speaks Spanish: a word of the
// parsers', the record reader's, the database's or the operating system's
// own English is not its; nor is a path of this machine (a path the caller
// sent may be named back).
std::optional<std::string> texto_no_admitido(const std::string& t, const std::string& enviado,
                                             const std::vector<std::string>& rutas_locales) {
  static const std::regex kIngles(
      R"(\b(Failed|failed|[Ii]nvalid|[Mm]issing|expected|parse|[Dd]eserialize|os error|No such|[Dd]enied|)"
      R"([Uu]nknown|syntax|exception|basic_string|stoi|stod|stoll|json\.exception|database|locked|constraint|)"
      R"(SQLITE|[Qq]uery|column|struct|sequence|boolean|integer|floating|field|argument|command|length|)"
      R"(Cannot|cannot|Unable|unable|target type|request body|not found|Too many|symbolic|directory)\b)");
  static const std::regex kRuta(R"((^|[\s"'(«:=])((/[A-Za-z0-9._-]+){2,}))");
  // A field's name or a value the caller sent, between «», is the caller's
  // ("query"), not a word the system says. Cut by hand: std::regex recurses
  // once per character and a 70,000-character value sent back overflows it.
  std::string sin_campos;
  for (std::size_t i = 0; i < t.size();) {
    const std::size_t abre = t.find("«", i);
    const std::size_t cierra = abre == std::string::npos ? abre : t.find("»", abre);
    if (cierra == std::string::npos) {
      sin_campos += t.substr(i);
      break;
    }
    sin_campos += t.substr(i, abre - i) + "«»";
    i = cierra + std::string_view("»").size();
  }
  std::smatch m;
  if (std::regex_search(sin_campos, m, kIngles)) return "palabra en inglés «" + m.str(1) + "»";
  if (auto c = codigo_en_frase(sin_campos, enviado)) return "código en una frase «" + *c + "» (se dice con su etiqueta)";
  for (auto it = std::sregex_iterator(t.begin(), t.end(), kRuta); it != std::sregex_iterator(); ++it) {
    const std::string ruta = (*it)[2];
    if (enviado.find(ruta) == std::string::npos) return "ruta de la máquina «" + ruta + "»";
  }
  for (const auto& r : rutas_locales)
    if (!r.empty() && t.find(r) != std::string::npos) return "ruta de la máquina «" + r + "»";
  return std::nullopt;
}

TEST(TextosDeRespuesta, LaListaDeLoQueNoSeDice) {
  struct Caso {
    std::string texto, enviado;
    bool admitido;
  };
  const std::vector<Caso> casos = {
      {"Falta el campo «venta.forma_pago»", "{}", true},
      {"El campo «id» debe ser un número entero, no un texto", "{}", true},
      {"Falta el campo «query»", "{}", true},
      {"Failed «query»", "{}", false},
      {"JSON inválido: el texto no se puede leer como JSON (línea 1, columna 19)", "", true},
      {"El archivo '../../../etc/passwd' no es una imagen", "{\"archivo\":\"../../../etc/passwd\"}", true},
      {"Failed to parse the request body as JSON: parse error at line 1, column 19", "", false},
      {"invalid args `venta` for command `registrar_venta`: missing field `forma_pago`", "", false},
      {"Failed to deserialize the JSON body into the target type: x", "", false},
      {"Error leyendo imagen: Invalid argument (os error 22)", "", false},
      {"Error generando PDF: Error abriendo PDF: /tmp/pos-1/ride-001.pdf", "", false},
      {"Venta no encontrada: database is locked", "", false},
      {"Invalid column type Text at index: 3, name: total", "", false},
      {"Estado de cocina inválido: «" + std::string(70000, 'x') + "»", "", true},
      // A code in a sentence is said by its label; a list of codes a caller may send, or one in quotes, is a value.
      {"La mesa ya está en CUENTA_PEDIDA", "{}", false},
      {"Esta venta es de tipo NOTA_VENTA, no se emite", "{}", false},
      {"La mesa ya está en Cuenta pedida", "{}", true},
      {"tipo_documento inválido 'X' (esperado: FACTURA, NOTA_VENTA o INFORMAL)", "{}", true},
      {"Esta venta es de tipo 'NOTA_VENTA', no se emite", "{}", true},
      {"Estado de cocina inválido: «EN_COCINA»", "{}", true},
      {"El estado EN_COCINA no existe", "{\"estado\":\"EN_COCINA\"}", true},
      {"COBRO_CREDITO", "{}", true},
      {"REQUIERE_PIN_SUPERVISOR:PIN de supervisor incorrecto.", "{}", true},
      {"Estado de cocina inválido: «" + std::string(70000, 'x') + "» (parse)", "", false},
  };
  for (const auto& c : casos) EXPECT_EQ(!texto_no_admitido(c.texto, c.enviado, {}).has_value(), c.admitido) << c.texto;
}

class CuerposHostiles : public TiendaTest {
 protected:
  void SetUp() override {
    // Outside services point at a closed port: nothing leaves this machine.
    {
      auto c = ctx_.db->lock();
      for (const auto& d : ajustes::tabla())
        if (std::string_view(d.clave).find("url") != std::string_view::npos)
          c->run("INSERT OR REPLACE INTO config (key, value) VALUES (?1, 'http://127.0.0.1:9')", std::string(d.clave));
    }
    // Some data for the ids to name.
    sesion_admin();
    const int64_t p = producto_nuevo("Pan", 1, 50, 0.5);
    caja_abierta(10);
    vender(pedido(json::array({linea(p, 2, 1)})));
    cliente_nuevo("Ana", "1710034065");

    servidor_ = std::make_unique<ServidorLan>(ctx_, reg_, TokenRed::de_texto(kToken), ServidorLan::Opciones{});
    servidor_->montar(movil::crear_rutas_movil(*servidor_));
    auto pu = servidor_->escuchar("127.0.0.1", 0);
    ASSERT_TRUE(pu) << pu.error().texto();
    puerto_ = *pu;
    hilo_ = std::thread([this] { servidor_->servir(); });
  }
  void TearDown() override {
    servidor_->detener();
    if (hilo_.joinable()) hilo_.join();
  }

  HttpRespuesta pedir(const std::string& metodo, const std::string& ruta, const std::string& cuerpo,
                      std::vector<std::pair<std::string, std::string>> cabeceras) {
    HttpPeticion p;
    p.metodo = metodo;
    p.url = "http://127.0.0.1:" + std::to_string(puerto_) + ruta;
    p.cuerpo = cuerpo;
    p.cabeceras = std::move(cabeceras);
    p.timeout_ms = 20000;
    return http_request(p);
  }

  int64_t cambios() { return ctx_.db->lock()->scalar_i64("SELECT total_changes()").value_or(0); }

  // After a call: no fault of ours, a refused call left every row as it was,
  // and what the reply says is one the system may say.
  void comprobar(const std::string& que, int estado, const std::string& respuesta, const std::string& enviado = "") {
    SCOPED_TRACE(que);
    EXPECT_LT(estado, 500) << respuesta.substr(0, 400);
    if (estado >= 400 || respuesta.starts_with(R"({"ok":false)")) {
      const json r = json::parse(respuesta, nullptr, false);
      // A refusal without a body (a route that is not there, a method it does not take) says nothing.
      if (!(respuesta.empty() && (estado == 404 || estado == 405))) {
        EXPECT_TRUE(r.is_object() && r.contains("error") && r["error"].is_string())
            << "una respuesta de error que no es JSON: " << respuesta.substr(0, 400);
        if (r.is_object() && r.contains("error") && r["error"].is_string()) {
          const std::string t = r["error"].get<std::string>();
          textos_.insert(t.substr(0, 120));
          if (auto no = texto_no_admitido(t, enviado, rutas_locales_)) ADD_FAILURE() << *no << ": " << t.substr(0, 400);
        }
      }
    }
    const int64_t ahora = cambios();
    if (ahora == cambios_) return;
    cambios_ = ahora;
    std::string h = huella_db(*ctx_.db);
    if (estado >= 400) { EXPECT_EQ(h, huella_) << "un llamado rechazado escribió: " << respuesta.substr(0, 400); }
    huella_ = std::move(h);
  }

  std::unique_ptr<ServidorLan> servidor_;
  std::thread hilo_;
  int puerto_ = 0;
  std::string huella_;
  int64_t cambios_ = 0;
  std::vector<std::string> rutas_locales_;
  std::set<std::string> textos_;  // every refusal's text, for a failing run's record
};

TEST_F(CuerposHostiles, NingunaPuertaFallaNiEscribeAlRechazar) {
  std::mt19937 azar(20261219);
  const auto campos = campos_de_comandos(reg_.typescript());
  huella_ = huella_db(*ctx_.db);
  cambios_ = cambios();
  rutas_locales_ = {ctx_.data_dir.string(), ctx_.db->path().string(), std::filesystem::temp_directory_path().string() + "/"};

  // The window, every command, as a cashier without permissions and as an administrator.
  for (const auto& nombre : reg_.names()) {
    const auto it = campos.find(nombre);
    ASSERT_NE(it, campos.end()) << nombre;
    for (bool admin : {false, true}) {
      for (const auto& cuerpo : cuerpos_para(it->second, azar, kDelProceso.contains(nombre))) {
        if (admin) sesion_admin();
        else sesion_como(5, "Caja", "CAJERO");
        auto r = llamar_comando(reg_, ctx_, nombre, cuerpo, EstadosHttp::PorTipo);
        comprobar("ventana " + nombre + (admin ? " (admin) " : " (cajero) ") + cuerpo.substr(0, 80), r.estado, r.cuerpo,
                  cuerpo);
      }
    }
  }

  // The tills' route, every network command.
  const std::vector<std::pair<std::string, std::string>> de_caja = {{"Content-Type", "application/json"},
                                                                    {"Authorization", std::string("Bearer ") + kToken},
                                                                    {"X-Pos-Terminal", kTerminal}};
  for (const auto& nombre : reg_.names()) {
    if (!reg_.de_red(nombre)) continue;
    for (const auto& cuerpo : cuerpos_para(campos.at(nombre), azar, kDelProceso.contains(nombre))) {
      json args = json::parse(cuerpo, nullptr, false);
      const std::string envio = args.is_discarded() ? "{\"command\":\"" + nombre + "\",\"args\":" + cuerpo + "}"
                                                    : json{{"command", nombre}, {"args", args}}.dump();
      auto r = pedir("POST", "/api/v1/invoke", envio, de_caja);
      ASSERT_TRUE(r.ok) << r.error;
      comprobar("terminal " + nombre + " " + cuerpo.substr(0, 80), static_cast<int>(r.estado), r.cuerpo, envio);
    }
  }

  // The phones' routes, with a phone user holding every phone permission.
  sesion_admin();
  usuario_nuevo("Teléfono", "5151", "CAJERO",
                R"({"atiende_mesas":true,"ve_cocina":true,"vende_piso":true,"cobra_caja":true,"dueno_dashboard":true,)"
                R"("gestionar_servicio_tecnico":true,"imprime_comandas":true})");
  const int64_t telefono = sql_int("SELECT id FROM usuarios WHERE nombre = 'Teléfono'");
  auto ingreso = pedir("POST", "/api/v1/app/auth/pin",
                       json{{"usuario", movil::referencia_de_usuario(telefono)}, {"pin", "5151"}}.dump(),
                       {{"Content-Type", "application/json"}});
  ASSERT_EQ(ingreso.estado, 200) << ingreso.cuerpo;
  const std::string token = json::parse(ingreso.cuerpo).value("token", "");
  huella_ = huella_db(*ctx_.db);
  cambios_ = cambios();
  const std::vector<std::string> segmentos = {"987654", "-1", "0", "abc", "99999999999999999999999", "%00"};
  for (const auto& ruta : movil::comandos_de_rutas_movil()) {
    const std::string& metodo = ruta.metodo;
    const std::string& patron = ruta.patron;
    // The fields of the commands the route stands for, as the phone writes them and as the commands do.
    std::vector<Campo> de_la_ruta = {{"id", "number"}, {"nombre", "string"}, {"monto", "number"}};
    for (const auto& c : ruta.comandos)
      for (const auto& f : campos.at(c)) {
        de_la_ruta.push_back(f);
        std::string snake;
        for (char ch : f.clave) snake += std::isupper(static_cast<unsigned char>(ch)) ? std::string("_") + char(std::tolower(ch)) : std::string(1, ch);
        de_la_ruta.push_back({snake, f.tipo, f.opcional});
      }
    for (const auto& cuerpo : cuerpos_para(de_la_ruta, azar, false)) {
      std::string camino;
      std::istringstream partes(patron);
      std::string s;
      while (std::getline(partes, s, '/')) {
        if (s.empty()) continue;
        camino += "/" + (s.starts_with(':') ? segmentos[std::uniform_int_distribution<size_t>(0, segmentos.size() - 1)(azar)] : s);
      }
      auto r = pedir(metodo, camino + "?q=" + std::string(300, 'x') + "%27%22&limite=-5", metodo == "GET" ? "" : cuerpo,
                     {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + token}});
      ASSERT_TRUE(r.ok) << r.error;
      comprobar("teléfono " + metodo + " " + camino + " " + cuerpo.substr(0, 80), static_cast<int>(r.estado), r.cuerpo,
                camino + cuerpo);
    }
  }

  if (HasFailure()) {
    std::string lista;
    for (const auto& t : textos_) lista += "\n  " + t;
    ADD_FAILURE() << "los textos de rechazo dichos:" << lista;
  }

  // The server is alive and the database whole.
  auto ping = pedir("GET", "/api/v1/ping", "", {});
  EXPECT_EQ(ping.estado, 200);
  EXPECT_EQ(ctx_.db->lock()->scalar_text("PRAGMA integrity_check").value_or(""), "ok");
}

}  // namespace
}  // namespace pos::test

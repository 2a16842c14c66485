// The updater: version reading, channel choice, signature checks and the
// installation, against a fake release feed on 127.0.0.1 and releases signed
// with Debian's minisign.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <mutex>

#include <curl/curl.h>

#include "support/archivos.hpp"
#include "fakes/fake_server.hpp"
#include "platform/actualizador.hpp"
#include "support/fixture.hpp"
#include "util/http_client.hpp"

namespace pos {
namespace {

using test::FakeServer;
using test::TempDir;

// Runs a program with its arguments (no shell); its exit status.
int ejecutar(std::vector<std::string> argv) {
  // The array holds pointers into argv, which is taken by value, so the strings are writable and
  // outlive the fork. execvp finds the end of the list by the null pointer pushed last.
  std::vector<char*> a;
  for (auto& s : argv) a.push_back(s.data());
  a.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // Only the child gets here: its standard output and error go to /dev/null so the tool's
    // messages don't mix with the test report.
    int nul = open("/dev/null", O_WRONLY);
    dup2(nul, 1);
    dup2(nul, 2);
    execvp(a[0], a.data());
    // Reached only if execvp failed, for example because the program isn't installed. _exit leaves
    // without running the exit handlers or flushing the buffers copied from the parent, and 127
    // reaches the caller as an ordinary non-zero status.
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  // A child ended by a signal has no exit status, so it counts as -1, which no normal exit can
  // give.
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

using test::leer_archivo;

void escribir(const std::filesystem::path& p, std::string_view d) {
  // The temporary stream closes at the end of this statement, so the content is in the file before
  // the function returns. Binary mode and the explicit length keep zero bytes and line ends as
  // they are; an existing file is truncated.
  std::ofstream(p, std::ios::binary).write(d.data(), static_cast<std::streamsize>(d.size()));
}

// A minisign key pair made by the minisign tool itself.
struct Firmante {
  TempDir dir;
  std::string publica;

  Firmante() {
    // -W makes a key without a password, so neither this call nor a later signature stops to ask
    // for one. A failure is recorded but doesn't end the constructor, and publica then holds
    // whatever could be read.
    EXPECT_EQ(ejecutar({"minisign", "-G", "-f", "-W", "-p", (dir.path() / "pub").string(), "-s",
                        (dir.path() / "sec").string()}),
              0)
        << "minisign (Debian package) is needed by these tests";
    publica = leer_archivo(dir.path() / "pub");
  }

  // The .minisig text of `datos`; legacy signs the file itself instead of its hash.
  std::string firmar(std::string_view datos, bool legacy = false) {
    // The same two file names serve every call, so each signature overwrites the one before.
    // Callers may still keep several, because the text is returned and not the path.
    auto f = dir.path() / "archivo";
    escribir(f, datos);
    std::vector<std::string> argv{"minisign", "-S", "-s", (dir.path() / "sec").string(), "-m", f.string(),
                                  "-x", (dir.path() / "archivo.minisig").string()};
    if (legacy) argv.push_back("-l");
    EXPECT_EQ(ejecutar(argv), 0);
    return leer_archivo(dir.path() / "archivo.minisig");
  }
};

std::string b64(std::string_view s) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string o;
  size_t i = 0;
  // Three bytes become four characters of six bits each: "Man" is 0x4D616E, which splits into 19,
  // 22, 5 and 46, giving "TWFu". Writing i + 2 < size instead of subtracting keeps inputs shorter
  // than three bytes from wrapping round. The uint8_t casts stop bytes above 127, such as those of
  // accented letters, from being sign-extended into the other positions.
  for (; i + 2 < s.size(); i += 3) {
    unsigned v = (uint8_t(s[i]) << 16) | (uint8_t(s[i + 1]) << 8) | uint8_t(s[i + 2]);
    o += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], t[v & 63]};
  }
  // One byte left over gives two characters and two "=" ("M" becomes "TQ=="); two left over give
  // three characters and one "=" ("Ma" becomes "TWE="). When the length is a multiple of three
  // neither branch runs and there is no padding.
  if (i + 1 == s.size()) {
    unsigned v = uint8_t(s[i]) << 16;
    o += {t[v >> 18], t[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == s.size()) {
    unsigned v = (uint8_t(s[i]) << 16) | (uint8_t(s[i + 1]) << 8);
    o += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], '='};
  }
  return o;
}

// ---------------------------------------------------------------- pure rules

TEST(ParsearVersion, LeeTresPiezasYCuentaCeroLoIlegible) {
  // The rows fit a text cut at both dots and hyphens once leading lowercase v's are gone, where a
  // piece counts only if all of it is a number that fits in 32 bits. So "-1.2.3" gives an empty
  // piece, 1, 2 and 3: the empty one reads as 0 and the fourth is dropped, leaving 0.1.2. A bad
  // piece becomes 0 without spoiling its neighbours.
  struct Caso {
    const char* texto;
    VersionTriple esperado;
  } casos[] = {
      {"2.6.33", {2, 6, 33}},
      {"2.7.0-beta.1", {2, 7, 0}},
      {"v2.7.0-beta.1", {2, 7, 0}},
      {"vvv2.6.1", {2, 6, 1}},
      {"2.6", {2, 6, 0}},
      {"2.6.x", {2, 6, 0}},
      {"", {0, 0, 0}},
      {"V2.6.33", {0, 6, 33}},
      {"+3.+4.+5", {3, 4, 5}},
      {"+.1.2", {0, 1, 2}},
      {"4294967295.0.1", {4294967295u, 0, 1}},
      {"4294967296.1.2", {0, 1, 2}},
      {"2..3", {2, 0, 3}},
      {"1.2.3.4", {1, 2, 3}},
      {"-1.2.3", {0, 1, 2}},
      {"1 .2.3", {0, 2, 3}},
      {"sin-digitos", {0, 0, 0}},
  };
  for (const auto& c : casos) {
    auto v = parsear_version(c.texto);
    EXPECT_EQ(v, c.esperado) << c.texto << " -> " << v.mayor << "." << v.menor << "." << v.parche;
  }
  // Versions compare by number from the left, so 99 in a later place can't outweigh a higher
  // major. The beta suffix doesn't take part: a beta and the release of the same number are equal,
  // and neither updates the other.
  EXPECT_GT(parsear_version("2.7.0"), parsear_version("2.6.40"));
  EXPECT_GT(parsear_version("3.0.0"), parsear_version("2.99.99"));
  EXPECT_EQ(parsear_version("2.6.40-beta.2"), parsear_version("2.6.40"));
}

TEST(EndpointsCanal, BetaExactoAnadeElManifiestoBeta) {
  const std::string estable = "http://feed/releases/latest/download/latest.json";
  const std::string beta = "http://feed/releases/download/beta-channel/latest.json";
  // The order matters as well as the content: the stable address comes first, and the first
  // manifest wins when both carry the same version. A slash at the end of the base must not be
  // doubled.
  EXPECT_EQ(endpoints_canal("beta", "http://feed"), (std::vector<std::string>{estable, beta}));
  EXPECT_EQ(endpoints_canal("beta", "http://feed/"), (std::vector<std::string>{estable, beta}));
  for (const char* otro : {"", "stable", "Beta", "BETA", " beta"})
    EXPECT_EQ(endpoints_canal(otro, "http://feed"), std::vector<std::string>{estable}) << otro;
}

TEST(Manifiesto, ExigeVersionEntregaYFirma) {
  // The entry is filed under the platform the test runs on, so the expected results don't depend
  // on the architecture of the machine.
  auto p = std::string(plataforma_actual());
  auto bien = leer_manifiesto(
      json{{"version", "2.7.0"}, {"notes", "n"}, {"platforms", {{p, {{"url", "http://x/f"}, {"signature", "s"}}}}}}.dump(),
      p);
  ASSERT_TRUE(bien) << bien.error();
  EXPECT_EQ(bien->version, "2.7.0");
  EXPECT_EQ(bien->notas, "n");
  EXPECT_EQ(bien->url, "http://x/f");

  // Each JSON object below lacks just one thing, so the message shows which check refused it. "[]"
  // is valid JSON but not an object, and gets the same message as text that can't be parsed.
  struct Caso {
    std::string cuerpo;
    const char* error;
  } casos[] = {
      {"no es json", "El manifiesto de actualización no es JSON válido"},
      {"[]", "El manifiesto de actualización no es JSON válido"},
      {json{{"platforms", {{p, {{"url", "u"}, {"signature", "s"}}}}}}.dump(),
       "El manifiesto de actualización no indica la versión"},
      {json{{"version", "2.7.0"}, {"platforms", {{"windows-x86_64", {{"url", "u"}, {"signature", "s"}}}}}}.dump(),
       nullptr},
      {json{{"version", "2.7.0"}, {"platforms", {{p, {{"signature", "s"}}}}}}.dump(),
       "El manifiesto de actualización no indica la dirección de descarga"},
      {json{{"version", "2.7.0"}, {"platforms", {{p, {{"url", "u"}}}}}}.dump(),
       "El manifiesto de actualización no trae la firma de la entrega"},
  };
  for (const auto& c : casos) {
    auto r = leer_manifiesto(c.cuerpo, p);
    ASSERT_FALSE(r) << c.cuerpo;
    // A null error marks the row whose message ends with the platform name, which is known only at
    // run time and so is put together here.
    if (c.error) EXPECT_EQ(r.error(), c.error);
    else EXPECT_EQ(r.error(), "El manifiesto de actualización no tiene una entrega para " + p);
  }
}

TEST(FirmaMinisign, AceptaSoloLaFirmaDeLaClaveConfigurada) {
  Firmante f;
  Firmante otro;
  const std::string datos = "contenido de la nueva versión\n";
  const std::string hashed = f.firmar(datos);
  const std::string legacy = f.firmar(datos, true);

  // The signature and the key may come as their text or in Base64.
  EXPECT_TRUE(verificar_firma_minisign(datos, hashed, f.publica));
  EXPECT_TRUE(verificar_firma_minisign(datos, b64(hashed), b64(f.publica)));
  EXPECT_TRUE(verificar_firma_minisign(datos, legacy, f.publica));

  std::string comentario_cambiado = hashed;
  // The newline at the front is needed: the first line of a .minisig begins with "untrusted
  // comment: ", which contains the same words and would otherwise be found first.
  auto pos = comentario_cambiado.find("\ntrusted comment: ");
  ASSERT_NE(pos, std::string::npos);
  // One letter more leaves the layout and the signature over the data intact. Only minisign's
  // second signature, which covers the trusted comment, can show the change.
  comentario_cambiado.insert(pos + std::strlen("\ntrusted comment: "), "x");

  // A signature by another key has its own message, distinct from that for a signature that
  // doesn't match the data. The two altered data rows cover the hashed and the legacy form, which
  // are checked in different ways.
  struct Caso {
    const char* que;
    std::string datos, firma, clave, error;
  } casos[] = {
      {"otros datos", datos + "!", hashed, f.publica, "La firma de la actualización no es válida"},
      {"otros datos, legacy", "x" + datos, legacy, f.publica, "La firma de la actualización no es válida"},
      {"otra clave", datos, hashed, otro.publica, "La actualización está firmada con otra clave"},
      {"comentario cambiado", datos, comentario_cambiado, f.publica, "La firma de la actualización no es válida"},
      {"firma vacía", datos, "", f.publica, "La firma de la actualización no tiene el formato esperado"},
      {"sin clave", datos, hashed, "", "No hay una clave pública válida para verificar actualizaciones"},
      {"clave basura", datos, hashed, "RWQ=", "No hay una clave pública válida para verificar actualizaciones"},
  };
  for (const auto& c : casos) {
    auto r = verificar_firma_minisign(c.datos, c.firma, c.clave);
    ASSERT_FALSE(r) << c.que;
    EXPECT_EQ(r.error(), c.error) << c.que;
  }
}

TEST(ReemplazarEjecutable, EscribeEnElMismoLugarYDejaEjecutable) {
  TempDir d;
  auto exe = d.path() / "zarquentovila-pos";
  // A file created through a stream has no execute permission, so the X_OK check below passes only
  // if the replacement sets it.
  escribir(exe, "viejo");
  ASSERT_TRUE(reemplazar_ejecutable(exe, "nuevo"));
  EXPECT_EQ(leer_archivo(exe), "nuevo");
  EXPECT_EQ(access(exe.c_str(), X_OK), 0);
  // Counts the directory entries up to the default end iterator; the executable itself must be the
  // only one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.path()), {}), 1) << "no temporary file left behind";

  auto r = reemplazar_ejecutable(d.path() / "no-existe" / "exe", "x");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("no existe el archivo"), std::string::npos) << r.error();
}

// ---------------------------------------------------------------- the commands

class Actualizador : public test::PosTest {
 protected:
  // The commands act on exe_, a plain file in the test's directory, and never on the running test
  // program. The null second value means there is no restart callback, so process_restart is
  // refused until a test configures one.
  Actualizador() {
    exe_ = dir_.path() / "zarquentovila-pos";
    escribir(exe_, "version instalada");
    configurar_actualizador(ctx_, {exe_, nullptr});
    // Each emitted event is kept with its payload in order of arrival, so tests can check the
    // progress after the command has returned.
    ctx_.emit = [this](const std::string& ev, const json& p) {
      std::lock_guard l(mu_);
      eventos_.emplace_back(ev, p);
    };
    iniciar_servidor();
  }
  ~Actualizador() override {
    // The server stops first because its handlers use mu_ and the maps through this, and those
    // members are destroyed as soon as this body ends.
    feed_.stop();
    configurar_actualizador(ctx_, {});
  }

  // A release file of `tam` bytes served at /files/<nombre>, and its manifest entry.
  json release(const std::string& version, const std::string& nombre, size_t tam = 300 * 1024,
               bool firmar_bien = true, bool con_largo = true) {
    std::string datos(tam, '\0');
    // The length of the name shifts the pattern, so files with names of different length differ:
    // "estable" (7) starts with 'h' and "beta" (4) with 'e'. That lets a test tell which release
    // was installed.
    for (size_t i = 0; i < tam; ++i) datos[i] = static_cast<char>('a' + (i * 7 + nombre.size()) % 26);
    {
      // The lock covers only the insertion, since the server threads read this map, and is
      // released before signing, which waits for an external process. Using a name again replaces
      // its content.
      std::lock_guard l(mu_);
      archivos_[nombre] = {datos, con_largo};
    }
    // The signature by otro_ is well formed and matches the data; it fails only because the
    // settings hold the other key.
    std::string firma = firmar_bien ? firmante_.firmar(datos) : otro_.firmar(datos);
    // This only builds the manifest. Nothing is offered until servir puts it under a path, so a
    // test may change it before that.
    return json{{"version", version},
                {"notes", "Notas de " + version},
                {"pub_date", "2026-01-01T00:00:00Z"},
                {"platforms",
                 {{std::string(plataforma_actual()), {{"signature", b64(firma)}, {"url", feed_.url() + "/files/" + nombre}}}}}};
  }

  void servir(const std::string& ruta, const json& manifiesto) {
    std::lock_guard l(mu_);
    manifiestos_[ruta] = manifiesto.dump();
  }

  void iniciar_servidor() {
    // Handlers are tried in the order they were registered, so this one must come before the ".*"
    // route, which would otherwise take the downloads too.
    feed_.svr.Get(R"(/files/(.+))", [this](const httplib::Request& rq, httplib::Response& rs) {
      std::lock_guard l(mu_);
      auto it = archivos_.find(rq.matches[1]);
      if (it == archivos_.end()) {
        rs.status = 404;
        return;
      }
      // Noted only once the file is found: descargas_ lists the files served, not failed attempts.
      descargas_.push_back(rq.matches[1]);
      auto [datos, con_largo] = it->second;
      if (con_largo) {
        rs.set_content(datos, "application/octet-stream");
      } else {
        // The provider runs after this handler has returned and released the lock, so it captures
        // its own copy of the data. A chunked answer carries no Content-Length, which is how a
        // download of unknown size is produced.
        rs.set_chunked_content_provider("application/octet-stream", [datos](size_t off, httplib::DataSink& sink) {
          if (off >= datos.size()) {
            sink.done();
            return true;
          }
          // At most 16384 bytes go out per call: a file of 102400 bytes takes six full pieces and
          // a last one of 4096. The next call finds off at the end and closes the answer.
          size_t n = std::min<size_t>(16384, datos.size() - off);
          return sink.write(datos.data() + off, n);
        });
      }
    });
    feed_.svr.Get(".*", [this](const httplib::Request& rq, httplib::Response& rs) {
      std::lock_guard l(mu_);
      // Recorded before the lookup, so requests answered with 404 count as well. With a query, the
      // canal parameter is added so that tests can compare path and channel as one string.
      pedidos_.push_back(rq.path + (rq.params.empty() ? "" : "?canal=" + rq.get_param_value("canal")));
      auto it = manifiestos_.find(rq.path);
      if (it == manifiestos_.end()) {
        rs.status = 404;
        return;
      }
      rs.set_content(it->second, "application/json");
    });
    feed_.start();
  }

  // Points the settings at the fake feed and trusts the test's key.
  void iniciar_feed() {
    // Two addresses are set because the commands read different ones: verificar_update_canal takes
    // its manifests from update_feed_url, updater_check from email_service_url. Manifests are
    // looked up on each request, so servir may be called before or after this.
    ok("guardar_config", {{"configs",
                           {{"update_feed_url", feed_.url()},
                            {"email_service_url", feed_.url()},
                            {"update_pubkey", b64(firmante_.publica)}}}});
  }

  std::vector<json> eventos(const std::string& nombre) {
    std::lock_guard l(mu_);
    std::vector<json> r;
    for (auto& [ev, p] : eventos_)
      if (ev == nombre) r.push_back(p);
    return r;
  }

  std::filesystem::path exe_;
  FakeServer feed_;
  Firmante firmante_;
  Firmante otro_;
  // Guards the containers declared below it, which the server's threads and the test's own code
  // both use.
  std::mutex mu_;
  // By file name: the content, and whether the answer announces its length.
  std::map<std::string, std::pair<std::string, bool>> archivos_;
  std::map<std::string, std::string> manifiestos_;
  std::vector<std::string> pedidos_, descargas_;
  std::vector<std::pair<std::string, json>> eventos_;
};

// These must match the paths endpoints_canal adds to the base address, or the fake feed answers
// 404.
const char* kEstable = "/releases/latest/download/latest.json";
const char* kBeta = "/releases/download/beta-channel/latest.json";

TEST_F(Actualizador, CanalBetaEligeLaVersionMasAltaDeLosDosManifiestos) {
  servir(kEstable, release("2.6.40", "estable"));
  servir(kBeta, release("2.7.0-beta.1", "beta"));
  iniciar_feed();
  EXPECT_EQ(ok("verificar_update_canal", {{"canal", "beta"}}), "2.7.0-beta.1");
  EXPECT_EQ(descargas_, std::vector<std::string>{"beta"});
  EXPECT_EQ(leer_archivo(exe_), archivos_["beta"].first);

  // The progress rises with the bytes received and ends with 100.
  auto p = eventos("update-beta-progress");
  // The smallest series that satisfies the checks below is one step under 100, the chunk that
  // completes the file and the closing 100. The 300 KiB release is large enough to arrive in
  // several chunks.
  ASSERT_GE(p.size(), 3u);
  for (size_t i = 1; i < p.size(); ++i) EXPECT_LE(p[i - 1].get<int>(), p[i].get<int>());
  EXPECT_LT(p.front().get<int>(), 100);
  EXPECT_EQ(p[p.size() - 2], 100) << "the last chunk completes the download";
  EXPECT_EQ(p.back(), 100);
}

TEST_F(Actualizador, ConLaMismaVersionSeQuedaLaPrimeraEncontrada) {
  servir(kEstable, release("2.6.40", "estable"));
  // The suffix is ignored, so both manifests read as 2.6.40. The second replaces the first only if
  // it is strictly higher, and the stable one is asked first.
  servir(kBeta, release("2.6.40-beta.2", "beta"));
  iniciar_feed();
  EXPECT_EQ(ok("verificar_update_canal", {{"canal", "beta"}}), "2.6.40");
  EXPECT_EQ(descargas_, std::vector<std::string>{"estable"});
}

TEST_F(Actualizador, CualquierOtroCanalConsultaSoloElEstable) {
  servir(kEstable, release("2.6.40", "estable"));
  servir(kBeta, release("2.9.0", "beta"));
  iniciar_feed();
  EXPECT_EQ(ok("verificar_update_canal", {{"canal", "Beta"}}), "2.6.40");
  // Looking at the requests shows that the beta manifest wasn't even consulted, although it offers
  // the higher 2.9.0.
  EXPECT_EQ(pedidos_, std::vector<std::string>{kEstable});
  EXPECT_EQ(leer_archivo(exe_), archivos_["estable"].first);
}

TEST_F(Actualizador, NadaMasNuevoNoDescargaNada) {
  // The first row equals the installed version, since 2.6.33-beta.9 reads as 2.6.33. In the last,
  // neither text has digits, so both read as 0.0.0 and can't be newer than anything.
  struct Caso {
    const char* que;
    const char* estable;
    const char* beta;
  } casos[] = {
      {"misma versión", "2.6.33", "2.6.33-beta.9"},
      {"más antigua", "2.6.1", "v1.9.0"},
      {"sin dígitos", "estable", "beta"},
  };
  iniciar_feed();
  for (const auto& c : casos) {
    servir(kEstable, release(c.estable, "estable"));
    servir(kBeta, release(c.beta, "beta"));
    EXPECT_EQ(ok("verificar_update_canal", {{"canal", "beta"}}), nullptr) << c.que;
  }
  EXPECT_TRUE(descargas_.empty());
  EXPECT_EQ(leer_archivo(exe_), "version instalada");
  EXPECT_TRUE(eventos("update-beta-progress").empty());
}

TEST_F(Actualizador, SinRedOManifiestoRotoRespondeNull) {
  iniciar_feed();  // serves no manifest: both answer 404
  EXPECT_EQ(ok("verificar_update_canal", {{"canal", "beta"}}), nullptr);
  // Two requests: a failure on the stable manifest doesn't keep the beta one from being tried.
  EXPECT_EQ(pedidos_.size(), 2u);

  ok("guardar_config", {{"configs", {{"update_feed_url", "http://127.0.0.1:9"}}}});
  EXPECT_EQ(ok("verificar_update_canal", {{"canal", "beta"}}), nullptr);
  // A text that isn't an address is treated like a feed that can't be reached: null, where
  // updater_check would return an error.
  ok("guardar_config", {{"configs", {{"update_feed_url", "no es una dirección"}}}});
  EXPECT_EQ(ok("verificar_update_canal", {{"canal", "beta"}}), nullptr);
}

// Every failure of the HTTP library reads as a Spanish sentence with what to
// do, never as the library's own English text.
TEST(MensajesDeRed, CadaFalloDeLaRedSeExplicaEnEspanol) {
  struct Caso {
    CURLcode codigo;
    const char* empieza;
  };
  const Caso casos[] = {
      {CURLE_COULDNT_RESOLVE_HOST, "No se encontró el servidor. Revise la conexión a internet"},
      {CURLE_COULDNT_CONNECT, "No se pudo conectar con el servidor."},
      {CURLE_OPERATION_TIMEDOUT, "El servidor no respondió a tiempo."},
      {CURLE_PEER_FAILED_VERIFICATION, "No se pudo establecer una conexión segura"},
      {CURLE_SSL_CONNECT_ERROR, "No se pudo establecer una conexión segura"},
      {CURLE_RECV_ERROR, "La conexión con el servidor se cortó"},
      {CURLE_GOT_NOTHING, "La conexión con el servidor se cortó"},
      {CURLE_URL_MALFORMAT, "La dirección del servidor no es válida. Revísela en Configuración."},
      {CURLE_TOO_MANY_REDIRECTS, "El servidor redirige sin fin."},
      {CURLE_FTP_WEIRD_PASV_REPLY, "Falló la comunicación con el servidor (código 13)."},
  };
  // The row with code 13 stands for the failures without a sentence of their own, which show the
  // number instead. Only the beginning is compared, but each message must end with a full stop so
  // that another sentence can follow it.
  for (const auto& c : casos) {
    std::string m = mensaje_error_red(c.codigo);
    EXPECT_TRUE(m.starts_with(c.empieza)) << c.codigo << ": " << m;
    EXPECT_EQ(m.find(curl_easy_strerror(c.codigo)), std::string::npos) << m;
    EXPECT_TRUE(m.ends_with(".")) << m;
  }
  EXPECT_EQ(mensaje_estado_http(503), "El servidor tuvo un problema (estado 503). Intente de nuevo en unos minutos.");
  EXPECT_EQ(mensaje_estado_http(401), "El servidor rechazó el acceso (estado 401). Revise las credenciales en Configuración.");
}

// A failed check answers in Spanish and says what to do; no text of the HTTP
// library reaches the page, which puts "No se pudo verificar
// actualizaciones: " before it.
TEST_F(Actualizador, UnaConsultaFallidaLoDiceEnEspanol) {
  ok("guardar_config", {{"configs", {{"email_service_url", "http://127.0.0.1:9"}}}});
  EXPECT_EQ(err("updater_check"),
            "No se pudo conectar con el servidor. Revise la conexión a internet y vuelva a intentar en unos minutos.");

  iniciar_feed();
  // A JSON string parses correctly but isn't an object, so it takes the same path as broken JSON.
  servir("/api/public/update-manifest", json("no es un manifiesto"));
  EXPECT_EQ(err("updater_check"),
            "El manifiesto de actualización no es JSON válido. Vuelva a intentar más tarde; si se repite, avise a "
            "soporte.");
}

TEST_F(Actualizador, UnaEntregaConFirmaAjenaSeRechazaYNoSeInstala) {
  servir(kEstable, release("2.7.0", "estable", 1000, /*firmar_bien=*/false));
  iniciar_feed();
  EXPECT_EQ(err("verificar_update_canal", {{"canal", ""}}), "La actualización está firmada con otra clave");
  EXPECT_EQ(leer_archivo(exe_), "version instalada");

  // Without a configured key nothing can be installed.
  servir(kEstable, release("2.7.0", "estable", 1000));
  // The release is now signed with the right key, so the missing public key is the only reason
  // left to refuse it.
  ok("guardar_config", {{"configs", {{"update_pubkey", ""}}}});
  EXPECT_EQ(err("verificar_update_canal", {{"canal", ""}}), "No hay una clave pública válida para verificar actualizaciones");
  EXPECT_EQ(leer_archivo(exe_), "version instalada");
}

TEST_F(Actualizador, SinLargoAnunciadoElProgresoEsCeroHastaElFinal) {
  servir(kEstable, release("2.7.0", "estable", 100 * 1024, true, /*con_largo=*/false));
  iniciar_feed();
  EXPECT_EQ(ok("verificar_update_canal", {{"canal", "stable"}}), "2.7.0");
  auto p = eventos("update-beta-progress");
  ASSERT_GE(p.size(), 2u);
  // Without a total there is no percentage to work out, so each chunk reports 0 and only the end
  // of the installation reports 100.
  for (size_t i = 0; i + 1 < p.size(); ++i) EXPECT_EQ(p[i], 0);
  EXPECT_EQ(p.back(), 100);
}

TEST_F(Actualizador, UnaDescargaFallidaDevuelveSuError) {
  auto m = release("2.7.0", "estable");
  // Only the address changes; version and signature stay good, so the failure can come only from
  // the download.
  m["platforms"][std::string(plataforma_actual())]["url"] = feed_.url() + "/files/no-existe";
  servir(kEstable, m);
  iniciar_feed();
  EXPECT_EQ(err("verificar_update_canal", {{"canal", "stable"}}),
            "No se pudo descargar la actualización. El servidor no tiene lo pedido (estado 404). Revise la dirección "
            "configurada.");
  EXPECT_EQ(leer_archivo(exe_), "version instalada");
}

TEST_F(Actualizador, CanalEstableDelServicioOfreceEInstalaConProgreso) {
  iniciar_feed();
  EXPECT_EQ(err("updater_check"),
            "El servidor no tiene lo pedido (estado 404). Revise la dirección configurada.");
  EXPECT_EQ(pedidos_, std::vector<std::string>{"/api/public/update-manifest?canal=stable"});
  servir("/api/public/update-manifest", release("2.6.33", "igual"));
  EXPECT_EQ(ok("updater_check"), nullptr);
  // A check that finds nothing newer leaves nothing to install, and the install command says so
  // instead of downloading.
  EXPECT_EQ(err("updater_download_and_install"), "No hay ninguna actualización pendiente");

  servir("/api/public/update-manifest", release("2.8.1", "servicio"));
  // The check only offers the release and keeps it as pending; the executable changes with the
  // next command.
  EXPECT_EQ(ok("updater_check"), (json{{"version", "2.8.1"}, {"body", "Notas de 2.8.1"}}));
  EXPECT_EQ(ok("updater_download_and_install"), nullptr);
  EXPECT_EQ(leer_archivo(exe_), archivos_["servicio"].first);

  auto ev = eventos("updater://download-progress");
  ASSERT_GE(ev.size(), 3u);
  EXPECT_EQ(ev.front()["event"], "Started");
  EXPECT_EQ(ev.front()["data"]["contentLength"], 300 * 1024);
  size_t suma = 0;
  // Skips the first and last events, Started and Finished. chunkLength is the size of each piece
  // and not a running total, so the sum must give the whole file, 307200 bytes.
  for (size_t i = 1; i + 1 < ev.size(); ++i) {
    EXPECT_EQ(ev[i]["event"], "Progress");
    suma += ev[i]["data"]["chunkLength"].get<size_t>();
  }
  EXPECT_EQ(suma, 300u * 1024);
  EXPECT_EQ(ev.back(), (json{{"event", "Finished"}}));
}

TEST_F(Actualizador, ElReinicioSinAplicacionEnMarchaSeRechaza) {
  EXPECT_EQ(err("process_restart"), "El reinicio de la aplicación no está disponible");
  EXPECT_FALSE(reinicio_pedido(ctx_));
  bool pedido = false;
  // Configuring again with a callback is what makes the restart available. The command both calls
  // it and leaves the mark that reinicio_pedido reads.
  configurar_actualizador(ctx_, {exe_, [&] { pedido = true; }});
  EXPECT_EQ(ok("process_restart"), nullptr);
  EXPECT_TRUE(pedido);
  EXPECT_TRUE(reinicio_pedido(ctx_));
}

// The pending release and the restart belong to the context that found and
// asked for them: another context (another installation in the process)
// has neither.
TEST_F(Actualizador, LaActualizacionPendienteYElReinicioSonDeSuContexto) {
  iniciar_feed();
  servir("/api/public/update-manifest", release("2.8.1", "servicio"));
  EXPECT_EQ(ok("updater_check"), (json{{"version", "2.8.1"}, {"body", "Notas de 2.8.1"}}));
  Context otro;
  // The second context shares the database and the session, so the refusals below come from its
  // having no pending release and no callback, not from missing settings or login.
  otro.db = ctx_.db;
  otro.sesion = ctx_.sesion;
  auto r = reg_.invoke(otro, "updater_download_and_install");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No hay ninguna actualización pendiente");
  bool pedido = false;
  configurar_actualizador(ctx_, {exe_, [&] { pedido = true; }});
  r = reg_.invoke(otro, "process_restart");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "El reinicio de la aplicación no está disponible");
  EXPECT_FALSE(pedido);
  EXPECT_FALSE(reinicio_pedido(otro));
  // The first context can still install: neither the refused attempt from the other one nor the
  // new configuration discarded its pending release.
  EXPECT_EQ(ok("updater_download_and_install"), nullptr);
  EXPECT_EQ(leer_archivo(exe_), archivos_["servicio"].first);
}

}  // namespace
}  // namespace pos

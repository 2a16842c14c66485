// Pairing phones from the desktop: the QR code (decoded back with zbarimg),
// the payload and port rules, and the device list with its revocation and
// deletion.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "movil/api.hpp"
#include "movil/dispositivos.hpp"
#include "support/tienda.hpp"
#include "util/credencial.hpp"
#include "util/imagen.hpp"

namespace pos {
namespace {

// Checks pairing at two levels: plain tests call the payload, port and QR functions directly,
// while the fixture's tests go through the desktop commands against the shop's database. The
// fixture plants a token row by SQL and then presents the same token as a bearer header, so
// revocation and deletion are judged by whether the phone can still authenticate, not just by what
// the list shows.
class MovilDispositivosTest : public test::TiendaTest {
 protected:
  MovilDispositivosTest() { sesion_admin(); }
  // A device token for `usuario_id` as a sign-in writes it; the token.
  std::string emparejar(int64_t usuario_id, const std::string& nombre = "") {
    std::string t = movil::token_nuevo();
    // The row holds the SHA-256 hex of the token, so the clear text has to be returned here for a
    // later autentica call. An empty name is stored as NULL, which the list must give back as
    // null.
    sql("INSERT INTO app_tokens (usuario_id, token, dispositivo_nombre) VALUES (" + std::to_string(usuario_id) +
        ", '" + sha256_hex(t) + "', " + (nombre.empty() ? "NULL" : "'" + nombre + "'") + ")");
    return t;
  }
  bool autentica(const std::string& token) {
    httplib::Request req;
    req.headers.emplace("Authorization", "Bearer " + token);
    return movil::autenticar_token_app(*ctx_.db, req).has_value();
  }
};

TEST(MovilQr, ElPayloadEsJsonCompactoConClavesOrdenadas) {
  EXPECT_EQ(movil::payload_emparejamiento("192.168.1.20", "Mi Negocio", 8847),
            R"({"ip":"192.168.1.20","negocio":"Mi Negocio","port":8847,"service":"zarquentovila-pos",)"
            R"("tiene_restaurante":true,"version":"0.3.0"})");
  EXPECT_NE(movil::payload_emparejamiento("10.0.0.2", "Panadería Ñuto", 1).find("Panadería Ñuto"), std::string::npos);
}

TEST(MovilQr, ElPuertoGuardado) {
  // One leading plus is accepted, but a space on either side, a minus, a second plus or a value
  // above 65535 falls back to 8847. "0" is a valid number here and stays 0.
  std::vector<std::pair<std::string, int64_t>> casos = {
      {"9000", 9000}, {"+9000", 9000}, {" 9000", 8847}, {"9000 ", 8847}, {"-9000", 8847},
      {"65536", 8847}, {"abc", 8847},  {"", 8847},      {"0", 0},        {"++1", 8847}};
  for (const auto& [texto, puerto] : casos) EXPECT_EQ(movil::puerto_de_texto(texto), puerto) << texto;
}

// The image is 8 pixels per module with a white 32-pixel border, and a reader
// gets the payload back exactly.
TEST(MovilQr, ElCodigoSeLeeDeVuelta) {
  auto qr = movil::qr_emparejamiento("192.168.1.20", "Panadería Ñuto", 8847);
  ASSERT_TRUE(qr) << qr.error().texto();
  auto png = decodificar_base64(qr->qr_png_b64);
  ASSERT_TRUE(png);
  ASSERT_TRUE(png->starts_with("\x89PNG\r\n\x1a\n"));
  auto img = decodificar_rgba(*png);
  ASSERT_TRUE(img) << img.error().texto();
  EXPECT_EQ(img->ancho, img->alto);
  // The 64 is the two 32-pixel borders; what remains must be whole modules, so 21 modules would
  // give 21 * 8 + 64 = 232 pixels.
  EXPECT_EQ((img->ancho - 64) % 8, 0);
  for (int y = 0; y < img->alto; ++y)
    for (int x = 0; x < img->ancho; ++x)
      if (x < 32 || y < 32 || x >= img->ancho - 32 || y >= img->alto - 32) {
        // Four bytes per pixel; the first one, red, is enough to tell white from black.
        ASSERT_EQ(img->rgba[(static_cast<size_t>(y) * img->ancho + x) * 4], 255) << x << "," << y;
      }

  auto dir = std::filesystem::temp_directory_path() / ("qr-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto archivo = dir / "qr.png";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // zbarimg opens it.
  std::ofstream(archivo, std::ios::binary) << *png;
  std::string salida;
  // If zbarimg is not installed, the output stays empty and the final comparison fails.
  if (FILE* p = ::popen(("zbarimg --quiet --raw -Sbinary '" + archivo.string() + "'").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) salida.append(buf, n);
    ::pclose(p);
  }
  std::filesystem::remove_all(dir);
  while (!salida.empty() && salida.back() == '\n') salida.pop_back();
  EXPECT_EQ(salida, qr->payload);
}

TEST_F(MovilDispositivosTest, ElCodigoDelComandoLlevaLosAjustes) {
  configurar({{"servidor_puerto", "+9100"}, {"nombre_negocio", "Bazar"}});
  auto r = invoke("app_generar_qr_emparejamiento");
  // The outcome depends on the machine: without a LAN address the command must fail with this
  // text, and the test ends there.
  if (!movil::ip_lan()) {
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().texto(), "No se pudo detectar la IP local de esta PC. Verifique conexión a la red.");
    return;
  }
  ASSERT_TRUE(r) << r.error().texto();
  EXPECT_EQ((*r)["port"], 9100);
  EXPECT_EQ((*r)["negocio"], "Bazar");
  EXPECT_EQ((*r)["payload"], movil::payload_emparejamiento((*r)["ip"], "Bazar", 9100));
}

TEST_F(MovilDispositivosTest, ListaRevocacionYBorrado) {
  auto a = usuario_nuevo("Mesera", "4321", "CAJERO", R"({"atiende_mesas":true})");
  auto b = usuario_nuevo("Cocina", "1234", "CAJERO", R"({"ve_cocina":true})");
  std::string ta = emparejar(a, "Moto G");
  std::string tb = emparejar(b);
  sql("UPDATE app_tokens SET last_used_at = datetime('now','localtime','-7 days') WHERE usuario_id = " + std::to_string(a));
  // 90 seconds is 1.5 minutes and must be listed as 1, so minutes are cut, not rounded; that
  // leaves almost 30 seconds of slack for a slow run.
  sql("UPDATE app_tokens SET last_used_at = datetime('now','localtime','-90 seconds') WHERE usuario_id = " + std::to_string(b));

  auto lista = ok("app_listar_dispositivos");
  ASSERT_EQ(lista.size(), 2u);
  // The latest used comes first: 90 seconds ago before 7 days ago.
  EXPECT_EQ(lista[0]["usuario_nombre"], "Cocina");
  EXPECT_EQ(lista[0]["minutos_inactivo"], 1);
  EXPECT_TRUE(lista[0]["dispositivo_nombre"].is_null());
  EXPECT_FALSE(lista[0].contains("token"));
  int64_t id_b = lista[0]["id"];
  int64_t id_a = lista[1]["id"];

  // A revoked device goes after the live ones and its token stops working.
  EXPECT_TRUE(autentica(tb));
  ok("app_revocar_dispositivo", {{"id", id_b}});
  // Revoking twice succeeds, whereas an unknown id is an error.
  ok("app_revocar_dispositivo", {{"id", id_b}});
  EXPECT_FALSE(autentica(tb));
  lista = ok("app_listar_dispositivos");
  EXPECT_EQ(lista[0]["id"], id_a);
  EXPECT_EQ(lista[1]["revoked"], true);
  EXPECT_EQ(err("app_revocar_dispositivo", {{"id", 9999}}), "Dispositivo no encontrado");

  // Shows the token worked until now, so the refusal below comes from the deletion.
  EXPECT_TRUE(autentica(ta));
  ok("app_eliminar_dispositivo", {{"id", id_a}});
  // Unlike revocation, deleting an unknown id succeeds.
  ok("app_eliminar_dispositivo", {{"id", 9999}});
  EXPECT_FALSE(autentica(ta));
  // The row left is the revoked device: revoking keeps it listed, deleting removes it.
  EXPECT_EQ(ok("app_listar_dispositivos").size(), 1u);
}

}  // namespace
}  // namespace pos

/*
 * Checks that a SecretProtector turns a secret into a stored value that can be read back only with
 * the key file of its own folder. The key belongs to the folder, not to the object, so several
 * protectors over one TempDir must agree and two folders must not. Failures come back as an error
 * result, never as a wrong text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/secretos.hpp"
#include "support/fixture.hpp"

namespace pos {
namespace {
using test::TempDir;

TEST(Secretos, ProtegeYRevelaSinDejarElTextoClaroEnElValor) {
  TempDir dir;
  SecretProtector s(dir.path());
  for (std::string claro : {std::string("clave del certificado ñ"), std::string(), std::string(5000, 'x')}) {
    auto p = s.proteger(claro);
    ASSERT_TRUE(p) << p.error();
    EXPECT_TRUE(SecretProtector::es_protegido(*p));
    if (!claro.empty()) { EXPECT_EQ(p->find(claro.substr(0, 8)), std::string::npos); }
    auto r = s.revelar(*p);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, claro);
  }
  // A fresh nonce each time: the same secret never gives the same stored value.
  EXPECT_NE(*s.proteger("igual"), *s.proteger("igual"));
}

TEST(Secretos, ArchivoDeClavePrivadoYEstableEntreInstancias) {
  TempDir dir;
  auto p = SecretProtector(dir.path()).proteger("secreto");
  ASSERT_TRUE(p);
  struct stat st{};
  // A second protector names the key file that the first one already had to create.
  ASSERT_EQ(::stat(SecretProtector(dir.path()).archivo_clave().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  // Another protector over the same folder (the next start) reads the same key.
  EXPECT_EQ(*SecretProtector(dir.path()).revelar(*p), "secreto");
}

TEST(Secretos, OtraInstalacionOValorAlteradoNoRevelanNada) {
  TempDir a, b;
  auto p = SecretProtector(a.path()).proteger("pin-1234");
  ASSERT_TRUE(p);
  std::string alterado = *p;
  // The replacement always differs from the character it replaces: an 'A' becomes 'B', anything
  // else 'A'.
  alterado[alterado.size() - 3] = alterado[alterado.size() - 3] == 'A' ? 'B' : 'A';
  struct Caso {
    std::string nombre, valor;
    std::filesystem::path carpeta;
  };
  // An unprotected text is refused too, not returned as it stands.
  for (const auto& c : std::vector<Caso>{{"otra clave", *p, b.path()},
                                         {"alterado", alterado, a.path()},
                                         {"texto claro", "pin-1234", a.path()},
                                         {"recortado", p->substr(0, 12), a.path()}}) {
    auto r = SecretProtector(c.carpeta).revelar(c.valor);
    ASSERT_FALSE(r) << c.nombre;
    // The error must not repeat the secret, even when the input was the secret itself.
    EXPECT_EQ(r.error().find("pin-1234"), std::string::npos) << c.nombre;
  }
}

}  // namespace
}  // namespace pos

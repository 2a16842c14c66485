// The shop's clock: a test holds it at a moment and every stamp, the code's
// and SQLite's 'now', follows; the day a listing files a sale under follows
// with it.
#include <gtest/gtest.h>

#include "support/tienda.hpp"
#include "util/fecha_local.hpp"
#include "util/reloj.hpp"

namespace pos::test {
namespace {

class Reloj : public TiendaTest {
 protected:
  ~Reloj() override { reloj::soltar(); }
};

TEST(RelojLocal, LeeSoloHorasLocalesCompletas) {
  struct Caso {
    const char* texto;
    bool valido;
  } casos[] = {
      {"2026-03-01 08:00:00", true}, {"2026-13-01 08:00:00", false}, {"2026-03-01 24:00:00", false},
      {"2026-03-01", false},         {"2026-03-01 08:00:00x", false}, {"", false},
  };
  for (const auto& c : casos) EXPECT_EQ(reloj::local_a_epoch(c.texto).has_value(), c.valido) << c.texto;
}

TEST_F(Reloj, ElCodigoYSqliteLeenLaMismaHora) {
  ASSERT_TRUE(reloj::fijar_local("2027-02-28 23:59:58"));
  EXPECT_EQ(ahora_local(), "2027-02-28 23:59:58");
  EXPECT_EQ(sql_text("SELECT datetime('now','localtime')"), "2027-02-28 23:59:58");
  reloj::avanzar(std::chrono::seconds(3));
  EXPECT_EQ(ahora_local(), "2027-03-01 00:00:01");
  EXPECT_EQ(sql_text("SELECT datetime('now','localtime')"), "2027-03-01 00:00:01");
  EXPECT_EQ(medianoche_hoy(), "2027-03-01 00:00:00");
}

TEST_F(Reloj, UnaVentaSeFechaYSeListaEnElDiaDelReloj) {
  ASSERT_TRUE(reloj::fijar_local("2027-05-10 09:30:00"));
  caja_abierta(20);
  const int64_t p = producto_nuevo("Pan", 0.25, 100);
  const int64_t v = vender_id(pedido(json::array({linea(p, 4, 0.25)}), "EFECTIVO", 1));
  EXPECT_EQ(sql_text("SELECT fecha FROM ventas WHERE id = " + std::to_string(v)).substr(0, 16), "2027-05-10 09:30");

  // "Today's last sales" asks SQLite for today, through a reading connection.
  auto hoy = ok("ultimas_ventas_dia");
  ASSERT_TRUE(hoy.is_array());
  ASSERT_EQ(hoy.size(), 1u);
  EXPECT_EQ(hoy[0]["hora"], "09:30");

  // The next morning the sale belongs to yesterday.
  reloj::avanzar(std::chrono::hours(24));
  EXPECT_TRUE(ok("ultimas_ventas_dia").empty());

  reloj::soltar();
  EXPECT_FALSE(reloj::fijado());
}

}  // namespace
}  // namespace pos::test

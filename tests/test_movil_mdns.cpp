// The service announcement: the bytes of its DNS packets, the names it
// publishes, and our own responder on 127.0.0.1 at a test port answering a
// legacy unicast query. Nothing here multicasts.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "movil/mdns.hpp"

namespace pos::movil {
namespace {

ServicioMdns servicio() { return {"Café Ñandú Grande del Centro", "Café Ñandú", "192.168.1.20", 8847}; }

std::string query(uint16_t id, const std::string& nombre, uint16_t tipo) {
  std::string q = {static_cast<char>(id >> 8), static_cast<char>(id & 0xFF), 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  size_t i = 0;
  while (i <= nombre.size()) {
    size_t p = nombre.find('.', i);
    if (p == std::string::npos) p = nombre.size();
    q += static_cast<char>(p - i);
    q += nombre.substr(i, p - i);
    i = p + 1;
  }
  q += '\0';
  q += {static_cast<char>(tipo >> 8), static_cast<char>(tipo & 0xFF), 0, 1};
  return q;
}

uint16_t u16(const std::string& p, size_t i) {
  return static_cast<uint16_t>((static_cast<unsigned char>(p[i]) << 8) | static_cast<unsigned char>(p[i + 1]));
}

TEST(MovilMdns, NombresYPropiedades) {
  auto s = servicio();
  EXPECT_EQ(s.host(), "zarquentovila-pos-café-ñandú-grande-de.local");
  EXPECT_EQ(s.nombre_instancia(), "Café Ñandú Grande del Centro._zarquentovila-pos._tcp.local");
  EXPECT_EQ(s.txt(), (std::vector<std::string>{"negocio=Café Ñandú", "version=0.3.0", "restaurante=1", "app_movil=1",
                                               "api=/api/v1/app"}));
}

TEST(MovilMdns, BytesDelAnuncio) {
  auto s = servicio();
  std::string p = paquete_respuesta(s);
  // Header: id 0, a response with authority, no question, four answers.
  ASSERT_GE(p.size(), 12u);
  EXPECT_EQ(p.substr(0, 12), std::string("\x00\x00\x84\x00\x00\x00\x00\x04\x00\x00\x00\x00", 12));
  // The first answer: PTR of the service type, shared (no cache flush), TTL 4500.
  std::string tipo = std::string("\x12_zarquentovila-pos\x04_tcp\x05local\x00", 31);
  EXPECT_EQ(p.substr(12, tipo.size()), tipo);
  size_t i = 12 + tipo.size();
  EXPECT_EQ(u16(p, i), 12);
  EXPECT_EQ(u16(p, i + 2), 1);
  EXPECT_EQ(p.substr(i + 4, 4), std::string("\x00\x00\x11\x94", 4));
  // The instance's label is written whole, its spaces and accents kept.
  EXPECT_NE(p.find("\x1f" "Café Ñandú Grande del Centro"), std::string::npos);
  // SRV: priority 0, weight 0, port 8847 (0x228F), cache flush set.
  EXPECT_NE(p.find(std::string("\x00\x21\x80\x01\x00\x00\x00\x78", 8)), std::string::npos);
  EXPECT_NE(p.find(std::string("\x00\x00\x00\x00\x22\x8f", 6)), std::string::npos);
  // TXT strings each with its length.
  EXPECT_NE(p.find("\x0dversion=0.3.0"), std::string::npos);
  EXPECT_NE(p.find("\x0f" "api=/api/v1/app"), std::string::npos);
  // A record ends the packet: 192.168.1.20.
  EXPECT_EQ(p.substr(p.size() - 4), std::string("\xc0\xa8\x01\x14", 4));
}

TEST(MovilMdns, PreguntasYRespuestaUnicast) {
  auto s = servicio();
  auto q = leer_pregunta(query(0x1234, "_zarquentovila-pos._tcp.local", 12));
  ASSERT_TRUE(q);
  EXPECT_EQ(q->id, 0x1234);
  EXPECT_TRUE(pregunta_del_servicio(s, *q));
  EXPECT_TRUE(pregunta_del_servicio(s, *leer_pregunta(query(1, "_ZARQUENTOVILA-POS._tcp.local", 255))));
  EXPECT_FALSE(pregunta_del_servicio(s, *leer_pregunta(query(1, "_http._tcp.local", 12))));
  EXPECT_FALSE(leer_pregunta("\x00\x01"));
  std::string respuesta = paquete_respuesta(s);
  EXPECT_FALSE(leer_pregunta(respuesta));  // a response is no question

  std::string p = paquete_respuesta(s, q);
  EXPECT_EQ(u16(p, 0), 0x1234);
  EXPECT_EQ(u16(p, 4), 1);  // the question repeated
  // TTLs of 10 seconds and no cache-flush bit in a legacy unicast answer.
  EXPECT_EQ(p.find(std::string("\x80\x01", 2), 12 + 35), std::string::npos);
  EXPECT_NE(p.find(std::string("\x00\x00\x00\x0a", 4)), std::string::npos);
}

// Our responder on loopback at a test port answers a one-shot query sent from
// an ordinary port straight to its sender.
TEST(MovilMdns, ElRespondedorContestaPorUnicastEnLoopback) {
  RespondedorMdns r("127.0.0.1", 0);
  ASSERT_FALSE(r.iniciar(servicio()));
  ASSERT_NE(r.puerto(), 0);
  ASSERT_NE(r.puerto(), 5353);

  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in dir{};
  dir.sin_family = AF_INET;
  dir.sin_port = htons(r.puerto());
  inet_pton(AF_INET, "127.0.0.1", &dir.sin_addr);
  // A question about something else goes unanswered; ours gets its answer.
  for (const auto& [q, contesta] : std::vector<std::pair<std::string, bool>>{
           {query(7, "_http._tcp.local", 12), false}, {query(0xBEEF, "_zarquentovila-pos._tcp.local", 12), true}}) {
    ASSERT_EQ(::sendto(fd, q.data(), q.size(), 0, reinterpret_cast<sockaddr*>(&dir), sizeof dir),
              static_cast<ssize_t>(q.size()));
    if (!contesta) continue;
    pollfd f{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&f, 1, 10000), 1);
    char buf[2048];
    auto n = ::recv(fd, buf, sizeof buf, 0);
    ASSERT_GT(n, 12);
    std::string p(buf, static_cast<size_t>(n));
    EXPECT_EQ(u16(p, 0), 0xBEEF);
    EXPECT_EQ(p, paquete_respuesta(servicio(), leer_pregunta(q)));
  }
  ::close(fd);
  r.detener();
}

}  // namespace
}  // namespace pos::movil

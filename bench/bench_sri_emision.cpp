// The steps of an electronic invoice that are ours, on a 50-line invoice:
// composing its amounts, writing its XML, validating it against the schema
// (xmllint), signing it through the real script (Node), and the SOAP exchange
// of reception and first authorisation poll against the fake SRI on
// 127.0.0.1. Reported in milliseconds per step; nothing is asserted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "fakes/fake_sri.hpp"
#include "sri/comprobantes.hpp"
#include "sri/firma.hpp"
#include "sri/importes.hpp"
#include "sri/soap/cliente_sri.hpp"
#include "support/documentos_sri.hpp"
#include "support/fixture.hpp"
#include "support/proceso.hpp"

namespace {

using namespace pos;

constexpr int kLineas = 50;

std::vector<LineaComprobanteSri> lineas() {
  static const double kTarifas[] = {15, 0, 5, 12, 15, 13, 14, 15};
  std::vector<LineaComprobanteSri> l;
  for (int i = 0; i < kLineas; ++i)
    l.push_back({"PROD-" + std::to_string(i), "Producto " + std::to_string(i) + " & \"especial\"", 1.0 + i % 7,
                 0.35 * (i + 1), i % 3 == 0 ? 0.1 : 0, kTarifas[i % 8]});
  return l;
}

// The lines are built once outside the loop, so only the calculation is timed.
void BM_ComponerImportes(benchmark::State& st) {
  auto l = lineas();
  for (auto _ : st) benchmark::DoNotOptimize(calcular_importes_sri(l, 3.21));
}
BENCHMARK(BM_ComponerImportes)->Unit(benchmark::kMillisecond);

void BM_EscribirXmlFactura(benchmark::State& st) {
  auto f = test::factura_con_lineas(kLineas);
  std::size_t bytes = 0;
  for (auto _ : st) {
    auto xml = generar_xml_factura(f);
    // Taken on each pass from the text just written; the counter ends up with the size of one
    // document, not a total.
    bytes = xml.size();
    benchmark::DoNotOptimize(xml);
  }
  st.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EscribirXmlFactura)->Unit(benchmark::kMillisecond);

void BM_ValidarXmlFacturaXsd(benchmark::State& st) {
  test::TempDir dir;
  auto ruta = (dir.path() / "factura.xml").string();
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before xmllint opens it.
  std::ofstream(ruta) << generar_xml_factura(test::factura_con_lineas(kLineas));
  const std::string xsd = std::string(POS_SOURCE_DIR) + "/tests/xsd/factura_V2.0.0.xsd";
  for (auto _ : st) {
    // Each pass starts a new process, so the time includes launching xmllint and loading the
    // schema, not just checking the invoice. `--nonet` keeps it from fetching anything over the
    // network.
    auto r = test::ejecutar({"xmllint", "--noout", "--nonet", "--schema", xsd, ruta});
    if (r.codigo != 0) st.SkipWithError(r.salida.c_str());
  }
}
BENCHMARK(BM_ValidarXmlFacturaXsd)->Unit(benchmark::kMillisecond)->Iterations(20);

// Makes a throwaway self-signed certificate with openssl and keeps its PKCS#12 bytes in memory,
// which is the form the signer is given. The temporary folder belongs to this object.
struct Certificado {
  test::TempDir dir;
  std::string p12;
  Certificado() {
    auto d = dir.path();
    // `-nodes` leaves the private key unencrypted, so the export below can read it without asking
    // for a passphrase.
    test::ejecutar({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", (d / "k.pem").string(),
                    "-out", (d / "c.pem").string(), "-days", "2", "-subj", "/CN=Banco de pruebas"});
    ::setenv("P12_BENCH", "clave-bench", 1);
    // The export password is read from the environment variable set just above; it must equal the
    // one BM_FirmarFactura passes to the signer.
    test::ejecutar({"openssl", "pkcs12", "-export", "-inkey", (d / "k.pem").string(), "-in", (d / "c.pem").string(),
                    "-out", (d / "f.p12").string(), "-passout", "env:P12_BENCH"});
    std::ifstream f(d / "f.p12", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    p12 = ss.str();
  }
};

// Each document timed on its own: the first one (which may start the
// signer) apart, the others as their median and 95th percentile.
void BM_FirmarFactura(benchmark::State& st) {
  Certificado cert;
  auto xml = generar_xml_factura(test::factura_con_lineas(kLineas));
  OpcionesFirma op;
  // The log goes into the certificate's temporary folder, so `cert` must live as long as the
  // signing does.
  op.carpeta_log = cert.dir.path();
  // One signer serves all the passes. Built inside the loop, it would make every document a first
  // one and the split below would mean nothing.
  Firmador firmador;
  std::vector<double> ms;
  for (auto _ : st) {
    const auto t0 = std::chrono::steady_clock::now();
    auto r = firmador.firmar(xml, cert.p12, "clave-bench", "factura", op);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    if (!r) st.SkipWithError(r.error().c_str());
  }
  // At least three samples are needed, so that two or more remain once the first is set apart;
  // otherwise no counters are reported.
  if (ms.size() < 3) return;
  st.counters["primero_ms"] = ms.front();
  std::vector<double> resto(ms.begin() + 1, ms.end());
  std::sort(resto.begin(), resto.end());
  // With the 41 iterations set below, 40 samples remain: the median is the sorted element at index
  // 20 and the 95th percentile the one at index 38 (40 * 95 / 100).
  st.counters["p50_ms"] = resto[resto.size() / 2];
  st.counters["p95_ms"] = resto[std::min(resto.size() - 1, resto.size() * 95 / 100)];
}
BENCHMARK(BM_FirmarFactura)->Unit(benchmark::kMillisecond)->Iterations(41);

void BM_EnviarAlSriFalso(benchmark::State& st) {
  test::TempDir dir;
  test::FakeSri sri;
  ServiciosSri s;
  s.url_pruebas = sri.url();
  s.archivo_ca = sri.archivo_ca();
  s.carpeta_log = dir.path();
  // The invoice is sent without being signed; the 6,000 trailing spaces only make the body larger,
  // so no signing time enters this measurement.
  std::string firmado = generar_xml_factura(test::factura_con_lineas(kLineas)) + std::string(6000, ' ');
  for (auto _ : st) {
    // Both replies are set anew on each pass, before the sending that uses them, and setting them
    // is part of the measured time.
    sri.recepcion(test::AccionSri::responder(test::FakeSri::respuesta_recepcion("RECIBIDA")));
    sri.autorizacion(test::AccionSri::responder(test::FakeSri::respuesta_autorizacion("AUTORIZADO", "1", "2")));
    auto r = enviar_comprobante_sri(s, firmado, std::string(49, '1'), "pruebas");
    // The result is looked into only if there is one; a failed exchange and a reply without
    // authorisation both mark the run as an error.
    if (!r || !r->autorizado) st.SkipWithError("no autorizado");
  }
}
BENCHMARK(BM_EnviarAlSriFalso)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();

// Rendering the RIDE of a 60-line invoice, in memory, without and with a
// logo. Reported in milliseconds per document and the PDF's size in bytes
// (counter "bytes"); nothing is asserted.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include "sri/clave_acceso.hpp"
#include "sri/ride.hpp"
#include "util/imagen.hpp"

namespace {

using namespace pos;

// All that the renderer is given about an invoice, except its fixed arguments, kept together so
// that it can be built once before the timed loop.
struct Documento {
  Venta venta;
  std::vector<sri::LineaRide> lineas;
  sri::CompradorRide comprador{"Distribuidora Andina Cía. Ltda.", "1790099999001", "Av. 6 de Diciembre N24-55, Quito",
                               "compras@andina.ec", "02-2555555", "Pedido semanal"};
  sri::Configuracion config{{"nombre_negocio", "Ferretería El Cóndor"}, {"ruc", "1790012344001"},
                            {"direccion", "Av. Colón 123 y Amazonas, Quito"}, {"telefono", "02-2222222"},
                            {"regimen", "GENERAL"}, {"sri_ambiente", "produccion"}};
};

// Builds an invoice of `n` lines whose values depend on the index alone, so two runs render the
// same content.
Documento documento(int n) {
  Documento d;
  d.venta.numero = "NV-000000123";
  d.venta.numero_factura = "001-002-000000123";
  d.venta.fecha = "2026-12-16 10:15:00";
  // The date, the RUC and the number repeat those in `fecha`, `config` and `numero_factura`;
  // change them together or the document contradicts itself.
  d.venta.clave_acceso =
      generar_clave_acceso({"16/12/2026", "01", "1790012344001", "2", "001", "002", "000000123", "1"}, 12345678);
  d.venta.autorizacion_sri = d.venta.clave_acceso;
  d.venta.forma_pago = "TRANSFERENCIA";
  double total = 0;
  for (int i = 0; i < n; ++i) {
    // For i = 1 this gives quantity 2, price 0.70, no discount and a 15 rate, so the subtotal
    // below is 1.40. The last field starts at 0 because it needs the others.
    sri::LineaRide l{"PROD-" + std::to_string(i), "Tornillo galvanizado de 2 pulgadas, caja número " + std::to_string(i),
                     1.0 + i % 7, 0.35 * (i + 1), i % 3 == 0 ? 0.1 : 0, i % 4 == 0 ? 0.0 : 15.0, 0};
    l.subtotal = l.cantidad * l.precio_unitario - l.descuento;
    total += l.subtotal;
    d.lineas.push_back(l);
  }
  d.venta.iva = total * 0.15;
  d.venta.total = total * 1.15;
  return d;
}

// Draws a filled circle on white and returns it as PNG bytes, with no file involved. At 600 by 240
// the circle has radius 80 around (300, 120).
std::string logo_png(int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.1, 0.2, 0.5);
  // The angles are in radians: 6.3 is just over a full turn (about 6.283), so the circle closes.
  cairo_arc(cr, w / 2.0, h / 2.0, h / 3.0, 0, 6.3);
  cairo_fill(cr);
  cairo_destroy(cr);
  std::string out;
  cairo_surface_write_to_png_stream(
      s,
      [](void* v, const unsigned char* p, unsigned int n) {
        // Cairo hands over the PNG in pieces, so each is appended; `v` is the `&out` passed as the
        // last argument.
        static_cast<std::string*>(v)->append(reinterpret_cast<const char*>(p), n);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  cairo_surface_destroy(s);
  return out;
}

void renderizar(benchmark::State& st, Documento d) {
  std::size_t bytes = 0;
  for (auto _ : st) {
    auto pdf = sri::renderizar_ride_factura_nc(d.venta, d.lineas, d.comprador, d.config, std::nullopt, "FACTURA",
                                               std::nullopt, false);
    // SkipWithError does not leave the loop by itself, hence the return; the counter is then not
    // set.
    if (!pdf) {
      st.SkipWithError(pdf.error().c_str());
      return;
    }
    // Overwritten on each pass: the counter shows the size of one PDF, not a sum.
    bytes = pdf->size();
    benchmark::DoNotOptimize(pdf->data());
  }
  st.counters["bytes"] = static_cast<double>(bytes);
}

void BM_RideFactura60Lineas(benchmark::State& st) { renderizar(st, documento(60)); }
BENCHMARK(BM_RideFactura60Lineas)->Unit(benchmark::kMillisecond);

void BM_RideFactura60LineasConLogo(benchmark::State& st) {
  auto d = documento(60);
  // The logo is drawn and encoded once, before the timed loop; only what the renderer does with it
  // is measured.
  d.config["logo_negocio"] = codificar_base64(logo_png(600, 240));
  renderizar(st, std::move(d));
}
BENCHMARK(BM_RideFactura60LineasConLogo)->Unit(benchmark::kMillisecond);

// With one line, mostly the fixed cost of a document remains; the 60-line time minus this one,
// divided by 59, estimates the cost of a line.
void BM_RideFactura1Linea(benchmark::State& st) { renderizar(st, documento(1)); }
BENCHMARK(BM_RideFactura1Linea)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

/* The raw SQLite limit of a sale-shaped transaction (see venta_cruda.h).
 *
 *   bench_venta_cruda FILE.db [SALES] [FULL|NORMAL]
 *
 * Prints the sales per second and the time of each, as one line. */
#include <string.h>
#include <time.h>

#include "venta_cruda.h"

static double venta_cruda_ahora(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "raw_sale.db";
  int n = argc > 2 ? atoi(argv[2]) : 20000;
  int normal = argc > 3 && strcmp(argv[3], "NORMAL") == 0;
  VentaCruda v;
  double t0, dt;
  int i;
  venta_cruda_abrir(&v, path, normal);
  t0 = venta_cruda_ahora();
  for (i = 0; i < n; i++) venta_cruda_vender(&v);
  dt = venta_cruda_ahora() - t0;
  venta_cruda_cerrar(&v);
  printf("raw sale transactions (%s): %d in %.3f s = %.0f sales/s (%.1f us each), %d statements each\n",
         normal ? "NORMAL" : "FULL", n, dt, n / dt, dt / n * 1e6, (int)kSentenciasVentaCruda);
  return 0;
}

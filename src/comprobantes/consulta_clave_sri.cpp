#include "comprobantes/consulta_clave_sri.hpp"

#include <algorithm>
#include <string>

#include "records/consulta_clave.hpp"
#include "sri/soap/cliente_sri.hpp"
#include "util/texto.hpp"

namespace pos {

namespace {

bool clave_valida(const std::string& clave) {
  return clave.size() == 49 && std::all_of(clave.begin(), clave.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct ValidarClaveAccesoSriArgs {
  std::string clave_acceso;
  POS_RECORD(ValidarClaveAccesoSriArgs, POS_ALL, POS_REQ(clave_acceso))
};

// The key's environment digit (24th) picks the service, whatever the shop's
// own setting: a supplier may send a document issued in either. The lock is
// held only while the service's address is read, never during the request,
// and no worker waits for the answer.
Tarea<Result<ResultadoValidacionClave>> validar_clave_acceso_sri(Context& ctx, ValidarClaveAccesoSriArgs a) {
  const std::string clave = recortar_blancos(a.clave_acceso);
  if (!clave_valida(clave)) co_return fail(TipoError::Invalido, "Clave de acceso inválida (deben ser 49 dígitos numéricos)");
  ServiciosSri servicios;
  {
    auto c = ctx.db->lock();
    servicios = servicios_sri_de_config(*c, ctx.data_dir);
  }
  auto r = co_await consultar_autorizacion_sri_tarea(servicios, clave, clave[23] == '2' ? "2" : "1");
  if (!r) co_return fail(r.error());
  co_return ResultadoValidacionClave{r->autorizado, r->estado, r->numero_autorizacion, r->fecha_autorizacion,
                                  r->mensaje};
}

}  // namespace

void register_consulta_clave_sri(CommandRegistry& reg) {
  reg.add(Declaracion{"validar_clave_acceso_sri", Modo::Async, Area::Compras}.con_permiso("gestionar_compras"), validar_clave_acceso_sri);
}

}  // namespace pos

#include "platform/config_secreta.hpp"

#include "app/config_store.hpp"

namespace pos {

namespace {
constexpr const char* kNoLegible = "No se pudo leer un dato protegido de la configuración";
}

bool es_config_secreta(std::string_view key) { return ajustes::es_secreto(key); }

Result<std::string> config_secreta_para_guardar(const SecretProtector& p, const std::string& valor) {
  if (valor.empty() || SecretProtector::es_protegido(valor)) return valor;
  auto protegido = p.proteger(valor);
  if (!protegido)
    return fail(TipoError::Interno, "No se pudo proteger un dato de la configuración. Revise los permisos de la carpeta de datos y "
                "vuelva a guardar.");
  return *protegido;
}

Result<std::string> revelar_o_proteger(const SecretProtector& p, const std::string& valor,
                                       const std::function<void(const std::string&)>& guardar) {
  if (valor.empty()) return std::string();
  if (SecretProtector::es_protegido(valor)) {
    auto claro = p.revelar(valor);
    if (!claro) return fail(TipoError::Invalido, kNoLegible);
    return *claro;
  }
  // Kept usable even if it cannot be protected now; the next read tries again.
  if (auto protegido = p.proteger(valor)) {
    try {
      guardar(*protegido);
    } catch (const DbError&) {
    }
  }
  return valor;
}

Result<std::string> leer_config_secreta(Conn& c, const SecretProtector& p, const ajustes::AjusteSecreto& ajuste) {
  const std::string_view key = ajuste.clave;
  auto v = leer_config_opt(c, key);
  if (!v) return std::string();
  return revelar_o_proteger(p, *v, [&](const std::string& protegido) { guardar_config_valor(c, key, protegido); });
}

std::optional<std::string> config_secreta_para_mostrar(Conn& c, const SecretProtector* p, std::string_view key,
                                                       const std::string& guardado) {
  if (guardado.empty() || SecretProtector::es_protegido(guardado)) return guardado;
  if (!p) return std::nullopt;
  auto protegido = p->proteger(guardado);
  if (!protegido) return std::nullopt;
  // Shown protected even when it cannot be written back: the page may send it
  // back, and it stands for the same clear value. Updated in place, so the
  // row keeps its place in the store.
  try {
    actualizar_config_valor(c, key, *protegido);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  return *protegido;
}

}  // namespace pos

#pragma once
// Settings that hold secrets (the e-mail relay's access key, account tokens):
// stored encrypted with the installation's SecretProtector, read in clear
// only in memory, never logged and never put into an error text.
#include <functional>
#include <string>
#include <string_view>

#include <optional>

#include "app/ajustes.hpp"
#include "app/json.hpp"
#include "db/database.hpp"
#include "platform/secretos.hpp"

namespace pos {

// The clear value of secret setting `key`; empty when the row is missing.
// A value still stored in clear (a seeded default, or one saved before it was
// protected) is encrypted in place on this read. Fails with
// "No se pudo leer un dato protegido de la configuración" when the value
// cannot be decrypted (another installation's key file). Caller holds the lock.
Result<std::string> leer_config_secreta(Conn& c, const SecretProtector& p, const ajustes::AjusteSecreto& ajuste);

// Whether setting `key` holds a secret kept encrypted at rest (the table of
// settings says so).
bool es_config_secreta(std::string_view key);

// What the page may be shown of secret setting `key` stored as `guardado`:
// the protected form. A value still stored in clear is encrypted in place
// first; nothing when that cannot be done, or with no protector (no data
// folder): the clear text is never answered. Caller holds the lock.
std::optional<std::string> config_secreta_para_mostrar(Conn& c, const SecretProtector* p, std::string_view key,
                                                       const std::string& guardado);

// What to store for secret setting `valor` as given by a person: encrypted at
// once, so the clear text never reaches the database or its journal. An empty
// value or one already protected is kept as it is. Fails with
// "No se pudo proteger un dato de la configuración…" when the key file cannot
// be read or created.
Result<std::string> config_secreta_para_guardar(const SecretProtector& p, const std::string& valor);

// The clear text of a protected value `valor`, encrypting a value in clear
// with `guardar` (which writes the protected text back). Same failure.
Result<std::string> revelar_o_proteger(const SecretProtector& p, const std::string& valor,
                                       const std::function<void(const std::string&)>& guardar);

}  // namespace pos

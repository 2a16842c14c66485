#pragma once
// Name look-ups shared by the sale commands and the printed documents.
// The caller holds the Database lock.
#include <cstdint>
#include <optional>
#include <string>

#include "db/database.hpp"

namespace pos {

// The customer's `nombre`; nothing when the customer, the name or the read
// is missing. Inside a transaction a failure that ends it is thrown
// (tolerar_fallo).
std::optional<std::string> nombre_cliente(Conn& c, int64_t cliente_id);

}  // namespace pos

#pragma once
// Local date and time as the database stores them ("2025-03-01 08:00:00"):
// business dates are local time.
#include <string>

namespace pos {

// Now, "%Y-%m-%d %H:%M:%S" in local time.
std::string ahora_local();
// Today's local midnight, "%Y-%m-%d 00:00:00".
std::string medianoche_hoy();

}  // namespace pos

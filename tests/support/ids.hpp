#pragma once
// A record's id as the text the phone routes' paths and the expected
// messages carry it ("/ordenes/" + s(id)).
#include <cstdint>
#include <string>

namespace pos::test {

inline std::string s(int64_t v) { return std::to_string(v); }

}  // namespace pos::test

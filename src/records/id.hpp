#pragma once
// The arguments of a command that names one record by its id.
#include <cstdint>

#include "records/record.hpp"

namespace pos {

struct IdArgs {
  int64_t id = 0;
  POS_RECORD(IdArgs, POS_ALL, POS_REQ(id))
};

}  // namespace pos

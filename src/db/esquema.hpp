#pragma once
#include "app/database.hpp"

namespace pos {

// Creates every table and index that is missing, migrates older layouts and
// seeds defaults. Safe to repeat at every start. Throws DbError on the
// failures the pass treats as fatal. Caller holds the Database lock.
void crear_esquema(Conn& c);

}  // namespace pos

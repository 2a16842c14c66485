#pragma once
// A CSV file among the generated files, written as its rows are read.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/context.hpp"
#include "app/json.hpp"
#include "db/database.hpp"

namespace pos {

// A CSV file among the generated files, under the plain name `ruta`, written
// as the rows of `st` are read, so a period of any length never sits whole
// in memory: the byte-order mark, `cabecera` and a line feed, then the line
// `linea` makes of each row (ended by its own line feed). A failure on the
// way leaves no file and the former one as it was. Answers the rows written.
Result<int64_t> escribir_csv(Context& ctx, const std::string& ruta, std::string_view cabecera, Stmt& st,
                             const std::function<std::string(const Stmt&)>& linea);

}  // namespace pos

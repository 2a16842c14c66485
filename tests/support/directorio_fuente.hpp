#pragma once
// The checkout the suites read their data from (schemas, golden files, the
// sources some tests look through): POS_SOURCE_DIR names it.
//
// It is a call, not the path itself: a path written into every suite would
// make each object differ between two clones of the same commit, and the
// compiler cache miss on all of them. Only directorio_fuente.cpp holds the
// path the build was configured from. This header is part of the support
// library's precompiled header, so every suite and benchmark sees the name.
namespace pos::test {
// $POS_SOURCE_DIR when set (ctest sets it), else the configured checkout.
const char* directorio_fuente();
}  // namespace pos::test

#define POS_SOURCE_DIR ::pos::test::directorio_fuente()

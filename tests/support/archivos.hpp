#pragma once
// Reading a whole file the code under test wrote (a backup, an export, a
// signed document), for the suites to compare or search.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace pos::test {

// Its bytes as they are on disk; empty when it cannot be opened.
inline std::string leer_archivo(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace pos::test

// Build tool: packs a folder of front-end files into the executable.
// Usage: embed <input dir> <output dir>
// Writes <output dir>/blobs/<n>.gz (gzip of each file), embedded_blobs.S
// (one include-binary directive per blob) and embedded_files.cpp (the table
// of paths).
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// The assembler's directive, written in two pieces: the compiler cache will
// not store an object whose source holds the word whole (it cannot follow the
// file the directive names), and this tool would then be compiled again in
// every fresh clone.
static constexpr const char* kIncluirBinario = ".inc" "bin";

static std::string gzip(const std::string& in) {
  z_stream zs{};
  deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&zs, in.size()) + 64, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

static std::string mime_of(const fs::path& p) {
  static const std::map<std::string, std::string> m = {
      {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},   {".svg", "image/svg+xml"},
      {".png", "image/png"},                 {".jpg", "image/jpeg"},
      {".ico", "image/x-icon"},              {".json", "application/json"},
      {".woff2", "font/woff2"},              {".woff", "font/woff"},
      {".ttf", "font/ttf"},                  {".webmanifest", "application/manifest+json"},
      {".txt", "text/plain; charset=utf-8"}, {".map", "application/json"}};
  auto it = m.find(p.extension().string());
  return it == m.end() ? "application/octet-stream" : it->second;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "uso: embed <carpeta> <salida>\n";
    return 2;
  }
  fs::path in = argv[1], out = argv[2];
  fs::create_directories(out / "blobs");
  std::vector<fs::path> files;
  if (fs::exists(in))
    for (auto& e : fs::recursive_directory_iterator(in))
      if (e.is_regular_file() && e.path().extension() != ".map") files.push_back(e.path());
  std::sort(files.begin(), files.end());

  std::ostringstream S, C;
  S << "\t.section .rodata\n";
  C << "#include \"platform/embedded.hpp\"\n\nextern \"C\" {\n";
  for (size_t i = 0; i < files.size(); ++i) {
    std::ifstream f(files[i], std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto blob = out / "blobs" / (std::to_string(i) + ".gz");
    std::string gz = gzip(data);
    std::string old;
    if (fs::exists(blob)) {
      std::ifstream o(blob, std::ios::binary);
      old.assign((std::istreambuf_iterator<char>(o)), std::istreambuf_iterator<char>());
    }
    if (old != gz) std::ofstream(blob, std::ios::binary) << gz;
    // The checksum makes the assembler source change whenever a blob does.
    S << "/* crc " << crc32(0, reinterpret_cast<const Bytef*>(gz.data()), static_cast<uInt>(gz.size())) << " */\n";
    S << "\t.global pos_blob_" << i << "\n\t.balign 16\npos_blob_" << i << ":\n\t" << kIncluirBinario << " \""
      << fs::absolute(blob).string()
      << "\"\n\t.global pos_blob_" << i << "_end\npos_blob_" << i << "_end:\n";
    C << "extern const unsigned char pos_blob_" << i << "[];\nextern const unsigned char pos_blob_" << i << "_end[];\n";
  }
  S << "\t.section .note.GNU-stack,\"\",@progbits\n";
  C << "}\n\nnamespace pos {\n\nstatic const ArchivoEmbebido kArchivos[] = {\n";
  for (size_t i = 0; i < files.size(); ++i) {
    std::string rel = "/" + fs::relative(files[i], in).generic_string();
    C << "    {\"" << rel << "\", \"" << mime_of(files[i]) << "\", pos_blob_" << i << ", static_cast<std::size_t>(pos_blob_"
      << i << "_end - pos_blob_" << i << ")},\n";
  }
  if (files.empty()) C << "    {\"\", \"\", nullptr, 0},\n";
  C << "};\n\nstd::span<const ArchivoEmbebido> archivos_embebidos() {\n  return std::span<const ArchivoEmbebido>(kArchivos, "
    << files.size() << ");\n}\n\n}  // namespace pos\n";

  auto write_if_changed = [](const fs::path& p, const std::string& s) {
    std::string old;
    if (fs::exists(p)) {
      std::ifstream o(p, std::ios::binary);
      old.assign((std::istreambuf_iterator<char>(o)), std::istreambuf_iterator<char>());
    }
    if (old != s) std::ofstream(p, std::ios::binary) << s;
  };
  write_if_changed(out / "embedded_blobs.S", S.str());
  write_if_changed(out / "embedded_files.cpp", C.str());
  return 0;
}

/*
 * Unpacks one sheet's XML from a workbook held in memory and checks the column widths it declares.
 * The reader raises no test failure itself; it returns an empty list. The checker spreads the
 * ranges into one width per column, so an empty list fails there whenever widths were expected.
 */
#include "support/xlsx_columnas.hpp"

#include <gtest/gtest.h>
#include <zip.h>

#include <map>
#include <pugixml.hpp>

namespace pos::test {

std::vector<RangoColumnas> columnas_declaradas(std::string_view xlsx, const std::string& parte) {
  std::vector<RangoColumnas> out;
  zip_error_t err;
  zip_error_init(&err);
  // The 0 leaves the bytes owned by the caller; libzip reads them in place until the archive is
  // closed.
  zip_source_t* src = zip_source_buffer_create(xlsx.data(), xlsx.size(), 0, &err);
  if (!src) return out;
  zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (!z) {
    // Only a successful open hands the source to the archive, whose zip_close then frees it.
    zip_source_free(src);
    return out;
  }
  std::string xml;
  if (zip_file_t* f = zip_fopen(z, parte.c_str(), 0)) {
    char buf[8192];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) xml.append(buf, static_cast<size_t>(n));
    zip_fclose(f);
  }
  zip_close(z);
  pugi::xml_document doc;
  // A part that was not found leaves the text empty, which fails to parse and ends here.
  if (!doc.load_string(xml.c_str())) return out;
  for (auto col : doc.child("worksheet").child("cols").children("col"))
    out.push_back({col.attribute("min").as_int(), col.attribute("max").as_int(), col.attribute("width").as_double()});
  return out;
}

void comprobar_anchos(const std::vector<RangoColumnas>& rangos, const std::vector<double>& anchos) {
  std::map<int, double> por_columna;  // 1-based
  for (const auto& r : rangos) {
    for (int c = r.min; c <= r.max; ++c) {
      EXPECT_FALSE(por_columna.contains(c)) << "la columna " << c << " se declara en dos rangos";
      por_columna[c] = r.ancho;
    }
  }
  // Catches declared columns beyond the expected ones, which the loop below never looks up.
  EXPECT_EQ(por_columna.size(), anchos.size());
  for (size_t i = 0; i < anchos.size(); ++i) {
    auto it = por_columna.find(static_cast<int>(i) + 1);
    if (it == por_columna.end()) {
      ADD_FAILURE() << "la columna " << i + 1 << " no tiene ancho";
      continue;
    }
    // The writer stores the width plus the padding of the default font.
    EXPECT_NEAR(it->second, anchos[i] + 0.71, 0.01) << "columna " << i + 1;
  }
}

}  // namespace pos::test

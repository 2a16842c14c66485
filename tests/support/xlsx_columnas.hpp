#pragma once
// The column ranges a written workbook declares, read from the sheet's XML.
#include <string>
#include <string_view>
#include <vector>

namespace pos::test {

// One <col> element of a worksheet: columns min to max (1-based) and width.
struct RangoColumnas {
  int min = 0;
  int max = 0;
  double ancho = 0;
};

// The <col> elements of part `parte` ("xl/worksheets/sheet1.xml") of the XLSX
// `xlsx`, in file order. Empty when the archive or the part cannot be read.
std::vector<RangoColumnas> columnas_declaradas(std::string_view xlsx, const std::string& parte);

// Checks the declared ranges of a sheet: none overlaps another, and column i
// (0-based) has width anchos[i] plus the writer's padding. Adds a test failure
// for each difference.
void comprobar_anchos(const std::vector<RangoColumnas>& rangos, const std::vector<double>& anchos);

}  // namespace pos::test

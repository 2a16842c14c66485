#pragma once
// The settings as obtener_config answers them: every row of the store, key to
// stored text, in the order the database gives them. The page reads them as
// `Ajustes` (frontend/src/api/ajustes.gen.ts, generated from app/ajustes.def).
#include <string>

#include "records/typescript.hpp"

namespace pos {

struct AjustesGuardados {
  rec::Diccionario<std::string> valores;
};

}  // namespace pos

namespace pos::rec::detail {

template <>
struct Writer<AjustesGuardados> {
  static json write(const AjustesGuardados& a) { return Writer<Diccionario<std::string>>::write(a.valores); }
};

template <>
struct TsName<AjustesGuardados> {
  static std::string get(TsTypes& t) {
    t.importar("Ajustes", "./ajustes.gen");
    return "Ajustes";
  }
};

}  // namespace pos::rec::detail

#pragma once
// The settings store and the document counters: their rows and readers.
#include <cstdint>
#include <string>

#include "db/database.hpp"
#include "db/filas.hpp"
#include "records/record.hpp"

namespace pos::filas {

// A setting: one row of `config`.
struct Ajuste {
  std::string key;
  std::string value;
  POS_RECORD(Ajuste, POS_ALL, POS_REQ(key), POS_REQ(value))
};

// Every setting, in the order the database gives them.
inline constexpr const char* kSelectAjustes = "SELECT key, value FROM config";

inline Ajuste leer_ajuste(const Stmt& st, Rigor rigor) { return leer<Ajuste>(st, rigor); }

// A document counter: one row of `secuenciales`.
struct Secuencial {
  std::string establecimiento_codigo;
  std::string punto_emision_codigo;
  std::string tipo_documento;
  int64_t secuencial = 0;
  POS_RECORD(Secuencial, POS_ALL, POS_REQ(establecimiento_codigo), POS_REQ(punto_emision_codigo),
             POS_REQ(tipo_documento), POS_REQ(secuencial))
};

inline constexpr const char* kColumnasSecuencial =
    "establecimiento_codigo, punto_emision_codigo, tipo_documento, secuencial";

inline Secuencial leer_secuencial(const Stmt& st, Rigor rigor) { return leer<Secuencial>(st, rigor); }

}  // namespace pos::filas

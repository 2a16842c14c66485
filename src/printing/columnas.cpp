/*
 * Passes the wanted type and the converting mode to one shared reader, so the three functions
 * differ only in the type they return.
 */
#include "printing/columnas.hpp"

#include "db/filas.hpp"

namespace pos::impresion {

using filas::Rigor;

std::string texto_requerido(const Stmt& st, int col) { return filas::requerida<std::string>(st, col, Rigor::Convertida); }

double numero_requerido(const Stmt& st, int col) { return filas::requerida<double>(st, col, Rigor::Convertida); }

int64_t entero_requerido(const Stmt& st, int col) { return filas::requerida<int64_t>(st, col, Rigor::Convertida); }

}  // namespace pos::impresion

#pragma once
// The business areas a command belongs to, by the number the command
// catalogue (`--commands`) prints. The one list: every declaration names its
// area from it (app/registry.hpp), never by a bare number.

namespace pos {

enum class Area : int {
  SinArea = 0,  // a declaration that names none; the catalogue's test refuses it
  Aplicacion = 1,               // the application itself: its updates
  UsuariosYAjustes = 3,         // users, sign-in, settings, establishments, demo mode
  Catalogo = 4,                 // products, categories, units, combos, price lists
  Ventas = 5,                   // sales, drafts, quotations, voiding, listings
  Caja = 6,                     // cash sessions
  Clientes = 7,                 // customers
  Impresion = 8,                // tickets and printed documents
  Facturacion = 11,             // invoice emission
  NotasYGuias = 13,             // credit notes, returns and delivery guides
  DocumentosElectronicos = 14,  // their emission, RIDE, certificate, SRI status, e-mail
  CobrosBancosYGastos = 15,     // receivables, bank accounts, transfer checks, expenses
  Compras = 16,                 // purchases, suppliers, payables, withholdings received
  Inventario = 17,              // stock movements, kardex, transfers, labels
  Reportes = 18,                // reports and exports
  DocumentosDeVenta = 19,       // quotation and sales-note PDFs
  Contabilidad = 20,            // accounting
  Restaurante = 21,             // the restaurant
  ServicioTecnico = 22,         // repair orders
  ServicioTecnicoCatalogo = 23, // the service's equipment catalogue, items, advances and reports
  Red = 24,                     // the LAN server and client mode
  Movil = 25,                   // the phones' devices
  Respaldo = 27,                // backups and e-mail accounts
};

}  // namespace pos

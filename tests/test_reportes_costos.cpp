// Costs and what is worked out from them (profit, margins, a stock's value
// at cost) reach only whoever holds `ver_costos`: every command's reply and
// every export's file is walked on two shops that differ only in a product's
// cost, as a user holding every other permission. Whatever that user reads
// is the same in both shops; an administrator reads each cost report
// differently in each, so the walk holds a cost in every report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/guards.hpp"
#include "platform/data_dir.hpp"
#include "red/exportacion_en_servidor.hpp"
#include "red/offline_db.hpp"
#include "support/argumentos_declarados.hpp"
#include "support/tienda.hpp"
#include "test_pdf_herramientas.hpp"
#include "util/imagen.hpp"
#include "util/xlsx_reader.hpp"

namespace pos::test {
namespace {

// Whether a field's name says it carries a cost of goods or a figure worked
// out from one: a cost (precio_costo, costo_pmp, hijo_precio_costo…), a
// profit (utilidad_bruta, ganancia…), a margin, a price paid to the supplier,
// a stock's value at cost. The words are those the records use; a field
// named so must be marked POS_COSTO where its record is declared.
bool nombre_de_costo(std::string_view clave) {
  for (std::string_view palabra : {"costo", "utilidad", "margen", "ganancia", "rentabilidad", "pmp"})
    if (clave.find(palabra) != std::string_view::npos) return true;
  return clave == "precio_compra" || clave == "valor_inventario";
}

// Every field named as a cost (nombre_de_costo) in the replies of the registry's commands.
std::set<std::string> campos_de_costo_declarados(const CommandRegistry& reg) {
  std::set<std::string> out;
  for (const auto& n : reg.names())
    for (const auto& [record, campos] : reg.respuesta_declarada(n).records)
      for (const auto& c : campos)
        if (nombre_de_costo(c.clave)) out.insert(c.clave);
  return out;
}

// Whether a declared reply holds a value of free form anywhere (its own type,
// or a field of a record it reaches): the marks cannot cover that part, so
// only the call can show what it carries.
bool respuesta_libre(const CommandRegistry::RespuestaDeclarada& r) {
  if (r.tipo.find("unknown") != std::string::npos) return true;
  for (const auto& [record, campos] : r.records)
    for (const auto& c : campos)
      if (c.tipo.find("unknown") != std::string::npos) return true;
  return false;
}

// A picture of one pixel, as a file and as the screens send it.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06"
    "\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\x64\xf8\xcf\x50\x0f\x00\x03\x86"
    "\x01\x80\x5a\x34\x7d\x6b\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    67);
constexpr const char* kPngBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

// Commands that wait on outside services, print, or reach this machine's
// devices: none answers the shop's figures.
bool fuera_del_recorrido(const CommandRegistry& reg, const std::string& nombre) {
  static const std::set<std::string> fuera = {"refrescar_impresoras", "listar_impresoras", "abrir_cajon",
                                              "imprimir_ticket_raw", "imprimir_prueba", "imprimir_ticket_pdf",
                                              "imprimir_ticket", "imprimir_ticket_nc", "imprimir_reporte_caja",
                                              // These open the PDF in this machine's viewer.
                                              "imprimir_reporte_caja_pdf", "generar_cotizacion_pdf",
                                              "generar_nota_venta_pdf"};
  return reg.modo(nombre) == Modo::Async || fuera.contains(nombre);
}

// One shop of a product "Pan" (price 2.50, category "Panadería") bought in at
// `costo`, two sales of it (3 and 2 units) and its stock movements, with a
// user holding every permission but `ver_costos`.
class TiendaConCosto : public TiendaTest {
 public:
  explicit TiendaConCosto(double costo) {
    sesion_admin();
    caja_ = caja_abierta(20);
    categoria_ = categoria_nueva("Panadería");
    pan_ = producto_nuevo("Pan", 2.5, 0, costo, {{"categoria_id", categoria_}});
    ok("registrar_movimiento", {{"productoId", pan_}, {"tipo", "ENTRADA"}, {"cantidad", 500}, {"motivo", "compra"},
                                {"costoUnitario", costo}});
    venta_ = vender_id(pedido(json::array({linea(pan_, 3, 2.5)}), "EFECTIVO", 7.5));
    vender_id(pedido(json::array({linea(pan_, 2, 2.5)}), "EFECTIVO", 5));
    // A combo of two loaves, a pack of six at six loaves' cost, and a
    // product sold below zero: the reports of combos, packs and negative
    // stock each have a cost to show.
    combo_ = producto_nuevo("Combo Pan", 4.5, 0, 0, {{"tipo_producto", "COMBO_FIJO"}});
    componente_nuevo(combo_, pan_, 2);
    json packs = ok("listar_presentaciones_producto", {{"productoId", pan_}});
    packs.push_back({{"producto_id", pan_}, {"nombre", "Funda de 6"}, {"factor", 6}, {"precio_costo", costo * 6}});
    for (const auto& g : ok("guardar_presentaciones_producto", {{"productoId", pan_}, {"presentaciones", packs}}))
      presentacion_ = g.at("id").get<int64_t>();
    negativo_ = producto_nuevo("Pan Integral", 3, 0, costo);
    // A sale of yesterday, for the summaries of the day before.
    const int64_t de_ayer = vender_id(pedido(json::array({linea(pan_, 1, 2.5)}), "EFECTIVO", 2.5));
    ajustar_venta(de_ayer, "fecha = datetime(fecha, '-1 day')");
    costo_ = costo;
    ajustar("productos", negativo_, "stock_actual = -4");
    json claves = json::object();
    for (const auto& p : ok("obtener_permisos_disponibles"))
      if (p.at(0) != "ver_costos") claves[p.at(0).get<std::string>()] = true;
    permisos_ = claves.dump();
    usuario_ = usuario_nuevo("Sin Costos", "4321", "CAJERO", permisos_);
    // A row of every kind a command reads by its id, so that each answers.
    proveedor_ = proveedor_nuevo("Molino");
    compra_ = compra_nueva(proveedor_, pan_, 10, costo, {{"es_credito", true}});
    cxp_ = sql_int("SELECT MAX(id) FROM cuentas_por_pagar");
    cliente_id_ = cliente_con_credito("Cliente Fiado", cedula_valida(7));
    credito_abierto(cliente_id_, 1000);
    cxc_ = cuenta_por_cobrar_de(venta_fiada(json::array({linea(pan_, 1, 2.5)}), cliente_id_));
    gasto_ = gasto_nuevo("Luz", 3);
    nc_ = devolver(venta_, pan_, 1);
    retencion_ = retencion_sin_comprobar(venta_, 0.1);
    banco_ = cuenta_banco_nueva("Banco del Recorrido");
    establecimiento_ = establecimiento_nuevo("002", "Sucursal");
    orden_ = orden_servicio_nueva({{"equipo_descripcion", "Radio"}, {"problema_reportado", "No enciende"}});
    item_orden_ = ok("st_agregar_item_orden", {{"ordenId", orden_}, {"productoId", pan_}, {"descripcion", "Pan"},
                                               {"cantidad", 1}, {"precioUnitario", 2.5}})
                      .get<int64_t>();
    ok("st_recibir_abono", {{"ordenId", orden_}, {"monto", 1}, {"formaPago", "EFECTIVO"}});
    abono_ = sql_int("SELECT MAX(id) FROM st_abonos");
    zona_ = ok("rest_crear_zona", {{"zona", {{"nombre", "Salón"}, {"orden", 0}}}}).get<int64_t>();
    const int64_t mesa = ok("rest_crear_mesa", {{"mesa", {{"nombre", "M1"}, {"capacidad", 4}, {"orden", 0}, {"zona_id", zona_}}}}).get<int64_t>();
    mesa_ = ok("rest_crear_mesa", {{"mesa", {{"nombre", "M2"}, {"capacidad", 4}, {"orden", 1}, {"zona_id", zona_}}}}).get<int64_t>();
    pedido_ = ok("rest_abrir_pedido", {{"mesaId", mesa}, {"meseroNombre", "Ana"}, {"comensales", 2}}).get<int64_t>();
    item_pedido_ = ok("rest_agregar_item", {{"pedidoId", pedido_}, {"productoId", pan_}, {"cantidad", 2}}).get<int64_t>();
    tipo_equipo_ = ok("st_crear_tipo_equipo", {{"tipo", {{"nombre", "Radio"}, {"orden", 0}}}}).get<int64_t>();
    marca_ = ok("st_crear_marca", {{"marca", {{"tipo_equipo_id", tipo_equipo_}, {"nombre", "Alfa"}}}}).get<int64_t>();
    modelo_ = ok("st_crear_modelo", {{"modelo", {{"marca_id", marca_}, {"nombre", "A1"}}}}).get<int64_t>();
    pago_ = pago_de_cuenta_sin_comprobar(cxc_, 0.5, "PENDIENTE");
    pago_rechazable_ = pago_de_cuenta_sin_comprobar(cxc_, 0.5, "PENDIENTE");
    borrador_ = borrador_id(pedido(json::array({linea(pan_, 1, 2.5)})));
    borrable_ = producto_nuevo("Pan del Día", 1, 0, costo);
    // Rows of their own for the commands that end one: a free table to open
    // an order on and one to remove, an order to divide and one to cancel,
    // repair orders to remove and to cancel, a sale to void and one voided,
    // a purchase to void, a closed cash session's report.
    const auto mesa_nueva = [&](const std::string& nombre) {
      return ok("rest_crear_mesa", {{"mesa", {{"nombre", nombre}, {"capacidad", 2}, {"orden", 2}, {"zona_id", zona_}}}})
          .get<int64_t>();
    };
    mesa_libre_ = mesa_nueva("M3");
    mesa_borrable_ = mesa_nueva("M4");
    const auto pedido_nuevo = [&](const std::string& mesa) {
      const int64_t p = ok("rest_abrir_pedido", {{"mesaId", mesa_nueva(mesa)}, {"meseroNombre", "Ana"}, {"comensales", 2}})
                            .get<int64_t>();
      ok("rest_agregar_item", {{"pedidoId", p}, {"productoId", pan_}, {"cantidad", 2}});
      return p;
    };
    pedido_dividido_ = pedido_nuevo("M5");
    pedido_cancelable_ = pedido_nuevo("M6");
    orden_borrable_ = orden_servicio_nueva({{"equipo_descripcion", "Radio"}, {"problema_reportado", "Sin sonido"}});
    orden_cancelable_ = orden_servicio_nueva({{"equipo_descripcion", "Radio"}, {"problema_reportado", "Sin luz"}});
    venta_anulable_ = vender_id(pedido(json::array({linea(pan_, 1, 2.5)}), "EFECTIVO", 2.5));
    venta_anulada_ = vender_id(pedido(json::array({linea(pan_, 1, 2.5)}), "EFECTIVO", 2.5));
    anular(venta_anulada_);
    compra_anulable_ = compra_nueva(proveedor_, pan_, 1, costo);
    caja_cerrada_ = sesion_cerrada_antigua(10);
    lista_ = ok("crear_lista_precio", {{"lista", {{"nombre", "Mayorista"}, {"es_default", false}, {"activo", true}}}})
                 .get<int64_t>();
    json guia = pedido(json::array({linea(pan_, 1, 2.5)}));
    guia["cliente_id"] = cliente_id_;
    guia_ = ok("guardar_guia_remision", {{"venta", guia}}).at("venta").at("id").get<int64_t>();
    // Serial numbers of the loaf; a table's order divided with one part to
    // charge.
    ok("registrar_series", {{"productoId", pan_}, {"seriales", {"S-1", "S-2"}}});
    serie_ = ok("series_disponibles", {{"productoId", pan_}}).at(0).at("id").get<int64_t>();
    const int64_t pedido_en_partes = pedido_nuevo("M7");
    subcuenta_ = ok("rest_dividir_cuenta", {{"pedidoId", pedido_en_partes}, {"nPartes", 2}}).at(0).at("id").get<int64_t>();
    // Taken to the bank by the user (an administrator's is deposited at
    // once), and the workbooks that user exports, to import back.
    // Each order opened at a minute of its own: the open orders are listed
    // by that moment, which a fast fixture gives several at once.
    sql("UPDATE rest_pedidos_abiertos SET fecha_apertura = datetime('2026-01-01 10:00:00', '+' || id || ' minutes')");
    como_quien_no_ve_costos();
    retiro_ = retirar(1, "depósito", banco_);
    libro_productos_ = libro_exportado("exportar_productos_excel");
    libro_clientes_ = libro_exportado("exportar_clientes_excel");
    sesion_admin();
    stock_en_establecimiento(pan_, 1, 50);
    ok("actualizar_usuario", {{"id", 1}, {"pin", "9753"}});
    imagen_ = subir("pan.png", kPng);
    sql("UPDATE ventas SET comprobante_imagen = 'data:image/png;base64," + std::string(kPngBase64) + "' WHERE id = " +
        std::to_string(venta_));
    item_borrable_ = ok("rest_agregar_item", {{"pedidoId", pedido_cancelable_}, {"productoId", pan_}, {"cantidad", 1}})
                         .get<int64_t>();
    transferencia_ = ok("crear_transferencia", {{"productoId", pan_}, {"origenEstablecimientoId", 1},
                                                {"destinoEstablecimientoId", establecimiento_}, {"cantidad", 1}})
                         .at("id")
                         .get<int64_t>();
  }
  void TestBody() override {}

  void como_quien_no_ve_costos() { sesion_como(usuario_, "Sin Costos", "CAJERO", permisos_); }
  void como_admin() { sesion_admin(); }
  void como_admin_sin_ver_costos() { sesion_como(1, "ADMINISTRADOR", "ADMIN", R"({"ver_costos":false})"); }

  // Arguments for a command from its declared fields: the shop's rows where
  // an id is asked, the widest period, the product's name where a text is
  // searched, a file of its own where a file is written.
  // A whole record (`producto`, `venta`, `orden`…) is one read back where a
  // command answers it by its id, or one made from its declared fields.
  json argumentos(const std::string& comando, const std::vector<CampoDeclarado>& campos,
                  const std::string& quien) {
    json a = json::object();
    for (const auto& c : campos) {
      std::string k = c.clave;
      for (auto& ch : k) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      const bool lista = c.tipo.find("[]") != std::string::npos;
      const bool numero = c.tipo.starts_with("number") && !lista;
      const bool texto = c.tipo.starts_with("string") && !lista;
      const std::string base = c.tipo.substr(0, c.tipo.find_first_of(" []("));
      if (declarado_.interfaces.contains(base) && !c.opcional) {
        json r = record_para(comando, base, quien);
        a[c.clave] = lista ? json::array({r}) : r;
      } else if (lista && c.tipo.starts_with("number") && k.find("producto") != std::string::npos)
        a[c.clave] = json::array({pan_});
      else if (lista && c.tipo.starts_with("number") && k.find("categoria") != std::string::npos)
        a[c.clave] = json::array({categoria_});
      else if (lista && c.opcional) continue;
      else if (lista) a[c.clave] = json::array();
      else if (k == "limite") a[c.clave] = 1000;
      else if (k == "ruta") a[c.clave] = quien + "-" + comando + "." + formato_de(campos);
      else if (k == "formato") a[c.clave] = "csv";
      else if (texto && (k.find("inicio") != std::string::npos || k.find("desde") != std::string::npos))
        a[c.clave] = "2000-01-01";
      else if (texto && (k.find("fin") != std::string::npos || k.find("hasta") != std::string::npos))
        a[c.clave] = "2100-12-31";
      else if (texto && k.find("fecha") != std::string::npos) a[c.clave] = hoy();
      else if (texto && (k == "termino" || k == "busqueda" || k == "texto" || k == "q")) a[c.clave] = "Pan";
      else if (numero && k != "id" && id_de(comando, k)) a[c.clave] = *id_de(comando, k);
      else if (numero && k == "id") a[c.clave] = id_de(comando, comando).value_or(pan_);
      else if (c.opcional) continue;
      else if (numero) a[c.clave] = 1;
      else if (c.tipo.starts_with("boolean")) a[c.clave] = false;
      else if (texto && k == "formapago") a[c.clave] = "EFECTIVO";
      else if (texto) a[c.clave] = "";
    }
    // A null in the table leaves the argument out.
    const json mas = propios(comando, quien);
    for (const auto& [k, v] : mas.items())
      if (v.is_null()) a.erase(k);
      else a[k] = v;
    return a;
  }

  // The fixture's row a numeric argument names: by the argument's name
  // (`pedidoId`, `ncId`…), or, for a bare `id`, by the command's own name
  // (`obtener_compra`, `eliminar_gasto`…). The most specific words first.
  std::optional<int64_t> id_de(const std::string& comando, const std::string& clave) const {
    std::string k;
    for (char ch : clave)
      if (ch != '_') k += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const bool de_servicio = comando.starts_with("st_") || comando.find("orden") != std::string::npos;
    const std::vector<std::pair<std::string, int64_t>> palabras = {
        {"abono", de_servicio ? abono_ : 0},
        {"item", de_servicio ? item_orden_ : item_pedido_},
        {"pedido", pedido_},
        {"mesa", mesa_},
        {"zona", zona_},
        {"guia", guia_},
        {"serie", serie_},
        {"subcuenta", subcuenta_},
        {"retiro", retiro_},
        {"transferencia", transferencia_},
        {"lista", lista_},
        {"tipoequipo", tipo_equipo_},
        {"marca", marca_},
        {"modelo", modelo_},
        {"pago", comando.find("proveedor") != std::string::npos ? 0 : pago_},
        {"orden", orden_},
        {"presentacion", presentacion_},
        {"compra", compra_},
        {"proveedor", proveedor_},
        {"clientecategoria", 0},
        {"cliente", cliente_id_},
        {"gasto", gasto_},
        {"notacredito", nc_},
        {"ncid", nc_},
        {"nc", nc_},
        {"retencion", retencion_},
        {"banco", banco_},
        {"cuentapagar", cxp_},
        {"proveedorcuenta", cxp_},
        {"pagarcuenta", cxp_},
        {"cuenta", comando.find("proveedor") != std::string::npos ? cxp_ : cxc_},
        {"establecimiento", establecimiento_},
        {"combo", combo_},
        {"padre", combo_},
        {"producto", pan_},
        {"categoria", categoria_},
        {"venta", venta_},
        {"caja", caja_},
        {"sesion", caja_},
        {"usuario", usuario_},
    };
    for (const auto& [palabra, id] : palabras)
      if (k.find(palabra) != std::string::npos) return id ? std::optional<int64_t>(id) : std::nullopt;
    return std::nullopt;
  }

  // A whole record of interface `tipo` for `comando`: the one a command
  // answering it by its id reads back (what the screens send to save a
  // change), except where a new row is made; otherwise one made of its
  // required fields.
  json record_para(const std::string& comando, const std::string& tipo, const std::string& quien) {
    const bool nuevo = comando.starts_with("crear_") || comando.starts_with("registrar_") ||
                       comando.starts_with("st_crear_") || comando.starts_with("rest_crear_");
    if (!nuevo)
      for (const auto& [otro, respuesta] : declarado_.respuesta_de) {
        if (respuesta != tipo || otro == comando) continue;
        const auto& campos = declarado_.interfaces[declarado_.args_de[otro]];
        if (campos.size() != 1 || !campos[0].tipo.starts_with("number")) continue;
        auto leido = invoke(otro, argumentos(otro, campos, quien));
        if (leido && leido->is_object()) return *leido;
      }
    return hecho_de_campos(comando, tipo, 0);
  }

  json hecho_de_campos(const std::string& comando, const std::string& tipo, int hondo) {
    json r = json::object();
    const bool nuevo = comando.find("crear") != std::string::npos || comando.starts_with("registrar_");
    for (const auto& c : declarado_.interfaces[tipo]) {
      // A change names the row it changes.
      if (c.clave == "id" && !nuevo && hondo == 0) {
        if (const auto id = id_de(comando, comando)) r["id"] = *id;
        continue;
      }
      if (c.opcional) continue;
      const std::string base = c.tipo.substr(0, c.tipo.find_first_of(" []("));
      const bool lista = c.tipo.find("[]") != std::string::npos;
      std::string k = c.clave;
      if (declarado_.interfaces.contains(base)) {
        if (hondo > 4) continue;
        json dentro = hecho_de_campos(comando, base, hondo + 1);
        r[c.clave] = lista ? json::array({dentro}) : dentro;
      } else if (lista) {
        r[c.clave] = json::array();
      } else if (c.tipo.starts_with("number")) {
        r[c.clave] = k == "id" ? 0 : id_de(comando, k).value_or(1);
      } else if (c.tipo.starts_with("boolean")) {
        r[c.clave] = k == "activo" || k == "activa";
      } else if (c.tipo.starts_with("string")) {
        if (k == "forma_pago") r[c.clave] = "EFECTIVO";
        else if (k.find("fecha") != std::string::npos) r[c.clave] = hoy();
        else r[c.clave] = "Recorrido " + comando;
      }
    }
    return r;
  }

  // The arguments a command needs that its fields' names do not tell: the
  // rows it reads of its own kind, a text of its own list of values.
  json propios(const std::string& comando, const std::string& quien) const {
    json pack = {{"id", presentacion_}, {"producto_id", pan_}, {"nombre", "Funda de 6"}, {"factor", 6}};
    // Whoever may not see costs sends none, and the stored one is kept.
    if (quien == "admin") pack["precio_costo"] = costo_ * 6;
    const json venta = pedido(json::array({linea(pan_, 1, 2.5)}), "EFECTIVO", 2.5);
    json guia = venta;
    guia["cliente_id"] = cliente_id_;
    const std::map<std::string, json> tabla = {
        {"rest_marcar_item_cocina", {{"estado", "LISTO"}}},
        {"rest_unir_mesas", {{"mesasIds", json::array({mesa_})}}},
        {"rest_abrir_pedido", {{"mesaId", mesa_libre_}}},
        {"rest_eliminar_mesa", {{"id", mesa_borrable_}}},
        {"rest_dividir_cuenta", {{"pedidoId", pedido_dividido_}, {"nPartes", 2}}},
        {"rest_vista_division", {{"pedidoId", pedido_dividido_}, {"nPartes", 2}}},
          {"rest_cancelar_pedido", {{"id", pedido_cancelable_}}},
        {"eliminar_orden_servicio", {{"id", orden_borrable_}}},
        {"st_cancelar_orden", {{"ordenId", orden_cancelable_}}},
        {"anular_venta", {{"ventaId", venta_anulable_}, {"motivo", "recorrido"}}},
        {"verificar_anulacion", {{"ventaId", venta_anulada_}}},
        {"anular_compra", {{"id", compra_anulable_}}},
        {"obtener_reporte_caja", {{"cajaId", caja_cerrada_}, {"formato", "PDF"}}},
        {"cambiar_estado_guia", {{"nuevoEstado", "ENTREGADA"}}},
        {"guia_cambiar_despacho", {{"nuevoEstado", "EN_TRANSITO"}}},
          {"rest_eliminar_item", {{"itemId", item_borrable_}}},
        {"importar_productos_excel", {{"archivoBytes", libro_productos_}}},
        {"importar_clientes_excel", {{"archivoBytes", libro_clientes_}}},
        {"rest_cancelar_division", {{"pedidoId", pedido_dividido_}}},
        {"confirmar_deposito", {{"referencia", "DEP-1"}}},
            {"abrir_caja", {{"motivoDiferencia", "recorrido"}}},
        {"verificar_pin_admin", {{"pin", "9753"}}},
        {"guardar_config", {{"configs", json::object()}}},
        {"imprimir_guia_remision_pdf", {{"ventaId", guia_}}},
        {"leer_imagen_archivo", {{"archivo", imagen_}}},
        {"cargar_imagen_producto", {{"archivo", imagen_}}},
        {"guardar_imagen_producto_b64", {{"base64", kPngBase64}}},
        {"agregar_imagen_orden", {{"tipo", "INGRESO"}, {"imagenBase64", kPngBase64}}},
        {"actualizar_tipo_unidad", {{"nombre", "Unidad del recorrido"}, {"abreviatura", "ur"}}},
        {"iniciar_sesion", {{"pin", "4321"}}},
        {"registrar_venta", {{"venta", venta}}},
        {"guardar_borrador", {{"venta", venta}}},
        {"guardar_cotizacion", {{"venta", venta}}},
        {"guardar_guia_remision", {{"venta", guia}}},
        {"crear_devolucion_interna",
         {{"motivo", "recorrido"},
          {"items", json::array({{{"producto_id", pan_}, {"cantidad", 1}, {"precio_unitario", 2.5}}})}}},
        {"guardar_vehiculo", {{"placa", "PBA-1234"}}},
        {"guardar_direccion_cliente", {{"direccion", "Av. Amazonas"}}},
        {"obtener_ticket", {{"tipo", "VENTA"}, {"id", venta_}}},
        {"rechazar_pago_cuenta", {{"pagoId", pago_rechazable_}}},
        {"crear_transferencia", {{"origenEstablecimientoId", 1}, {"destinoEstablecimientoId", establecimiento_}}},
        {"listar_grupos_compras", {{"agrupar", "proveedor"}}},
        {"obtener_detalle_movimiento_bancario", {{"tipo", "VENTA"}, {"origenId", venta_}}},
        {"obtener_comprobante_pago", {{"tipo", "VENTA"}, {"id", venta_}}},
        {"registrar_retencion",
         {{"tipo", "RENTA"}, {"codigoSri", "312"}, {"numeroComprobante", "001-001-000000007"}, {"baseImponible", 1},
          {"porcentaje", 1}, {"valor", 0.01}}},
        {"cambiar_estado_orden", {{"nuevoEstado", "DIAGNOSTICANDO"}}},
        {"st_app_cambiar_estado", {{"nuevoEstado", "DIAGNOSTICANDO"}}},
        {"st_agregar_item_orden", {{"descripcion", "Pan"}}},
        {"st_actualizar_item_orden", {{"descripcion", "Pan"}, {"ivaPorcentaje", 0}}},
        {"eliminar_producto", {{"id", borrable_}}},
        {"eliminar_borrador", {{"id", borrador_}}},
        {"registrar_movimiento", {{"tipo", "ENTRADA"}, {"motivo", "recorrido"}, {"costoUnitario", costo_}}},
        {"listar_combo_componentes", {{"productoPadreId", combo_}}},
        {"listar_combo_grupos", {{"productoPadreId", combo_}}},
        {"stock_combo", {{"productoPadreId", combo_}}},
        {"info_combo_resumen", {{"productoId", combo_}}},
        {"guardar_presentaciones_producto", {{"productoId", pan_}, {"presentaciones", json::array({pack})}}},
        {"reporte_kardex_multi",
         {{"categorias", json::array({categoria_})}, {"productos", json::array({pan_})}, {"despuesProductoId", nullptr},
          {"despuesFecha", nullptr}}},
        // The page's own table: the same in both shops, whoever asks.
        {"exportar_tabla_pdf", {{"encabezados", json::array({"Producto"})}, {"filas", json::array({json::array({"Pan"})})}}},
        {"exportar_tabla_xlsx", {{"encabezados", json::array({"Producto"})}, {"filas", json::array({json::array({"Pan"})})}}},
    };
    const auto it = tabla.find(comando);
    return it == tabla.end() ? json::object() : it->second;
  }

  static std::string formato_de(const std::vector<CampoDeclarado>& campos) {
    for (const auto& c : campos)
      if (c.clave == "formato") return "csv";
    return "dat";
  }

  static std::string hoy() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[16];
    std::strftime(b, sizeof b, "%Y-%m-%d", &tm);
    return b;
  }

  // What a person reads of a file this shop's exports wrote: the text of a
  // PDF, the cells of a spreadsheet, the bytes of anything else.
  std::string contenido_generado(const std::string& nombre) const {
    const auto ruta = carpeta_generados(ctx_.data_dir) / nombre;
    std::ifstream in(ruta, std::ios::binary);
    if (!in) return {};
    std::stringstream ss;
    ss << in.rdbuf();
    std::string bytes = ss.str();
    if (bytes.starts_with("%PDF")) return test_impresion::texto_pdf(ruta);
    if (bytes.starts_with("PK")) {
      auto hoja = leer_hoja_calculo_bytes(bytes);
      if (!hoja) return bytes;
      std::string out;
      for (const auto& fila : *hoja) {
        for (const auto& celda : fila) out += texto_de_celda(celda) + "\t";
        out += "\n";
      }
      return out;
    }
    return bytes;
  }

  // The workbook `exportacion` writes for the one signed in, as the bytes a
  // page sends of a picked file.
  json libro_exportado(const std::string& exportacion) {
    ok(exportacion, {{"ruta", "libro-" + exportacion + ".xlsx"}});
    std::ifstream in(carpeta_generados(ctx_.data_dir) / ("libro-" + exportacion + ".xlsx"), std::ios::binary);
    json bytes = json::array();
    for (char ch : std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()))
      bytes.push_back(static_cast<unsigned char>(ch));
    return bytes;
  }
  void escribir_generado(const std::string& nombre, const std::string& bytes) const {
    std::ofstream(carpeta_generados(ctx_.data_dir) / nombre, std::ios::binary) << bytes;
  }
  CommandRegistry& registro() { return reg_; }
  const Context& contexto() const { return ctx_; }
  Result<json> llamar(const std::string& n, const json& a) { return invoke(n, a); }
  // The same call at a client till's window, the only one whose commands
  // read its own offline database.
  Result<json> llamar_en_la_caja(const std::string& n, const json& a) {
    if (!offline_) offline_ = abrir_offline_db_en(dir_.path() / "offline.db");
    ctx_.offline = offline_;
    auto r = invoke(n, a);
    ctx_.offline = nullptr;
    return r;
  }
  void leer_declaraciones(const std::string& ts) { declarado_ = leer_cliente_declarado(ts); }

  ClienteDeclarado declarado_;
  std::shared_ptr<OfflineDb> offline_;
  int64_t caja_ = 0, categoria_ = 0, pan_ = 0, venta_ = 0, usuario_ = 0, combo_ = 0, presentacion_ = 0, negativo_ = 0;
  int64_t proveedor_ = 0, compra_ = 0, cxp_ = 0, cliente_id_ = 0, cxc_ = 0, gasto_ = 0, nc_ = 0, retencion_ = 0,
          banco_ = 0, establecimiento_ = 0, orden_ = 0, item_orden_ = 0, abono_ = 0, zona_ = 0, mesa_ = 0,
          pedido_ = 0, item_pedido_ = 0, tipo_equipo_ = 0, marca_ = 0, modelo_ = 0, pago_ = 0, pago_rechazable_ = 0,
          borrador_ = 0, borrable_ = 0, mesa_libre_ = 0, mesa_borrable_ = 0, pedido_dividido_ = 0, pedido_cancelable_ = 0,
          orden_borrable_ = 0, orden_cancelable_ = 0, venta_anulable_ = 0, venta_anulada_ = 0, compra_anulable_ = 0,
          caja_cerrada_ = 0, lista_ = 0, guia_ = 0, retiro_ = 0, transferencia_ = 0, item_borrable_ = 0, serie_ = 0,
          subcuenta_ = 0;
  json libro_productos_, libro_clientes_;
  std::string imagen_;
  double costo_ = 0;
  std::string permisos_;
};

// The numbers of two replies that differ, with where they stand: texts may
// differ (moments, names of files), amounts may not.
void cifras_distintas(const json& a, const json& b, const std::string& donde, std::vector<std::string>& out) {
  if (a.is_number() && b.is_number()) {
    if (a.get<double>() != b.get<double>()) out.push_back(donde + ": " + a.dump() + " / " + b.dump());
    return;
  }
  if (a.is_object() && b.is_object()) {
    for (const auto& [k, v] : a.items()) {
      if (!b.contains(k)) {
        out.push_back(donde + "." + k + " solo en una");
        continue;
      }
      cifras_distintas(v, b.at(k), donde + "." + k, out);
    }
    return;
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) {
      out.push_back(donde + ": listas de " + std::to_string(a.size()) + " y " + std::to_string(b.size()));
      return;
    }
    for (size_t i = 0; i < a.size(); ++i) cifras_distintas(a[i], b[i], donde + "[" + std::to_string(i) + "]", out);
    return;
  }
  if (a.type() != b.type()) out.push_back(donde + ": " + a.dump() + " / " + b.dump());
}

// The keys of `claves` a reply holds at any depth.
void claves_presentes(const json& j, const std::set<std::string>& claves, const std::string& donde,
                      std::vector<std::string>& out) {
  if (j.is_object()) {
    for (const auto& [k, v] : j.items()) {
      if (claves.contains(k)) out.push_back(donde + "." + k);
      claves_presentes(v, claves, donde + "." + k, out);
    }
  } else if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i) claves_presentes(j[i], claves, donde + "[" + std::to_string(i) + "]", out);
  }
}

// The lines of two files' text that differ, moments aside ("Generado:" lines).
std::vector<std::string> lineas_distintas(const std::string& a, const std::string& b) {
  const auto lineas = [](const std::string& t) {
    std::vector<std::string> out;
    std::istringstream in(t);
    std::string l;
    // The two shops are made a moment apart: a moment written in a line (a
    // movement's or a sale's) may fall on either side of a second.
    static const std::regex momento(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
    while (std::getline(in, l))
      if (l.find("Generado") == std::string::npos) out.push_back(std::regex_replace(l, momento, "<momento>"));
    return out;
  };
  const auto la = lineas(a), lb = lineas(b);
  std::vector<std::string> out;
  for (size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
    const std::string x = i < la.size() ? la[i] : "", y = i < lb.size() ? lb[i] : "";
    if (x != y) out.push_back(x + "  |  " + y);
  }
  return out;
}

class CostosOcultosTest : public ::testing::Test {};

// A cost can only be left out of a reply where its field is marked: every
// record a command's declared reply reaches, nested ones included, marks each
// field whose name says it is a cost, a profit or a margin. A new report, or a
// new field on a record a reply already carries, without the mark fails here,
// whether or not the walk below can call its command.
TEST_F(CostosOcultosTest, CadaCampoDeCostoDeUnaRespuestaLlevaSuMarca) {
  TiendaConCosto t(1.37);
  const CommandRegistry& reg = t.registro();
  std::set<std::string> records, marcados, libres;
  size_t campos = 0;
  std::vector<std::string> sin_marca;
  for (const auto& n : reg.names()) {
    const auto r = reg.respuesta_declarada(n);
    if (respuesta_libre(r)) libres.insert(n);
    for (const auto& [record, lista] : r.records) {
      if (!records.insert(record).second) continue;
      for (const auto& c : lista) {
        ++campos;
        if (c.costo) marcados.insert(record + "." + c.clave);
        if (nombre_de_costo(c.clave) && !c.costo) sin_marca.push_back(record + "." + c.clave + " (" + n + ")");
      }
    }
  }
  EXPECT_TRUE(sin_marca.empty()) << "fields named as costs without POS_COSTO: " << ::testing::PrintToString(sin_marca);
  // The walk reads what it must: the records the replies declare, and among
  // them the product's cost and the reports' profits.
  EXPECT_GT(records.size(), 100u);
  EXPECT_TRUE(marcados.contains("Producto.precio_costo"));
  EXPECT_TRUE(marcados.contains("ReporteUtilidad.utilidad_bruta"));
  std::printf("respuestas de %zu comandos: %zu records, %zu campos, %zu marcados como costo; %zu con partes de forma "
              "libre: %s\n",
              reg.names().size(), records.size(), campos, marcados.size(), libres.size(),
              ::testing::PrintToString(libres).c_str());
}

// An administrator sees costs whatever its stored permissions say, and no one
// else passes a command declared for administrators: the walk below calls
// those only to see them refused.
TEST_F(CostosOcultosTest, UnAdministradorSiempreVeCostosYNadieMasLlamaLoQueEsDeAdministrador) {
  TiendaConCosto t(1.37);
  t.como_admin_sin_ver_costos();
  EXPECT_TRUE(ve_costos_el_llamante(t.contexto()));
  t.como_quien_no_ve_costos();
  EXPECT_FALSE(ve_costos_el_llamante(t.contexto()));
  size_t de_admin = 0;
  for (const auto& n : t.registro().names()) {
    const Necesidades* nec = t.registro().necesidades(n);
    ASSERT_NE(nec, nullptr) << n;
    if (nec->acceso != Acceso::Admin) continue;
    ++de_admin;
    const auto r = admitir_necesidades(*nec, t.contexto());
    EXPECT_FALSE(r.has_value()) << n;
  }
  EXPECT_GT(de_admin, 0u);
}

// Every command, called alike on both shops by the user who may not see
// costs: its reply's amounts are the same in both and it holds no cost
// field; every export writes the same file in both, or refuses as one that
// exists only to show costs. Each command whose reply type can carry a cost
// answers, and an administrator reads it differently in each shop. A command
// the walk calls and that does not answer fails it, but for those below.
TEST_F(CostosOcultosTest, NingunaRespuestaNiArchivoDejaVerUnCostoSinVerCostos) {
  TiendaConCosto a(1.37), b(1.91);
  const std::string ts = a.registro().typescript();
  a.leer_declaraciones(ts);
  b.leer_declaraciones(ts);
  const auto campos = campos_de_comandos(ts);
  const std::set<std::string> claves_de_costo = campos_de_costo_declarados(a.registro());
  const auto de_costo = comandos_cuya_respuesta_lleva(ts, claves_de_costo);
  const auto exportaciones = exportaciones_registradas();
  const std::set<std::string> son_exportacion(exportaciones.begin(), exportaciones.end());
  ASSERT_FALSE(de_costo.empty());

  // The commands that refuse this shop's call whatever it is given, each with
  // its refusal and why (their replies' records are walked by
  // CadaCampoDeCostoDeUnaRespuestaLlevaSuMarca all the same).
  struct NoResponde {
    std::string_view texto, motivo;
  };
  const std::map<std::string, NoResponde> kNoRespondenAqui = {
      // A client till's own calls about its queue and its server: this shop
      // is no till and has no server to reach.
      {"reservar_secuenciales", {"Los números se reservan solo desde una caja de la red", "a till's own numbers"}},
      {"estado_operacion", {"Solo una caja de la red pregunta por sus propias operaciones", "a till's own calls"}},
      {"encolar_operacion", {"necesita conexión con el servidor", "a till's queue"}},
      {"reintentar_operacion_offline", {"Esta caja no tiene servidor configurado", "a till's queue"}},
      {"descartar_operacion_offline", {"Esta caja no tiene servidor configurado", "a till's queue"}},
      {"seguir_exportacion_terminal", {"Exportación no válida", "a till following its export on the server"}},
      // Restarts this program.
      {"process_restart", {"El reinicio de la aplicación no está disponible", "the test process is not restarted"}},
      // Read a supplier's SRI XML a person picks.
      {"preview_xml_compra", {"Error parseando XML", "reads a supplier's SRI XML"}},
      {"preview_xml_nc_compra", {"El XML no parece ser una Nota de Crédito SRI", "reads a supplier's SRI XML"}},
      // Need a document the SRI authorized, with its signed XML.
      {"registrar_nota_credito", {"no está autorizada por el SRI", "an invoice the SRI authorized"}},
      {"generar_ride_pdf", {"solo una factura autorizada por el SRI tiene RIDE", "an invoice the SRI authorized"}},
      {"imprimir_ride", {"solo una factura autorizada por el SRI tiene RIDE", "an invoice the SRI authorized"}},
      {"obtener_xml_firmado", {"No se encontró el XML firmado", "an invoice the SRI authorized"}},
      {"obtener_xml_firmado_nc", {"No se encontró el XML firmado", "a credit note the SRI authorized"}},
      {"contabilidad_generar_ride_liquidacion_pdf", {"no está autorizada por el SRI", "a settlement the SRI authorized"}},
      // Need a purchase with its supplier's electronic document, or the
      // withholding and debit notes issued on one.
      {"corregir_documento_compra", {"Una compra informal no tiene documento del proveedor", "a formal purchase"}},
      {"contabilidad_crear_retencion", {"Solo RENTA o IVA", "a formal purchase"}},
      {"contabilidad_obtener_retencion", {"Retención no encontrada", "a withholding issued"}},
      {"contabilidad_generar_ride_pdf", {"Retención no encontrada", "a withholding issued"}},
      {"contabilidad_anular_retencion", {"Retención no encontrada", "a withholding issued"}},
      {"contabilidad_crear_nota_debito", {"debe escribirse como 001-001-000000123", "an invoice number issued"}},
      {"contabilidad_generar_ride_nota_debito_pdf", {"Nota de débito no encontrada", "a debit note issued"}},
      {"contabilidad_anular_nota_debito", {"Nota de débito no encontrada", "a debit note issued"}},
  };
  // What a purchase, its return and what is owed to the supplier amount to
  // are the supplier's own document, which whoever records purchases and
  // pays suppliers reads, and what was paid for it is money out of the cash
  // book: not a cost the rule leaves out. The fixture buys at
  // the product's cost, so these differ between the shops; they are still
  // read for cost fields.
  const std::set<std::string> kDocumentosDelProveedor = {
      "obtener_compra",    "registrar_devolucion_compra", "listar_devoluciones_compra", "resumen_acreedores",
      "totales_acreedores", "listar_cuentas_pagar",       "registrar_pago_proveedor",   "reporte_cxp_detalle_proveedor",
      "listar_libro_movimientos"};

  // The cost reports as an administrator: each answers, differently in each shop.
  for (const auto& nombre : de_costo) {
    if (fuera_del_recorrido(a.registro(), nombre)) continue;
    SCOPED_TRACE(nombre);
    a.como_admin();
    b.como_admin();
    const json args_a = a.argumentos(nombre, campos.at(nombre), "admin");
    const json args_b = b.argumentos(nombre, campos.at(nombre), "admin");
    auto ra = a.llamar(nombre, args_a);
    auto rb = b.llamar(nombre, args_b);
    // A cost report the walk cannot feed fails it: its arguments come from
    // the table of each command's own (TiendaConCosto::propios).
    if (!ra.has_value() || !rb.has_value()) {
      ADD_FAILURE() << args_a.dump() << ": " << (ra ? rb.error().texto() : ra.error().texto());
      continue;
    }
    std::vector<std::string> distintas;
    cifras_distintas(*ra, *rb, nombre, distintas);
    EXPECT_FALSE(distintas.empty()) << "the shop holds no cost this report shows: " << args_a.dump() << " "
                                    << ra->dump().substr(0, 400);
  }

  size_t respondidos = 0, en_la_caja = 0, de_admin = 0, asincronos = 0, fuera = 0;
  std::set<std::string> no_respondieron;
  std::vector<std::string> sin_respuesta_de_costo;
  // The cost reports first, before the commands that change the shop; those
  // that undo or remove a row last, so that the rest read it.
  const auto deshace = [](const std::string& n) {
    for (const char* w : {"eliminar", "anular", "cancelar", "cerrar", "desactivar", "descartar", "desunir"})
      if (n.find(w) != std::string::npos) return true;
    return false;
  };
  // Of those, what closes a whole (a table's order, a repair order, the
  // cash session) after what removes a part of it; the cash session opened
  // again at the very end.
  const auto rango = [&](const std::string& n) {
    if (n == "abrir_caja") return 5;
    if (n == "cerrar_caja") return 4;
    if (n.find("cobrar") != std::string::npos || n.find("cerrar") != std::string::npos) return 3;
    if (n.find("cancelar") != std::string::npos || n.find("desactivar") != std::string::npos) return 2;
    return deshace(n) ? 1 : 0;
  };
  std::vector<std::string> orden(de_costo.begin(), de_costo.end());
  for (int r = 0; r <= 5; ++r)
    for (const auto& n : a.registro().names())
      if (!de_costo.contains(n) && rango(n) == r) orden.push_back(n);
  for (const auto& nombre : orden) {
    SCOPED_TRACE(nombre);
    // Those waiting on outside services (the SRI, mail, the cloud, updates)
    // and those that print or open this machine's viewer.
    if (a.registro().modo(nombre) == Modo::Async) {
      ++asincronos;
      continue;
    }
    if (fuera_del_recorrido(a.registro(), nombre)) {
      ++fuera;
      continue;
    }
    // The till's door to every export: walked below, once per export.
    if (nombre == "obtener_exportacion") continue;
    a.como_quien_no_ve_costos();
    b.como_quien_no_ve_costos();
    const json args_a = a.argumentos(nombre, campos.at(nombre), "sin-costos");
    const json args_b = b.argumentos(nombre, campos.at(nombre), "sin-costos");
    auto ra = a.llamar(nombre, args_a);
    auto rb = b.llamar(nombre, args_b);
    // An administrator's command: no one else passes it
    // (UnAdministradorSiempreVeCostosYNadieMasLlamaLoQueEsDeAdministrador),
    // and an administrator sees costs anyway.
    if (a.registro().necesidades(nombre)->acceso == Acceso::Admin) {
      ++de_admin;
      EXPECT_FALSE(ra.has_value());
      if (!ra) {
        EXPECT_EQ(ra.error().texto(), a.registro().necesidades(nombre)->sin_permiso);
      }
      continue;
    }
    // A command of a client till's own queue or copies: called at a till's window.
    if (!ra && ra.error().texto() == "Base de datos offline no disponible") {
      ++en_la_caja;
      ra = a.llamar_en_la_caja(nombre, args_a);
      rb = b.llamar_en_la_caja(nombre, args_b);
    }
    ASSERT_EQ(ra.has_value(), rb.has_value()) << (ra ? rb.error().texto() : ra.error().texto());
    // A document written and then handed to this machine's viewer, which a
    // test run has not: the file is kept, the call answers that.
    if (!ra && ra.error().texto().starts_with("Error abriendo PDF: no se pudo iniciar el visor de documentos")) {
      ++fuera;
      continue;
    }
    if (!ra) {
      EXPECT_EQ(ra.error().texto(), rb.error().texto());
      // An export that exists only to show costs refuses; a cost report does
      // not. Every other export writes its file: the walk reads it whole.
      if (de_costo.contains(nombre) || son_exportacion.contains(nombre)) {
        sin_respuesta_de_costo.push_back(nombre + ": " + ra.error().texto());
        continue;
      }
      no_respondieron.insert(nombre);
      const auto it = kNoRespondenAqui.find(nombre);
      if (it == kNoRespondenAqui.end())
        ADD_FAILURE() << nombre << ": the walk cannot call it: " << ra.error().texto() << " " << args_a.dump().substr(0, 300);
      else
        EXPECT_NE(ra.error().texto().find(it->second.texto), std::string::npos) << ra.error().texto();
      continue;
    }
    ++respondidos;
    std::vector<std::string> distintas;
    cifras_distintas(*ra, *rb, nombre, distintas);
    if (!kDocumentosDelProveedor.contains(nombre)) {
      EXPECT_TRUE(distintas.empty()) << ::testing::PrintToString(distintas);
    }
    std::vector<std::string> claves;
    claves_presentes(*ra, claves_de_costo, nombre, claves);
    EXPECT_TRUE(claves.empty()) << ::testing::PrintToString(claves);
    if (son_exportacion.contains(nombre) && args_a.contains("ruta")) {
      const std::string archivo = args_a.at("ruta").get<std::string>();
      const std::string fa = a.contenido_generado(archivo), fb = b.contenido_generado(archivo);
      EXPECT_FALSE(fa.empty()) << archivo;
      const auto lineas = lineas_distintas(fa, fb);
      EXPECT_TRUE(lineas.empty()) << ::testing::PrintToString(lineas);
    }
  }
  // Every export again through the door a client till asks its server by
  // (obtener_exportacion): the bytes it answers are the same in both shops.
  size_t por_la_caja = 0;
  for (const auto& nombre : exportaciones) {
    SCOPED_TRACE("obtener_exportacion " + nombre);
    a.como_quien_no_ve_costos();
    b.como_quien_no_ve_costos();
    json args = a.argumentos(nombre, campos.at(nombre), "caja");
    args.erase("ruta");
    auto ra = a.llamar("obtener_exportacion", {{"comando", nombre}, {"args", args}});
    auto rb = b.llamar("obtener_exportacion", {{"comando", nombre}, {"args", args}});
    ASSERT_EQ(ra.has_value(), rb.has_value()) << (ra ? rb.error().texto() : ra.error().texto());
    if (!ra) {
      EXPECT_NE(ra.error().texto().find(kTextoSinVerCostos), std::string::npos) << ra.error().texto();
      continue;
    }
    ++por_la_caja;
    const auto bytes_a = decodificar_base64(ra->at("archivo").get<std::string>());
    const auto bytes_b = decodificar_base64(rb->at("archivo").get<std::string>());
    ASSERT_TRUE(bytes_a && bytes_b);
    a.escribir_generado("caja-" + nombre, *bytes_a);
    b.escribir_generado("caja-" + nombre, *bytes_b);
    const auto lineas = lineas_distintas(a.contenido_generado("caja-" + nombre), b.contenido_generado("caja-" + nombre));
    EXPECT_TRUE(lineas.empty()) << ::testing::PrintToString(lineas);
    std::vector<std::string> distintas;
    cifras_distintas(ra->at("respuesta"), rb->at("respuesta"), nombre, distintas);
    EXPECT_TRUE(distintas.empty()) << ::testing::PrintToString(distintas);
  }
  EXPECT_GT(por_la_caja, 0u);
  // The list holds only what still refuses.
  for (const auto& [nombre, no] : kNoRespondenAqui)
    EXPECT_TRUE(no_respondieron.contains(nombre)) << nombre << " answers now: take it off the list";
  // A cost report or an export refuses the user only when it exists to show costs.
  for (const auto& r : sin_respuesta_de_costo)
    EXPECT_NE(r.find(kTextoSinVerCostos), std::string::npos) << r;
  std::printf("comandos: %zu; respondieron %zu (%zu en la ventana de una caja de la red), de administrador %zu, "
              "asíncronos %zu, de impresora o visor %zu, solo con ver_costos %zu, no responden aquí %zu; "
              "exportaciones %zu, %zu por la puerta de las cajas\n",
              a.registro().names().size(), respondidos, en_la_caja, de_admin, asincronos, fuera,
              sin_respuesta_de_costo.size(), no_respondieron.size(), exportaciones.size(), por_la_caja);
}

}  // namespace
}  // namespace pos::test

// Customers: records with their category's credit defaults, search and list,
// customer categories with one default, and delivery addresses.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "records/clientes.hpp"
#include "support/fixture.hpp"

namespace pos::test {
namespace {

// Fixture for the customer commands. Tests send records through ok and err and then read the
// stored rows back with SQL, so both the answer and what was written are checked.
class Clientes : public PosTest {
 protected:
  // Without ident the key is left out altogether, which is not the same as passing "": a missing
  // identification is stored as NULL and may repeat, while "" is stored as a value and collides
  // with another "".
  json cliente(const std::string& nombre, std::optional<std::string> ident = std::nullopt) {
    json c = {{"tipo_identificacion", "CEDULA"}, {"nombre", nombre}, {"activo", true}};
    if (ident) c["identificacion"] = *ident;
    return c;
  }
  int64_t crear(const json& c) { return ok("crear_cliente", {{"cliente", c}}).get<int64_t>(); }

  // The record carries each field a category needs, because a missing one such as requiere_ruc is
  // refused rather than read as false. Tests that need an incomplete or altered record change the
  // returned object.
  json categoria(const std::string& nombre, bool permite, int64_t dias, double limite, double descuento,
                 bool es_default = false) {
    return {{"nombre", nombre},         {"descripcion", nullptr},   {"permite_credito", permite},
            {"dias_credito", dias},     {"limite_credito", limite}, {"descuento_pct", descuento},
            {"lista_precio_id", nullptr}, {"requiere_ruc", false},  {"es_default", es_default},
            {"activo", true}};
  }
  int64_t crear_categoria(const json& c) { return ok("crear_categoria_cliente", {{"categoria", c}}).get<int64_t>(); }

  // The stored credit columns of one customer, as "categoria|permite|dias|limite|descuento".
  std::string credito(int64_t id) {
    // In SQLite a NULL operand makes the whole || chain NULL, so the category, which can be
    // absent, goes through COALESCE. Real columns print with a decimal point and integer ones
    // without, hence texts such as "7|1|30|500.0|5.0".
    return sql_text(fmt::format("SELECT COALESCE(categoria_id, 'NULL') || '|' || permite_credito || '|' || "
                                "dias_credito || '|' || limite_credito || '|' || descuento_pct FROM clientes WHERE id = {}",
                                id));
  }
  // Both conditions matter: a retired category can keep its es_default flag. defaults() counts
  // flags whether or not the row is active, so the two helpers can disagree after a category is
  // retired.
  int64_t defecto() { return sql_int("SELECT id FROM categorias_clientes WHERE es_default = 1 AND activo = 1"); }
  int64_t defaults() { return sql_int("SELECT COUNT(*) FROM categorias_clientes WHERE es_default = 1"); }
};

// ---------------------------------------------------------------- records

TEST_F(Clientes, CrearBuscarYListar) {
  // lista_precio_nombre is sent with a value on purpose: the expected output below shows it as
  // null, so the text in the request is accepted but not kept.
  int64_t id = crear({{"tipo_identificacion", "RUC"},
                      {"identificacion", "0992345675001"},
                      {"nombre", "Ferretería Núñez"},
                      {"direccion", "Av. Quito"},
                      {"telefono", "042000000"},
                      {"email", "f@n.ec"},
                      {"activo", true},
                      {"lista_precio_nombre", "ignorado"}});
  // The stored name is "Núñez". Only its N differs from the term, and that letter is ASCII, so
  // LIKE folds it; ú and ñ must match exactly, and do.
  auto r = ok("buscar_clientes", {{"termino", "núñez"}});
  ASSERT_EQ(r.size(), 1u);
  // Comparing the dumped text fixes the key order and the number types as well as the values:
  // dias_credito is the integer 0 while limite_credito is the real 0.0. The doubled braces are
  // fmt's escape for a single one. The category is the default one although the request named
  // none.
  EXPECT_EQ(r[0].dump(), fmt::format("{{\"id\":{},\"tipo_identificacion\":\"RUC\",\"identificacion\":\"0992345675001\","
                                     "\"nombre\":\"Ferretería Núñez\",\"direccion\":\"Av. Quito\",\"telefono\":"
                                     "\"042000000\",\"email\":\"f@n.ec\",\"activo\":true,\"lista_precio_id\":null,"
                                     "\"lista_precio_nombre\":null,\"categoria_id\":{},\"permite_credito\":false,"
                                     "\"dias_credito\":0,\"limite_credito\":0.0,\"descuento_pct\":0.0}}",
                                     id, defecto()));
  // The term may match anywhere in the name and in any ASCII case; the next check finds the same
  // customer by the beginning of its identification.
  EXPECT_EQ(ok("buscar_clientes", {{"termino", "FERRETER"}}).size(), 1u);
  EXPECT_EQ(ok("buscar_clientes", {{"termino", "0992345"}}).size(), 1u);
  // LIKE ignores case for ASCII letters only.
  EXPECT_EQ(ok("buscar_clientes", {{"termino", "NÚÑEZ"}}).size(), 0u);
  EXPECT_EQ(ok("buscar_clientes", {{"termino", " ferreter"}}).size(), 0u);  // the term is not trimmed

  // A price list's name travels on output only.
  sql("INSERT INTO listas_precios (nombre) VALUES ('Mayorista')");
  int64_t lista = sql_int("SELECT id FROM listas_precios WHERE nombre = 'Mayorista'");
  // The link is made by id straight in the table. The name that the next search returns therefore
  // comes from the price list's own row, not from anything the customer record was sent with.
  sql(fmt::format("UPDATE clientes SET lista_precio_id = {} WHERE id = {}", lista, id));
  EXPECT_EQ(ok("buscar_clientes", {{"termino", "Ferre"}})[0]["lista_precio_nombre"], "Mayorista");
}

TEST_F(Clientes, BusquedaYListaSoloActivosEnOrdenDeNombre) {
  // Names are created in reverse, "Cliente 34" first and "Cliente 00" last, so a result that
  // merely followed the insertion order would fail the checks below.
  for (int i = 0; i < 35; ++i) crear(cliente(fmt::format("Cliente {:02}", 34 - i)));
  json retirado = cliente("Cliente retirado");
  retirado["activo"] = false;
  crear(retirado);
  // Both terms match every name, since "%" acts as a wildcard in this search. There are 36 active
  // customers, the 35 created here and CONSUMIDOR FINAL, so a size of 30 shows the search's cap
  // and not the end of the data.
  for (std::string t : {"", "%"}) {
    auto r = ok("buscar_clientes", {{"termino", t}});
    ASSERT_EQ(r.size(), 30u) << t;
    EXPECT_EQ(r[0]["nombre"], "CONSUMIDOR FINAL");  // upper case sorts before lower case
    EXPECT_EQ(r[1]["nombre"], "Cliente 00");
  }
  EXPECT_EQ(ok("buscar_clientes", {{"termino", "retirado"}}).size(), 0u);
  auto todos = ok("listar_clientes");
  // The list is not held to the search's 30 rows: it returns all 36 active customers and leaves
  // out the inactive one.
  EXPECT_EQ(todos.size(), 36u);
  for (const auto& c : todos) EXPECT_NE(c["nombre"], "Cliente retirado");
  // A row with NULL credit columns reads as false and zeros.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM clientes WHERE activo = 0"), 1);
  // "_" is a one-character wildcard.
  EXPECT_EQ(ok("buscar_clientes", {{"termino", "Cliente _1"}}).size(), 4u);
}

// The list is read a page at a time in name order, each page after the last
// customer of the one before, and the search runs over the whole list: by
// name, identification, e-mail or phone, its "%" and "_" taken as written.
TEST_F(Clientes, ListaPorPaginasConBusquedaEnTodaLaLista) {
  // The number i is spread over all the searchable fields, so each can be aimed at one customer: i
  // = 123 gives identification 1700000123 and phone 0900000123. The type is PASAPORTE because
  // these generated numbers need not carry a valid check digit.
  for (int i = 0; i < 250; ++i) {
    json c = cliente(fmt::format("Socio {:03}", i), fmt::format("17{:08}", i));
    c["tipo_identificacion"] = "PASAPORTE";
    c["telefono"] = fmt::format("09{:08}", i);
    c["email"] = fmt::format("socio{}@tienda.ec", i);
    crear(c);
  }
  crear(cliente("Socio 100"));  // the same name: the id keeps both in order
  // Holds a literal "%" and "_" so that the search cases below can tell escaped wildcards from
  // working ones.
  crear(cliente("Tienda 50%_off"));
  json retirado = cliente("Socio retirado");
  retirado["activo"] = false;
  crear(retirado);

  // Without a size a page holds 100; page after page, every active customer once, in order.
  EXPECT_EQ(ok("listar_clientes").size(), 100u);
  // Each pair holds the same two values that a page is continued from. Pairs compare by name first
  // and then by id, so the sort check below verifies exactly the order that the paging depends on.
  std::vector<std::pair<std::string, int64_t>> vistos;
  json args = {{"limite", 70}};
  // With 253 active customers the pages hold 70, 70, 70 and 43 rows, and the short one ends the
  // loop. Were the total a multiple of 70, an empty page would end it, and back() would still not
  // be called on an empty array.
  for (;;) {
    auto pagina = ok("listar_clientes", args);
    ASSERT_LE(pagina.size(), 70u);
    for (const auto& c : pagina) vistos.emplace_back(c["nombre"], c["id"]);
    if (pagina.size() < 70u) break;
    // Name and id travel together. By name alone, a page ending between the two customers called
    // "Socio 100" would either skip the second or repeat the first.
    args["despuesNombre"] = pagina.back()["nombre"];
    args["despuesId"] = pagina.back()["id"];
  }
  // The count comes from the table itself, so a customer lost between two pages shows up here even
  // if the order is right.
  EXPECT_EQ(static_cast<int64_t>(vistos.size()), sql_int("SELECT COUNT(*) FROM clientes WHERE activo = 1"));
  EXPECT_TRUE(std::is_sorted(vistos.begin(), vistos.end()));
  // adjacent_find only sees equal neighbours. It proves that no customer came twice because the
  // sequence has just been checked to be sorted.
  EXPECT_EQ(std::adjacent_find(vistos.begin(), vistos.end()), vistos.end());
  // A size beyond the page's most is that most.
  EXPECT_EQ(ok("listar_clientes", {{"limite", 100000}}).size(), vistos.size());

  struct Caso {
    std::string texto;
    size_t filas;
  };
  // "socio 24" finds Socio 240 to Socio 249, ten rows; "Socio 024" does not contain that text. A
  // lone "%" finds only "Tienda 50%_off", as the sign is taken literally here. The empty text
  // applies no filter, so the default page of 100 comes back.
  for (const auto& [texto, filas] : std::vector<Caso>{{"socio 24", 10},            // name, any case
                                                      {"1700000123", 1},           // identification
                                                      {"0900000007", 1},           // phone
                                                      {"SOCIO249@TIENDA", 1},      // e-mail
                                                      {"  socio 249  ", 1},        // the blanks around it
                                                      {"50%_", 1},                 // wildcards match themselves
                                                      {"%", 1},
                                                      {"retirado", 0},             // inactive customers stay out
                                                      {"", 100}}) {
    // Unlike the termino of buscar_clientes, this texto is trimmed before it is used, which is why
    // the case with blanks around it still finds its customer.
    auto r = ok("listar_clientes", {{"texto", texto}});
    EXPECT_EQ(r.size(), filas) << texto;
  }
  // A search reads its pages the same way.
  auto primera = ok("listar_clientes", {{"texto", "socio 1"}, {"limite", 60}});
  // "socio 1" matches Socio 100 to Socio 199 plus the second "Socio 100", 101 rows in all. The
  // first 60 are the two customers named 100 and then 101 to 158, so the next page has to begin at
  // 159.
  ASSERT_EQ(primera.size(), 60u);
  auto resto = ok("listar_clientes", {{"texto", "socio 1"}, {"limite", 500}, {"despuesNombre", primera.back()["nombre"]},
                                     {"despuesId", primera.back()["id"]}});
  EXPECT_EQ(primera.size() + resto.size(), 101u);
  EXPECT_EQ(resto[0]["nombre"], "Socio 159");
}

TEST_F(Clientes, CreditoQueHeredaDeSuCategoria) {
  // The three categories carry different credit values, so each expected text below can come from
  // only one of them.
  int64_t vip = crear_categoria(categoria("VIP", true, 30, 500, 5));
  int64_t general = defecto();
  int64_t retirada = crear_categoria(categoria("Antigua", true, 15, 100, 2));
  sql(fmt::format("UPDATE categorias_clientes SET activo = 0 WHERE id = {}", retirada));
  ASSERT_GT(general, 0);

  struct Caso {
    std::string nombre;
    json extra;
    std::string esperado;
  };
  // Inheritance works field by field. In the third case the record's own false and 0 win over the
  // VIP values true and 30, so a zero is not mistaken for a missing value, while the absent limit
  // still takes 500. An explicit null counts as absent.
  std::vector<Caso> casos = {
      {"sin categoria: la de por defecto", json::object(), fmt::format("{}|0|0|0.0|0.0", general)},
      {"categoria con credito", {{"categoria_id", vip}}, fmt::format("{}|1|30|500.0|5.0", vip)},
      {"valores propios ganan",
       {{"categoria_id", vip}, {"permite_credito", false}, {"dias_credito", 0}, {"descuento_pct", 1.5}},
       fmt::format("{}|0|0|500.0|1.5", vip)},
      {"nulos toman la categoria", {{"categoria_id", vip}, {"permite_credito", nullptr}, {"limite_credito", nullptr}},
       fmt::format("{}|1|30|500.0|5.0", vip)},
      {"categoria retirada presta sus valores", {{"categoria_id", retirada}}, fmt::format("{}|1|15|100.0|2.0", retirada)},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    json cl = cliente("C" + std::to_string(++n));
    // The extra fields are laid over the basic customer key by key, so a case lists only what it
    // changes. An extra null is kept as a null in the request, not dropped.
    for (auto it = c.extra.begin(); it != c.extra.end(); ++it) cl[it.key()] = it.value();
    EXPECT_EQ(credito(crear(cl)), c.esperado);
  }

  // Without an active default: no category and zeros, unless the record carries values.
  sql("UPDATE categorias_clientes SET es_default = 0");
  // The credit columns are written as zeros, not NULL, even when there is no category to take them
  // from; a NULL in any of them would turn the whole text from credito() into NULL.
  EXPECT_EQ(credito(crear(cliente("Sin defecto"))), "NULL|0|0|0.0|0.0");
  json propio = cliente("Sin defecto 2");
  propio["dias_credito"] = 8;
  // The record's own 8 days are kept without a category, and the values it does not give still
  // fall to zero.
  EXPECT_EQ(credito(crear(propio)), "NULL|0|8|0.0|0.0");
}

TEST_F(Clientes, ActualizarEsReemplazoCompleto) {
  int64_t vip = crear_categoria(categoria("VIP", true, 30, 500, 5));
  int64_t otra = crear_categoria(categoria("Otra", false, 10, 50, 0));
  json c = cliente("Ana", "0912345675");
  c["direccion"] = "Centro";
  c["telefono"] = "0999";
  c["categoria_id"] = vip;
  int64_t id = crear(c);

  // The same kind of record is accepted on creation; the update differs in needing the id, and
  // refuses the record without it.
  json sin_id = cliente("Ana");
  EXPECT_EQ(err("actualizar_cliente", {{"cliente", sin_id}}), "ID requerido para actualizar");

  // This record omits identification, address and phone, all of which Ana has stored. An update
  // that merged fields instead of replacing them would keep them and fail the check below.
  json u = cliente("Ana María");
  u["id"] = id;
  u["categoria_id"] = otra;
  u["limite_credito"] = 75;
  EXPECT_TRUE(ok("actualizar_cliente", {{"cliente", u}}).is_null());
  // Null contact data and identification clear what was stored; the new
  // category fills only the credit values the record leaves null.
  EXPECT_EQ(sql_text(fmt::format("SELECT nombre || '|' || COALESCE(identificacion, 'NULL') || '|' || "
                                 "COALESCE(direccion, 'NULL') || '|' || COALESCE(telefono, 'NULL') FROM clientes WHERE id = {}",
                                 id)),
            "Ana María|NULL|NULL|NULL");
  // The 75 is the record's own limit and beats the category's 50. The false, the 10 days and the
  // zero discount come from "Otra", and nothing remains of the 30 days and 5 percent taken from
  // VIP before.
  EXPECT_EQ(credito(id), fmt::format("{}|0|10|75.0|0.0", otra));
  EXPECT_NE(sql_text(fmt::format("SELECT updated_at FROM clientes WHERE id = {}", id)), "");

  // Retiring a customer hides it; an unknown id changes nothing and succeeds.
  u["activo"] = false;
  ok("actualizar_cliente", {{"cliente", u}});
  EXPECT_EQ(ok("buscar_clientes", {{"termino", "Ana"}}).size(), 0u);
  // A caller cannot tell from the answer that no row matched: the result is null, just as for an
  // update that changed one.
  u["id"] = 99999;
  EXPECT_TRUE(ok("actualizar_cliente", {{"cliente", u}}).is_null());
}

// A cédula or RUC with a wrong check digit is refused on creation and on
// update, with the rule's own text; nothing is written.
TEST_F(Clientes, IdentificacionConDigitoVerificadorErradoRechazada) {
  // A valid cédula, differing from the refused one only in its last digit. For 171234567, doubling
  // every other digit from the first and taking 9 off results above 9 gives 2+7+2+2+6+4+1+6+5 =
  // 35; the next ten is 40, so the check digit is 5 and not 8.
  const int64_t id = crear(cliente("Ana", "1712345675"));
  const std::string kCedula =
      "La cédula 1712345678 no es válida: el último dígito (verificador) no corresponde a los anteriores. Revise el "
      "número.";
  struct Caso {
    const char* tipo;
    const char* numero;
    std::string error;
  };
  // Each case breaks one rule: a wrong check digit, a RUC whose first ten digits are that same bad
  // cédula, a RUC ending in 000, and a cédula of nine digits.
  const Caso casos[] = {
      {"CEDULA", "1712345678", kCedula},
      {"RUC", "1712345678001",
       "El RUC 1712345678001 no es válido: sus diez primeros dígitos no son una cédula válida. Revise el número."},
      {"RUC", "0992345675000", "El RUC 0992345675000 no es válido: termina en 000 (debe ser 001 o mayor). Revise el número."},
      {"CEDULA", "171234567", "La cédula debe tener 10 dígitos (sin guiones ni espacios); se ingresó '171234567'"},
  };
  // Snapshot of each customer's id, name and identification. COALESCE is needed because a NULL
  // identification would make that row's text NULL, and group_concat skips NULLs, so the customer
  // would be missing from the comparison.
  const std::string antes = sql_text("SELECT group_concat(id || ':' || nombre || ':' || COALESCE(identificacion, ''))"
                                     " FROM clientes");
  for (const auto& c : casos) {
    json nuevo = cliente("Nuevo", c.numero);
    nuevo["tipo_identificacion"] = c.tipo;
    EXPECT_EQ(err("crear_cliente", {{"cliente", nuevo}}), c.error) << c.numero;
    // The update gets the same bad record plus the id of the valid customer, so the only ground
    // for refusal is the identification, and both commands must give the same text.
    json cambio = nuevo;
    cambio["id"] = id;
    EXPECT_EQ(err("actualizar_cliente", {{"cliente", cambio}}), c.error) << c.numero;
  }
  EXPECT_EQ(sql_text("SELECT group_concat(id || ':' || nombre || ':' || COALESCE(identificacion, '')) FROM clientes"),
            antes);
  // A passport is no cédula: its number is not checked.
  json pasaporte = cliente("Turista", "1712345678");
  pasaporte["tipo_identificacion"] = "PASAPORTE";
  crear(pasaporte);
}

TEST_F(Clientes, RechazosDeLaBaseYDelRegistro) {
  // The number has a correct check digit (its weighted sum is 20, so the digit is 0). The second
  // attempt therefore gets past the digit rule and fails on the duplicate.
  crear(cliente("Uno", "0911111110"));
  std::string dup = err("crear_cliente", {{"cliente", cliente("Dos", "0911111110")}});
  EXPECT_EQ(dup, "Ya existe un cliente con esa identificación.");
  // An empty identification skips the length and digit rules even for type CEDULA, but it is
  // stored as a value, so the second empty one counts as a duplicate. Customers without the field
  // are stored with NULL, which a unique column allows any number of times.
  crear(cliente("Vacío 1", ""));
  EXPECT_EQ(err("crear_cliente", {{"cliente", cliente("Vacío 2", "")}}), "Ya existe un cliente con esa identificación.");
  crear(cliente("Sin número 1"));
  crear(cliente("Sin número 2"));  // any number of customers without identification

  // This customer has a valid number of its own. The update then tries to take the number of
  // "Uno", which shows that uniqueness also holds for a change to an existing row.
  int64_t dos = crear(cliente("Dos", "0922222229"));
  json u = cliente("Dos", "0911111110");
  u["id"] = dos;
  EXPECT_EQ(err("actualizar_cliente", {{"cliente", u}}), "Ya existe un cliente con esa identificación.");

  int64_t antes = sql_int("SELECT COUNT(*) FROM clientes");
  // Each reference is tried alone with an id that has no row. The answer is the same general text
  // for both fields, and the count taken before confirms that no customer was left behind.
  for (const char* campo : {"categoria_id", "lista_precio_id"}) {
    json c = cliente(std::string("FK ") + campo);
    c[campo] = 424242;
    EXPECT_EQ(err("crear_cliente", {{"cliente", c}}), "Un registro que se nombra no existe, o el que se quiere quitar todavía está en uso.") << campo;
  }
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM clientes"), antes);

  // activo has no default: leaving it out is an error, and the message gives the path of the field
  // inside the request.
  json sin_activo = {{"tipo_identificacion", "CEDULA"}, {"nombre", "X"}};
  EXPECT_EQ(err("crear_cliente", {{"cliente", sin_activo}}),
            "Falta el campo «cliente.activo»");
  json tipo_malo = cliente("X");
  // A fraction is refused for the integer day count instead of being cut to 2. Only the part of
  // the message that names the record is checked.
  tipo_malo["dias_credito"] = 2.5;
  EXPECT_NE(err("crear_cliente", {{"cliente", tipo_malo}}).find("«cliente"), std::string::npos);
  // The array form may stop after the price-list name.
  json corto = json::array({nullptr, "CEDULA", "0933333338", "Array", nullptr, nullptr, nullptr, true, nullptr, nullptr});
  // In the array form the position decides the field, in the order of the JSON output: id, type,
  // identification, name and so on. The full record has 15 fields; the five that may be left off
  // the end are the category and the four credit values.
  EXPECT_GT(ok("crear_cliente", {{"cliente", corto}}).get<int64_t>(), 0);
  // Removes the tenth element, the price list's name, which leaves one fewer than the shortest
  // array accepted.
  corto.erase(9);
  EXPECT_EQ(err("crear_cliente", {{"cliente", corto}}),
            "La lista «cliente» tiene 9 elementos y se admiten de 10 a 15");
}

// ---------------------------------------------------------------- categories

TEST_F(Clientes, CategoriasConUnSoloDefault) {
  ASSERT_EQ(defaults(), 1);
  int64_t general = defecto();
  // Saving a category as default takes the flag from the previous one, so the count stays at 1
  // while the id changes.
  int64_t a = crear_categoria(categoria("Mayoristas", true, 30, 1000, 3, true));
  EXPECT_EQ(defaults(), 1);
  EXPECT_EQ(defecto(), a);
  crear_categoria(categoria("Otra", false, 0, 0, 0, false));
  EXPECT_EQ(defecto(), a);

  // A failed save leaves the previous default flagged.
  json dup = categoria("  Mayoristas ", false, 0, 0, 0, true);
  // The name is trimmed before it is compared, so "  Mayoristas " meets the existing "Mayoristas".
  // Creation and update word this error differently, which matters to anyone matching on the text.
  EXPECT_EQ(err("crear_categoria_cliente", {{"categoria", dup}}), "Ya existe una categoría con ese nombre");
  EXPECT_EQ(defecto(), a);
  EXPECT_EQ(defaults(), 1);

  // A full update of General that takes a used name and also asks for the default flag. When the
  // name is refused the flag must not move either, so both changes have to stand or fall together.
  json g = categoria("Mayoristas", false, 0, 0, 0, true);
  g["id"] = general;
  std::string e = err("actualizar_categoria_cliente", {{"categoria", g}});
  EXPECT_EQ(e, "Ya existe una categoría de clientes con ese nombre.");
  EXPECT_EQ(defecto(), a);
  EXPECT_EQ(defaults(), 1);

  // With a free name the same record goes through, and the flag returns from "Mayoristas" to
  // General. The blanks around the name are removed before it is stored.
  g["nombre"] = " General ";
  ok("actualizar_categoria_cliente", {{"categoria", g}});
  EXPECT_EQ(defecto(), general);
  EXPECT_EQ(defaults(), 1);
  EXPECT_EQ(sql_text(fmt::format("SELECT nombre FROM categorias_clientes WHERE id = {}", general)), "General");

  // Clearing the flag leaves no default: new customers get no category.
  g["es_default"] = false;
  ok("actualizar_categoria_cliente", {{"categoria", g}});
  EXPECT_EQ(defaults(), 0);
  int64_t cli = crear(cliente("Sin categoria"));
  EXPECT_EQ(sql_int(fmt::format("SELECT categoria_id IS NULL FROM clientes WHERE id = {}", cli)), 1);

  json sin_id = categoria("X", false, 0, 0, 0);
  EXPECT_EQ(err("actualizar_categoria_cliente", {{"categoria", sin_id}}), "ID requerido");
}

TEST_F(Clientes, CategoriaNuevaSiempreActivaYNombresDistintosPorMayusculas) {
  // The name has a trailing tab as well as blanks, and activo is set to false. The dump further
  // down shows the name trimmed and the category active, so creation ignores the activo it is
  // sent.
  json c = categoria("  Frecuentes\t", true, 15, 200, 2.5);
  c["activo"] = false;
  c["descripcion"] = "clientes de siempre";
  c["requiere_ruc"] = true;
  int64_t id = crear_categoria(c);
  // Category names are unique by exact case: "FRECUENTES" is accepted next to "Frecuentes". In the
  // list it comes first because the byte for "R" is lower than the one for "r".
  EXPECT_GT(crear_categoria(categoria("FRECUENTES", false, 0, 0, 0)), id);
  auto l = ok("listar_categorias_clientes");
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0]["nombre"], "General");  // the default first, then by plain text order
  EXPECT_EQ(l[1]["nombre"], "FRECUENTES");
  EXPECT_EQ(l[2].dump(), fmt::format("{{\"id\":{},\"nombre\":\"Frecuentes\",\"descripcion\":\"clientes de siempre\","
                                     "\"permite_credito\":true,\"dias_credito\":15,\"limite_credito\":200.0,"
                                     "\"descuento_pct\":2.5,\"lista_precio_id\":null,\"requiere_ruc\":true,"
                                     "\"es_default\":false,\"activo\":true}}",
                                     id));
  json sin_nombre = categoria("x", false, 0, 0, 0);
  // The name stays in the record; the field taken out is requiere_ruc. A missing boolean is
  // reported, not read as false.
  sin_nombre.erase("requiere_ruc");
  EXPECT_EQ(err("crear_categoria_cliente", {{"categoria", sin_nombre}}),
            "Falta el campo «categoria.requiere_ruc»");
  json fk = categoria("Con lista", false, 0, 0, 0);
  fk["lista_precio_id"] = 9191;
  EXPECT_EQ(err("crear_categoria_cliente", {{"categoria", fk}}), "Un registro que se nombra no existe, o el que se quiere quitar todavía está en uso.");
}

TEST_F(Clientes, RetirarCategoria) {
  int64_t general = defecto();
  // The only active category cannot go.
  EXPECT_EQ(err("eliminar_categoria_cliente", {{"id", general}}), "Debe existir al menos una categoría activa");
  // With a second active category the rule about the last one no longer applies to VIP, so the
  // refusal below can only come from its customers.
  int64_t vip = crear_categoria(categoria("VIP", false, 0, 0, 0));
  json c = cliente("Cliente VIP");
  c["categoria_id"] = vip;
  int64_t cli = crear(c);
  json c2 = cliente("Otro VIP");
  c2["categoria_id"] = vip;
  crear(c2);
  // The number in the message counts the active customers assigned to the category, here the two
  // just created.
  EXPECT_EQ(err("eliminar_categoria_cliente", {{"id", vip}}),
            "No se puede eliminar: tiene 2: cliente(s) asignado(s). Cámbialos de categoría primero.");
  // Customers that are retired do not hold the category.
  sql(fmt::format("UPDATE clientes SET activo = 0 WHERE categoria_id = {}", vip));
  EXPECT_TRUE(ok("eliminar_categoria_cliente", {{"id", vip}}).is_null());
  // Retiring keeps the row and clears activo, so customers that still point to the category keep a
  // valid reference.
  EXPECT_EQ(sql_int(fmt::format("SELECT activo FROM categorias_clientes WHERE id = {}", vip)), 0);
  // VIP is already retired here, yet the answer is about the last active category: that rule looks
  // at how many are active, and only General is left.
  EXPECT_EQ(err("eliminar_categoria_cliente", {{"id", vip}}), "Debe existir al menos una categoría activa");
  EXPECT_EQ(ok("listar_categorias_clientes").size(), 1u);
  (void)cli;

  // The default can be retired when another is active; it keeps its flag but
  // no longer counts as the default.
  int64_t otra = crear_categoria(categoria("Otra", false, 0, 0, 0));
  ok("eliminar_categoria_cliente", {{"id", general}});
  EXPECT_EQ(sql_int(fmt::format("SELECT es_default FROM categorias_clientes WHERE id = {}", general)), 1);
  auto l = ok("listar_categorias_clientes");
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0]["id"].get<int64_t>(), otra);
  // The retired default is not handed out, and "Otra", though active, does not take its place, so
  // a new customer gets no category at all.
  EXPECT_EQ(sql_int(fmt::format("SELECT categoria_id IS NULL FROM clientes WHERE id = {}", crear(cliente("Nuevo")))), 1);
  // A restart does not bring "General" back while the retired default still holds the flag.
  reiniciar();
  sesion_admin();
  EXPECT_EQ(ok("listar_categorias_clientes").size(), 1u);
}

// ---------------------------------------------------------------- delivery addresses

TEST_F(Clientes, DireccionesDeEntrega) {
  int64_t a = crear(cliente("Ana"));
  int64_t b = crear(cliente("Beto"));
  // Blanks and tabs alone count as empty, since the address is trimmed before it is checked.
  EXPECT_EQ(err("guardar_direccion_cliente", {{"clienteId", a}, {"direccion", " \t "}}), "Dirección vacía");

  // Saving is repeatable: the trimmed address matches the second request exactly, so that one
  // returns the same id and adds no row. A label left out and a null one both leave the column
  // NULL.
  int64_t d1 = ok("guardar_direccion_cliente", {{"clienteId", a}, {"direccion", "  Calle 1 y Av. 2 "}}).get<int64_t>();
  EXPECT_EQ(ok("guardar_direccion_cliente", {{"clienteId", a}, {"direccion", "Calle 1 y Av. 2"}, {"etiqueta", nullptr}})
                .get<int64_t>(),
            d1);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM direcciones_cliente"), 1);
  EXPECT_EQ(sql_int(fmt::format("SELECT etiqueta IS NULL FROM direcciones_cliente WHERE id = {}", d1)), 1);

  // A new label replaces the old one; a blank one never wipes it.
  ok("guardar_direccion_cliente", {{"clienteId", a}, {"direccion", "Calle 1 y Av. 2"}, {"etiqueta", " Casa "}});
  ok("guardar_direccion_cliente", {{"clienteId", a}, {"direccion", "Calle 1 y Av. 2"}, {"etiqueta", "  "}});
  EXPECT_EQ(sql_text(fmt::format("SELECT etiqueta FROM direcciones_cliente WHERE id = {}", d1)), "Casa");

  int64_t d2 = ok("guardar_direccion_cliente", {{"clienteId", a}, {"direccion", "calle 1 y av. 2"}, {"etiqueta", " "}})
                   .get<int64_t>();
  EXPECT_NE(d2, d1);  // letter case counts
  // On a new address a blank label is stored as an empty text, not NULL, unlike a label that was
  // never sent.
  EXPECT_EQ(sql_text(fmt::format("SELECT etiqueta FROM direcciones_cliente WHERE id = {}", d2)), "");
  // The same text under another customer is a separate address; the match is made within one
  // customer.
  int64_t d3 = ok("guardar_direccion_cliente", {{"clienteId", b}, {"direccion", "Calle 1 y Av. 2"}}).get<int64_t>();
  EXPECT_NE(d3, d1);

  EXPECT_EQ(err("guardar_direccion_cliente", {{"clienteId", 777777}, {"direccion", "X"}}),
            "Un registro que se nombra no existe, o el que se quiere quitar todavía está en uso.");

  auto l = ok("listar_direcciones_cliente", {{"clienteId", a}});
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0]["id"].get<int64_t>(), d2);  // newest first
  EXPECT_EQ(l[1]["direccion"], "Calle 1 y Av. 2");
  EXPECT_EQ(l[1]["etiqueta"], "Casa");
  // Fields that were never filled are still present in the output as null, so a reader can rely on
  // the keys being there.
  EXPECT_TRUE(l[1]["contacto_nombre"].is_null());
  EXPECT_TRUE(l[1].contains("referencia"));
  // An unknown customer gives an empty list, not an error, although saving an address for one is
  // refused.
  EXPECT_EQ(ok("listar_direcciones_cliente", {{"clienteId", 5555}}), json::array());

  EXPECT_TRUE(ok("eliminar_direccion_cliente", {{"id", d1}}).is_null());
  // Removing an address that does not exist succeeds with the same null answer, so a repeated
  // removal does no harm.
  EXPECT_TRUE(ok("eliminar_direccion_cliente", {{"id", 424242}}).is_null());
  EXPECT_EQ(ok("listar_direcciones_cliente", {{"clienteId", a}}).size(), 1u);
}

// ---------------------------------------------------------------- records

TEST(RegistrosClientes, PagoCuentaYRespuestasDeServicios) {
  // An integer is accepted for the real monto and written back as 20.0. The opposite is refused:
  // cuenta_id is an integer field and 20.5 does not fit it.
  auto p = rec::read<PagoCuenta>(json{{"cuenta_id", 4}, {"monto", 20}, {"forma_pago", "EFECTIVO"}});
  EXPECT_EQ(rec::write(p)["monto"].dump(), "20.0");
  // Three fields were read but 15 are written, so the optional ones appear in the output even when
  // nothing was given for them.
  EXPECT_EQ(rec::write(p).size(), 15u);
  EXPECT_THROW(rec::read<PagoCuenta>(json{{"cuenta_id", 20.5}, {"monto", 1}, {"forma_pago", "X"}}), rec::ReadError);

  auto persona = rec::read<SecapPersona>(rec::parse_json(R"({"respuesta":1,"nombreCompleto":"A","fechaNacimiento":"x"})"));
  EXPECT_EQ(persona.respuesta, 1);
  // A quoted "1" is not turned into a number: the service's answer must carry the declared type.
  EXPECT_THROW(rec::read<SecapPersona>(rec::parse_json(R"({"respuesta":"1"})")), rec::ReadError);
  // A key given twice is an error, so neither value silently wins.
  EXPECT_THROW(rec::read<SecapPersona>(rec::parse_json(R"({"nombres":"A","nombres":"B"})")), rec::ReadError);
  // An empty object is a valid record here, with its optional fields unset, while the one-element
  // array below is too short to be one.
  EXPECT_FALSE(rec::read<SriContribuyente>(json::object()).razonSocial.has_value());
  EXPECT_THROW(rec::read<SriEstablecimiento>(json::array({"001"})), rec::ReadError);

  CuentaPorCobrarDetalle d;
  d.cuenta.estado = "PENDIENTE";
  // An empty collection is written as [], not null, so whoever reads it can loop over it without a
  // check.
  EXPECT_EQ(rec::write(d)["pagos"], json::array());
}

}  // namespace
}  // namespace pos::test

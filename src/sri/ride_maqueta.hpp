#pragma once
// The page pieces every RIDE is built from: cells holding a vertical list of
// texts, gaps, a logo and the access-key barcode; grid rows with lines around
// every cell; framed boxes; and the two-cell header shared by the invoice,
// credit-note, purchase-settlement, debit-note and withholding documents.
// Everything is drawn in memory on a pdf::Documento: no file is written.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/json.hpp"
#include "pdf/documento.hpp"

namespace pos::sri::ride {

// Insets in millimetres.
struct Relleno {
  double arriba = 0, derecha = 0, abajo = 0, izquierda = 0;
};

// One element of a vertical list.
struct Elemento {
  enum class Tipo { Texto, Espacio, Imagen, Barras, Rejilla, Marco } tipo = Tipo::Texto;
  std::string texto;
  pdf::Texto estilo;
  Relleno relleno;
  bool gris = false;
  double lineas = 0;                    // Espacio: lines of the 12-point base text
  std::shared_ptr<pdf::Imagen> imagen;  // Imagen
  double ancho_pt = 0, alto_pt = 0;     // Imagen, Barras
  std::vector<bool> modulos;            // Barras: dark modules, quiet zones outside
  // Rejilla: a nested table, rows of cells that are lists, widths by weight;
  // `con_lineas` frames every cell. Marco: `hijos` inset, inside a thin
  // rectangle unless `con_lineas` is false.
  std::vector<double> pesos;
  std::vector<std::vector<std::vector<Elemento>>> filas;
  bool con_lineas = true;
  std::vector<Elemento> hijos;
};
using Lista = std::vector<Elemento>;

// A cell text: 1 mm above and below, 3 mm on the side it is aligned to and
// 1 mm on the other (1 mm on both sides when centred).
Elemento celda(std::string texto, pdf::Texto estilo);
// A text without inset (the printed access key, the footer).
Elemento suelto(std::string texto, pdf::Texto estilo, bool gris = false);
Elemento espacio(double lineas);
// A nested table of text cells (one element per cell).
Elemento rejilla(std::vector<double> pesos, const std::vector<std::vector<Elemento>>& filas, bool lineas = true);
// A framed list inset by `relleno`.
Elemento marco(std::vector<Elemento> hijos, Relleno relleno);

// Amount with two decimals, point, no thousands separator; never "-0.00".
std::string monto(double v);
// A whole quantity without decimals (3), any other with two (2.50).
std::string cantidad(double v);

// Lays documents out: measures and draws lists inside the page's text width.
class Maqueta {
 public:
  Maqueta(pdf::Documento& doc, std::shared_ptr<const pdf::Familia> familia) : doc_(doc), fam_(std::move(familia)) {}

  double alto(const Lista& l, double ancho) const;
  // One table row whose cells are lists, column widths by weight over the
  // text width, kept on one page; `lineas` frames every cell.
  void fila(const std::vector<Lista>& celdas, const std::vector<double>& pesos, bool lineas,
            const Relleno& relleno = {});
  // A framed box: the list inset by `relleno` inside a thin rectangle.
  void caja(const Lista& contenido, const Relleno& relleno);
  // A grid table of text cells whose heading row is drawn again at the top
  // of every page the table continues on, and never left alone at a page foot.
  void tabla(const std::vector<double>& pesos, const std::vector<Elemento>& encabezado,
             const std::vector<std::vector<Elemento>>& filas);
  // Gap of n lines of the base text.
  void espacio(double lineas) { doc_.espacio(lineas); }
  // A gap of `lineas` lines, then centred footer lines, 7 points grey, kept
  // together; the gap shrinks rather than leave the footer alone on a page.
  void pie(double lineas, const std::vector<std::string>& textos);

  pdf::Documento& documento() { return doc_; }

 private:
  double alto_elemento(const Elemento& e, double ancho) const;
  void dibujar(cairo_t* cr, const Lista& l, double x, double y, double ancho) const;
  std::vector<double> anchos(const std::vector<double>& pesos) const;
  static std::vector<double> anchos_en(const std::vector<double>& pesos, double ancho);
  double alto_fila(const std::vector<Lista>& celdas, const std::vector<double>& anchos) const;

  pdf::Documento& doc_;
  std::shared_ptr<const pdf::Familia> fam_;
};

// The data of the two-cell header common to every RIDE.
struct Cabecera {
  std::string nombre_negocio;
  std::string ruc;
  std::string direccion;
  std::string telefono;
  std::string leyenda_regimen;  // empty: none
  bool obligado_contabilidad = false;
  std::optional<std::string> resolucion_agente;  // withholding agent line
  bool direccion_sucursal = false;               // also print the branch-address line
  std::string direccion_establecimiento;         // the branch address; empty: `direccion`
  std::string nombre_comercial;                  // printed under the name when it differs
  std::string titulo;
  std::string numero;
  std::string numero_autorizacion;
  std::string fecha_autorizacion;
  std::string ambiente;  // "PRODUCCIÓN" or "PRUEBAS", as printed
  std::string clave_acceso;
  double puntos_titulo = 13;
  double puntos_numero = 11;
  std::string logo_base64;  // settings' logo_negocio; empty: no logo
};

// Appends the header table. The logo, PNG or JPEG, keeps its proportions and
// fits a box 84 mm wide and 35 mm high inside its cell; one that does not
// decode leaves an 8-line gap. The barcode is drawn as vector bars that fit
// the cell and scan as the key.
void cabecera(Maqueta& m, const Cabecera& c);

// Settings the three documents read.
using Configuracion = std::map<std::string, std::string>;
// The setting `k`, or `def` when it is not there.
std::string valor(const Configuracion& c, const std::string& k, const std::string& def = "");

// The header of the accounting documents (purchase settlement, debit note,
// withholding) from the business settings; the document fields are the caller's.
Cabecera cabecera_contable(const Configuracion& config, bool obligado_contabilidad);
// Their three grey footer lines, ending with the environment.
std::vector<std::string> pie_contable(const std::string& ambiente);

// The tax-regime legend of `regimen` ("GENERAL", "RIMPE_EMPRENDEDOR",
// "RIMPE_POPULAR"); empty for any other value.
std::string leyenda_regimen(std::string_view regimen);

// The environment a document was issued in: the digit inside its 49-digit
// access key (position 24: "2" production), else the `ambiente` given.
std::string ambiente_de(std::string_view clave_acceso, std::string_view ambiente_digito);

// Loads LiberationSans from the fonts folder; fails with
// "Error cargando fuentes: " and the loader's message.
Result<std::shared_ptr<const pdf::Familia>> familia_ride();

}  // namespace pos::sri::ride

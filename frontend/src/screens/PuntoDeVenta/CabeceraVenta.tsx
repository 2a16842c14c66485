// The sale screen's header: its title and the customer of the sale, chosen
// (with their price list) or Consumidor Final, with the customer picker.
import SelectorCliente, { type ClienteElegido } from '../../components/SelectorCliente';

interface Props {
  cliente: ClienteElegido | null;
  selectorAbierto: boolean;
  setSelectorAbierto: (abierto: boolean) => void;
  // `repreciar` is false when the picker already priced the cart for the customer.
  onElegir: (c: ClienteElegido | null, repreciar?: boolean) => void;
}

export default function CabeceraVenta({ cliente, selectorAbierto, setSelectorAbierto, onElegir }: Props) {
  return (
    <header className="pv-cabecera">
      <h1>Punto de Venta</h1>
      <div className="pv-cabecera-cliente">
        <div className="pv-cliente-control">
          {cliente ? (
            <span className="pv-cliente-elegido" data-testid="cliente-elegido">
              <span className="pv-cliente-nombre">{cliente.nombre}</span>
              {cliente.lista_precio_nombre && <span className="pv-tag azul">{cliente.lista_precio_nombre}</span>}
              <button type="button" className="btn-x" aria-label="Quitar cliente" onClick={() => onElegir(null)}>
                ×
              </button>
            </span>
          ) : (
            <button type="button" className="btn btn-secundario pv-btn-cliente" onClick={() => setSelectorAbierto(!selectorAbierto)}>
              👤 Consumidor Final
            </button>
          )}
        </div>
        <SelectorCliente abierto={selectorAbierto && !cliente} setAbierto={setSelectorAbierto} onSeleccionar={(c, r) => onElegir(c, r)} />
      </div>
    </header>
  );
}

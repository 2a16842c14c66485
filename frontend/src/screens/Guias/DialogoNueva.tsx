// A new delivery note: the customer, the optional transport data and the
// lines. The note is created in transit: stock leaves only when the customer
// receives it.
import Dialogo from '../../components/Dialogo';
import { dinero } from '../../components/formato';
import Totales from '../../components/Totales';
import type { Transporte } from './formularioGuia';
import LineasGuia from './LineasGuia';
import { useNuevaGuia } from './useNuevaGuia';

export default function DialogoNueva({ onCerrar, onHecho }: { onCerrar: () => void; onHecho: () => void }) {
  const { f, cambiar, clientes, productos, choferes, placas, importes, agregar, crear, ocupada } = useNuevaGuia(onHecho);
  const { cliente, lineas } = f;
  const transporte = (cambio: Partial<Transporte>) => cambiar({ tipo: 'transporte', cambio });

  return (
    <Dialogo clase="vd-modal" botonCerrar titulo="🚚 Nueva Nota de Entrega" ancho={1100} onCerrar={onCerrar}>
      <p className="gs-nota">Despacho de mercadería al cliente. El stock NO se descuenta hasta que el cliente RECIBA (cambio de estado a Entregada).</p>
      <h4 className="vd-subtitulo">Cliente</h4>
      {cliente ? (
        <div className="gs-acciones">
          <strong>{cliente.nombre}</strong>
          <button type="button" className="btn btn-secundario btn-pequeno" onClick={() => cambiar({ tipo: 'cliente', cliente: null })}>
            Cambiar
          </button>
        </div>
      ) : (
        <>
          <input
            className="gs-input"
            autoFocus
            placeholder="Buscar por cédula, RUC, nombre..."
            value={f.textoCliente}
            onChange={(e) => cambiar({ tipo: 'textoCliente', texto: e.target.value })}
          />
          {clientes.map((c) => (
            <button key={c.id} type="button" className="btn btn-fantasma db-alerta-linea" onClick={() => cambiar({ tipo: 'cliente', cliente: c })}>
              {c.nombre} ({c.identificacion})
            </button>
          ))}
        </>
      )}
      <h4 className="vd-subtitulo">Datos del transporte (opcional)</h4>
      <div className="gs-rejilla">
        <label className="gs-campo">
          <span>Dirección destino</span>
          <input className="gs-input" value={f.transporte.destino} onChange={(e) => transporte({ destino: e.target.value })} />
        </label>
        <label className="gs-campo">
          <span>Placa</span>
          <input className="gs-input" list="guias-placas" value={f.transporte.placa} onChange={(e) => transporte({ placa: e.target.value.toUpperCase() })} />
        </label>
        <label className="gs-campo">
          <span>Chofer</span>
          <input className="gs-input" list="guias-choferes" value={f.transporte.chofer} onChange={(e) => transporte({ chofer: e.target.value })} />
        </label>
        <label className="gs-campo">
          <span>Transportista</span>
          <input className="gs-input" value={f.transporte.transportista} onChange={(e) => transporte({ transportista: e.target.value })} />
        </label>
        <datalist id="guias-placas">
          {placas.map((p) => (
            <option key={p} value={p} />
          ))}
        </datalist>
        <datalist id="guias-choferes">
          {choferes.map((p) => (
            <option key={p} value={p} />
          ))}
        </datalist>
      </div>
      <h4 className="vd-subtitulo">Ítems</h4>
      <input
        className="gs-input"
        placeholder="Buscar producto por código, nombre, barcode..."
        value={f.textoProducto}
        onChange={(e) => cambiar({ tipo: 'textoProducto', texto: e.target.value })}
      />
      {productos.map((p) => (
        <button key={p.id} type="button" className="btn btn-fantasma db-alerta-linea" onClick={() => agregar(p)}>
          {p.nombre} ({p.codigo}) Stock: {p.stock_actual}
        </button>
      ))}
      {lineas.length > 0 && <LineasGuia lineas={lineas} presentaciones={f.presentaciones} bases={importes.bases} cambiar={cambiar} />}
      <Totales
        filas={[
          ['Subtotal:', dinero(importes.subtotal)],
          ['IVA:', dinero(importes.iva)],
        ]}
        total={['Total:', dinero(importes.total)]}
      />
      <div className="modal-botones">
        <button type="button" className="btn btn-secundario" onClick={onCerrar}>
          Cancelar
        </button>
        <button type="button" className="btn btn-primario" disabled={ocupada || lineas.length === 0 || !cliente} onClick={() => void crear()}>
          {ocupada ? 'Guardando...' : 'Crear Nota de Entrega'}
        </button>
      </div>
    </Dialogo>
  );
}

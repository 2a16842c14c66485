// A note turned into a sale: paid in cash or by transfer, or on credit. A note
// not yet received takes its stock out when it is invoiced.
import { useState } from 'react';
import type { CuentaBancoGuardada } from '../../api/bancos';
import type { Venta } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import Dialogo from '../../components/Dialogo';
import { dinero } from '../../components/formato';
import { TablaProductos, useGuia } from './comunesGuias';

export default function DialogoConvertir({ guia, bancos, onCerrar, onHecho }: { guia: Venta; bancos: readonly CuentaBancoGuardada[]; onCerrar: () => void; onHecho: () => void }) {
  const datos = useGuia(guia.id!, 'Error al cargar guía: ', onCerrar);
  const { ejecutar, ocupada } = useComando();
  const [forma, setForma] = useState<'EFECTIVO' | 'TRANSFERENCIA'>('EFECTIVO');
  const [credito, setCredito] = useState(false);
  const [monto, setMonto] = useState('');
  const [banco, setBanco] = useState('');
  const [referencia, setReferencia] = useState('');
  if (!datos) return null;
  const total = datos.venta.total;

  const convertirla = async () => {
    const r = await ejecutar(
      'convertir_guia_a_venta',
      {
        guiaId: guia.id!,
        formaPago: forma,
        montoRecibido: forma === 'EFECTIVO' ? Number(monto) || 0 : total,
        esFiado: credito,
        ...(forma === 'TRANSFERENCIA' && banco ? { bancoId: Number(banco) } : {}),
        ...(forma === 'TRANSFERENCIA' && referencia ? { referenciaPago: referencia } : {}),
      },
      { exito: (v) => `Venta ${v.venta.numero} creada desde guía`, avisoError: 'Error al convertir: ' },
    );
    if (r.ok) onHecho();
  };

  return (
    <Dialogo clase="vd-modal" botonCerrar titulo={`Convertir Nota ${guia.numero} a Venta`} ancho={550} onCerrar={onCerrar}>
      <TablaProductos datos={datos} />
      <div className="gs-linea gs-negrita">
        <span>TOTAL:</span>
        <span>{dinero(total)}</span>
      </div>
      <h4 className="vd-subtitulo">Forma de Pago</h4>
      <div className="gs-acciones">
        <button type="button" className={`btn btn-pequeno ${forma === 'EFECTIVO' && !credito ? 'btn-primario' : 'btn-secundario'}`} onClick={() => (setForma('EFECTIVO'), setCredito(false))}>
          Efectivo
        </button>
        <button type="button" className={`btn btn-pequeno ${forma === 'TRANSFERENCIA' ? 'btn-primario' : 'btn-secundario'}`} onClick={() => (setForma('TRANSFERENCIA'), setCredito(false))}>
          Transferencia
        </button>
        <button type="button" className={`btn btn-pequeno ${credito ? 'btn-primario' : 'btn-secundario'}`} onClick={() => (setForma('EFECTIVO'), setCredito(true))}>
          Crédito
        </button>
      </div>
      {forma === 'EFECTIVO' && !credito && (
        <label className="gs-campo">
          <span>Monto recibido</span>
          <input className="gs-input" type="number" placeholder={dinero(total)} value={monto} onChange={(e) => setMonto(e.target.value)} />
        </label>
      )}
      {forma === 'TRANSFERENCIA' && (
        <>
          <label className="gs-campo">
            <span>Cuenta bancaria</span>
            <select className="gs-select" value={banco} onChange={(e) => setBanco(e.target.value)}>
              <option value="">Seleccionar...</option>
              {bancos.map((b) => (
                <option key={b.id} value={b.id ?? ''}>
                  {b.nombre} {b.numero_cuenta ? ` - ${b.numero_cuenta}` : ''}
                </option>
              ))}
            </select>
          </label>
          <label className="gs-campo">
            <span>Referencia</span>
            <input className="gs-input" placeholder="Nro. comprobante" value={referencia} onChange={(e) => setReferencia(e.target.value)} />
          </label>
        </>
      )}
      <div className="modal-botones">
        <button type="button" className="btn btn-secundario" onClick={onCerrar}>
          Cancelar
        </button>
        <button type="button" className="btn btn-primario" disabled={ocupada} onClick={() => void convertirla()}>
          {ocupada ? 'Convirtiendo...' : 'Convertir a Venta'}
        </button>
      </div>
    </Dialogo>
  );
}

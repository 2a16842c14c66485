// The payment dialogs of the sale screen: the details of a transfer (account,
// reference, voucher image) and a part of a mixed payment.
import { useState } from 'react';
import Dialogo from '../../components/Dialogo';
import type { ClienteElegido } from '../../components/SelectorCliente';
import { dinero } from './carrito';
import { prepararImagenComprobante } from './comprobante';
import { parteMixta } from './reglasPago';
import type { Pago } from './usePago';
import { etiquetaCodigo } from '../../components/formato';

interface Requisitos {
  requiereReferencia: boolean;
  requiereComprobante: boolean;
}

export function DialogoTransferencia({ pago: p, requiereReferencia, requiereComprobante, toastError }: { pago: Pago; toastError: (m: string) => void } & Requisitos) {
  const [imagenGrande, setImagenGrande] = useState<string | null>(null);
  const cerrar = () => p.setDialogoTransfer(false);
  const { cuentas, cuenta, comprobante } = p;
  return (
    <>
      <Dialogo clase="pv-dialogo" botonCerrar claseCuerpo="pv-dialogo-cuerpo" titulo="🏦 Detalles de transferencia" onCerrar={cerrar} botones={<button type="button" className="btn btn-primario" onClick={cerrar}>Listo</button>}>
        {cuentas.length === 0 ? (
          <div className="pv-caja-aviso">⚠ No hay cuentas bancarias registradas. Vaya a Configuración → Cuentas Bancarias para crear una.</div>
        ) : (
          <>
            <label className="campo">
              <span>Cuenta destino *</span>
              <select value={cuenta ?? ''} onChange={(e) => p.setCuenta(e.target.value ? Number(e.target.value) : null)}>
                <option value="">Seleccionar cuenta...</option>
                {cuentas.map((c) => (
                  <option key={c.id} value={c.id ?? undefined}>
                    {c.nombre}
                    {c.numero_cuenta ? ` - ${c.numero_cuenta}` : ''}
                  </option>
                ))}
              </select>
            </label>
            <label className="campo">
              <span>
                Nro. referencia {requiereReferencia && <b className="peligro">*</b>}
              </span>
              <input placeholder="000123456" value={p.referencia} onChange={(e) => p.setReferencia(e.target.value)} />
            </label>
            <label className="campo">
              <span>
                Comprobante {requiereComprobante && <b className="peligro">*</b>}
              </span>
              <input
                type="file"
                accept="image/*"
                onChange={async (e) => {
                  const f = e.target.files?.[0];
                  if (!f) return;
                  try {
                    p.setComprobante(await prepararImagenComprobante(f));
                  } catch {
                    toastError('No se pudo procesar la imagen');
                  }
                }}
              />
            </label>
            {comprobante && (
              <div className="pv-comprobante">
                <span className="exito">✓ Cargado</span>
                <button type="button" className="btn-x" onClick={() => p.setComprobante(null)}>
                  ×
                </button>
                <img src={comprobante} alt="Comprobante" style={{ maxHeight: 200 }} onClick={() => setImagenGrande(comprobante)} />
                <small>Haga clic para ampliar</small>
              </div>
            )}
          </>
        )}
      </Dialogo>
      {imagenGrande && (
        <div className="pv-imagen-grande" onClick={() => setImagenGrande(null)}>
          <img src={imagenGrande} alt="Comprobante" />
          <button type="button" className="btn btn-secundario">
            × Cerrar
          </button>
        </div>
      )}
    </>
  );
}

export function DialogoAgregarPago({
  pago: p,
  cliente,
  requiereReferencia,
  requiereComprobante,
  toastError,
}: { pago: Pago; cliente: ClienteElegido | null; toastError: (m: string) => void } & Requisitos) {
  const a = p.agregarPago;
  if (!a) return null;
  const cerrar = () => p.setAgregarPago(null);
  const clienteIdentificado = cliente !== null && cliente.id !== 1;
  const agregar = () => {
    const r = parteMixta(a, requiereReferencia, requiereComprobante);
    if (typeof r === 'string') return toastError(r);
    p.sumarPago(r);
    cerrar();
  };
  return (
    <Dialogo
      clase="pv-dialogo"
      botonCerrar
      claseCuerpo="pv-dialogo-cuerpo"
      titulo={`Agregar pago: ${etiquetaCodigo(a.forma)}`}
      onCerrar={cerrar}
      botones={
        <>
          <button type="button" className="btn btn-secundario" onClick={cerrar}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario" onClick={agregar}>
            Agregar pago
          </button>
        </>
      }
    >
      <p className="pv-texto-ayuda">
        Total venta: {dinero(p.totalMixto)} · Ya pagado: {dinero(p.sumaPagos)} · Falta: <span className="aviso">{dinero(p.restanteMixto)}</span>
      </p>
      <label className="campo">
        <span>Monto</span>
        <input
          type="number"
          step={0.01}
          min={0}
          autoFocus
          value={a.monto}
          onChange={(e) => p.setAgregarPago({ ...a, monto: e.target.value })}
          onKeyDown={(e) => {
            if (e.key === 'Enter') agregar();
          }}
        />
      </label>
      {a.forma === 'TRANSFER' && (
        <>
          <label className="campo">
            <span>Cuenta bancaria</span>
            <select value={a.cuenta ?? ''} onChange={(e) => p.setAgregarPago({ ...a, cuenta: e.target.value ? Number(e.target.value) : null })}>
              <option value="">Seleccione...</option>
              {p.cuentas
                .filter((c) => c.activa !== false)
                .map((c) => (
                  <option key={c.id} value={c.id ?? undefined}>
                    {c.nombre}
                    {c.tipo_cuenta ? ` (${c.tipo_cuenta})` : ''}
                  </option>
                ))}
            </select>
          </label>
          <label className="campo">
            <span>Referencia {requiereReferencia && '*'}</span>
            <input placeholder="Nro. comprobante / referencia" value={a.referencia} onChange={(e) => p.setAgregarPago({ ...a, referencia: e.target.value })} />
          </label>
        </>
      )}
      {a.forma === 'CREDITO' && (
        <div className="pv-caja-aviso">
          {!clienteIdentificado ? (
            <div>⚠ Debe seleccionar un cliente identificado primero</div>
          ) : !cliente.permite_credito ? (
            <div>⚠ El cliente {cliente.nombre} no tiene crédito habilitado en su ficha</div>
          ) : (
            <>Se creará cuenta por cobrar a {cliente.nombre} por este monto.</>
          )}
        </div>
      )}
    </Dialogo>
  );
}

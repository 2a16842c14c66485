// Invoicing a delivery note: its lines (quantities editable while it is not
// yet delivered, prices and discounts always), the payment, and the
// conversion into a charged sale.
import { useState } from 'react';
import type { CuentaBancoGuardada } from '../../api/bancos';
import type { ConvertirGuiaAVentaArgs, VentaCompleta } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import Dialogo from '../../components/Dialogo';
import { useToast } from '../../components/Toast';
import { dinero, importesDocumento, leerDecimal, round2 } from './carrito';

interface LineaEditable {
  producto_id: number;
  nombre: string;
  cantidad: string;
  precio_unitario: string;
  descuento: string;
  iva_porcentaje: number;
}

export default function FacturarNota({
  nota,
  cuentas,
  onCerrar,
  onHecho,
}: {
  nota: VentaCompleta;
  cuentas: CuentaBancoGuardada[];
  onCerrar: () => void;
  onHecho: () => void;
}) {
  const { toastError } = useToast();
  const { ejecutar, ocupada: ocupado } = useComando();
  const pendiente = (nota.venta.estado || 'PENDIENTE') === 'PENDIENTE';
  const [lineas, setLineas] = useState<LineaEditable[]>(() =>
    nota.detalles
      .filter((d) => d.producto_id != null)
      .map((d) => ({
        producto_id: d.producto_id as number,
        nombre: d.nombre_producto || `#${d.producto_id}`,
        cantidad: String(d.cantidad ?? 0),
        precio_unitario: String(d.precio_unitario ?? 0),
        descuento: String(d.descuento ?? 0),
        iva_porcentaje: d.iva_porcentaje ?? 0,
      })),
  );
  const [metodo, setMetodo] = useState<'EFECTIVO' | 'TRANSFERENCIA'>('EFECTIVO');
  const [credito, setCredito] = useState(false);
  const [monto, setMonto] = useState('');
  const [cuenta, setCuenta] = useState<number | null>(null);
  const [referencia, setReferencia] = useState('');

  // The lines' total as the sale will register it: each rate's VAT on its base.
  const sub = (l: LineaEditable) => round2(leerDecimal(l.cantidad) * leerDecimal(l.precio_unitario) - leerDecimal(l.descuento));
  const total =
    importesDocumento(
      lineas.map((l) => ({
        cantidad: leerDecimal(l.cantidad),
        precio_unitario: leerDecimal(l.precio_unitario),
        descuento: leerDecimal(l.descuento),
        iva_porcentaje: l.iva_porcentaje,
        incluido: false,
      })),
      0,
    ).total / 100;

  const confirmar = async () => {
    if (metodo === 'TRANSFERENCIA' && cuenta === null) {
      toastError('Seleccione cuenta bancaria');
      return;
    }
    const detalles = nota.detalles.filter((d) => d.producto_id != null);
    const cambio = detalles.some((d, i) => {
      const l = lineas[i];
      if (!l) return true;
      return (
        Math.abs((d.precio_unitario ?? 0) - leerDecimal(l.precio_unitario)) > 0.001 ||
        Math.abs((d.descuento ?? 0) - leerDecimal(l.descuento)) > 0.001 ||
        (pendiente && Math.abs((d.cantidad ?? 0) - leerDecimal(l.cantidad)) > 0.0001)
      );
    });
    const m = leerDecimal(monto);
    const args: ConvertirGuiaAVentaArgs = {
      guiaId: nota.venta.id as number, // a stored delivery note always has its id
      formaPago: metodo === 'TRANSFERENCIA' ? 'TRANSFER' : 'EFECTIVO',
      montoRecibido: metodo === 'EFECTIVO' && !credito && m !== 0 ? m : total,
      esFiado: credito,
    };
    if (cuenta !== null) args.bancoId = cuenta;
    if (referencia.trim()) args.referenciaPago = referencia.trim();
    if (cambio)
      args.itemsOverride = lineas.map((l) => ({
        producto_id: l.producto_id,
        precio_unitario: leerDecimal(l.precio_unitario),
        descuento: leerDecimal(l.descuento),
        ...(pendiente ? { cantidad: leerDecimal(l.cantidad) } : {}),
      }));
    const r = await ejecutar('convertir_guia_a_venta', args, { avisoError: 'Error al convertir: ', exito: (v) => `Nota convertida a venta ${v.venta.numero}` });
    if (r.ok) onHecho();
  };

  const editar = (i: number, k: keyof LineaEditable, v: string) => setLineas(lineas.map((l, j) => (j === i ? { ...l, [k]: v } : l)));

  return (
    <Dialogo
      botonCerrar
      claseCuerpo="pv-dialogo-cuerpo"
      titulo={`Facturar Nota ${nota.venta.numero}`}
      onCerrar={onCerrar}
      clase="pv-dialogo pv-dialogo-ancho"
      botones={
        <button type="button" className="btn btn-primario" disabled={ocupado} onClick={() => void confirmar()}>
          {ocupado ? 'Convirtiendo...' : '💰 Confirmar y Facturar'}
        </button>
      }
    >
      <div className="pv-caja-info">
        ℹ Si la nota ya fue recibida, el stock no se descuenta de nuevo; si aún no, se descuenta al facturar. Esto registra el cobro y marca la nota como FACTURADA.
      </div>
      <p>Cliente: {nota.cliente_nombre || 'Consumidor Final'}</p>
      <div className={pendiente ? 'pv-caja-aviso' : 'pv-caja-exito'}>
        {pendiente
          ? '🟡 Nota PENDIENTE — puede editar cantidad, precio y descuento. El stock se ajustará.'
          : '🟢 Nota ya ENTREGADA — solo puede editar precio y descuento (cantidad fija porque ya fue entregada al cliente).'}
      </div>
      <div className="pv-etiqueta">Productos (haga clic en un valor para editarlo)</div>
      <table className="pv-tabla">
        <thead>
          <tr>
            <th>Producto</th>
            <th>Cant.</th>
            <th>P.Unit</th>
            <th>Desc.</th>
            <th>Subtotal</th>
          </tr>
        </thead>
        <tbody>
          {lineas.map((l, i) => (
            <tr key={i}>
              <td>{l.nombre}</td>
              <td>
                <input type="number" step={0.01} min={0.01} readOnly={!pendiente} value={l.cantidad} onChange={(e) => editar(i, 'cantidad', e.target.value)} />
              </td>
              <td>
                <input type="number" step={0.01} min={0} value={l.precio_unitario} onChange={(e) => editar(i, 'precio_unitario', e.target.value)} />
              </td>
              <td>
                <input type="number" step={0.01} min={0} value={l.descuento} onChange={(e) => editar(i, 'descuento', e.target.value)} />
              </td>
              <td>{dinero(sub(l))}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <div className="pv-total-linea">
        TOTAL: <b>{dinero(total)}</b>
      </div>
      <div className="pv-etiqueta">Forma de Pago</div>
      <div className="pv-segmentado">
        <button type="button" className={metodo === 'EFECTIVO' && !credito ? 'activo' : ''} onClick={() => (setMetodo('EFECTIVO'), setCredito(false))}>
          Efectivo
        </button>
        <button type="button" className={metodo === 'TRANSFERENCIA' ? 'activo' : ''} onClick={() => (setMetodo('TRANSFERENCIA'), setCredito(false))}>
          Transferencia
        </button>
        <button type="button" className={credito ? 'activo' : ''} onClick={() => (setMetodo('EFECTIVO'), setCredito(true))}>
          Crédito
        </button>
      </div>
      {metodo === 'EFECTIVO' && !credito && (
        <label className="campo">
          <span>Monto recibido (vacío = exacto)</span>
          <input value={monto} placeholder={dinero(nota.venta.total)} onChange={(e) => setMonto(e.target.value)} />
        </label>
      )}
      {metodo === 'TRANSFERENCIA' && (
        <>
          <label className="campo">
            <span>Cuenta bancaria *</span>
            <select value={cuenta ?? ''} onChange={(e) => setCuenta(e.target.value ? Number(e.target.value) : null)}>
              <option value="">Seleccionar...</option>
              {cuentas
                .filter((c) => c.activa === true)
                .map((c) => (
                  <option key={c.id} value={c.id}>
                    {c.nombre}
                    {c.numero_cuenta ? ` - ${c.numero_cuenta}` : ''}
                  </option>
                ))}
            </select>
          </label>
          <label className="campo">
            <span>Referencia</span>
            <input value={referencia} placeholder="Nro. comprobante" onChange={(e) => setReferencia(e.target.value)} />
          </label>
        </>
      )}
      {credito && <div className="pv-caja-aviso">Se creará cuenta por cobrar al cliente por este monto.</div>}
    </Dialogo>
  );
}

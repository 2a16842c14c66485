// The withholdings a customer applied to one of our invoices: the list, the
// figures of what is left to collect and the form of a new one.
import { useState } from 'react';
import type { RetencionRecibida } from '../../api/comandos.gen';
import { useSesion } from '../../app/sesion';
import { useComando } from '../../api/useComando';
import Dialogo from '../../components/Dialogo';
import { dinero, fechaDia, fechaLocalISO, redondearCentavos } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';

type Tipo = 'IVA' | 'RENTA';

const CODIGOS: Record<Tipo, [string, string, number][]> = {
  IVA: [
    ['721', '10% Bienes', 10],
    ['723', '20% Servicios prestados', 20],
    ['725', '30% Bienes', 30],
    ['727', '70% Servicios', 70],
    ['729', '100% Honorarios profesionales', 100],
    ['731', '100% Arriendo de inmuebles personas naturales', 100],
  ],
  RENTA: [
    ['303', '10% Honorarios profesionales', 10],
    ['304', '8% Servicios donde predomina el intelecto', 8],
    ['307', '8% Servicios predomina mano de obra', 8],
    ['308', '1.75% Servicios entre sociedades', 1.75],
    ['309', '2% Otros servicios', 2],
    ['312', '1% Compra de bienes', 1],
    ['320', '1% Transporte privado de pasajeros', 1],
    ['322', '1% Por arrendamiento mercantil', 1],
    ['327', '1.75% Compra de bienes inmuebles', 1.75],
    ['332', 'Otros / Tarifa variable', 0],
  ],
};

// base × percentage / 100, to two decimals (halves upward).
export function valorRetencion(base: string, porcentaje: string): number {
  const b = Number(base) || 0;
  const p = Number(porcentaje) || 0;
  return redondearCentavos((b * p) / 100);
}

export default function ModalRetenciones(props: {
  ventaId: number;
  numero: string;
  total: number;
  subtotal: number;
  iva: number;
  cobrado: number;
  onCerrar: () => void;
  onCambio: () => void;
}) {
  const { ventaId, numero, total, subtotal, iva, cobrado, onCerrar, onCambio } = props;
  const { toastError } = useToast();
  const { confirmar, dialogo } = useDialogos();
  // Who may not record or remove a withholding still sees them and the balance.
  const { puede } = useSesion();
  const puedeRegistrar = puede('registrar_retencion');
  const puedeEliminar = puede('eliminar_retencion');
  const [tipo, setTipo] = useState<Tipo>('IVA');
  const [codigo, setCodigo] = useState('');
  const [base, setBase] = useState(iva.toFixed(2));
  const [porcentaje, setPorcentaje] = useState('');
  const [comprobante, setComprobante] = useState('');
  const [fecha, setFecha] = useState(fechaLocalISO());
  const [observacion, setObservacion] = useState('');

  // The list as stored; a failed read shows it empty and says why.
  const carga = useComando('listar_retenciones_venta', { ventaId }, { avisoError: 'Error cargando retenciones: ' });
  const lista = carga.datos ?? (carga.error !== null ? [] : null);

  const retenido = (lista ?? []).reduce((s, r) => s + Number(r.valor || 0), 0);
  const saldo = Math.max(0, total - cobrado - retenido);
  const cancelada = saldo <= 0.001 && cobrado + retenido >= total - 0.001;
  const valor = valorRetencion(base, porcentaje);

  const elegirTipo = (t: Tipo) => {
    setTipo(t);
    setCodigo('');
    setPorcentaje('');
    setBase((t === 'RENTA' ? subtotal : iva).toFixed(2));
  };
  const elegirCodigo = (c: string) => {
    setCodigo(c);
    const p = CODIGOS[tipo].find(([k]) => k === c)?.[2] ?? 0;
    if (p > 0) setPorcentaje(String(p));
  };

  const registrar = async () => {
    const b = Number(base) || 0;
    const p = Number(porcentaje) || 0;
    if (!codigo) return toastError('Seleccione el código SRI');
    if (b <= 0) return toastError('La base imponible debe ser mayor a 0');
    if (p <= 0) return toastError('El porcentaje debe ser mayor a 0');
    if (valor <= 0) return toastError('El valor debe ser mayor a 0');
    if (!comprobante.trim()) return toastError('Ingrese el número del comprobante de retención');
    if (!fecha) return toastError('Ingrese la fecha de emisión');
    const r = await carga.ejecutar(
      'registrar_retencion',
      {
        ventaId,
        tipo,
        codigoSri: codigo,
        baseImponible: b,
        porcentaje: p,
        valor,
        numeroComprobante: comprobante.trim(),
        fechaEmision: fecha,
        observacion: observacion.trim() || null,
      },
      { exito: `Retención de ${dinero(valor)} registrada` },
    );
    if (!r.ok) return;
    setCodigo('');
    setPorcentaje('');
    setBase('');
    setComprobante('');
    setObservacion('');
    onCambio();
  };

  const eliminar = async (r: RetencionRecibida) => {
    if (!(await confirmar({ titulo: 'Eliminar retención', mensaje: `¿Eliminar retención ${r.tipo} de ${dinero(r.valor)} (comp. ${r.numero_comprobante})?`, peligro: true })))
      return;
    const hecho = await carga.ejecutar('eliminar_retencion', { retencionId: r.id ?? 0 }, { exito: 'Retención eliminada' });
    if (hecho.ok) onCambio();
  };

  return (
    <Dialogo
      titulo={<>📋 Retenciones recibidas — Factura {numero}</>}
      etiqueta="Retenciones recibidas"
      onCerrar={onCerrar}
      botonCerrar
      clase="vd-modal"
      ancho={720}
      estilo={{ maxHeight: '90vh' }}
    >
      <div className="vd-tarjetas">
        <div className="vd-tarjeta">
          <div className="gs-nota">Total factura</div>
          <div className="gs-negrita">{dinero(total)}</div>
        </div>
        <div className="vd-tarjeta">
          <div className="gs-nota">Cobrado</div>
          <div className="gs-negrita gs-exito">{dinero(cobrado)}</div>
        </div>
        <div className="vd-tarjeta">
          <div className="gs-nota">Retenido</div>
          <div className="gs-negrita gs-advertencia">{dinero(retenido)}</div>
        </div>
        <div className="vd-tarjeta">
          <div className="gs-nota">Saldo pendiente</div>
          {cancelada ? <div className="gs-negrita gs-exito">✓ CANCELADA</div> : <div className={`gs-negrita ${saldo > 0 ? 'gs-peligro' : ''}`}>{dinero(saldo)}</div>}
        </div>
      </div>
      {lista === null ? (
        <p className="gs-secundario">Cargando...</p>
      ) : lista.length === 0 ? (
        <p className="gs-secundario">Sin retenciones registradas todavía.</p>
      ) : (
        <>
          <h4 className="vd-subtitulo">Retenciones aplicadas</h4>
          <table className="gs-tabla">
            <thead>
              <tr>
                <th>Tipo</th>
                <th>Código</th>
                <th className="num">Base</th>
                <th className="num">%</th>
                <th className="num">Valor</th>
                <th>Comp.</th>
                <th>Fecha</th>
                {puedeEliminar && <th />}
              </tr>
            </thead>
            <tbody>
              {lista.map((r) => (
                <tr key={r.id}>
                  <td>
                    <span className={`gs-insignia ${r.tipo === 'RENTA' ? 'azul' : 'ambar'}`}>{r.tipo}</span>
                  </td>
                  <td>
                    <code>{r.codigo_sri}</code>
                  </td>
                  <td className="num">{dinero(r.base_imponible)}</td>
                  <td className="num">{r.porcentaje}%</td>
                  <td className="num gs-negrita">{dinero(r.valor)}</td>
                  <td>{r.numero_comprobante}</td>
                  <td>{fechaDia(r.fecha_emision)}</td>
                  {puedeEliminar && (
                    <td>
                      <button type="button" className="btn btn-fantasma btn-pequeno" title="Eliminar retención" onClick={() => void eliminar(r)}>
                        🗑
                      </button>
                    </td>
                  )}
                </tr>
              ))}
            </tbody>
          </table>
        </>
      )}
      {puedeRegistrar && (
        <div className="gs-seccion vd-bloque">
          <h4>➕ Registrar nueva retención</h4>
          <div className="gs-acciones">
            <button type="button" className={`btn btn-pequeno ${tipo === 'IVA' ? 'btn-primario' : 'btn-secundario'}`} onClick={() => elegirTipo('IVA')}>
              Retención de IVA (Tabla 21)
            </button>
            <button type="button" className={`btn btn-pequeno ${tipo === 'RENTA' ? 'btn-primario' : 'btn-secundario'}`} onClick={() => elegirTipo('RENTA')}>
              Retención de Renta (Tabla 304)
            </button>
          </div>
          <div className="gs-rejilla">
            <label className="gs-campo">
              <span>Código SRI *</span>
              <select className="gs-select" value={codigo} onChange={(e) => elegirCodigo(e.target.value)}>
                <option value="">— Seleccione código —</option>
                {CODIGOS[tipo].map(([c, d, p]) => (
                  <option key={c} value={c}>
                    {c} · {d} {p > 0 ? `(${p}%)` : '(% variable)'}
                  </option>
                ))}
              </select>
            </label>
            <label className="gs-campo">
              <span>Base imponible *</span>
              <input className="gs-input" type="number" step={0.01} min={0} value={base} onChange={(e) => setBase(e.target.value)} />
              <span className="gs-nota">{tipo === 'RENTA' ? `Subtotal: ${dinero(subtotal)}` : `IVA: ${dinero(iva)}`}</span>
            </label>
            <label className="gs-campo">
              <span>Porcentaje *</span>
              <input className="gs-input" type="number" step={0.01} min={0} max={100} value={porcentaje} onChange={(e) => setPorcentaje(e.target.value)} />
            </label>
            <label className="gs-campo">
              <span>Valor (auto)</span>
              <input className="gs-input" readOnly value={valor.toFixed(2)} />
            </label>
            <label className="gs-campo">
              <span>N° Comprobante *</span>
              <input className="gs-input" placeholder="001-001-000000123" value={comprobante} onChange={(e) => setComprobante(e.target.value)} />
            </label>
            <label className="gs-campo">
              <span>Fecha emisión *</span>
              <input className="gs-input" type="date" value={fecha} onChange={(e) => setFecha(e.target.value)} />
            </label>
            <label className="gs-campo">
              <span>Observación (opcional)</span>
              <input className="gs-input" placeholder="..." value={observacion} onChange={(e) => setObservacion(e.target.value)} />
            </label>
          </div>
          <button type="button" className="btn btn-primario" onClick={() => void registrar()}>
            💾 Registrar retención
          </button>
        </div>
      )}
      {dialogo}
    </Dialogo>
  );
}

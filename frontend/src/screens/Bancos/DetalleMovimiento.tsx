// The detail a bank movement opens into: the blocks of its type, the
// verification of a sale's transfer (offered only where the back end lists it
// for the movement and the user) and its voucher picture.
import type { ReactNode } from 'react';
import type { DetalleMovimientoBancario, MovimientoBancario } from '../../api/comandos.gen';
import { dinero } from '../../components/formato';
import { ESTADOS } from './reglasBancos';

function texto(v: unknown): string {
  return v === null || v === undefined ? '' : String(v);
}

// A "label: value" line, left out when the value is empty.
function Linea({ etiqueta, valor }: { etiqueta: string; valor: unknown }) {
  const t = texto(valor);
  if (!t) return null;
  return (
    <div className="mb-linea">
      <span className="mb-etiqueta">{etiqueta}:</span> <span>{t}</span>
    </div>
  );
}

const monto = (v: unknown) => (v === null || v === undefined || v === '' ? '' : dinero(Number(v)));

function Bloque({ titulo, children }: { titulo: string; children: ReactNode }) {
  return (
    <div className="mb-bloque">
      <div className="mb-bloque-titulo">{titulo}</div>
      {children}
    </div>
  );
}

type Detalle = DetalleMovimientoBancario;

// A line of a detail block: its label and the value it shows of the detail.
type Campo = readonly [etiqueta: string, valor: (d: Detalle) => unknown];
const campo = (etiqueta: string, clave: keyof Detalle): Campo => [etiqueta, (d) => d[clave]];
const importe = (etiqueta: string, clave: keyof Detalle): Campo => [etiqueta, (d) => monto(d[clave])];

function Lineas({ d, campos }: { d: Detalle; campos: readonly Campo[] }) {
  return (
    <>
      {campos.map(([etiqueta, valor]) => (
        <Linea key={etiqueta} etiqueta={etiqueta} valor={valor(d)} />
      ))}
    </>
  );
}

const CAMPOS_VENTA: readonly Campo[] = [
  campo('Número', 'numero'),
  campo('Fecha', 'fecha'),
  campo('Documento', 'tipo_documento'),
  campo('Cajero', 'usuario'),
  importe('Total', 'total'),
  campo('Forma pago', 'forma_pago'),
  campo('Banco', 'banco_nombre'),
  campo('Referencia', 'referencia_pago'),
  campo('Estado SRI', 'estado_sri'),
];
const CAMPOS_CLIENTE: readonly Campo[] = [
  campo('Nombre', 'cliente_nombre'),
  campo('Cédula/RUC', 'cliente_cedula'),
  campo('Teléfono', 'cliente_telefono'),
  campo('Email', 'cliente_email'),
];

// The one block of every other type of movement: its title and lines, and
// what follows the lines.
const CAMPOS_PAGO_VENTA: readonly Campo[] = [
  campo('Venta Nº', 'venta_numero'),
  importe('Total venta', 'venta_total'),
  importe('Monto este pago', 'monto'),
  campo('Cliente', 'cliente_nombre'),
  campo('Cajero', 'cajero'),
  campo('Banco', 'banco_nombre'),
  campo('Referencia', 'referencia'),
];
const BLOQUES: Record<string, { titulo: string; campos: readonly Campo[]; pie?: (d: Detalle) => ReactNode }> = {
  PAGO_VENTA: { titulo: 'PARTE POR TRANSFERENCIA DE UNA VENTA MIXTA', campos: CAMPOS_PAGO_VENTA },
  ANULACION_PAGO_VENTA: { titulo: 'ANULACIÓN DE LA PARTE POR TRANSFERENCIA DE UNA VENTA MIXTA', campos: CAMPOS_PAGO_VENTA },
  RETIRO_CAJA: {
    titulo: 'RETIRO DE CAJA',
    campos: [
      ['Caja Nº', (d) => (d.caja_id != null ? `#${texto(d.caja_id)}` : '')],
      campo('Fecha', 'fecha'),
      importe('Monto', 'monto'),
      campo('Usuario', 'usuario'),
      campo('Banco destino', 'banco_nombre'),
      campo('Referencia', 'referencia'),
      campo('Estado', 'estado'),
    ],
    pie: (d) => texto(d.motivo) && <div className="mb-linea">Motivo: {texto(d.motivo)}</div>,
  },
  PAGO_PROVEEDOR: {
    titulo: 'PAGO A PROVEEDOR',
    campos: [
      campo('Proveedor', 'proveedor_nombre'),
      campo('RUC', 'proveedor_ruc'),
      campo('Teléfono', 'proveedor_telefono'),
      campo('Factura Nº', 'factura_numero'),
      campo('Fecha factura', 'fecha_factura'),
      importe('Total factura', 'factura_total'),
      importe('Monto pagado', 'monto'),
      campo('Fecha pago', 'fecha'),
      campo('Forma pago', 'forma_pago'),
      campo('Banco origen', 'banco_nombre'),
      campo('Nº comprobante', 'numero_comprobante'),
    ],
  },
  COBRO_CREDITO: {
    titulo: 'COBRO DE CRÉDITO',
    campos: [
      campo('Cliente', 'cliente_nombre'),
      campo('Cédula/RUC', 'cliente_cedula'),
      campo('Teléfono', 'cliente_telefono'),
      campo('Venta original', 'venta_numero'),
      importe('Crédito total', 'credito_total'),
      importe('Saldo restante', 'credito_saldo'),
      importe('Monto cobrado', 'monto'),
      campo('Fecha cobro', 'fecha'),
      campo('Forma pago', 'forma_pago'),
      campo('Banco', 'banco_nombre'),
      campo('Nº comprobante', 'numero_comprobante'),
      campo('Observación', 'observacion'),
    ],
  },
};

// A sale: the sale and its customer side by side, then its lines.
function DetalleVenta({ d }: { d: Detalle }) {
  const items = d.items ?? [];
  return (
    <>
      <div className="mb-columnas">
        <Bloque titulo="VENTA">
          <Lineas d={d} campos={CAMPOS_VENTA} />
        </Bloque>
        <Bloque titulo="CLIENTE">
          <Lineas d={d} campos={CAMPOS_CLIENTE} />
          {texto(d.observacion) && (
            <>
              <div className="mb-bloque-titulo mb-espacio">OBSERVACIÓN</div>
              <div>{texto(d.observacion)}</div>
            </>
          )}
        </Bloque>
      </div>
      {items.length > 0 && (
        <Bloque titulo={`ÍTEMS (${items.length})`}>
          <table className="gs-tabla mb-items">
            <thead>
              <tr>
                <th>Producto</th>
                <th className="num">Cant.</th>
                <th className="num">P.Unit.</th>
                <th className="num">Subtotal</th>
              </tr>
            </thead>
            <tbody>
              {items.map((it, i) => (
                <tr key={i}>
                  <td>{texto(it.nombre)}</td>
                  <td className="num">{texto(it.cantidad)}</td>
                  <td className="num">{dinero(Number(it.precio_unitario))}</td>
                  <td className="num">{dinero(Number(it.subtotal))}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </Bloque>
      )}
    </>
  );
}

function Comprobante({ src, onVer }: { src: string; onVer: (src: string) => void }) {
  return (
    <div className="mb-comprobante">
      <div className="mb-bloque-titulo">📎 Comprobante:</div>
      <img className="mb-miniatura" src={src} alt="Comprobante" onClick={() => onVer(src)} />
      <div className="mb-comprobante-botones">
        <button type="button" className="btn btn-secundario gs-chico" onClick={() => onVer(src)}>
          🔍 Ver completo
        </button>
        <a className="btn btn-secundario gs-chico" href={src} download="comprobante.png">
          ⬇ Descargar
        </a>
      </div>
    </div>
  );
}

function Verificacion({ m, d, onVerificar }: { m: MovimientoBancario; d: Detalle; onVerificar: (aprobar: boolean) => void }) {
  const e = texto(d.pago_estado);
  if (!e || e === 'NO_APLICA') return null;
  const est = ESTADOS[e];
  return (
    <div className="mb-bloque mb-verificacion">
      <div className="mb-bloque-titulo">VERIFICACIÓN DE TRANSFERENCIA</div>
      <div>
        Estado: <span className={`gs-insignia ${est?.clase ?? ''}`}>{est?.etiqueta ?? e}</span>
      </div>
      {texto(d.verificador_nombre) && (
        <div className="gs-secundario">
          {e === 'RECHAZADO' ? 'Rechazada' : 'Verificada'} por {texto(d.verificador_nombre)} el {texto(d.fecha_verificacion)}
        </div>
      )}
      {texto(d.motivo_verificacion) && <div className="gs-secundario">Motivo: {texto(d.motivo_verificacion)}</div>}
      {(m.acciones?.verificar || m.acciones?.rechazar) && (
        <div className="mb-comprobante-botones">
          {m.acciones.verificar && (
            <button type="button" className="btn btn-exito gs-chico" onClick={() => onVerificar(true)}>
              ✓ Verificar
            </button>
          )}
          {m.acciones.rechazar && (
            <button type="button" className="btn btn-borde-peligro gs-chico" onClick={() => onVerificar(false)}>
              ✗ Rechazar
            </button>
          )}
        </div>
      )}
    </div>
  );
}

// Only a sale's transfers carry a verification state, and a supplier
// payment no voucher: the detail of any other type holds them as null, and
// neither part shows. The voucher shows once its picture has come.
export default function DetalleMovimiento(props: {
  m: MovimientoBancario;
  d: Detalle;
  comprobante: string | null | undefined;
  onVerImagen: (src: string) => void;
  onVerificar: (aprobar: boolean) => void;
}) {
  const { m, d, comprobante, onVerImagen, onVerificar } = props;
  const bloque = BLOQUES[m.tipo];
  // A sale and the void of a sale show the sale itself.
  const venta = m.tipo === 'VENTA' || m.tipo === 'ANULACION_VENTA';
  if (!venta && !bloque) return <div>Tipo no soportado: {m.tipo}</div>;
  return (
    <>
      {bloque ? (
        <Bloque titulo={bloque.titulo}>
          <Lineas d={d} campos={bloque.campos} />
          {bloque.pie?.(d)}
        </Bloque>
      ) : (
        <DetalleVenta d={d} />
      )}
      <Verificacion m={m} d={d} onVerificar={onVerificar} />
      {d.tiene_comprobante && comprobante ? <Comprobante src={comprobante} onVer={onVerImagen} /> : null}
    </>
  );
}

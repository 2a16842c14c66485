// The ticket printer, the paper width, when tickets print by themselves, and
// the kitchen and bar printers of the restaurant.
import { ChefHat, Printer, RefreshCw } from 'lucide-react';
import { useComando } from '../../api/useComando';
import Interruptor from '../../components/Interruptor';
import Tarjeta from '../../components/Tarjeta';
import { encendido, useGuardarYa, type PropsTarjeta } from './comun';

// Columns of text a ticket line holds: 58 mm rolls take 32, 80 mm rolls 42 or 48.
const ANCHOS = [
  { valor: '32', texto: '58 mm (32 columnas)' },
  { valor: '42', texto: '80 mm (42 columnas, estándar)' },
  { valor: '48', texto: '80 mm (48 columnas, letra pequeña)' },
];

// The printer names offered, with a stored name the last search did not find
// kept selectable.
function opcionesImpresora(impresoras: string[], guardada: string) {
  const lista = impresoras.filter((n) => n !== '').map((n) => ({ valor: n, texto: n }));
  if (guardada !== '' && !impresoras.includes(guardada)) lista.push({ valor: guardada, texto: `${guardada} (no detectada)` });
  return lista;
}

export interface PropsImpresora extends PropsTarjeta {
  impresoras: string[];
  onImpresoras: (l: string[]) => void;
  guardando: boolean;
  onGuardar: () => void;
}

export function TarjetaImpresora(props: PropsImpresora) {
  const { aj, impresoras, onImpresoras, guardando, onGuardar } = props;
  const { ejecutar, ocupada: buscando } = useComando();
  const impresora = aj.valor('impresora');
  const opciones = opcionesImpresora(impresoras, impresora);
  const ancho = aj.valor('ticket_ancho_columnas', '42');
  const anchos = ANCHOS.some((a) => a.valor === ancho) ? ANCHOS : [...ANCHOS, { valor: ancho, texto: `${ancho} columnas` }];

  // The printers are this terminal's own, even on a till that is a server's client.
  const refrescar = async () => {
    const r = await ejecutar('refrescar_impresoras', {}, { local: true, exito: 'Impresoras actualizadas' });
    if (r.ok) onImpresoras(r.datos);
  };

  const sw = (clave: string, salvoCero = false) => ({
    activo: encendido(aj.valor(clave), salvoCero),
    onCambio: (v: boolean) => aj.editar(clave, v ? '1' : '0'),
  });

  return (
    <Tarjeta
      id="cfg-impresora"
      icono={<Printer size={18} />}
      titulo="Impresora de Tickets"
      intro="Impresora térmica del punto de venta."
    >
      <div className="cfg-rejilla">
        <div className="cfg-campo">
          <label htmlFor="cfg-impresora-ticket">Impresora</label>
          <div className="cfg-con-boton">
            <select id="cfg-impresora-ticket" value={impresora} onChange={(e) => aj.editar('impresora', e.target.value)}>
              <option value="">-- Seleccionar impresora --</option>
              {opciones.map((o) => (
                <option key={o.valor} value={o.valor}>
                  {o.texto}
                </option>
              ))}
            </select>
            <button
              type="button"
              className="btn btn-secundario"
              disabled={buscando}
              onClick={() => void refrescar()}
              title="Buscar impresoras instaladas"
            >
              {buscando ? '...' : (
                <>
                  <RefreshCw size={15} /> Refrescar
                </>
              )}
            </button>
          </div>
          {impresoras.filter((n) => n !== '').length === 0 && (
            <small className="cfg-aviso" data-testid="sin-impresoras">
              No se encontraron impresoras instaladas en este equipo. Instale la impresora y pulse «Refrescar».
            </small>
          )}
        </div>
        <label className="cfg-campo">
          <span>Ancho del papel</span>
          <select value={ancho} onChange={(e) => aj.editar('ticket_ancho_columnas', e.target.value)}>
            {anchos.map((a) => (
              <option key={a.valor} value={a.valor}>
                {a.texto}
              </option>
            ))}
          </select>
        </label>
      </div>

      <div className="cfg-caja">
        <strong className="cfg-caja-titulo">Cuando imprimir automáticamente:</strong>
        <Interruptor
          etiqueta="Imprimir al registrar la venta"
          descripcion="Imprime apenas se cobra, antes e independientemente del SRI: notas de venta, borradores y facturas."
          {...sw('auto_imprimir')}
        />
        {encendido(aj.valor('sri_modulo_activo')) && (
          <Interruptor etiqueta="Imprimir (o re-imprimir) al autorizar en SRI" {...sw('auto_imprimir_sri')} />
        )}
        <p className="cfg-ayuda">
          💡 Si las facturas se autorizan automáticamente, imprima solo al autorizar; si no, al registrar la venta.
        </p>
      </div>
      <Interruptor
        etiqueta="Generar ticket como PDF (abrir en visor del sistema)"
        descripcion="Usar cuando la impresora térmica no está disponible"
        {...sw('ticket_usar_pdf')}
      />
      <Interruptor
        etiqueta="Abrir cajón de dinero al imprimir ticket"
        descripcion="Envía comando ESC/POS para abrir el cajón conectado a la impresora"
        {...sw('abrir_cajon', true)}
      />
      <div className="cfg-pie">
        <button type="button" className="btn btn-primario" disabled={guardando} onClick={onGuardar}>
          Guardar
        </button>
      </div>
    </Tarjeta>
  );
}

export function TarjetaCocina(props: PropsTarjeta & { impresoras: string[] }) {
  const { aj, impresoras } = props;
  const guardarYa = useGuardarYa(props);
  const separado = encendido(aj.valor('comanda_modo_separado'));
  const selector = (clave: string, etiqueta: string, vacia: string) => (
    <label className="cfg-campo">
      <span>{etiqueta}</span>
      <select value={aj.valor(clave)} onChange={(e) => void guardarYa(clave, e.target.value)}>
        <option value="">{vacia}</option>
        {opcionesImpresora(impresoras, aj.valor(clave)).map((o) => (
          <option key={o.valor} value={o.valor}>
            {o.texto}
          </option>
        ))}
      </select>
    </label>
  );
  return (
    <Tarjeta id="cfg-cocina" icono={<ChefHat size={18} />} titulo="🍳 Cocina (Restaurante)">
      <Interruptor
        etiqueta="🧾 Imprimir comprobante automático al cobrar"
        activo={encendido(aj.valor('rest_comprobante_auto'), true)}
        onCambio={(v) =>
          void guardarYa(
            'rest_comprobante_auto',
            v ? '1' : '0',
            v ? 'Se imprimirá el comprobante automáticamente al cobrar' : 'No se imprimirá comprobante automático al cobrar',
          )
        }
      />
      <div className="cfg-rejilla">{selector('impresora_cocina', 'Impresora de cocina (opcional)', '⏷ Misma que la del POS principal')}</div>
      <Interruptor
        etiqueta="Imprimir tickets separados (Cocina y Barra)"
        descripcion="Encendido: lo de barra sale en su propio ticket. Apagado: todo en un ticket, con la marca [BARRA] en lo de barra."
        activo={separado}
        onCambio={(v) => void guardarYa('comanda_modo_separado', v ? '1' : '0')}
      />
      {separado && <div className="cfg-rejilla">{selector('impresora_barra', 'Impresora de barra (opcional)', '⏷ Misma que cocina')}</div>}
    </Tarjeta>
  );
}

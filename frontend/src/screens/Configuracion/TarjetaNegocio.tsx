// The business's identity: logo, names and addresses, tax regime, the codes
// of its establishment and emission point, the next invoice and credit-note
// numbers, and the idle sign-out. Everything here waits for "Guardar
// Configuración".
import { Building2 } from 'lucide-react';
import { recargarConfig } from '../../api';
import { useComando } from '../../api/useComando';
import { seHaceEnEstaCaja } from '../../app/permisos';
import { elegirArchivo, subirArchivo } from '../../components/archivos';
import Tarjeta from '../../components/Tarjeta';
import type { PropsTarjeta } from './comun';

export type TipoSecuencial = 'FACTURA' | 'NOTA_CREDITO';

export interface PropsNegocio extends PropsTarjeta {
  // The numbers as stored, and the ones typed and not saved yet.
  secuenciales: Record<TipoSecuencial, number>;
  edicionSecuencial: Partial<Record<TipoSecuencial, string>>;
  onEditarSecuencial: (tipo: TipoSecuencial, texto: string) => void;
  guardando: boolean;
  onGuardar: () => void;
}

// The image address of a stored logo (Base64 of a PNG or a JPEG file).
export function srcLogo(base64: string): string {
  const tipo = base64.startsWith('/9j/') ? 'image/jpeg' : 'image/png';
  return `data:${tipo};base64,${base64}`;
}

// "001-001-000000042": how the number will appear on the document.
export const vistaNumero = (est: string, pto: string, n: string) => `${est}-${pto}-${n.padStart(9, '0')}`;

const candado = (demo: boolean, texto: string) => (demo ? `🔒 ${texto}` : texto);

export default function TarjetaNegocio(props: PropsNegocio) {
  const { aj, avisos, demo, secuenciales, edicionSecuencial, onEditarSecuencial, guardando, onGuardar } = props;
  const logo = aj.valor('logo_negocio');
  const regimen = aj.valor('regimen', 'RIMPE_POPULAR');
  const est = aj.valor('establecimiento', '001') || '001';
  const pto = aj.valor('punto_emision', '001') || '001';
  // The sequences are the main till's: a client till neither reads nor sets them.
  const conSecuenciales = (regimen === 'RIMPE_EMPRENDEDOR' || regimen === 'GENERAL') && seHaceEnEstaCaja('obtener_secuenciales');
  const { ejecutar, hacer } = useComando();

  // Only the logo changes: edits not saved yet stay on screen. The notice
  // comes once the settings show the new logo.
  const logoCambiado = async (mensaje: string) => {
    await recargarConfig().catch(() => {});
    avisos.toastExito(mensaje);
  };

  const cargarLogo = async () => {
    const archivo = await elegirArchivo('.png,.jpg,.jpeg,image/png,image/jpeg');
    if (!archivo) return;
    // The file goes up first; a failure of either step is told as "Error: …".
    await hacer(async () => {
      const r = await ejecutar('cargar_logo_negocio', { archivo: await subirArchivo(archivo) });
      if (r.ok) await logoCambiado('Logo cargado');
    });
  };

  const quitarLogo = async () => {
    const r = await ejecutar('eliminar_logo_negocio');
    if (r.ok) await logoCambiado('Logo eliminado');
  };

  const texto = (clave: string, etiqueta: string, extra: { tipo?: string; placeholder?: string; bloqueado?: boolean } = {}) => (
    <label className="cfg-campo">
      <span>{extra.bloqueado ? candado(true, etiqueta) : etiqueta}</span>
      <input
        type={extra.tipo ?? 'text'}
        name={clave}
        value={aj.valor(clave)}
        placeholder={extra.placeholder}
        readOnly={extra.bloqueado}
        onChange={(e) => aj.editar(clave, e.target.value)}
      />
    </label>
  );

  const secuencial = (tipo: TipoSecuencial, etiqueta: string) => {
    const valor = edicionSecuencial[tipo] ?? String(secuenciales[tipo]);
    return (
      <div className="cfg-campo">
        <label htmlFor={`cfg-secuencial-${tipo}`}>{candado(demo, etiqueta)}</label>
        <input
          id={`cfg-secuencial-${tipo}`}
          type="number"
          min={1}
          name={`secuencial_${tipo}`}
          value={valor}
          readOnly={demo}
          onChange={(e) => onEditarSecuencial(tipo, e.target.value)}
        />
        <small className="cfg-vista-numero">{vistaNumero(est, pto, valor.trim() || '?')}</small>
      </div>
    );
  };

  return (
    <Tarjeta id="cfg-negocio" icono={<Building2 size={18} />} titulo="Datos del Negocio" intro="Aparecen en tickets, facturas electrónicas y reportes.">
      <div className="cfg-logo">
        <div className="cfg-logo-vista">
          {logo ? <img src={srcLogo(logo)} alt="Logo del negocio" /> : <span className="cfg-logo-vacio">Sin logo</span>}
        </div>
        <div className="cfg-logo-textos">
          <strong>Logo del negocio (RIDE)</strong>
          <small className="cfg-ayuda">PNG o JPG, max 500KB. Aparece en la factura electrónica (RIDE).</small>
          {seHaceEnEstaCaja('cargar_logo_negocio') ? (
            <div className="cfg-botones">
              <button type="button" className="btn btn-secundario btn-chico" onClick={() => void cargarLogo()}>
                {logo ? 'Cambiar' : 'Cargar logo'}
              </button>
              {logo && (
                <button type="button" className="btn btn-texto-peligro btn-chico" onClick={() => void quitarLogo()}>
                  Quitar
                </button>
              )}
            </div>
          ) : (
            <small className="cfg-ayuda">El logo se cambia en la caja principal (el equipo servidor).</small>
          )}
        </div>
      </div>

      <div className="cfg-rejilla">
        <div className="cfg-ancho-completo">{texto('nombre_negocio', 'Nombre del negocio')}</div>
        {texto('ruc', 'RUC / RIMPE', { bloqueado: demo })}
        <label className="cfg-campo">
          <span>{candado(demo, 'Régimen tributario')}</span>
          <select value={regimen} disabled={demo} onChange={(e) => aj.editar('regimen', e.target.value)}>
            <option value="RIMPE_POPULAR">RIMPE - Negocio Popular</option>
            <option value="RIMPE_EMPRENDEDOR">RIMPE - Emprendedor</option>
            <option value="GENERAL">Régimen General</option>
          </select>
        </label>
        <div className="cfg-ancho-completo">{texto('direccion', 'Dirección')}</div>
        {texto('telefono', 'Teléfono')}
        {texto('email_negocio', 'Email (opcional, se muestra en recibos)', { tipo: 'email', placeholder: 'ventas@minegocio.com' })}
        <div className="cfg-ancho-completo">
          {texto('pagina_web', 'Página web (opcional, se muestra en recibos)', { placeholder: 'www.minegocio.com' })}
        </div>
        <label className="cfg-campo">
          <span>{candado(demo, 'Establecimiento')}</span>
          <input
            name="establecimiento"
            value={aj.valor('establecimiento', '001')}
            readOnly={demo}
            maxLength={3}
            onChange={(e) => aj.editar('establecimiento', e.target.value)}
          />
        </label>
        <label className="cfg-campo">
          <span>{candado(demo, 'Punto de emisión')}</span>
          <input
            name="punto_emision"
            value={aj.valor('punto_emision', '001')}
            readOnly={demo}
            maxLength={3}
            onChange={(e) => aj.editar('punto_emision', e.target.value)}
          />
        </label>
      </div>

      {conSecuenciales && (
        <fieldset className="cfg-caja" data-testid="secuenciales">
          <legend>Secuenciales</legend>
          <p className="cfg-ayuda">Próximo número de cada documento. Se guarda con «Guardar Configuración».</p>
          <div className="cfg-rejilla">
            {secuencial('FACTURA', 'Factura')}
            {secuencial('NOTA_CREDITO', 'Nota de Crédito')}
          </div>
        </fieldset>
      )}

      <div className="cfg-rejilla">
        <div className="cfg-campo">
          <label htmlFor="cfg-timeout">Cierre de sesión por inactividad (minutos)</label>
          <input
            id="cfg-timeout"
            type="number"
            min={0}
            max={120}
            name="timeout_inactividad"
            value={aj.valor('timeout_inactividad', '15')}
            onChange={(e) => aj.editar('timeout_inactividad', e.target.value)}
          />
          <small className="cfg-ayuda">0 = desactivado. Cierre sesión tras inactividad.</small>
        </div>
      </div>

      <div className="cfg-pie">
        {Object.keys(aj.pendientes).length + Object.keys(edicionSecuencial).length > 0 && (
          <span className="cfg-sin-guardar">Hay cambios sin guardar</span>
        )}
        <button type="button" className="btn btn-primario" disabled={guardando} onClick={onGuardar}>
          {guardando ? 'Guardando...' : 'Guardar Configuración'}
        </button>
      </div>
    </Tarjeta>
  );
}

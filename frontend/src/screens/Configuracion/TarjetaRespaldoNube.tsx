// Scheduled cloud copies: the switch, the destination and the frequency (each
// written at once), the backup code every copy is encrypted with, the Google
// Drive connection, a copy on request, and how the last attempt went.
import { CloudUpload } from 'lucide-react';
import { useState } from 'react';
import { useComando } from '../../api/useComando';
import Interruptor from '../../components/Interruptor';
import Tarjeta from '../../components/Tarjeta';
import { fechaHora } from '../../components/formato';
import CampoAlSalir from './CampoAlSalir';
import { useGuardarYa, type PropsTarjeta } from './comun';

const FRECUENCIAS: [string, string][] = [
  ['1', 'Cada hora'],
  ['6', 'Cada 6 horas'],
  ['12', 'Cada 12 horas'],
  ['24', 'Cada 24 horas'],
];

export default function TarjetaRespaldoNube({ aj, avisos }: PropsTarjeta) {
  // How the copies stand is this machine's own; it is read again after every change.
  const lectura = useComando('estado_backup_cloud', {}, { local: true });
  const estado = lectura.datos ?? null;
  const { recargar } = lectura;
  const guardarYa = useGuardarYa({ aj, avisos });
  // Each long action keeps its own button busy.
  const conexionDrive = useComando();
  const conectando = conexionDrive.ocupada;
  const copia = useComando();
  const respaldando = copia.ocupada;
  const [codigo, setCodigo] = useState('');
  const [conexion, setConexion] = useState(false);
  const [apiKey, setApiKey] = useState('');
  const [cuenta, setCuenta] = useState('');

  // A failure here is told by the back end's text alone.
  const escribir = async (clave: string, valor: string, mensaje?: string) => {
    const ok = await guardarYa(clave, valor, mensaje, '');
    if (ok) recargar();
    return ok;
  };

  const guardarCodigo = async () => {
    if (codigo.length < 8) {
      avisos.toastError('El código de respaldo debe tener al menos 8 caracteres');
      return;
    }
    const aviso = 'Código de respaldo guardado. Anótelo en un lugar seguro: sin él no se pueden abrir las copias.';
    if (await escribir('respaldo_codigo', codigo, aviso)) setCodigo('');
  };

  // The deployment's connection data, as support hands it over; the two
  // secrets are written only when typed (the screen never shows them).
  const guardarCredenciales = async () => {
    const configs: Record<string, string> = {};
    if (apiKey) configs.servicio_admin_api_key = apiKey;
    if (cuenta) configs.servicio_admin_codigo = cuenta;
    for (const [k, v] of Object.entries(configs)) if (!(await guardarYa(k, v, undefined, ''))) return;
    setApiKey('');
    setCuenta('');
    avisos.toastExito('Datos de conexión guardados');
    recargar();
  };

  // The back end's answer is the notice; the state is read again whatever it was.
  const conectar = async () => {
    avisos.toast('Abriendo navegador para autorizar Google Drive...');
    await conexionDrive.ejecutar('conectar_gdrive', {}, { local: true, exito: (texto) => texto, avisoError: '' });
    recargar();
  };

  const desconectar = async () => {
    await conexionDrive.ejecutar('desconectar_gdrive', {}, { local: true, exito: 'Google Drive desconectado', avisoError: '' });
    recargar();
  };

  const respaldarAhora = async () => {
    await copia.ejecutar('ejecutar_backup_cloud', {}, { local: true, exito: (texto) => texto, avisoError: '' });
    recargar();
  };

  const activo = aj.valor('backup_cloud_activo') === '1';
  const tipo = aj.valor('backup_cloud_tipo');
  const frecuencia = aj.valor('backup_cloud_frecuencia', '6') || '6';
  return (
    <Tarjeta id="cfg-nube" icono={<CloudUpload size={18} />} titulo="Respaldo en la Nube" intro="Respalde automáticamente su base de datos en la nube.">
      <Interruptor etiqueta="Activar respaldo automático" activo={activo} onCambio={(v) => void escribir('backup_cloud_activo', v ? '1' : '0')} />
      <div className="cfg-caja">
        <strong className="cfg-caja-titulo">🔒 Código de respaldo {estado?.codigo_configurado ? '(configurado)' : '(sin configurar)'}</strong>
        <p className="cfg-ayuda">
          Cada copia que sale de este equipo va cifrada con una clave que sale de este código. El código nunca se envía: guárdelo, porque sin él
          nadie (tampoco el soporte) puede abrir las copias.
        </p>
        <div className="cfg-con-boton">
          <input
            className="cfg-input"
            type="password"
            aria-label="Código de respaldo"
            autoComplete="new-password"
            placeholder={estado?.codigo_configurado ? 'Escriba uno nuevo para cambiarlo' : 'Al menos 8 caracteres'}
            value={codigo}
            onChange={(e) => setCodigo(e.target.value)}
          />
          <button type="button" className="btn btn-secundario" disabled={codigo === ''} onClick={() => void guardarCodigo()}>
            Guardar código
          </button>
        </div>
      </div>
      {activo && (
        <div className="cfg-rejilla">
          <label className="cfg-campo">
            <span>Tipo de respaldo</span>
            <select value={tipo} onChange={(e) => void escribir('backup_cloud_tipo', e.target.value)}>
              <option value="">Seleccionar...</option>
              <option value="premium">Premium (servidor Zarquentovila)</option>
              <option value="gdrive">Google Drive (cuenta propia)</option>
            </select>
          </label>
          <label className="cfg-campo">
            <span>Frecuencia</span>
            <select value={frecuencia} onChange={(e) => void escribir('backup_cloud_frecuencia', e.target.value)}>
              {FRECUENCIAS.map(([v, t]) => (
                <option key={v} value={v}>
                  {t}
                </option>
              ))}
            </select>
          </label>
        </div>
      )}
      {activo && tipo === 'premium' && (
        <div className="cfg-caja">
          <strong className="cfg-caja-titulo">☁ Respaldo Premium (servidor Zarquentovila)</strong>
          <p className="cfg-ayuda">Su base de datos se sube cifrada al servidor de Zarquentovila.</p>
          <p className="cfg-ayuda">✓ Frecuencia: cada {frecuencia} horas (automático). «Respaldar ahora» sube una copia en este momento.</p>
        </div>
      )}
      {activo && tipo === 'gdrive' && (
        <div className="cfg-caja">
          <strong className="cfg-caja-titulo">🔗 Google Drive: {estado?.gdrive_conectado ? '✓ Conectado' : '⚠ No conectado'}</strong>
          {estado?.gdrive_conectado ? (
            <button type="button" className="btn btn-secundario" onClick={() => void desconectar()}>
              Desconectar Google Drive
            </button>
          ) : (
            <>
              <button type="button" className="btn btn-primario" disabled={conectando} onClick={() => void conectar()}>
                {conectando ? 'Esperando autorización...' : '🔗 Conectar Google Drive'}
              </button>
              <p className="cfg-ayuda">Se abrirá el navegador para autorizar acceso a su Google Drive personal.</p>
            </>
          )}
        </div>
      )}
      {activo && (
        <div className="cfg-botones">
          <button type="button" className="btn btn-primario" disabled={tipo === '' || respaldando} onClick={() => void respaldarAhora()}>
            {respaldando ? 'Respaldando...' : 'Respaldar ahora'}
          </button>
        </div>
      )}
      {estado?.ultima && <p className="cfg-nota">Último respaldo: {fechaHora(estado.ultima)}</p>}
      <button type="button" className="btn btn-secundario btn-chico" onClick={() => setConexion((c) => !c)}>
        {conexion ? '▾' : '▸'} Datos de conexión (los entrega el soporte)
      </button>
      {conexion && (
        <div className="cfg-caja">
          <CampoAlSalir etiqueta="Dirección del servicio de respaldos" valor={aj.valor('servicio_admin_url')} onGuardar={(v) => void escribir('servicio_admin_url', v.trim())} />
          <CampoAlSalir etiqueta="Identificador de cliente de Google" valor={aj.valor('gdrive_client_id')} onGuardar={(v) => void escribir('gdrive_client_id', v.trim())} />
          <label className="cfg-campo">
            <span>Clave del servicio {estado?.servicio_clave_guardada ? '(guardada)' : ''}</span>
            <input type="password" autoComplete="off" value={apiKey} onChange={(e) => setApiKey(e.target.value)} />
          </label>
          <label className="cfg-campo">
            <span>Código de cuenta {estado?.servicio_codigo_guardado ? '(guardado)' : ''}</span>
            <input type="password" autoComplete="off" value={cuenta} onChange={(e) => setCuenta(e.target.value)} />
          </label>
          <button type="button" className="btn btn-secundario btn-chico" disabled={!apiKey && !cuenta} onClick={() => void guardarCredenciales()}>
            Guardar datos de conexión
          </button>
        </div>
      )}
      {estado?.ultimo_error && (
        <p className="cfg-nota" role="status">
          ⚠ El intento del {estado.ultimo_intento} falló: {estado.ultimo_error}
        </p>
      )}
    </Tarjeta>
  );
}

// Pairing the phones of waiters, cooks and owners: the QR code the phone app
// scans to find this PC, and the devices signed in, with their revocation
// and deletion.
import { QrCode, RefreshCw, Smartphone } from 'lucide-react';
import { useState } from 'react';
import type { DispositivoApp, QrEmparejamiento } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import Dialogo from '../../components/Dialogo';
import Interruptor from '../../components/Interruptor';
import Tarjeta from '../../components/Tarjeta';
import { useDialogos } from '../../components/useDialogos';
import { encendido, useGuardarYa, type PropsTarjeta } from './comun';
import { fechaHora } from '../../components/formato';

// "ahora", "hace 5 min", "hace 1 h", "hace 2 d".
export function haceCuanto(minutos: number): string {
  if (minutos < 1) return 'ahora';
  if (minutos < 60) return `hace ${minutos} min`;
  if (minutos < 1440) return `hace ${Math.floor(minutos / 60)} h`;
  return `hace ${Math.floor(minutos / 1440)} d`;
}

export default function TarjetaAppMovil(props: PropsTarjeta) {
  const { aj } = props;
  const guardarYa = useGuardarYa(props);
  const lista = useComando('app_listar_dispositivos', {}, { avisoError: 'No se pudieron cargar dispositivos: ' });
  const dispositivos = lista.datos ?? [];
  const cargando = lista.cargando;
  // Who may sign in on a phone is the back end's rule, the one its sign-in applies.
  const habilitados = useComando('app_usuarios_habilitados').datos ?? [];
  const emparejar = useComando();
  const generando = emparejar.ocupada;
  const [qr, setQr] = useState<QrEmparejamiento | null>(null);
  const { confirmar, dialogo } = useDialogos();

  const generar = async () => {
    const r = await emparejar.ejecutar('app_generar_qr_emparejamiento', {}, { avisoError: 'No se pudo generar QR: ' });
    if (r.ok) setQr(r.datos);
  };

  const revocar = async (d: DispositivoApp) => {
    const nombre = d.dispositivo_nombre ?? d.dispositivo_modelo ?? `#${d.id}`;
    const ok = await confirmar({
      titulo: 'Revocar dispositivo',
      mensaje: `¿Revocar el dispositivo "${nombre}" de ${d.usuario_nombre}?\nEl próximo intento de uso pedirá iniciar sesión con PIN otra vez.`,
      peligro: true,
      textoConfirmar: 'Revocar',
    });
    if (!ok) return;
    await lista.ejecutar('app_revocar_dispositivo', { id: d.id }, { exito: 'Dispositivo revocado', avisoError: 'No se pudo revocar: ' });
  };

  const eliminar = async (d: DispositivoApp) => {
    const ok = await confirmar({
      titulo: 'Eliminar dispositivo',
      mensaje: '¿Eliminar permanentemente este dispositivo del registro?',
      peligro: true,
      textoConfirmar: 'Eliminar',
    });
    if (!ok) return;
    await lista.ejecutar('app_eliminar_dispositivo', { id: d.id }, { exito: 'Dispositivo eliminado', avisoError: 'No se pudo eliminar: ' });
  };

  const activos = dispositivos.filter((d) => !d.revoked);
  const revocados = dispositivos.filter((d) => d.revoked);
  const puerto = aj.valor('servidor_puerto') || '8847';

  return (
    <Tarjeta id="cfg-app-movil" icono={<Smartphone size={18} />} titulo="📱 App Móvil (zarquentovila-pos-app)">
      <p className="cfg-nota">
        {habilitados.length} usuario(s) con acceso a la app
        {habilitados.length === 0 && ' — asigne permisos arriba para que puedan loguearse'}
      </p>
      <div className="cfg-chips">
        {habilitados.map((u) => (
          <span key={u.id} className="chip">
            👤 {u.nombre}
          </span>
        ))}
      </div>
      <Interruptor
        etiqueta="Permitir la app móvil en la red del local"
        descripcion="Abra este equipo a los teléfonos (y a las cajas) de la red. Se aplica al reiniciar la aplicación."
        activo={encendido(aj.valor('app_movil_activo'))}
        onCambio={(v) =>
          void guardarYa(
            'app_movil_activo',
            v ? '1' : '0',
            v ? 'App móvil permitida. Reinicie la aplicación para aplicarlo.' : 'App móvil cerrada. Reinicie la aplicación para aplicarlo.',
          )
        }
      />
      <div className="cfg-caja-emparejar">
        <strong>🌐 Emparejar dispositivo móvil</strong>
        <p className="cfg-ayuda">
          Escanee el código desde la app y se configurará sola. El servidor también se anuncia en la red local como
          _zarquentovila-pos._tcp.local. Como alternativa, ingrese en la app la IP de esta PC con el puerto {puerto}.
        </p>
        <button type="button" className="btn btn-primario" disabled={generando} onClick={() => void generar()}>
          <QrCode size={15} /> {generando ? '...' : '📷 Generar código QR'}
        </button>
      </div>
      <div className="cfg-dispositivos-cabecera">
        <strong>
          Dispositivos emparejados
          {activos.length > 0 && ` (${activos.length} ${activos.length === 1 ? 'activo' : 'activos'})`}
        </strong>
        <button type="button" className="btn btn-secundario btn-chico" onClick={lista.recargar} disabled={cargando}>
          <RefreshCw size={14} /> {cargando ? '...' : '🔄 Refrescar'}
        </button>
      </div>
      {cargando && dispositivos.length === 0 ? (
        <p className="cfg-ayuda">Cargando dispositivos...</p>
      ) : dispositivos.length === 0 ? (
        <div className="cfg-vacio">
          <p>📭 Aún no hay dispositivos emparejados.</p>
          <small>Cuando un usuario inicie sesión con PIN desde la app aparecerá aquí.</small>
        </div>
      ) : (
        <ul className="cfg-dispositivos">
          {[...activos, ...revocados].map((d) => (
            <li key={d.id} className={d.revoked ? 'revocado' : ''} data-dispositivo={d.id}>
              <div>
                <strong>
                  👤 {d.usuario_nombre}
                  {d.dispositivo_nombre ? ` · ${d.dispositivo_nombre}` : ''}
                </strong>
                <small>
                  {d.dispositivo_modelo ?? 'Modelo desconocido'}
                  {d.dispositivo_so ? ` · ${d.dispositivo_so}` : ''}
                  {' · '}
                  {d.revoked ? 'REVOCADO' : `último uso ${haceCuanto(d.minutos_inactivo)}`}
                  {' · creado '}
                  {d.created_at ? fechaHora(d.created_at) : '—'}
                </small>
              </div>
              {d.revoked ? (
                <button type="button" className="btn btn-texto-peligro btn-chico" onClick={() => void eliminar(d)}>
                  Eliminar
                </button>
              ) : (
                <button type="button" className="btn btn-texto-peligro btn-chico" onClick={() => void revocar(d)}>
                  Revocar
                </button>
              )}
            </li>
          ))}
        </ul>
      )}
      {qr && (
        <Dialogo titulo="📷 Escanear con la app móvil" onCerrar={() => setQr(null)} ancho={380}>
          <p className="cfg-ayuda">{qr.negocio}</p>
          <div className="cfg-qr">
            <img src={`data:image/png;base64,${qr.qr_png_b64}`} alt="Código QR de emparejamiento" width={280} height={280} />
          </div>
          <p>
            <strong>Servidor:</strong> {`${qr.ip}:${qr.port}`}
          </p>
          <p>
            <strong>Negocio:</strong> {qr.negocio}
          </p>
          <p>
            <strong>Restaurante:</strong> {qr.tiene_restaurante ? '✓ activo' : '—'}
          </p>
          <p className="cfg-ayuda">En la app toque "Buscar sucursal" y luego "Escanear QR"; después ingrese su PIN.</p>
          <p className="cfg-nota">ℹ️ El QR no contiene credenciales — es seguro compartirlo.</p>
          <button type="button" className="btn btn-secundario" onClick={() => setQr(null)}>
            Cerrar
          </button>
        </Dialogo>
      )}
      {dialogo}
    </Tarjeta>
  );
}

// Electronic documents: the signing certificate (a PKCS#12 file and its
// password), the tax authority's environment and automatic emission.
import { FileBadge2 } from 'lucide-react';
import { useState } from 'react';
import type { EstadoSri } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { fechaDia } from '../../components/formato';
import { elegirArchivo, subirArchivo } from '../../components/archivos';
import Interruptor from '../../components/Interruptor';
import { Confirmacion } from '../../components/Dialogo';
import Tarjeta from '../../components/Tarjeta';
import { encendido, useGuardarYa, type PropsTarjeta } from './comun';

type Ambiente = 'pruebas' | 'produccion';

// The colour of the expiry: past, within a month, or later.
export function tonoVencimiento(dias: number | null | undefined): 'vencida' | 'pronto' | '' {
  if (dias == null) return '';
  if (dias < 0) return 'vencida';
  return dias <= 30 ? 'pronto' : '';
}

// The password field and the file button. The password lives in this form
// only until it is sent: it is cleared as soon as the load answers, whatever
// the answer, so the page never keeps it.
function CargaCertificado({ onCargado }: { onCargado: (mensaje: string) => void }) {
  const [password, setPassword] = useState('');
  const { ejecutar, hacer, ocupada: validando } = useComando();

  const cargar = async () => {
    const archivo = await elegirArchivo('.p12,.pfx,application/x-pkcs12');
    if (!archivo) return;
    const clave = password;
    setPassword('');
    // The file goes up first; a failure of either step is told as "Error: …".
    await hacer(async () => {
      const subido = await subirArchivo(archivo);
      const r = await ejecutar('cargar_certificado_sri', { archivo: subido, password: clave }, { local: true });
      if (r.ok) onCargado(typeof r.datos === 'string' ? r.datos : 'Certificado cargado');
    });
  };

  return (
    <div className="cfg-certificado">
      <label className="cfg-campo">
        <span>Contraseña del certificado</span>
        <input
          type="password"
          name="password_p12"
          autoComplete="off"
          placeholder="Contraseña del P12"
          value={password}
          onChange={(e) => setPassword(e.target.value)}
        />
      </label>
      <button type="button" className="btn btn-primario" disabled={password === '' || validando} onClick={() => void cargar()}>
        {validando ? 'Validando...' : 'Seleccionar archivo .p12'}
      </button>
      {password === '' && !validando && <small className="cfg-ayuda">Ingrese la contraseña del certificado para habilitar</small>}
    </div>
  );
}

export interface PropsFacturacion extends PropsTarjeta {
  estado: EstadoSri;
  onEstado: (e: EstadoSri) => void;
  onRecargar: () => void;
}

export default function TarjetaFacturacion(props: PropsFacturacion) {
  const { aj, avisos, demo, estado, onEstado, onRecargar } = props;
  const guardarYa = useGuardarYa(props);
  const { ejecutar } = useComando();
  const [cambiando, setCambiando] = useState(false);
  const [pedido, setPedido] = useState<Ambiente | null>(null);
  const regimen = aj.valor('regimen');
  const automatica = encendido(aj.valor('sri_emision_automatica'));
  const tono = tonoVencimiento(estado.firma_dias_restantes);

  const cargado = async (mensaje: string) => {
    avisos.toastExito(mensaje);
    setCambiando(false);
    onEstado({ ...estado, certificado_cargado: true, modulo_activo: true });
    if (!encendido(aj.valor('sri_modulo_activo'))) await guardarYa('sri_modulo_activo', '1');
    onRecargar();
  };

  const confirmarAmbiente = async () => {
    const a = pedido;
    setPedido(null);
    if (!a) return;
    const r = await ejecutar('cambiar_ambiente_sri', { ambiente: a });
    // The sale screen asks its user to confirm the environment again.
    if (!r.ok || !(await guardarYa('sri_ambiente_confirmado', '0'))) return;
    onEstado({ ...estado, ambiente: a });
    avisos.toastExito(`Ambiente cambiado a ${a.toUpperCase()}`);
  };

  return (
    <Tarjeta
      id="cfg-sri"
      icono={<FileBadge2 size={18} />}
      titulo="Facturación Electrónica"
      intro="Certificado de firma, ambiente del SRI y emisión de comprobantes."
    >
      {!aj.tiene('regimen') || regimen === '' ? (
        <p className="cfg-nota">Configure el régimen tributario en «Datos del Negocio» para usar la facturación electrónica.</p>
      ) : (
        regimen === 'RIMPE_POPULAR' && (
          <p className="cfg-nota">
            Como Negocio Popular (RIMPE) no está obligado a emitir facturas electrónicas, pero puede hacerlo voluntariamente. La nota de
            venta sigue siendo válida.
          </p>
        )
      )}

      {!estado.certificado_cargado ? (
        <>
          <p className="cfg-aviso-caja">Cargue su certificado digital (.p12) emitido por una entidad autorizada (Security Data, Uanataca, etc.)</p>
          <CargaCertificado onCargado={(m) => void cargado(m)} />
        </>
      ) : (
        <dl className="cfg-datos" data-testid="estado-sri">
          <dt>Firma electrónica:</dt>
          <dd>
            <span className="cfg-insignia cfg-insignia-exito">Cargada</span>
          </dd>
          {estado.firma_nombre && (
            <>
              <dt>Titular:</dt>
              <dd>{estado.firma_nombre}</dd>
            </>
          )}
          {estado.firma_vencimiento && (
            <>
              <dt>Vence:</dt>
              <dd className={tono ? `cfg-vence-${tono}` : undefined}>
                {fechaDia(estado.firma_vencimiento)}{' '}
                {estado.firma_dias_restantes != null &&
                  (estado.firma_dias_restantes < 0
                    ? `(¡VENCIDA hace ${Math.abs(estado.firma_dias_restantes)} días!)`
                    : `(${estado.firma_dias_restantes} días)`)}
              </dd>
            </>
          )}
          {tono === 'vencida' && (
            <dd className="cfg-ancho-datos cfg-aviso-caja cfg-aviso-peligro">
              ⚠️ La firma está vencida. El SRI rechazará los comprobantes. Renueve su certificado y cárguelo de nuevo.
            </dd>
          )}
          <dt>{demo ? '🔒 Ambiente:' : 'Ambiente:'}</dt>
          <dd>
            <select
              className="cfg-select"
              aria-label="Ambiente"
              value={estado.ambiente}
              disabled={demo}
              onChange={(e) => {
                const v = e.target.value as Ambiente;
                if (v !== estado.ambiente) setPedido(v);
              }}
            >
              <option value="pruebas">Pruebas</option>
              <option value="produccion">Producción</option>
            </select>
          </dd>
          <dt>Emisión automática:</dt>
          <dd>
            <Interruptor
              etiqueta=""
              estado={automatica ? 'Sí' : 'No'}
              activo={automatica}
              onCambio={(v) =>
                void guardarYa('sri_emision_automatica', v ? '1' : '0', v ? 'Emisión automática activada' : 'Emisión automática desactivada')
              }
            />
          </dd>
          {!automatica && (
            <dd className="cfg-ancho-datos cfg-ayuda">Las facturas se emitirán manualmente desde Ventas del Día con el botón SRI.</dd>
          )}
          <dt>Última factura autorizada:</dt>
          <dd>{estado.ultimo_secuencial_factura ?? '—'}</dd>
          <dt>Última nota de crédito autorizada:</dt>
          <dd>{estado.ultimo_secuencial_nc ?? '—'}</dd>
          <dd className="cfg-ancho-datos">
            {cambiando ? (
              <div className="cfg-caja">
                <strong className="cfg-caja-titulo">Cambiar certificado</strong>
                <CargaCertificado onCargado={(m) => void cargado(m)} />
                <button type="button" className="btn btn-secundario btn-chico" onClick={() => setCambiando(false)}>
                  Cancelar
                </button>
              </div>
            ) : (
              <button type="button" className="btn btn-secundario btn-chico" onClick={() => setCambiando(true)}>
                Cambiar certificado
              </button>
            )}
          </dd>
        </dl>
      )}

      <Confirmacion
        abierto={pedido !== null}
        titulo="Cambiar Ambiente SRI"
        tipo={pedido === 'produccion' ? 'peligro' : 'normal'}
        mensaje={
          pedido === 'produccion'
            ? '¿Cambiar a PRODUCCIÓN? Las facturas se enviarán al SRI real y tendrán validez tributaria. Asegúrese de que su certificado P12 sea de producción.'
            : '¿Cambiar a PRUEBAS? Las facturas se enviarán al entorno de pruebas del SRI y NO tendrán validez tributaria.'
        }
        textoConfirmar={`Sí, cambiar a ${(pedido ?? '').toUpperCase()}`}
        onConfirmar={() => void confirmarAmbiente()}
        onCancelar={() => setPedido(null)}
      />
    </Tarjeta>
  );
}

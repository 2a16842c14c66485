// Which business areas are in use, and the rules of stock and cash closing.
import { LayoutGrid } from 'lucide-react';
import Interruptor from '../../components/Interruptor';
import Tarjeta from '../../components/Tarjeta';
import CampoAlSalir from './CampoAlSalir';
import { encendido, useGuardarYa, type PropsTarjeta } from './comun';

export default function TarjetaModulos(props: PropsTarjeta) {
  const { aj } = props;
  const guardarYa = useGuardarYa(props);
  const sw = (clave: string, on: string, off: string, salvoCero = false) => ({
    activo: encendido(aj.valor(clave), salvoCero),
    onCambio: (v: boolean) => void guardarYa(clave, v ? '1' : '0', v ? on : off),
  });
  const servicio = encendido(aj.valor('modulo_servicio_tecnico'));

  return (
    <Tarjeta
      id="cfg-modulos"
      icono={<LayoutGrid size={18} />}
      titulo="Módulos del Negocio"
      intro="Active o desactive funcionalidades según las necesidades de su negocio."
    >
      <Interruptor
        etiqueta="Números de Serie"
        descripcion="Control de series por producto (equipos, dispositivos)"
        {...sw('modulo_series_activo', 'Módulo de series activado', 'Módulo de series desactivado')}
      />
      <Interruptor
        etiqueta="Control de Caducidad"
        descripcion="Lotes y fechas de vencimiento (alimentos, medicinas)"
        {...sw('modulo_caducidad', 'Módulo de caducidad activado', 'Módulo de caducidad desactivado')}
      />
      {encendido(aj.valor('modulo_caducidad')) && (
        <div className="cfg-sub">
          <CampoAlSalir
            etiqueta="Días de alerta antes de vencer:"
            tipo="number"
            min={1}
            max={365}
            valor={aj.valor('caducidad_dias_alerta', '7')}
            onGuardar={(v) => void guardarYa('caducidad_dias_alerta', v)}
          />
        </div>
      )}
      <Interruptor
        etiqueta="Servicio Técnico"
        descripcion="Órdenes de servicio (talleres electrónicos, automotrices)"
        {...sw('modulo_servicio_tecnico', 'Módulo de servicio técnico activado', 'Módulo desactivado')}
      />
      {servicio && (
        <div className="cfg-sub cfg-rejilla">
          <div className="cfg-campo">
            <label htmlFor="cfg-tipo-taller">Tipo de taller:</label>
            <select
              id="cfg-tipo-taller"
              value={aj.valor('tipo_taller', 'MIXTO')}
              onChange={(e) => void guardarYa('tipo_taller', e.target.value, 'Tipo de taller actualizado')}
            >
              <option value="MIXTO">🔧 Mixto (escoger por orden)</option>
              <option value="GENERAL">🔧 General</option>
              <option value="TECNOLOGIA">💻 Tecnología / Electrónica</option>
              <option value="AUTOMOTRIZ">🚗 Automotriz / Mecánica</option>
              <option value="ELECTRODOMESTICO">🔌 Electrodomésticos</option>
            </select>
            <small className="cfg-ayuda">Adapte los títulos y campos del módulo a su negocio.</small>
          </div>
          <CampoAlSalir
            etiqueta="📅 Validez de cotización (días):"
            tipo="number"
            min={1}
            placeholder="30"
            valor={aj.valor('st_cotizacion_validez_dias')}
            onGuardar={(v) => void guardarYa('st_cotizacion_validez_dias', v.trim() === '' ? '30' : v, 'Validez actualizada')}
          />
          <div className="cfg-ancho-completo">
            <CampoAlSalir
              etiqueta="📜 Leyenda / términos en orden de servicio"
              filas={5}
              valor={aj.valor('leyenda_orden_servicio')}
              onGuardar={(v) => void guardarYa('leyenda_orden_servicio', v, 'Leyenda guardada')}
            />
          </div>
          <div className="cfg-ancho-completo">
            <CampoAlSalir
              etiqueta="🎒 Accesorios comunes (pre-seleccionables al crear orden)"
              placeholder="Cargador, Mochila, Mouse, Cable, Funda, Manual, Llaves, Encendedor"
              valor={aj.valor('st_accesorios_comunes')}
              onGuardar={(v) => void guardarYa('st_accesorios_comunes', v, 'Accesorios comunes guardados')}
            />
          </div>
        </div>
      )}
      <Interruptor
        etiqueta="🗂 Pestañas internas (multi-vista)"
        descripcion="Mantiene varias pantallas abiertas a la vez, cada una en su pestaña."
        {...sw(
          'tabs_enabled',
          'Pestañas activadas. Recarga la app (Ctrl+R) para aplicar.',
          'Pestañas desactivadas. Recarga la app (Ctrl+R) para aplicar.',
          true,
        )}
      />
      <Interruptor
        etiqueta="Mantener sesión activa entre reinicios"
        {...sw('sesion_persistente', 'Sesión persistirá entre reinicios', 'La sesión se cierra al cerrar la app')}
      />
      <div className="interruptor cfg-fila-selector">
        <span className="interruptor-textos">
          <span className="interruptor-etiqueta">Control de stock</span>
        </span>
        <select
          className="cfg-select"
          aria-label="Control de stock"
          value={aj.valor('stock_negativo_modo', 'PERMITIR')}
          onChange={(e) => void guardarYa('stock_negativo_modo', e.target.value, 'Control de stock actualizado')}
        >
          <option value="PERMITIR">✅ Permitir vender sin stock (predeterminado)</option>
          <option value="BLOQUEAR">🚫 Bloquear venta si no hay stock</option>
          <option value="BLOQUEAR_OCULTAR">🚫 Bloquear + ocultar agotados del POS</option>
        </select>
      </div>
      <Interruptor
        etiqueta="🔒 Ocultar monto esperado a cajeros (anti-fuga)"
        {...sw(
          'ocultar_monto_esperado_caja',
          'Cajeros NO verán el monto esperado al cerrar caja',
          'Cajeros volverán a ver el monto esperado',
        )}
      />
      <Interruptor
        etiqueta="🧮 Exigir cuadre de caja a cajeros"
        descripcion="Por defecto los cajeros pueden cerrar con descuadre sin justificarlo; el administrador siempre debe justificarlo."
        {...sw(
          'caja_forzar_cuadre_cajero',
          'Los cajeros también deberán justificar descuadres al cerrar',
          'Solo el admin justifica descuadres; los cajeros cierran sin bloqueo',
        )}
      />
    </Tarjeta>
  );
}

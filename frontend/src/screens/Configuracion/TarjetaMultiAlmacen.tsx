// Stock kept per establishment, and whether a sale may take stock of another one.
import { Warehouse } from 'lucide-react';
import Interruptor from '../../components/Interruptor';
import Tarjeta from '../../components/Tarjeta';
import { encendido, useGuardarYa, type PropsTarjeta } from './comun';

export default function TarjetaMultiAlmacen(props: PropsTarjeta) {
  const { aj } = props;
  const guardarYa = useGuardarYa(props);
  const activo = encendido(aj.valor('multi_almacen_activo'));
  return (
    <Tarjeta id="cfg-almacen" icono={<Warehouse size={18} />} titulo="Multialmacén" intro="Gestione el stock por establecimiento y permita vender el stock de otros locales.">
      <Interruptor
        etiqueta="Activar stock por establecimiento"
        activo={activo}
        onCambio={(v) => void guardarYa('multi_almacen_activo', v ? '1' : '0', v ? 'Multialmacén activado' : 'Multialmacén desactivado')}
      />
      {activo && (
        <Interruptor
          etiqueta="Permitir vender stock de otros locales"
          activo={encendido(aj.valor('venta_cross_store'))}
          onCambio={(v) => void guardarYa('venta_cross_store', v ? '1' : '0', v ? 'Venta entre locales activada' : 'Venta entre locales desactivada')}
        />
      )}
    </Tarjeta>
  );
}

// The order's items (from the product catalogue or as manual services) and
// its advance payments, held in the cash register until the order is
// charged. Items and advances change while the back end's reply says the
// order's state allows it; what is typed stays when a call fails.
import type { OrdenServicio } from '../../api/comandos.gen';
import { useDialogos } from '../../components/useDialogos';
import AbonosOrden from './AbonosOrden';
import ItemsOrden from './ItemsOrden';
import { accionesDe } from './reglasServicio';
import { useItemsAbonos, type ResumenOrden } from './useItemsAbonos';
import type { ContextoServicio } from './useServicioTecnico';

export type { ResumenOrden } from './useItemsAbonos';

export default function ItemsAbonos({ orden, ctx, onResumen }: { orden: OrdenServicio; ctx: ContextoServicio; onResumen: (r: ResumenOrden) => void }) {
  const { confirmar, dialogo } = useDialogos();
  const ordenId = orden.id ?? 0;
  const { modificar_items: cambiable, recibir_abono: recibeAbonos } = accionesDe(orden);
  const datos = useItemsAbonos(orden, onResumen);

  return (
    <section className="gs-seccion" data-testid="items-abonos">
      <ItemsOrden ordenId={ordenId} datos={datos} cambiable={cambiable} confirmar={confirmar} />

      <AbonosOrden ordenId={ordenId} ctx={ctx} datos={datos} recibeAbonos={recibeAbonos} confirmar={confirmar} />
      {dialogo}
    </section>
  );
}

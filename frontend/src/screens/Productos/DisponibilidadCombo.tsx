// How many combos the stock of their components makes: the fewest whole
// combos any component with stock allows; services do not limit it.
import type { ComboComponente } from '../../api/comandos.gen';

export default function DisponibilidadCombo({ componentes }: { componentes: ComboComponente[] }) {
  const conStock = componentes.filter((c) => !c.hijo_es_servicio && !c.hijo_no_controla_stock);
  let texto: string;
  let clase = '';
  if (componentes.length === 0) texto = 'Define componentes';
  else if (conStock.length === 0) {
    texto = '∞ ilimitado (solo servicios)';
    clase = 'gs-exito';
  } else {
    const n = Math.min(...conStock.map((c) => Math.floor((c.hijo_stock_actual ?? 0) / (c.cantidad || 1))));
    texto = `${n} combo(s)`;
    if (n <= 0) clase = 'gs-peligro';
  }
  return (
    <label className="gs-campo">
      <span>
        Combos disponibles <span className="gs-secundario">(auto)</span>
      </span>
      <span className={`gs-input ${clase}`} style={{ display: 'flex', alignItems: 'center' }} data-testid="combos-disponibles">
        {texto}
      </span>
      <span className="gs-nota">
        = mínimo de (stock componente / cantidad requerida) — servicios excluidos. Los combos no tienen stock propio. Se arman al venderse usando los
        componentes.
      </span>
    </label>
  );
}

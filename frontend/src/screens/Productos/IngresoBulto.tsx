// The initial stock of a new product typed as packs: the pack's name (a
// known one brings its units), units per pack, packs and cost per pack, and
// the stock and unit cost they make.
import type { PresentacionUnica } from '../../api/comandos.gen';
import CampoDecimal from '../../components/CampoDecimal';
import { cantidad, costoUnitario } from '../../components/formato';
import type { Bulto } from './reglasProducto';

interface Props {
  bulto: Bulto;
  sugerencias: PresentacionUnica[] | null;
  cambiarBulto: (c: Partial<Bulto>) => void;
}

export default function IngresoBulto({ bulto, sugerencias, cambiarBulto }: Props) {
  return (
    <div className="gs-seccion" style={{ marginTop: 14 }}>
      <div className="gs-rejilla">
        <label className="gs-campo">
          <span>
            Nombre del bulto{sugerencias && sugerencias.length > 0 ? ` · ${sugerencias.length} disponibles` : ''}
          </span>
          <input className="gs-input" list="pf-sugerencias-bulto" placeholder="Jaba x12, Six-pack…" value={bulto.nombre} onChange={(e) => cambiarBulto({ nombre: e.target.value })} />
          <datalist id="pf-sugerencias-bulto">
            {(sugerencias ?? []).map((s) => (
              <option key={`${s.nombre}-${s.factor}`} value={s.nombre}>
                {s.usos > 0 ? `× ${s.factor} · usada en ${s.usos} ${s.usos === 1 ? 'producto' : 'productos'}` : `× ${s.factor} · del catálogo`}
              </option>
            ))}
          </datalist>
        </label>
        <label className="gs-campo">
          Unidades/bulto
          <CampoDecimal className="gs-input" valor={bulto.unidades} min={0} paso={1} placeholder="0" onValor={(n) => cambiarBulto({ unidades: n })} />
        </label>
        <label className="gs-campo">
          Cantidad de bultos
          <CampoDecimal className="gs-input" valor={bulto.cantidad} min={0} paso={1} placeholder="0" onValor={(n) => cambiarBulto({ cantidad: n })} />
        </label>
        <label className="gs-campo">
          Precio costo por bulto
          <CampoDecimal className="gs-input" valor={bulto.costo} min={0} paso={0.01} onValor={(n) => cambiarBulto({ costo: n })} />
        </label>
      </div>
      <p className="gs-nota">
        {bulto.cantidad > 0 && bulto.unidades > 0
          ? `→ ${cantidad(bulto.cantidad * bulto.unidades)} unidades al stock${bulto.costo > 0 ? ` · ${costoUnitario(bulto.costo / bulto.unidades)}/unidad de costo` : ''}`
          : 'Complete los 4 campos para ver el cálculo'}
      </p>
      <p className="gs-nota">
        ℹ Este producto se va a seguir vendiendo por <b>unidad</b>. La presentación se guarda para que el ingreso de futuras compras también se
        pueda hacer en bulto.
      </p>
    </div>
  );
}

// The VAT of a product on its form: the rate, whether the sale price
// includes it, the split of the price it gives, and a short explanation.
import { useState } from 'react';
import type { Producto } from '../../api/comandos.gen';
import { dinero, redondearCentavos } from '../../components/formato';

export default function CampoIva({ p, cambiar }: { p: Producto; cambiar: (c: Partial<Producto>) => void }) {
  const [ayudaIva, setAyudaIva] = useState(false);
  const precioBase = p.precio_venta || 0;
  const r = (p.iva_porcentaje || 0) / 100;
  return (
    <div className="gs-campo">
      <label className="gs-campo">
        IVA %
        <select className="gs-select" value={p.iva_porcentaje} onChange={(e) => cambiar({ iva_porcentaje: Number(e.target.value) })}>
        <option value={0}>0% (Sin IVA)</option>
        <option value={5}>5% (IVA reducido)</option>
        <option value={15}>15% (IVA)</option>
        </select>
      </label>
      <span className="gs-barra">
        <label className="gs-marca">
          <input type="checkbox" checked={p.incluye_iva} onChange={(e) => cambiar({ incluye_iva: e.target.checked })} />
          Precio venta <b>incluye</b> IVA
        </label>
        <button type="button" className="pf-interrogacion" title="Como funciona esto?" onClick={() => setAyudaIva(!ayudaIva)}>
          ?
        </button>
      </span>
      {r > 0 && precioBase > 0 && (
        <span className="pf-desglose">
          {p.incluye_iva ? (
            <>
              Desglose: Base {dinero(precioBase / (1 + r))} + IVA {dinero(precioBase - redondearCentavos(precioBase / (1 + r)))} = <b>{dinero(precioBase)}</b>
            </>
          ) : (
            <>
              Cliente paga: {dinero(precioBase)} + IVA {dinero(precioBase * r)} = {dinero(redondearCentavos(precioBase) + redondearCentavos(precioBase * r))}
            </>
          )}
        </span>
      )}
      {ayudaIva && (
        <div className="pf-ayuda" onClick={() => setAyudaIva(false)}>
          <b>Como funciona "Precio incluye IVA"?</b>
          <p>
            <b>Marcado (recomendado):</b> El "Precio venta" que ingresa YA incluye el IVA. El sistema lo desglosa automáticamente en la venta.
            <br />
            Ejemplo con IVA 15%: Precio venta: $11.50 → Base: $10.00 + IVA: $1.50 = $11.50
          </p>
          <p>
            <b>Desmarcado:</b> El precio NO incluye IVA. El sistema sumara el IVA encima del precio.
            <br />
            Ejemplo con IVA 15%: Precio venta: $10.00 → Base: $10.00 + IVA: $1.50 = $11.50 (cobrado)
          </p>
          <small>Haga clic para cerrar</small>
        </div>
      )}
    </div>
  );
}

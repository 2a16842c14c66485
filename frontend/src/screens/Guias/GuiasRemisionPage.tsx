// Delivery notes: goods dispatched to a customer before the sale. Created in
// transit without touching stock, received in full or in part (the stock
// leaves then), converted into a paid or credit sale, or rejected.
import { useState } from 'react';
import type { GuiaListada } from '../../api/comandos.gen';
import { cerrarYRecargar } from '../../components/cerrarYRecargar';
import { dinero } from '../../components/formato';
import '../../components/gestion.css';
import SelectorPeriodo from '../../components/SelectorPeriodo';
import '../Ventas/Ventas.css';
import DialogoConvertir from './DialogoConvertir';
import DialogoDetalle from './DialogoDetalle';
import DialogoNueva from './DialogoNueva';
import DialogoRecibir from './DialogoRecibir';
import TablaGuias from './TablaGuias';
import { useGuias } from './useGuias';

const FILTROS: [string, string | null][] = [
  ['Todas', null],
  ['Pendientes', 'PENDIENTE'],
  ['Entregadas', 'ENTREGADA'],
  ['Facturadas', 'FACTURADA'],
  ['Rechazadas', 'RECHAZADA'],
  ['Cerradas', 'CERRADA'],
];

export default function GuiasRemisionPage() {
  const g = useGuias();
  const [recibir, setRecibir] = useState<GuiaListada | null>(null);
  const [ver, setVer] = useState<GuiaListada | null>(null);
  const [convertir, setConvertir] = useState<GuiaListada | null>(null);
  const [nueva, setNueva] = useState(false);
  const { resumen } = g;

  return (
    <div className="gs-pagina" data-testid="guias">
      <div className="gs-cabecera">
        <h1 className="gs-titulo">Notas de Entrega</h1>
        <div className="gs-acciones">
          <button
            type="button"
            className="btn btn-primario btn-pequeno"
            data-action="nuevo"
            title="Crear una nueva nota de entrega (con soporte de presentaciones x12, six-pack, etc.)"
            onClick={() => setNueva(true)}
          >
            + Nueva
          </button>
          <span className="gs-secundario">|</span>
          <SelectorPeriodo desde={g.desde} hasta={g.hasta} onCambio={g.elegirPeriodo} />
        </div>
      </div>
      <div className="gs-pestanas">
        {FILTROS.map(([t, e]) => (
          <button key={t} type="button" className={`gs-pestana ${g.filtro === e ? 'activa' : ''}`} onClick={() => g.setFiltro(e)}>
            {t}
          </button>
        ))}
      </div>
      {resumen && (
        <div className="vd-tarjetas">
          <div className="vd-tarjeta">
            <div className="gs-nota">Pendientes</div>
            <div className="vd-valor gs-advertencia">
              {resumen.abiertas} · {dinero(resumen.total_pendiente)}
            </div>
          </div>
          <div className="vd-tarjeta">
            <div className="gs-nota">Cerradas</div>
            <div className="vd-valor gs-exito">
              {resumen.cerradas} · {dinero(resumen.total_cerrado)}
            </div>
          </div>
        </div>
      )}
      <TablaGuias filas={g.filas} acciones={{ facturar: setConvertir, recibir: setRecibir, rechazar: (x) => void g.rechazar(x), ver: setVer, pdf: g.pdf }} />
      {recibir && <DialogoRecibir guia={recibir} onCerrar={() => setRecibir(null)} onHecho={cerrarYRecargar(() => setRecibir(null), g.recargar)} />}
      {ver && <DialogoDetalle guia={ver} onCerrar={() => setVer(null)} />}
      {convertir && (
        <DialogoConvertir guia={convertir} bancos={g.bancos} onCerrar={() => setConvertir(null)} onHecho={cerrarYRecargar(() => setConvertir(null), g.recargar)} />
      )}
      {nueva && <DialogoNueva onCerrar={() => setNueva(false)} onHecho={cerrarYRecargar(() => setNueva(false), g.recargar)} />}
      {g.dialogo}
    </div>
  );
}

// Receivables: the debtors, a customer's open receivables with the payment
// form (cash or bank transfer with its voucher), the payment history of one
// receivable with the administrator's confirmation or rejection, the queue of
// transfers waiting for confirmation, the withholdings received on the
// invoice and the shop's bank accounts. A receivable or a payment offers only
// the actions the back end's reply says its state allows.
import '../../components/gestion.css';
import CuentasCliente from './CuentasCliente';
import DialogoBancos from './DialogoBancos';
import HistorialPagos from './HistorialPagos';
import PanelPendientes from './PanelPendientes';
import ResumenDeudores from './ResumenDeudores';
import { useCuentas } from './useCuentas';
import './Cobros.css';

export default function CuentasPage() {
  const c = useCuentas();
  const { vista, cliente, detalle, panel, verBancos, imagenGrande, setImagenGrande } = c;
  return (
    <div className="gs-pagina" data-testid="cuentas">
      {vista === 'resumen' && <ResumenDeudores c={c} />}
      {vista === 'cliente' && cliente && <CuentasCliente c={c} cliente={cliente} />}
      {vista === 'historial' && detalle && <HistorialPagos c={c} detalle={detalle} />}
      {panel && <PanelPendientes c={c} panel={panel} />}
      {verBancos && <DialogoBancos bancos={c.bancos} onCambio={c.releerBancos} onCerrar={() => c.setVerBancos(false)} />}
      {imagenGrande && (
        <div className="cc-visor" onClick={() => setImagenGrande(null)}>
          <img src={imagenGrande} alt="Comprobante completo" />
          <button type="button" className="btn btn-secundario">
            × Cerrar
          </button>
        </div>
      )}
      {c.dialogo}
    </div>
  );
}

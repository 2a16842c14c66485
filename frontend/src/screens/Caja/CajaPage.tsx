// The cash register: opening with a counted amount, the expected cash while
// selling, withdrawals and manual income, closing with a reason and, when the
// back end asks, a supervisor's PIN; then the closing summary with printing
// and the bank deposit. The deposits in transit head the page and the history
// of sessions opens from the header. The session, the opening and the closing
// each live in their own hook; this file puts them together.
import { useEffect, useState } from 'react';
import { recargarConfig } from '../../api/config';
import { useSesion } from '../../app/sesion';
import DepositosEnTransito from '../../components/DepositosEnTransito';
import DialogoPinSupervisor from '../../components/DialogoPinSupervisor';
import { dinero } from '../../components/formato';
import '../../components/gestion.css';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import { useConfig } from '../../store';
import './Caja.css';
import DialogoDeposito from './DialogoDeposito';
import HistorialCaja from './HistorialCaja';
import ResumenCierre from './ResumenCierre';
import TarjetaApertura from './TarjetaApertura';
import TarjetaCierre from './TarjetaCierre';
import { useAperturaCaja } from './useAperturaCaja';
import { useCierreCaja } from './useCierreCaja';
import { useReporteCaja } from './useReporteCaja';
import { useSesionCaja } from './useSesionCaja';

export default function CajaPage() {
  const { sesion: usuario, esAdmin, tienePermiso, cerrarSesion } = useSesion();
  const { toast, toastExito, toastError } = useToast();
  const { confirmar, dialogo } = useDialogos();
  const puedeConfirmar = esAdmin || tienePermiso('confirmar_depositos');

  // The shared settings: a change saved on another screen shows here at once.
  const config = useConfig();
  const razonObligatoria = esAdmin || config.caja_forzar_cuadre_cajero === '1';
  const ciego = config.ocultar_monto_esperado_caja === '1' && !esAdmin;
  const servicioTecnico = config.modulo_servicio_tecnico === '1';
  const modoPdf = config.ticket_usar_pdf === '1';

  const [recargaPanel, setRecargaPanel] = useState(0);
  const [formRetiro, setFormRetiro] = useState(false);
  const [formIngreso, setFormIngreso] = useState(false);
  const [deposito, setDeposito] = useState(false);
  const [historial, setHistorial] = useState(false);

  useEffect(() => {
    recargarConfig().catch(() => {});
  }, []);

  const s = useSesionCaja({
    servicioTecnico,
    // The cash left at the last closing is proposed as the next opening amount.
    alLeerCierreAnterior: (u) => apertura.setMontoInicial(String(u.monto_disponible ?? u.monto_real)),
  });
  const cierre = useCierreCaja({ sesion: s, razonObligatoria, ciego, confirmar, toast, toastExito, toastError });
  const apertura = useAperturaCaja({ sesion: s, alAbrir: cierre.limpiarCierre, toast, toastExito, toastError });
  const reporte = useReporteCaja({ confirmar });
  const { caja } = s;
  const resumenCierre = cierre.cierre;

  const cabecera = (
    <div className="gs-cabecera">
      <div className="gs-acciones">
        <h1 className="gs-titulo">Caja</h1>
        {caja && (
          <>
            <span className="gs-insignia verde">CAJA ABIERTA</span>
            <span className="gs-secundario">Abierta por: {caja.usuario}</span>
          </>
        )}
      </div>
      <button type="button" className="btn btn-secundario" onClick={() => setHistorial(true)}>
        📊 Historial caja
      </button>
    </div>
  );

  if (s.cargando && !caja && !resumenCierre)
    return (
      <div className="gs-pagina">
        {cabecera}
        <p className="gs-secundario">Cargando...</p>
      </div>
    );

  return (
    <div className="gs-pagina">
      {cabecera}
      <DepositosEnTransito recarga={recargaPanel} />

      {!caja && !resumenCierre && s.errorLectura !== null && (
        <div className="gs-tarjeta" data-testid="caja-sin-leer" role="alert">
          <h3>No se pudo leer la caja</h3>
          <p>No se sabe si la caja de este terminal está abierta: {s.errorLectura}</p>
          <button type="button" className="btn btn-primario" onClick={s.releer}>
            Volver a leer la caja
          </button>
        </div>
      )}
      {!caja && !resumenCierre && s.errorLectura === null && <TarjetaApertura cajero={usuario?.nombre} anterior={s.anterior} apertura={apertura} />}

      {caja && !resumenCierre && (
        <TarjetaCierre
          caja={caja}
          resumen={s.resumen}
          holdings={s.holdings}
          abonosMesa={s.abonosMesa}
          movimientos={s.movimientos}
          bancos={s.bancos}
          cierre={cierre}
          ciego={ciego}
          esAdmin={esAdmin}
          formRetiro={formRetiro}
          setFormRetiro={setFormRetiro}
          formIngreso={formIngreso}
          setFormIngreso={setFormIngreso}
          onRetiro={async (m) => {
            toastExito(`Retiro de ${dinero(m)} registrado`);
            setFormRetiro(false);
            s.releer();
            setRecargaPanel((n) => n + 1);
          }}
          onIngreso={async (m) => {
            toastExito(`Ingreso de ${dinero(m)} registrado`);
            setFormIngreso(false);
            s.releer();
          }}
          onCambioMovimientos={s.releer}
        />
      )}

      {resumenCierre && (
        <ResumenCierre
          cierre={resumenCierre}
          movCerrada={cierre.movCerrada}
          disponible={cierre.disponible}
          modoPdf={modoPdf}
          imprimiendo={reporte.imprimiendo}
          puedeConfirmar={puedeConfirmar}
          onTicket={(id) => (modoPdf ? void reporte.pdf(id, 'Reporte PDF generado', 'Error imprimiendo: ') : void reporte.imprimirReporte(id))}
          onA4={(id) => void reporte.pdf(id, 'Reporte A4 generado', 'Error generando PDF: ')}
          onDeposito={() => setDeposito(true)}
          onCerrarSesion={() => {
            cierre.limpiarCierre();
            void cerrarSesion();
          }}
          onCambioMovimientos={cierre.releerMovCerrada}
        />
      )}

      <DialogoPinSupervisor
        abierto={cierre.pin !== null}
        mensaje={cierre.pin?.mensaje ?? ''}
        tono={cierre.pin?.clase === 'descuadre' ? 'advertencia' : 'informacion'}
        textoAutorizar="Autorizar y cerrar"
        onAutorizar={(p) => cierre.cerrar(p)}
        onCancelar={() => cierre.setPin(null)}
      />
      {deposito && resumenCierre?.caja.id && (
        <DialogoDeposito
          cajaId={resumenCierre.caja.id}
          monto={resumenCierre.caja.monto_real ?? 0}
          bancos={s.bancos.length ? s.bancos : []}
          onCerrar={() => setDeposito(false)}
          onHecho={async () => {
            setDeposito(false);
            cierre.releerMovCerrada();
            setRecargaPanel((n) => n + 1);
          }}
        />
      )}
      {historial && <HistorialCaja onCerrar={() => setHistorial(false)} onReimprimir={(id) => void reporte.imprimirReporte(id)} />}
      {dialogo}
    </div>
  );
}

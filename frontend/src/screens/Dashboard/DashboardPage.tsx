// The start screen: for administrators the day at a glance (today against
// yesterday, cash and transfers, what customers owe, alerts, the last seven
// days, best sellers, last sales, low stock and debtors); for other users a
// welcome that sends them to sell or to open the cash register.
import { useState } from 'react';
import type { CajaAbierta } from '../../api/comandos.gen';
import { useSesion } from '../../app/sesion';
import Dialogo from '../../components/Dialogo';
import { ahoraNegocio, fechaDia } from '../../components/formato';
import '../../components/gestion.css';
import { navegar } from '../../store';
import '../Ventas/Ventas.css';
import { DialogoTransferencias } from './DialogoTransferencias';
import { alertasDelDia, fechaLarga, horaDoce, saludo } from './reglasDashboard';
import { Atencion, Deudores, NivelesStock, TarjetasAlerta } from './SeccionesAlertas';
import { CifrasHoy, TopProductos, UltimasVentas, VentasSemana } from './SeccionesVentas';
import { useDashboard } from './useDashboard';
import './Dashboard.css';

function Bienvenida({ nombre, caja, cifrasEnLaCajaPrincipal }: { nombre: string; caja: CajaAbierta | null; cifrasEnLaCajaPrincipal: boolean }) {
  return (
    <div className="gs-pagina" data-testid="dashboard">
      <h1 className="gs-titulo">Inicio</h1>
      <div className="gs-tarjeta db-bienvenida">
        <h2>Bienvenido, {nombre}</h2>
        <p>{caja ? 'Su caja está abierta. Puede comenzar a vender.' : 'Abra la caja para iniciar su turno.'}</p>
        {caja ? (
          <button type="button" className="btn btn-primario" onClick={() => navegar('/pos')}>
            Ir a Vender <kbd>F1</kbd>
          </button>
        ) : (
          <button type="button" className="btn btn-primario" onClick={() => navegar('/caja')}>
            Abrir Caja <kbd>F5</kbd>
          </button>
        )}
      </div>
      {cifrasEnLaCajaPrincipal && (
        <p className="gs-secundario" data-testid="cifras-en-la-caja-principal">
          Las cifras del negocio (ventas del día, cuentas por cobrar y alertas) se consultan en la caja principal (el equipo servidor).
        </p>
      )}
    </div>
  );
}

function DialogoCajaVieja({ caja, onCerrar }: { caja: CajaAbierta; onCerrar: () => void }) {
  return (
    <Dialogo
      titulo="⚠️ Caja sin cerrar"
      etiqueta="Caja sin cerrar"
      onCerrar={onCerrar}
      modal={false}
      botones={
        <>
          <button type="button" className="btn btn-secundario" onClick={onCerrar}>
            Después
          </button>
          <button
            type="button"
            className="btn btn-primario"
            onClick={() => {
              onCerrar();
              navegar('/caja');
            }}
          >
            Ir a cerrar caja
          </button>
        </>
      }
    >
      <p>
        Hay una caja abierta del día <strong>{fechaDia(caja.fecha_apertura)}</strong> que no fue cerrada.
      </p>
      <p>Es importante cerrar la caja del día anterior antes de continuar vendiendo para mantener un cuadre correcto.</p>
    </Dialogo>
  );
}

export default function DashboardPage() {
  const { sesion } = useSesion();
  const t = useDashboard();
  const [verTransferencias, setVerTransferencias] = useState(false);

  if (!t.listo)
    return (
      <div className="gs-pagina" data-testid="dashboard">
        <h1 className="gs-titulo">Inicio</h1>
        <p className="gs-secundario">Cargando...</p>
      </div>
    );

  const nombre = sesion?.nombre ?? '';
  if (!t.cifras) return <Bienvenida nombre={nombre} caja={t.caja} cifrasEnLaCajaPrincipal={t.cifrasEnLaCajaPrincipal} />;

  const alertas = alertasDelDia({
    transferencias: t.transferencias,
    pagosVencidos: t.vencidos.total,
    porCobrar: t.porCobrar,
    lotesVencidos: t.caducidad.vencidos,
    lotesPorVencer: t.caducidad.por_vencer,
    verCompras: t.verCompras,
    verInventario: t.verInventario,
  });

  return (
    <div className="gs-pagina" data-testid="dashboard">
      {t.cajaVieja && t.caja && <DialogoCajaVieja caja={t.caja} onCerrar={t.cerrarCajaVieja} />}
      <div className="gs-cabecera">
        <div>
          <h1 className="gs-titulo">
            {saludo(ahoraNegocio().getHours())}, <span className="db-nombre">{nombre}</span> 👋
          </h1>
          <div className="gs-subtitulo">
            {fechaLarga(ahoraNegocio())} ·{' '}
            {t.caja ? <span className="gs-exito">Caja abierta desde {horaDoce(t.caja.fecha_apertura ?? '')}</span> : <span className="gs-peligro">Caja cerrada</span>}
          </div>
        </div>
        <button type="button" className="btn btn-primario" onClick={() => navegar('/pos')}>
          + Nueva Venta
        </button>
      </div>

      <CifrasHoy hoy={t.hoy} ayer={t.ayer} porCobrar={t.porCobrar} />
      <TarjetasAlerta vencidos={t.vencidos} stock={t.stock} verCompras={t.verCompras} verStock={t.verStock} />

      <div className="db-dos">
        <VentasSemana dias={t.dias} />
        <Atencion alertas={alertas} caja={t.caja} onTransferencias={() => setVerTransferencias(true)} />
      </div>

      <div className="db-dos">
        <TopProductos top={t.top} />
        <UltimasVentas ultimas={t.ultimas} />
      </div>

      <div className="db-dos">
        <NivelesStock stock={t.stock} />
        <Deudores deudores={t.deudores} />
      </div>
      {verTransferencias && <DialogoTransferencias onCerrar={() => setVerTransferencias(false)} onForzada={t.contarTransferencias} esAdmin={t.esAdmin} />}
    </div>
  );
}

// The demonstration mode: a bar while the sample data is loaded, and the way out.
import { useState } from 'react';
import { useComando } from '../api/useComando';
import type { Config } from '../api/comandos';
import { Confirmacion } from '../components/Dialogo';
import { useSesion } from './sesion';

// The PINs that sign in the sample administrator and cashier: loading the
// sample data writes the PIN each one really got (a shipped PIN that another
// user already holds is replaced by a free one).
export function pinesDemo(config: Config | null | undefined): { admin: string; cajero: string } {
  return { admin: config?.demo_pin_admin || '2389', cajero: config?.demo_pin_cajero || '8526' };
}

function recargarDesdeRaiz() {
  window.location.href = '/';
}

export default function BarraDemo() {
  // A failed question counts as no demonstration.
  const { datos, ejecutar } = useComando('es_demo');
  // Leaving empties the shop: only an administrator is offered the way out.
  const puedeSalir = useSesion().puede('salir_demo');
  const [fuera, setFuera] = useState(false);
  const [saliendo, setSaliendo] = useState(false);
  const [confirmando, setConfirmando] = useState(false);
  const [falla, setFalla] = useState<string | null>(null);

  if (datos !== true || fuera) return null;

  // A failure is told in the dialog below, which offers to restart anyway.
  const salir = async () => {
    setSaliendo(true);
    const r = await ejecutar('salir_demo', {}, { avisoError: null, releer: false });
    if (!r.ok) {
      setFalla(r.error);
      return;
    }
    setFuera(true);
    window.setTimeout(recargarDesdeRaiz, 100);
  };

  return (
    <div className="barra-demo" role="status">
      <strong>MODO DEMO</strong>
      {puedeSalir && (
        <button type="button" className="btn btn-pequeno" disabled={saliendo && falla === null} onClick={() => setConfirmando(true)}>
          {saliendo && falla === null ? '...' : 'Salir Demo'}
        </button>
      )}
      <Confirmacion
        abierto={confirmando}
        titulo="Salir del modo demo"
        tipo="peligro"
        textoConfirmar="Salir Demo"
        mensaje={
          <p>
            Se borrarán los datos de demostración y todo lo que se haya registrado desde entonces: productos, clientes,
            ventas, compras, cajas y usuarios. ¿Desea salir del modo demo?
          </p>
        }
        onConfirmar={() => {
          setConfirmando(false);
          void salir();
        }}
        onCancelar={() => setConfirmando(false)}
      />
      <Confirmacion
        abierto={falla !== null}
        titulo="Modo demo"
        tipo="peligro"
        mensaje={
          <p className="texto-preformado">
            {`Error al salir del modo demo: ${falla ?? ''}\n\n¿Forzar reinicio de la app de todos modos? (puede requerir cerrar y volver a abrir)`}
          </p>
        }
        onConfirmar={() => {
          setFalla(null);
          setFuera(true);
          recargarDesdeRaiz();
        }}
        onCancelar={() => {
          setFalla(null);
          setSaliendo(false);
        }}
      />
    </div>
  );
}

// What became of the last sale a client till sent before it stopped without
// seeing the reply, as its back end learns it from the server: registered
// (with its number), not registered, or not known while the server is away.
// Shown once, at the start, so the cashier does not ring it up again.
import { useEffect, useState } from 'react';
import { useComando } from '../api/useComando';
import { enModoCliente } from '../bridge';
import { useEstado } from '../store';

// The sale's number in a sale's reply, if it has one.
function numeroDeVenta(respuesta: unknown): string | null {
  if (respuesta === null || typeof respuesta !== 'object' || !('venta' in respuesta)) return null;
  const venta: unknown = respuesta.venta;
  if (venta === null || typeof venta !== 'object' || !('numero' in venta)) return null;
  return typeof venta.numero === 'string' ? venta.numero : null;
}

export function textoUltimaOperacion(comando: string, estado: string, respuesta: unknown): string | null {
  const que = comando === 'registrar_venta' ? 'La última venta' : 'La última operación';
  const antes = `${que} enviada justo antes del cierre de la caja`;
  switch (estado) {
    case 'REGISTRADA': {
      const numero = numeroDeVenta(respuesta);
      return `${antes} quedó registrada en el servidor${numero ? ` como ${numero}` : ''}. No la vuelva a cobrar.`;
    }
    case 'NO_REGISTRADA':
      return `${antes} no llegó al servidor: no quedó registrada. Regístrela de nuevo si corresponde.`;
    case 'SIN_SABER':
      return `Todavía no se sabe si ${antes.charAt(0).toLowerCase()}${antes.slice(1)} quedó registrada: el servidor no responde. Se sabrá cuando vuelva la conexión.`;
    default:
      return null;
  }
}

export default function AvisoUltimaOperacion() {
  const online = useEstado((s) => s.online);
  const { ejecutar } = useComando();
  const [texto, setTexto] = useState<string | null>(null);
  // Asked at the start, and again when the server answers again while not yet known.
  useEffect(() => {
    if (!enModoCliente()) return;
    let vigente = true;
    void ejecutar('ultima_operacion_de_la_caja', {}, { local: true, avisoError: null, releer: false }).then((r) => {
      if (!vigente || !r.ok || !r.datos) return;
      const t = textoUltimaOperacion(r.datos.comando, r.datos.estado, r.datos.respuesta);
      if (t) setTexto(t);
    });
    return () => {
      vigente = false;
    };
  }, [ejecutar, online]);
  if (!texto) return null;
  return (
    <div className="aviso-ultima-operacion" role="alert" data-testid="aviso-ultima-venta">
      <span>{texto}</span>
      <button type="button" className="btn btn-secundario btn-pequeno" onClick={() => setTexto(null)}>
        Entendido
      </button>
    </div>
  );
}

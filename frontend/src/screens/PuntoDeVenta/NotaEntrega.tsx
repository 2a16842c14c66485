// The delivery-note dialog: transport data, remembered drivers, vehicles and
// the customer's addresses.
import { useEffect, useState } from 'react';
import type { DireccionCliente } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import Dialogo from '../../components/Dialogo';
import { useUltimaRespuesta } from '../../api/useComando';
import { dinero } from './carrito';

const SIN_SUGERENCIAS: never[] = [];

export interface DatosTransporte {
  placa: string;
  chofer: string;
  transportista: string;
  destino: string;
  direccionesGuardadas: DireccionCliente[];
}

interface Props {
  inicial: { placa: string; chofer: string };
  clienteId: number | null;
  clienteNombre: string | null;
  clienteDireccion: string;
  lineas: number;
  total: number;
  guardando: boolean;
  onCrear: (d: DatosTransporte) => void;
  onCerrar: () => void;
}

// Rows arrive as arrays: drivers [id, name, usual plate], vehicles [id, plate, description].
const celda = (fila: unknown, i: number) => (Array.isArray(fila) ? String(fila[i] ?? '') : '');

export default function NotaEntrega({ inicial, clienteId, clienteNombre, clienteDireccion, lineas, total, guardando, onCrear, onCerrar }: Props) {
  const [placa, setPlaca] = useState(inicial.placa);
  const [chofer, setChofer] = useState(inicial.chofer);
  const [transportista, setTransportista] = useState('');
  const [destino, setDestino] = useState(clienteDireccion);
  // The remembered drivers and vehicles, offered as the person types; none when their read fails.
  const choferes = useComando('listar_choferes').datos ?? [];
  const vehiculos = useComando('listar_vehiculos').datos ?? [];
  // The customer's saved addresses; the first is the destination when the
  // customer has none of their own. None when the read fails.
  const direccionesQ = useComando('listar_direcciones_cliente', { clienteId: clienteId ?? 0 }, { omitir: clienteId === null });
  const direcciones: DireccionCliente[] = direccionesQ.datos ?? [];
  const leidas = direccionesQ.datos;
  useEffect(() => {
    if (leidas && leidas.length > 0 && !clienteDireccion) setDestino(leidas[0].direccion);
  }, [leidas, clienteDireccion]);

  // The plate as the person typed it, looked up from two characters on: the
  // vehicles it may be, and the driver and carrier of the one it is.
  const [placaBuscada, setPlacaBuscada] = useState('');
  const sugerenciasQ = useComando('sugerir_por_placa', { placa: placaBuscada.trim() }, { omitir: placaBuscada === '' });
  const sugerencias = useUltimaRespuesta(sugerenciasQ.datos, placaBuscada === '') ?? SIN_SUGERENCIAS;
  const halladas = sugerenciasQ.datos;
  useEffect(() => {
    const igual = halladas?.find((x) => x.placa === placaBuscada);
    if (!igual) return;
    setChofer((c) => c || igual.chofer);
    setTransportista((c) => c || igual.transportista_nombre || '');
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [halladas]);

  const cambiarPlaca = (t: string) => {
    const p = t.toUpperCase();
    setPlaca(p);
    setPlacaBuscada(p.trim().length < 2 ? '' : p);
  };

  const cambiarChofer = (t: string) => {
    setChofer(t);
    const conocido = choferes.find((f) => celda(f, 1) === t);
    if (conocido && !placa && celda(conocido, 2)) setPlaca(celda(conocido, 2));
  };

  const nueva = clienteId !== null && destino.trim() !== '' && !direcciones.some((d) => d.direccion === destino.trim());

  return (
    <Dialogo
      clase="pv-dialogo"
      botonCerrar
      claseCuerpo="pv-dialogo-cuerpo"
      titulo="Nota de Entrega"
      onCerrar={onCerrar}
      botones={
        <>
          <button type="button" className="btn btn-secundario" onClick={onCerrar}>
            Cancelar
          </button>
          <button
            type="button"
            className="btn btn-primario"
            disabled={guardando}
            onClick={() => onCrear({ placa, chofer, transportista, destino, direccionesGuardadas: direcciones })}
          >
            {guardando ? 'Guardando...' : 'Crear Nota de Entrega'}
          </button>
        </>
      }
    >
      <p className="pv-texto-ayuda">
        La nota nace "En tránsito" y NO descuenta stock al crearse. El stock se descuenta cuando se marca "Recibir". Los datos de transporte son opcionales.
      </p>
      <label className="campo">
        <span>
          Placa del vehículo
          {vehiculos.length > 0 ? ` (${vehiculos.length} guardadas: escriba una nueva o elija una existente)` : ''}
        </span>
        <input autoFocus list="pv-vehiculos" placeholder="ABC-1234" value={placa} onChange={(e) => cambiarPlaca(e.target.value)} />
        <datalist id="pv-vehiculos">
          {vehiculos.map((v, i) => (
            <option key={i} value={celda(v, 1)} label={celda(v, 2)} />
          ))}
        </datalist>
      </label>
      {sugerencias.length > 0 && (
        <div className="pv-sugerencias">
          Choferes de esta placa:
          {sugerencias.map((s) => (
            <button key={s.chofer} type="button" onClick={() => setChofer(s.chofer)}>
              {s.chofer}
              {s.veces > 1 ? ` (${s.veces})` : ''}
            </button>
          ))}
        </div>
      )}
      <label className="campo">
        <span>Chofer / Transportista{choferes.length > 0 ? ` (${choferes.length} guardados)` : ''}</span>
        <input list="pv-choferes" placeholder="Nombre del chofer" value={chofer} onChange={(e) => cambiarChofer(e.target.value)} />
        <datalist id="pv-choferes">
          {choferes.map((c, i) => (
            <option key={i} value={celda(c, 1)} label={celda(c, 2) ? `Placa habitual: ${celda(c, 2)}` : undefined} />
          ))}
        </datalist>
      </label>
      <label className="campo">
        <span>Transportista (empresa / servicio)</span>
        <input placeholder="Su negocio o servicio externo de transporte" value={transportista} onChange={(e) => setTransportista(e.target.value)} />
      </label>
      <label className="campo">
        <span>Dirección de destino</span>
        {direcciones.length > 0 && (
          <select value="" onChange={(e) => e.target.value && setDestino(e.target.value)}>
            <option value="">— Direcciones guardadas del cliente —</option>
            {direcciones.map((d) => (
              <option key={d.id} value={d.direccion}>
                {d.etiqueta ? `[${d.etiqueta}] ` : ''}
                {d.direccion}
              </option>
            ))}
          </select>
        )}
        <input placeholder="Dirección de entrega (puede escribir una nueva)" value={destino} onChange={(e) => setDestino(e.target.value)} />
      </label>
      {nueva && <p className="pv-texto-ayuda">💾 Esta dirección se guardará en el cliente para usarla después</p>}
      <p className="pv-resumen-nota">
        {lineas} producto(s) — Total: {dinero(total)}
        {clienteNombre ? ` — ${clienteNombre}` : ''}
      </p>
    </Dialogo>
  );
}

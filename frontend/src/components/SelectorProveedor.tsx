// A supplier picked from those the back end finds: a search field and the
// select of the first suppliers that hold the text, the chosen one kept among
// them. A shop with thousands of suppliers never reads them all.
import { useMemo, useState } from 'react';
import type { Proveedor } from '../api/comandos.gen';
import { useComando, useUltimaRespuesta } from '../api/useComando';
import { useTerminoDiferido } from './useTerminoDiferido';

// Suppliers offered at once; typing narrows them.
export const PROVEEDORES_OFRECIDOS = 100;

interface Props {
  valor: number | null;
  // The id chosen and its supplier (none for the empty option).
  onCambio: (id: number | null, proveedor: Proveedor | null) => void;
  // The select's name and its empty option.
  etiqueta: string;
  vacio: string;
  texto: (p: Proveedor) => string;
  clase?: string;
}

export default function SelectorProveedor({ valor, onCambio, etiqueta, vacio, texto, clase = 'gs-select' }: Props) {
  const [busqueda, setBusqueda] = useState('');
  const termino = useTerminoDiferido(busqueda, 250);
  const lectura = useComando('listar_proveedores', { texto: termino === '' ? null : termino, limite: PROVEEDORES_OFRECIDOS }, { avisoError: 'Error cargando proveedores: ' });
  const hallados = useUltimaRespuesta(lectura.datos);
  const enLista = valor === null || (hallados ?? []).some((p) => p.id === valor);
  const elegido = useComando('obtener_proveedor', { id: valor ?? 0 }, { omitir: enLista });
  const opciones = useMemo(() => {
    const l = [...(hallados ?? [])];
    if (!enLista && elegido.datos && elegido.datos.id === valor) l.unshift(elegido.datos);
    return l;
  }, [hallados, enLista, elegido.datos, valor]);
  return (
    <span className="gs-barra">
      <input type="search" className="gs-input" placeholder="Buscar proveedor..." aria-label={`Buscar ${etiqueta.toLowerCase()}`} value={busqueda} onChange={(e) => setBusqueda(e.target.value)} />
      <select className={clase} style={{ flex: 1 }} aria-label={etiqueta} value={valor ?? ''} onChange={(e) => {
          const id = e.target.value ? Number(e.target.value) : null;
          onCambio(id, opciones.find((p) => p.id === id) ?? null);
        }}
      >
        <option value="">{vacio}</option>
        {opciones.map((p) => (
          <option key={p.id ?? p.nombre} value={p.id ?? ''}>
            {texto(p)}
          </option>
        ))}
      </select>
    </span>
  );
}

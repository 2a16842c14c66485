// The customer of a new order: by name (with the customers that match), by
// cédula/RUC (a complete one links the stored customer) or from the SRI.
import { useState } from 'react';
import type { OrdenServicio } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { seHaceEnEstaCaja } from '../../app/permisos';
import { useToast } from '../../components/Toast';
import { identificacionCompleta, soloDigitos } from './reglasServicio';

interface Props {
  o: OrdenServicio;
  cambiar: (p: Partial<OrdenServicio>) => void;
}

export default function SeccionClienteOrden({ o, cambiar }: Props) {
  const { toast, toastExito, toastError } = useToast();
  const [identificacion, setIdentificacion] = useState('');
  // The name typed, while it is not a linked customer's.
  const [nombreBuscado, setNombreBuscado] = useState('');
  const buscados = useComando('buscar_clientes', { termino: nombreBuscado }, { omitir: nombreBuscado.length < 2 });
  const sugerencias = buscados.datos?.slice(0, 5) ?? [];
  const sri = useComando();
  const consultando = sri.ocupada;

  const escribirNombre = (nombre: string) => {
    cambiar({ cliente_nombre: nombre, cliente_id: null });
    setNombreBuscado(nombre.trim());
  };

  const vincular = (c: { id?: number | null; nombre: string; telefono?: string | null; identificacion?: string | null }) => {
    cambiar({ cliente_id: c.id ?? null, cliente_nombre: c.nombre, cliente_telefono: c.telefono ?? '' });
    setIdentificacion(c.identificacion ?? '');
    setNombreBuscado('');
  };

  const escribirIdentificacion = async (texto: string) => {
    const d = soloDigitos(texto);
    setIdentificacion(d);
    if (!identificacionCompleta(d)) return;
    const c = (await buscados.leer('buscar_clientes', { termino: d }))?.find((x) => x.identificacion === d);
    if (c) {
      vincular(c);
      toast(`Cliente cargado: ${c.nombre}`, 'info');
    }
  };

  // The registries are asked at the main till only.
  const conSri = seHaceEnEstaCaja('consultar_identificacion');
  const consultarSri = () =>
    sri.hacer(async () => {
      if (identificacion.length < 8) return toastError('Ingrese una cédula (10 dígitos) o RUC (13 dígitos) válida');
      const r = await sri.ejecutar('consultar_identificacion', { identificacion }, { avisoError: null });
      if (!r.ok) return toastError(r.error || 'No se encontró información en el SRI');
      cambiar({ cliente_id: r.datos.id ?? null, cliente_nombre: r.datos.nombre, cliente_telefono: r.datos.telefono ?? '' });
      toastExito(`Cliente cargado del SRI: ${r.datos.nombre}`);
    });

  return (
    <section className="gs-seccion">
      <h4>
        Cliente{' '}
        {o.cliente_id != null && <span className="st-chip-catalogo">✓ vinculado al cliente #{o.cliente_id}</span>}
      </h4>
      <div className="st-sugerible">
        <input aria-label="Nombre del cliente" placeholder="Nombre del cliente" value={o.cliente_nombre ?? ''} onChange={(e) => escribirNombre(e.target.value)} />
        {o.cliente_id == null && sugerencias.length > 0 && (
          <div className="st-selector-lista" role="listbox" aria-label="Clientes">
            {sugerencias.map((c) => (
              <button key={c.id} type="button" role="option" aria-selected={false} className="st-selector-opcion" onClick={() => vincular(c)}>
                {c.nombre} ({c.identificacion ?? ''})
              </button>
            ))}
          </div>
        )}
      </div>
      <div className="gs-barra">
        <input
          aria-label="Cédula / RUC"
          placeholder="Cédula / RUC"
          inputMode="numeric"
          value={identificacion}
          onChange={(e) => void escribirIdentificacion(e.target.value)}
          onKeyDown={(e) => e.key === 'Enter' && identificacion.length >= 8 && conSri && void consultarSri()}
        />
        <input aria-label="Teléfono" placeholder="Teléfono" value={o.cliente_telefono ?? ''} onChange={(e) => cambiar({ cliente_telefono: e.target.value })} />
        {conSri && (
          <button type="button" className="btn btn-secundario" disabled={consultando || identificacion.length < 8} onClick={() => void consultarSri()}>
            {consultando ? '⏳' : '🔍 SRI'}
          </button>
        )}
      </div>
    </section>
  );
}

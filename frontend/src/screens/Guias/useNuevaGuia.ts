// The new-note dialog's state and actions: the form, the customer and product
// searches, the drivers and plates it suggests, and the creation, after which
// the transport data typed is remembered for the next note.
import { useReducer, useRef } from 'react';
import type { ProductoResumen } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { useToast } from '../../components/Toast';
import { useTerminoDiferido } from '../../components/useTerminoDiferido';
import { useUltimaRespuesta } from '../../api/useComando';
import { errorGuia, FORMULARIO_GUIA_VACIO, formularioGuia, guiaParaEnvio, nombresDeFilas, presentacionesGuia } from './formularioGuia';
import { importesGuia } from './reglasGuias';

// Searches run 200 ms after the last key and show the first eight found.
const PAUSA_BUSQUEDA = 200;
const MOSTRADOS = 8;

let claves = 0;

export function useNuevaGuia(onHecho: () => void) {
  const { toastError } = useToast();
  const [f, cambiar] = useReducer(formularioGuia, FORMULARIO_GUIA_VACIO);
  const terminoCliente = useTerminoDiferido(f.textoCliente, PAUSA_BUSQUEDA, !f.cliente);
  const terminoProducto = useTerminoDiferido(f.textoProducto, PAUSA_BUSQUEDA);
  const clientes = useComando('buscar_clientes', { termino: terminoCliente }, { omitir: terminoCliente === '' });
  const productos = useComando('buscar_productos', { termino: terminoProducto, listaPrecioId: null }, { omitir: terminoProducto === '' });
  const clientesHallados = useUltimaRespuesta(clientes.datos, terminoCliente === '');
  const productosHallados = useUltimaRespuesta(productos.datos, terminoProducto === '');
  const choferes = useComando('listar_choferes');
  const vehiculos = useComando('listar_vehiculos');
  const { ejecutar, hacer, ocupada } = useComando();
  // Apart, so that reading a product's presentations does not show the
  // creation as under way.
  const presentaciones = useComando();
  const pedidas = useRef(new Set<number>());

  const agregar = (p: ProductoResumen) => {
    cambiar({ tipo: 'agregar', clave: ++claves, producto: p });
    if (pedidas.current.has(p.id)) return;
    pedidas.current.add(p.id);
    void presentaciones.leer('listar_presentaciones_producto', { productoId: p.id }).then((l) =>
      cambiar({ tipo: 'presentaciones', productoId: p.id, lista: Array.isArray(l) ? presentacionesGuia(l) : [] }),
    );
  };

  // The figures the note will store, to the cent.
  const importes = importesGuia(f.lineas);

  const crear = () =>
    hacer(async () => {
      const error = errorGuia(f);
      if (error) return toastError(error);
      const r = await ejecutar('guardar_guia_remision', { venta: guiaParaEnvio(f, importes) }, { exito: (g) => `Nota de Entrega ${g.venta.numero} creada (en tránsito)` });
      if (!r.ok) return;
      // Remembered for the suggestions of the next note; a failure here does
      // not undo the note.
      const placa = f.transporte.placa.trim();
      const chofer = f.transporte.chofer.trim();
      const transportista = f.transporte.transportista.trim();
      const callado = { avisoError: null, releer: false } as const;
      if (chofer) void ejecutar('guardar_chofer', { nombre: chofer, placa: placa || null }, callado);
      if (placa && chofer) void ejecutar('aprender_placa_chofer', { placa, chofer, ...(transportista ? { transportistaNombre: transportista } : {}) }, callado);
      if (placa) void ejecutar('guardar_vehiculo', { placa, descripcion: null }, callado);
      onHecho();
    });

  return {
    f,
    cambiar,
    clientes: (clientesHallados ?? []).slice(0, MOSTRADOS),
    productos: (productosHallados ?? []).slice(0, MOSTRADOS),
    choferes: nombresDeFilas(choferes.datos),
    placas: nombresDeFilas(vehiculos.datos),
    importes,
    agregar,
    crear,
    ocupada,
  };
}

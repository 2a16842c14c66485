// The documents the sale screen makes besides a sale: drafts, quotations and
// delivery notes (with their transport details, learnt for next time), and
// the recent documents that can be loaded back into the cart.
import { useRef, useState } from 'react';
import type { NuevaVenta, VentaCompleta } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import type { ClienteElegido } from '../../components/SelectorCliente';
import type { DatosTransporte } from './NotaEntrega';
import { metodoDeDocumento } from './reglasPago';
import type { Carrito } from './useCarrito';
import type { Pago } from './usePago';

interface Opciones {
  carrito: Carrito;
  pago: Pago;
  cliente: ClienteElegido | null;
  setCliente: (c: ClienteElegido | null) => void;
  tipoPorDefecto: string;
  setTipoDocumento: (t: string) => void;
  // The cart as a document: lines and customer, nothing paid.
  ventaDocumento: () => NuevaVenta;
  toastError: (m: string) => void;
  // Called once a draft or quotation is saved or refused: the screen is
  // ready for the next scan.
  alTerminar: () => void;
}

export function useDocumentos({ carrito, pago, cliente, setCliente, tipoPorDefecto, setTipoDocumento, ventaDocumento, toastError, alTerminar }: Opciones) {
  const [recientes, setRecientes] = useState(false);
  const [notaEntrega, setNotaEntrega] = useState(false);
  const { ejecutar } = useComando();
  // Saving a delivery note is one action of its own: `guardandoNota` for its whole span.
  const nota = useComando();
  const guardandoNota = nota.ocupada;
  // The vehicle and driver typed last, offered again after a failed attempt.
  const transporte = useRef({ placa: '', chofer: '' });
  const clienteIdentificado = cliente !== null && cliente.id !== 1;

  const guardarDocumento = async (tipo: 'borrador' | 'cotizacion') => {
    if (carrito.carritoRef.current.length === 0) return;
    const r =
      tipo === 'borrador'
        ? await ejecutar('guardar_borrador', { venta: ventaDocumento() }, { exito: 'Borrador guardado' })
        : await ejecutar('guardar_cotizacion', { venta: ventaDocumento() }, { exito: (c) => `Cotización ${c.venta.numero} creada` });
    if (r.ok) {
      carrito.vaciar();
      pago.setRecibido('');
    }
    alTerminar();
  };

  const abrirNotaEntrega = () => {
    if (carrito.carritoRef.current.length === 0) return;
    setNotaEntrega(true);
  };

  const crearNotaEntrega = async (d: DatosTransporte) => {
    if (carrito.carrito.length === 0) return;
    if (!clienteIdentificado || !cliente) {
      toastError('La nota de entrega no puede ser a Consumidor Final. Seleccione un cliente.');
      return;
    }
    const limpio = (t: string) => (t.trim() === '' ? null : t.trim());
    await nota.hacer(async () => {
      const r = await nota.ejecutar(
        'guardar_guia_remision',
        {
          venta: {
            ...ventaDocumento(),
            guia_placa: limpio(d.placa),
            guia_chofer: limpio(d.chofer),
            guia_transportista: limpio(d.transportista),
            guia_direccion_destino: limpio(d.destino),
          },
        },
        { exito: (g) => `Nota de Entrega ${g.venta.numero} creada (en tránsito). El stock se descuenta al recibir.` },
      );
      if (!r.ok) {
        transporte.current = { placa: d.placa, chofer: d.chofer };
        return;
      }
      // What was typed is learnt for the next note; a failure there loses nothing of this one.
      const callado = { avisoError: null };
      const placa = d.placa.trim();
      const chofer = d.chofer.trim();
      if (chofer) void ejecutar('guardar_chofer', { nombre: chofer, placa: placa || null }, callado);
      if (placa && chofer) void ejecutar('aprender_placa_chofer', { placa, chofer, transportistaNombre: d.transportista.trim() || undefined }, callado);
      if (placa) void ejecutar('guardar_vehiculo', { placa, descripcion: null }, callado);
      const destino = d.destino.trim();
      if (destino && !d.direccionesGuardadas.some((x) => x.direccion === destino))
        void ejecutar('guardar_direccion_cliente', { clienteId: cliente.id, direccion: destino, etiqueta: null }, callado);
      carrito.vaciar();
      pago.reiniciarPago();
      setCliente(null);
      setNotaEntrega(false);
      transporte.current = { placa: '', chofer: '' };
    });
  };

  const cargarDocumento = (doc: VentaCompleta) => {
    carrito.cargarDocumento(doc);
    const cid = doc.venta.cliente_id;
    if (cid != null && cid !== 1) setCliente({ id: cid, nombre: doc.cliente_nombre ?? '', tipo_identificacion: 'CONSUMIDOR_FINAL', activo: true });
    pago.ponerMetodo(metodoDeDocumento(doc.venta.forma_pago));
    setTipoDocumento(doc.venta.tipo_documento || tipoPorDefecto);
    pago.setRecibido('');
    setRecientes(false);
  };

  return {
    recientes,
    setRecientes,
    notaEntrega,
    setNotaEntrega,
    guardandoNota,
    transporte,
    guardarDocumento,
    abrirNotaEntrega,
    crearNotaEntrega,
    cargarDocumento,
  };
}

// The technical-service screen's state: what the whole workshop shares (its
// kind, technicians, common accessories, invoicing, bank accounts), the list
// of orders (the search once applied, else the state filter), the catalogue
// types the cards show, and moving an order along the board.
import { useEffect, useState } from 'react';
import { useCuentasBanco } from '../../api/bancos';
import type { CuentaBanco, OrdenServicio, Usuario } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { useSesion } from '../../app/sesion';
import { useRefrescarAlActivar } from '../../app/tabs';
import { useToast } from '../../components/Toast';
import { useTiposEquipo } from './catalogoEquipos';
import { accionesDe, estadoDe, listaAccesorios, ordenEscaneada, textoEstado, tipoTaller } from './reglasServicio';

const RUTA = '/servicio-tecnico';

export interface ContextoServicio {
  taller: string;
  tecnicos: Usuario[];
  accesoriosComunes: string[];
  facturacion: boolean;
  bancos: CuentaBanco[];
}

export function useServicioTecnico() {
  const { toastError } = useToast();
  // The technicians to assign come from the users list, which only an
  // administrator reads; anyone else is not offered the choice.
  const { puede } = useSesion();
  const usuarios = useComando('listar_usuarios', {}, { omitir: !puede('listar_usuarios') });
  const config = useComando('obtener_config', {});
  const bancos = useCuentasBanco();
  const cfg = config.datos;
  const ctx: ContextoServicio = {
    taller: tipoTaller(cfg?.tipo_taller),
    tecnicos: (usuarios.datos ?? []).filter((u) => u.activo && (u.rol === 'TECNICO' || u.rol === 'ADMIN')),
    accesoriosComunes: listaAccesorios(cfg?.st_accesorios_comunes),
    facturacion: cfg?.sri_certificado_cargado === '1' && cfg.sri_modulo_activo === '1',
    bancos,
  };

  // The text typed, and the one searched: the search runs on Enter or
  // "Buscar", while the state filter reloads at once.
  const [busqueda, setBusqueda] = useState('');
  const [buscada, setBuscada] = useState('');
  const [filtro, setFiltroEstado] = useState('');
  const porEquipo = useComando('buscar_ordenes_por_equipo', { query: buscada }, { omitir: buscada === '', avisoError: 'Error: ' });
  const porEstado = useComando(
    'listar_ordenes_servicio',
    { filtroEstado: filtro || null, fechaDesde: null, fechaHasta: null, tecnicoId: null },
    { omitir: buscada !== '', avisoError: 'Error: ' },
  );
  const lista = buscada !== '' ? porEquipo : porEstado;
  // The list shown stays on view while another is read.
  const [mostradas, setMostradas] = useState<OrdenServicio[]>([]);
  if (lista.datos !== undefined && lista.datos !== mostradas) setMostradas(lista.datos);
  const ordenes = lista.datos ?? mostradas;
  // The intake form may have added a type to the catalogue since: the types
  // are read again with the list.
  const { tipos, recargar: recargarTipos } = useTiposEquipo();

  const [abierta, setAbierta] = useState<number | null>(null);
  // A search that names one order's number opens it once the search answers.
  const [escaneada, setEscaneada] = useState<string | null>(null);
  useEffect(() => {
    if (escaneada === null || porEquipo.datos === undefined || porEquipo.cargando) return;
    const o = ordenEscaneada(escaneada, porEquipo.datos);
    if (o?.id != null) setAbierta(o.id);
    setEscaneada(null);
  }, [escaneada, porEquipo.datos, porEquipo.cargando]);

  const recargar = () => {
    lista.recargar();
    recargarTipos();
  };
  useRefrescarAlActivar(RUTA, recargar);

  const buscar = () => {
    const q = busqueda.trim();
    if (q !== '') setEscaneada(q);
    if (q === buscada) recargar();
    else {
      setBuscada(q);
      recargarTipos();
    }
  };
  const limpiarBusqueda = () => {
    setBusqueda('');
    setBuscada('');
  };
  const setFiltro = (estado: string) => {
    setBuscada('');
    setFiltroEstado(estado);
  };

  const mover = async (id: number, estado: string) => {
    const o = ordenes.find((x) => x.id === id);
    if (!o || estadoDe(o.estado) === estado) return;
    if (estado === 'ENTREGADO') {
      toastError('La entrega se registra al cobrar la orden: ábrala y use 💰 Cobrar');
      return;
    }
    if (!accionesDe(o).cambiar_estado) {
      toastError('Esta orden ya está cerrada y no puede cambiar de estado');
      return;
    }
    await lista.ejecutar(
      'cambiar_estado_orden',
      { ordenId: id, nuevoEstado: estado, observacion: null },
      { exito: `${o.numero ?? 'Orden'} → ${textoEstado(estado)}` },
    );
  };

  return {
    ctx,
    ordenes,
    cargando: lista.cargando,
    error: lista.error,
    tipos,
    busqueda,
    setBusqueda,
    buscar,
    limpiarBusqueda,
    filtro,
    setFiltro,
    abierta,
    setAbierta,
    recargar,
    mover,
  };
}

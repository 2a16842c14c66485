// The settings screen: one long page of cards, with an index on the side.
// Switches and selectors write their one key at once; the business data and
// the printer wait for an explicit save, which sends only what was changed.
import { Package } from 'lucide-react';
import { useEffect, useState } from 'react';
import { configurarModoRed, recargarConfig } from '../../api';
import type { NombreComando } from '../../api/comandos';
import type { EstadoSri } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { seHaceEnEstaCaja } from '../../app/permisos';
import { useSesion } from '../../app/sesion';
import Interruptor from '../../components/Interruptor';
import Tarjeta from '../../components/Tarjeta';
import { useToast } from '../../components/Toast';
import { encendido, textoError, useGuardarYa, type PropsTarjeta } from './comun';
import TarjetaActualizaciones from './TarjetaActualizaciones';
import TarjetaAppMovil from './TarjetaAppMovil';
import TarjetaFacturacion from './TarjetaFacturacion';
import TarjetaGmail from './TarjetaGmail';
import { TarjetaCocina, TarjetaImpresora } from './TarjetaImpresora';
import TarjetaListasPrecios from './TarjetaListasPrecios';
import TarjetaModulos from './TarjetaModulos';
import TarjetaMultiAlmacen from './TarjetaMultiAlmacen';
import TarjetaNegocio, { type TipoSecuencial } from './TarjetaNegocio';
import { TarjetaCuentasBanco, TarjetaDescuentos } from './TarjetaPagos';
import TarjetaRed from './TarjetaRed';
import TarjetaRespaldo from './TarjetaRespaldo';
import TarjetaRespaldoNube from './TarjetaRespaldoNube';
import TarjetaUsuarios from './TarjetaUsuarios';
import { useAjustes } from './useAjustes';
import ZonaPeligro from './ZonaPeligro';
import './Configuracion.css';

const INDICE = [
  { id: 'cfg-modulos', texto: 'Módulos' },
  { id: 'cfg-negocio', texto: 'Datos del negocio' },
  { id: 'cfg-productos', texto: 'Productos / IVA' },
  { id: 'cfg-bancos', texto: 'Cuentas bancarias' },
  { id: 'cfg-descuentos', texto: 'Descuentos' },
  { id: 'cfg-impresora', texto: 'Impresora' },
  { id: 'cfg-cocina', texto: 'Cocina' },
  { id: 'cfg-listas', texto: 'Listas de precios' },
  { id: 'cfg-usuarios', texto: 'Cajeros' },
  { id: 'cfg-red', texto: 'Red y Multi-Terminal' },
  { id: 'cfg-sri', texto: 'Facturación electrónica' },
  { id: 'cfg-actualizaciones', texto: 'Actualizaciones' },
  { id: 'cfg-respaldo', texto: 'Respaldo de datos' },
  { id: 'cfg-gmail', texto: 'Gmail para facturas' },
  { id: 'cfg-almacen', texto: 'Multi-almacén' },
  { id: 'cfg-nube', texto: 'Respaldo en la nube' },
  { id: 'cfg-app-movil', texto: 'App Móvil' },
];

// Cards only an administrator sees.
const SOLO_ADMIN = new Set(['cfg-respaldo', 'cfg-gmail', 'cfg-nube']);

// The command each card's work is made of, when a client till may not do it:
// the till then shows no such card, and says where it is set.
const COMANDO_DE_TARJETA: Partial<Record<string, NombreComando>> = {
  'cfg-bancos': 'crear_cuenta_banco',
  'cfg-listas': 'crear_lista_precio',
  'cfg-usuarios': 'crear_usuario',
  'cfg-sri': 'cargar_certificado_sri',
  'cfg-respaldo': 'crear_respaldo',
  'cfg-gmail': 'iniciar_oauth_email_gmail',
  'cfg-nube': 'ejecutar_backup_cloud',
  'cfg-app-movil': 'app_generar_qr_emparejamiento',
  'cfg-peligro': 'resetear_base_datos',
};

function tarjetaAqui(id: string): boolean {
  const c = COMANDO_DE_TARJETA[id];
  return c === undefined || seHaceEnEstaCaja(c);
}

const NOMBRE_SECUENCIAL: Record<TipoSecuencial, string> = { FACTURA: 'Factura', NOTA_CREDITO: 'Nota de Crédito' };

// A typed sequence: a whole number of at least 1, or nothing.
function leerSecuencial(texto: string): number | null {
  const t = texto.trim();
  if (!/^\d+$/.test(t)) return null;
  const n = Number.parseInt(t, 10);
  return n >= 1 && Number.isSafeInteger(n) ? n : null;
}

function TarjetaProductosIva(props: PropsTarjeta) {
  const guardarYa = useGuardarYa(props);
  const activo = encendido(props.aj.valor('producto_incluye_iva_default'), true);
  return (
    <Tarjeta id="cfg-productos" icono={<Package size={18} />} titulo="Productos / IVA">
      <Interruptor
        etiqueta="Precio venta de producto incluye IVA por defecto"
        descripcion="Valor inicial de la casilla «precio incluye IVA» al crear un producto."
        activo={activo}
        onCambio={(v) =>
          void guardarYa('producto_incluye_iva_default', v ? '1' : '0', v ? 'Por defecto: precio incluye IVA' : 'Por defecto: precio NO incluye IVA')
        }
      />
    </Tarjeta>
  );
}

export default function Configuracion() {
  const avisos = useToast();
  const { esAdmin } = useSesion();
  const aj = useAjustes();
  const demo = useComando('es_demo').datos === true;
  // The printers are this terminal's own; a failed reading offers none. A
  // search from the printer card replaces the list read on entry.
  const impresorasLeidas = useComando('listar_impresoras_cached', {}, { local: true });
  const [impresorasBuscadas, setImpresoras] = useState<string[] | null>(null);
  const impresoras = impresorasBuscadas ?? impresorasLeidas.datos ?? [];
  // What the electronic-documents card changed shows at once, until the
  // status is read again.
  const sri = useComando('obtener_estado_sri');
  const [cambioSri, setCambioSri] = useState<{ sobre: EstadoSri | undefined; estado: EstadoSri } | null>(null);
  const estadoSri = cambioSri !== null && cambioSri.sobre === sri.datos ? cambioSri.estado : (sri.datos ?? null);
  const [configLeida, setConfigLeida] = useState(false);
  const [fallo, setFallo] = useState<string | null>(null);
  const leido = (l: { datos: unknown; error: string | null }) => l.datos !== undefined || l.error !== null;
  const cargado = configLeida && leido(impresorasLeidas) && leido(sri);
  // The sequences are read once the page is loaded, and again after a save.
  const lecturaSecuenciales = useComando('obtener_secuenciales', {}, { omitir: !cargado });
  const [edicionSecuencial, setEdicionSecuencial] = useState<Partial<Record<TipoSecuencial, string>>>({});
  const { ejecutar, hacer, ocupada: guardando } = lecturaSecuenciales;
  const recargarSecuenciales = lecturaSecuenciales.recargar;
  const m = lecturaSecuenciales.datos;
  const secuenciales: Record<TipoSecuencial, number> = { FACTURA: m?.secuencial_factura ?? 1, NOTA_CREDITO: m?.secuencial_nc ?? 1 };

  // Loading on entry: the settings, printers and electronic-document status.
  // A failed settings reading leaves the page empty.
  useEffect(() => {
    let vivo = true;
    recargarConfig().then(
      (c) => {
        if (!vivo) return;
        setConfigLeida(true);
        if (c.modo_red === 'cliente' && c.servidor_url) configurarModoRed('cliente', c.servidor_url);
      },
      (e: unknown) => vivo && setFallo(textoError(e)),
    );
    return () => {
      vivo = false;
    };
  }, []);
  // Numbers move when an invoice is emitted here or at another terminal.
  useEffect(() => {
    if (!cargado) return;
    window.addEventListener('sri-factura-emitida', recargarSecuenciales);
    window.addEventListener('focus', recargarSecuenciales);
    return () => {
      window.removeEventListener('sri-factura-emitida', recargarSecuenciales);
      window.removeEventListener('focus', recargarSecuenciales);
    };
  }, [cargado, recargarSecuenciales]);

  // The explicit save: the settings the person changed, then the sequence
  // numbers typed, under the establishment and emission point being saved.
  // The sequences are read again however it ended.
  const guardar = async () => {
    const numeros: [TipoSecuencial, number][] = [];
    for (const [tipo, texto] of Object.entries(edicionSecuencial) as [TipoSecuencial, string][]) {
      const n = leerSecuencial(texto);
      if (n === null) {
        avisos.toastError(`El secuencial de ${NOMBRE_SECUENCIAL[tipo]} debe ser un número entero mayor a 0`);
        return;
      }
      if (n !== secuenciales[tipo]) numeros.push([tipo, n]);
    }
    const est = aj.valor('establecimiento', '001') || '001';
    const pto = aj.valor('punto_emision', '001') || '001';
    await hacer(async () => {
      await aj.guardarPendientes();
      for (const [tipo, n] of numeros) {
        const r = await ejecutar(
          'actualizar_secuencial',
          { establecimiento: est, puntoEmision: pto, tipoDocumento: tipo, secuencial: n },
          { releer: false },
        );
        if (!r.ok) return;
        setEdicionSecuencial(({ [tipo]: _, ...resto }) => resto);
      }
      setEdicionSecuencial({});
      avisos.toastExito('Configuración guardada');
    });
    recargarSecuenciales();
  };

  if (fallo) {
    return (
      <div className="cfg-cargando" role="alert">
        No se pudo cargar la configuración. {fallo}
      </div>
    );
  }
  if (!cargado) {
    return (
      <div className="cfg-cargando">
        <span className="spinner" /> Cargando configuración...
      </div>
    );
  }

  const props: PropsTarjeta = { aj, avisos, demo };
  const enLaCajaPrincipal = [...INDICE, { id: 'cfg-peligro', texto: 'Zona de peligro' }]
    .filter((i) => (esAdmin || !SOLO_ADMIN.has(i.id)) && !tarjetaAqui(i.id))
    .map((i) => i.texto);
  return (
    <div className="cfg-pagina" data-testid="configuracion">
      <nav className="cfg-indice" aria-label="Secciones de la configuración">
        <div className="cfg-indice-titulo">Configuración</div>
        {INDICE.filter((i) => (i.id !== 'cfg-sri' || estadoSri) && (esAdmin || !SOLO_ADMIN.has(i.id)) && tarjetaAqui(i.id)).map((i) => (
          <a
            key={i.id}
            href={`#${i.id}`}
            onClick={(e) => {
              e.preventDefault();
              document.getElementById(i.id)?.scrollIntoView({ behavior: 'smooth', block: 'start' });
            }}
          >
            {i.texto}
          </a>
        ))}
      </nav>
      <div className="cfg-columna">
        {enLaCajaPrincipal.length > 0 && (
          <p className="cfg-ayuda" data-testid="tarjetas-en-la-caja-principal">
            {enLaCajaPrincipal.join(', ')}: se configuran en la caja principal (el equipo servidor).
          </p>
        )}
        <TarjetaModulos {...props} />
        <TarjetaNegocio
          {...props}
          secuenciales={secuenciales}
          edicionSecuencial={edicionSecuencial}
          onEditarSecuencial={(tipo, texto) => setEdicionSecuencial((e) => ({ ...e, [tipo]: texto }))}
          guardando={guardando}
          onGuardar={() => void guardar()}
        />
        <TarjetaProductosIva {...props} />
        {tarjetaAqui('cfg-bancos') && <TarjetaCuentasBanco {...props} />}
        <TarjetaDescuentos {...props} />
        <TarjetaImpresora {...props} impresoras={impresoras} onImpresoras={setImpresoras} guardando={guardando} onGuardar={() => void guardar()} />
        <TarjetaCocina {...props} impresoras={impresoras} />
        {tarjetaAqui('cfg-listas') && <TarjetaListasPrecios {...props} />}
        {tarjetaAqui('cfg-usuarios') && <TarjetaUsuarios {...props} />}
        {esAdmin && <TarjetaRed avisos={avisos} />}
        {estadoSri && tarjetaAqui('cfg-sri') && (
          <TarjetaFacturacion {...props} estado={estadoSri} onEstado={(estado) => setCambioSri({ sobre: sri.datos, estado })} onRecargar={sri.recargar} />
        )}
        <TarjetaActualizaciones {...props} />
        {esAdmin && tarjetaAqui('cfg-respaldo') && <TarjetaRespaldo {...props} />}
        {esAdmin && tarjetaAqui('cfg-gmail') && <TarjetaGmail {...props} />}
        <TarjetaMultiAlmacen {...props} />
        {esAdmin && tarjetaAqui('cfg-nube') && <TarjetaRespaldoNube {...props} />}
        {esAdmin && tarjetaAqui('cfg-app-movil') && <TarjetaAppMovil {...props} />}
        {esAdmin && tarjetaAqui('cfg-peligro') && <ZonaPeligro onReseteada={recargarSecuenciales} />}
      </div>
    </div>
  );
}

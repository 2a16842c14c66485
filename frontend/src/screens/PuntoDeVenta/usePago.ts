// The payment of the sale on screen: the method (or credit, or a mixed
// payment of several parts), the cash received and its change, the transfer
// details, and the totals with the discount the method earns.
import { useMemo, useState } from 'react';
import type { CuentaBanco } from '../../api/comandos';
import { descuentoFormaPago, leerDecimal, round2, totalesDe, type AjustesDescuentoFP, type LineaCarrito } from './carrito';
import { cambioDe, mixtoCuadra, sumaDePagos, type Metodo, type PagoEnEdicion, type PagoParte } from './reglasPago';

export function usePago(carrito: readonly LineaCarrito[], ajustesDesc: AjustesDescuentoFP) {
  const [cuentas, setCuentas] = useState<CuentaBanco[]>([]);
  const [metodo, setMetodo] = useState<Metodo>('EFECTIVO');
  const [credito, setCredito] = useState(false);
  const [recibido, setRecibido] = useState('');
  const [cuenta, setCuenta] = useState<number | null>(null);
  const [referencia, setReferencia] = useState('');
  const [comprobante, setComprobante] = useState<string | null>(null);
  const [mixto, setMixto] = useState(false);
  const [pagos, setPagos] = useState<PagoParte[]>([]);
  const [agregarPago, setAgregarPago] = useState<PagoEnEdicion | null>(null);
  const [dialogoTransfer, setDialogoTransfer] = useState(false);

  // A mixed payment is mixed mode with at least one part: until the first
  // part is added the sale keeps the chosen method's discount, and the
  // mixed-mode panel says that the first part takes it away.
  const pagoMixto = mixto && pagos.length > 0;
  const metodoClase = credito ? 'CREDITO' : pagoMixto ? 'MIXTO' : metodo;
  const base = useMemo(() => totalesDe(carrito, 0), [carrito]);
  const descFP = useMemo(() => descuentoFormaPago(ajustesDesc, metodoClase, base.bruto), [ajustesDesc, metodoClase, base]);
  // The discount the single method earns, which a mixed payment loses.
  const descSimple = useMemo(
    () => (mixto && !credito ? descuentoFormaPago(ajustesDesc, metodo, base.bruto) : null),
    [mixto, credito, ajustesDesc, metodo, base],
  );
  // What a mixed payment adds up to: the total without the method's discount.
  const totalMixto = base.total;
  const totales = useMemo(() => totalesDe(carrito, descFP?.monto ?? 0), [carrito, descFP]);
  const total = totales.total;

  const sumaPagos = sumaDePagos(pagos);
  // The parts of a mixed payment are counted against the total they will
  // pay, also before the first one is added (when the discount still shows).
  const restanteMixto = round2(totalMixto - sumaPagos);
  const recibidoNum = round2(leerDecimal(recibido));
  const cambio = cambioDe(recibidoNum, total);
  const efectivoSimple = !mixto && !credito && metodo === 'EFECTIVO';
  // Mixed mode waits for parts that add up to the total.
  const mixtoListo = !mixto || (pagos.length > 0 && mixtoCuadra(sumaPagos, total));

  const elegirMetodo = (m: Metodo) => {
    setCredito(false);
    setMetodo(m);
    if (m === 'TRANSFER') {
      if (cuenta === null && cuentas.length > 0) setCuenta(cuentas[0].id ?? null);
    } else if (m === 'TARJETA' || m === 'CHEQUE') {
      setCuenta(null);
      setComprobante(null);
    }
  };

  const alternarFiado = () => {
    if (credito) {
      setCredito(false);
      setMetodo('EFECTIVO');
    } else {
      setCredito(true);
      setMetodo('CREDITO');
      setCuenta(null);
      setReferencia('');
      setComprobante(null);
    }
  };

  // Leaving mixed mode drops its parts; entering it leaves credit.
  const alternarMixto = () => {
    if (mixto) setPagos([]);
    else setCredito(false);
    setMixto(!mixto);
  };

  const quitarPago = (i: number) => setPagos(pagos.filter((_, j) => j !== i));
  const sumarPago = (p: PagoParte) => setPagos([...pagos, p]);

  const reiniciarPago = () => {
    setRecibido('');
    setMetodo('EFECTIVO');
    setCredito(false);
    setCuenta(null);
    setReferencia('');
    setComprobante(null);
    setPagos([]);
    setMixto(false);
  };

  // A loaded document brings its method back.
  const ponerMetodo = (m: { credito: boolean; metodo: Metodo }) => {
    setCredito(m.credito);
    setMetodo(m.metodo);
  };

  // The accounts are read on entry and again when the screen comes back; the
  // first one is offered for a transfer.
  const recibirCuentas = (l: CuentaBanco[], elegirPrimera: boolean) => {
    setCuentas(l);
    if (elegirPrimera && l.length > 0) setCuenta((c) => c ?? l[0].id ?? null);
  };

  return {
    cuentas,
    recibirCuentas,
    metodo,
    credito,
    recibido,
    setRecibido,
    cuenta,
    setCuenta,
    referencia,
    setReferencia,
    comprobante,
    setComprobante,
    mixto,
    pagos,
    agregarPago,
    setAgregarPago,
    dialogoTransfer,
    setDialogoTransfer,
    pagoMixto,
    descFP,
    descSimple,
    totalMixto,
    totales,
    total,
    sumaPagos,
    restanteMixto,
    recibidoNum,
    cambio,
    efectivoSimple,
    mixtoListo,
    elegirMetodo,
    alternarFiado,
    alternarMixto,
    quitarPago,
    sumarPago,
    reiniciarPago,
    ponerMetodo,
  };
}

export type Pago = ReturnType<typeof usePago>;

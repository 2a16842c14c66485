// A customer's open receivables, each with its payment form: cash, or a bank
// transfer with its voucher number and picture.
import type { CuentaPorCobrarConCliente } from '../../api/comandos.gen';
import { dinero, fechaDia } from '../../components/formato';
import { direccionImagen } from '../../components/imagenComprobante';
import BotonVerMas from '../../components/BotonVerMas';
import { BotonesPago, BotonPagarTodo, CampoFormaPago, CampoMonto, CampoOpcional } from '../../components/PagoDeCuenta';
import { accionesDeCuenta, etiquetaBanco, FORMAS } from './reglasCobros';
import type { EstadoCuentas } from './useCuentas';

function FormularioPago({ c, cuenta }: { c: EstadoCuentas; cuenta: CuentaPorCobrarConCliente }) {
  const { bancos, elegirImagen, registrar, enviandoPago } = c;
  const { form, cerrar: cerrarForm, cambiar } = c.formPago;
  const saldo = cuenta.cuenta.saldo;
  return (
    <div className="cc-form" data-testid="form-pago">
      <div className="cc-form-fila">
        <CampoMonto saldo={saldo} valor={form.monto} onValor={(monto) => cambiar({ monto })} onEnter={() => void registrar(cuenta)} />
        <CampoFormaPago
          formas={FORMAS}
          valor={form.forma}
          onForma={(forma) => cambiar(forma === 'EFECTIVO' ? { forma, bancoId: null, comprobante: '', imagen: null } : { forma })}
        />
        <CampoOpcional etiqueta="Observación" valor={form.observacion} onValor={(observacion) => cambiar({ observacion })} />
      </div>
      {form.forma === 'TRANSFERENCIA' && (
        <div className="cc-form-fila">
          <label className="gs-campo">
            Banco *
            <select className="gs-select" value={form.bancoId ?? ''} onChange={(e) => cambiar({ bancoId: e.target.value ? Number(e.target.value) : null })}>
              <option value="">Seleccione banco...</option>
              {bancos.map((b) => (
                <option key={b.id} value={b.id ?? ''}>
                  {etiquetaBanco(b)}
                </option>
              ))}
            </select>
          </label>
          <CampoOpcional etiqueta="N. comprobante" valor={form.comprobante} onValor={(comprobante) => cambiar({ comprobante })} />
          <div className="gs-campo">
            <span>Imagen</span>
            <div className="cc-adjunto">
              <button type="button" className="btn btn-secundario gs-chico" onClick={() => void elegirImagen()}>
                {form.imagen ? 'Cambiar' : 'Adjuntar'}
              </button>
              {form.imagen && (
                <>
                  <img className="cc-miniatura" src={direccionImagen(form.imagen) ?? undefined} alt="Comprobante adjunto" />
                  <span className="gs-insignia verde">Adjunto</span>
                </>
              )}
            </div>
          </div>
        </div>
      )}
      <div className="cc-form-botones">
        <BotonPagarTodo saldo={saldo} clase="btn-fantasma" onClick={() => cambiar({ monto: saldo.toFixed(2) })} />
        <BotonesPago enviando={enviandoPago} claseRegistrar="btn-primario" onCancelar={cerrarForm} onRegistrar={() => void registrar(cuenta)} />
      </div>
    </div>
  );
}

export default function CuentasCliente({ c: estado, cliente }: { c: EstadoCuentas; cliente: { nombre: string } }) {
  const { cuentas, volverAlResumen, verHistorial } = estado;
  const { cuentaId: formCuenta, abrir: abrirForm } = estado.formPago;
  return (
    <>
      <div className="gs-cabecera">
        <div className="cc-titulo-vuelta">
          <button type="button" className="btn btn-secundario" onClick={volverAlResumen}>
            ← Volver
          </button>
          <h1 className="gs-titulo">Cuentas por cobrar - {cliente.nombre}</h1>
        </div>
        <span className="cc-total-cabecera">
          Deuda: <b className="gs-peligro">{dinero(estado.deuda)}</b>
        </span>
      </div>
      {cuentas.length === 0 ? (
        <div className="gs-tarjeta gs-vacio">Este cliente no tiene cuentas pendientes</div>
      ) : (
        cuentas.map((c) => (
          <div key={c.cuenta.id} className="gs-tarjeta cc-cuenta" data-testid="cuenta-cobrar">
            <div className="cc-cuenta-cabecera">
              <div>
                <div className="gs-negrita cc-venta">Venta #{c.venta_numero}</div>
                <div className="gs-secundario">{c.cuenta.created_at ? fechaDia(c.cuenta.created_at) : ''}</div>
              </div>
              <div className="cc-cuenta-cifras">
                <div className="gs-secundario">
                  Total: {dinero(c.cuenta.monto_total)} | Pagado: {dinero(c.cuenta.monto_pagado)}
                </div>
                <div className="cc-saldo gs-peligro" data-testid="saldo">
                  Saldo: {dinero(c.cuenta.saldo)}
                </div>
              </div>
            </div>
            <div className="cc-cuenta-botones">
              {accionesDeCuenta(c.cuenta).registrar_pago && (
                <button type="button" className="btn btn-primario gs-chico" onClick={() => abrirForm(c.cuenta.id ?? 0)}>
                  Registrar Pago
                </button>
              )}
              {c.cuenta.monto_pagado > 0 && (
                <button type="button" className="btn btn-secundario gs-chico" onClick={() => verHistorial(c.cuenta.id ?? 0)}>
                  Ver pagos
                </button>
              )}
            </div>
            {formCuenta === c.cuenta.id && accionesDeCuenta(c.cuenta).registrar_pago && <FormularioPago c={estado} cuenta={c} />}
          </div>
        ))
      )}
      {estado.hayMasCuentas && <BotonVerMas leyendo={estado.leyendoMasCuentas} onVerMas={() => void estado.verMasCuentas()} />}
    </>
  );
}

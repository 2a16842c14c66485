// How the sale screen takes money: the payment buttons, the rules for bank
// transfers, the bank accounts, and the discounts by form of payment.
import { Landmark, Percent } from 'lucide-react';
import { useState } from 'react';
import type { CuentaBanco } from '../../api';
import { useComando } from '../../api/useComando';
import Interruptor from '../../components/Interruptor';
import Tarjeta from '../../components/Tarjeta';
import BotonesEdicion from './BotonesEdicion';
import CampoAlSalir from './CampoAlSalir';
import { encendido, useGuardarYa, type PropsTarjeta } from './comun';

interface FormaCuenta {
  nombre: string;
  tipo_cuenta: string;
  numero_cuenta: string;
  titular: string;
}

const VACIA: FormaCuenta = { nombre: '', tipo_cuenta: '', numero_cuenta: '', titular: '' };

// Optional fields left blank are not sent at all.
function cuentaDe(f: FormaCuenta): CuentaBanco {
  const opcional = (t: string) => (t.trim() === '' ? undefined : t.trim());
  return {
    nombre: f.nombre.trim(),
    tipo_cuenta: opcional(f.tipo_cuenta),
    numero_cuenta: opcional(f.numero_cuenta),
    titular: opcional(f.titular),
    activa: true,
  };
}

function CamposCuenta({ f, onCambio, conMarcadores }: { f: FormaCuenta; onCambio: (f: FormaCuenta) => void; conMarcadores: boolean }) {
  const campo = (k: keyof FormaCuenta, marcador: string, etiqueta: string) => (
    <input
      aria-label={etiqueta}
      placeholder={conMarcadores ? marcador : etiqueta}
      value={f[k]}
      onChange={(e) => onCambio({ ...f, [k]: e.target.value })}
    />
  );
  return (
    <>
      {campo('nombre', 'Nombre del banco *', 'Nombre del banco')}
      {campo('tipo_cuenta', 'Tipo (Ahorros)', 'Tipo')}
      {campo('numero_cuenta', 'N. cuenta', 'N. cuenta')}
      {campo('titular', 'Titular', 'Titular')}
    </>
  );
}

export function TarjetaCuentasBanco(props: PropsTarjeta) {
  const { aj } = props;
  const guardarYa = useGuardarYa(props);
  // The card changes the accounts too: the hook reads them again after each change.
  const lectura = useComando('listar_cuentas_banco');
  const cuentas = lectura.datos ?? [];
  const { ejecutar } = lectura;
  const [nueva, setNueva] = useState<FormaCuenta>(VACIA);
  const [editando, setEditando] = useState<{ id: number; f: FormaCuenta } | null>(null);

  const sw = (clave: string, salvoCero = false) => ({
    activo: encendido(aj.valor(clave), salvoCero),
    onCambio: (v: boolean) => void guardarYa(clave, v ? '1' : '0'),
  });

  return (
    <Tarjeta
      id="cfg-bancos"
      icono={<Landmark size={18} />}
      titulo="Cuentas Bancarias"
      intro="Para pagos por transferencia en ventas y cobros de cuentas por cobrar."
    >
      <div className="cfg-caja">
        <strong className="cfg-caja-titulo">Formas de pago en el POS</strong>
        <Interruptor etiqueta="Mostrar botón Tarjeta" {...sw('forma_pago_tarjeta_activa', true)} />
        <Interruptor etiqueta="Mostrar botón Cheque (a los cajeros)" {...sw('forma_pago_cheque_activa')} />
        <p className="cfg-ayuda">
          Efectivo, transferencia y crédito siempre están disponibles. Un pago con tarjeta no cuenta como efectivo en caja. El botón
          Cheque está oculto para los cajeros por defecto; el administrador siempre lo ve.
        </p>
      </div>
      <Interruptor etiqueta="Nro. referencia obligatorio" {...sw('transferencia_requiere_referencia')} />
      <Interruptor etiqueta="Comprobante obligatorio" {...sw('transferencia_requiere_comprobante')} />

      <div className="cfg-fila-cuenta cfg-nueva-cuenta">
        <CamposCuenta f={nueva} onCambio={setNueva} conMarcadores />
        <button
          type="button"
          className="btn btn-primario btn-chico"
          onClick={() => {
            if (nueva.nombre.trim() === '') return;
            void ejecutar('crear_cuenta_banco', { cuenta: cuentaDe(nueva) }, { exito: 'Cuenta bancaria creada' }).then((r) => r.ok && setNueva(VACIA));
          }}
        >
          Agregar
        </button>
      </div>

      {cuentas.length === 0 ? (
        <p className="cfg-vacio">No hay cuentas bancarias registradas</p>
      ) : (
        <ul className="cfg-lista">
          {cuentas.map((c) =>
            editando && editando.id === c.id ? (
              <li key={c.id} className="cfg-fila-cuenta">
                <CamposCuenta f={editando.f} onCambio={(f) => setEditando({ id: editando.id, f })} conMarcadores={false} />
                <BotonesEdicion
                  onAceptar={() =>
                    void ejecutar('actualizar_cuenta_banco', { id: editando.id, cuenta: cuentaDe(editando.f) }, { exito: 'Cuenta actualizada' }).then(
                      (r) => r.ok && setEditando(null),
                    )
                  }
                  onCancelar={() => setEditando(null)}
                />
              </li>
            ) : (
              <li key={c.id} className="cfg-item">
                <div className="cfg-item-textos">
                  <strong>{c.nombre}</strong>
                  <span className="cfg-item-detalle">
                    {[c.tipo_cuenta, c.numero_cuenta].filter(Boolean).join(' · ')} {c.titular ? `(${c.titular})` : ''}
                  </span>
                </div>
                <button
                  type="button"
                  className="btn btn-secundario btn-chico"
                  onClick={() =>
                    setEditando({
                      id: c.id ?? 0,
                      f: {
                        nombre: c.nombre,
                        tipo_cuenta: c.tipo_cuenta ?? '',
                        numero_cuenta: c.numero_cuenta ?? '',
                        titular: c.titular ?? '',
                      },
                    })
                  }
                >
                  Editar
                </button>
                <button
                  type="button"
                  className="btn-x"
                  title="Desactivar cuenta"
                  aria-label={`Desactivar ${c.nombre}`}
                  onClick={() => void ejecutar('desactivar_cuenta_banco', { id: c.id ?? 0 }, { exito: 'Cuenta desactivada' })}
                >
                  X
                </button>
              </li>
            ),
          )}
        </ul>
      )}
    </Tarjeta>
  );
}

export function TarjetaDescuentos(props: PropsTarjeta) {
  const { aj } = props;
  const guardarYa = useGuardarYa(props);
  const activo = encendido(aj.valor('descuento_forma_pago_activo'));
  const pct = (clave: string, etiqueta: string) => (
    <div className="cfg-pct">
      <CampoAlSalir
        etiqueta={etiqueta}
        tipo="number"
        min={0}
        max={100}
        step={0.5}
        valor={aj.valor(clave, '0')}
        onGuardar={(v) => void guardarYa(clave, v.trim() === '' ? '0' : v)}
      />
      <span className="cfg-pct-sufijo">% descuento</span>
    </div>
  );
  return (
    <Tarjeta id="cfg-descuentos" icono={<Percent size={18} />} titulo="💵 Descuentos por forma de pago">
      <Interruptor
        etiqueta="Activar descuentos automáticos por forma de pago"
        activo={activo}
        onCambio={(v) =>
          void guardarYa('descuento_forma_pago_activo', v ? '1' : '0', v ? 'Descuentos por forma de pago ACTIVADOS' : 'Descuentos DESACTIVADOS')
        }
      />
      {activo && (
        <>
          <div className="cfg-rejilla">
            {pct('descuento_efectivo_pct', '💵 Efectivo')}
            {pct('descuento_tarjeta_pct', '💳 Tarjeta')}
            {pct('descuento_transfer_pct', '🏦 Transferencia')}
            {pct('descuento_credito_pct', '📋 Crédito/Fiado')}
          </div>
          <p className="cfg-ayuda">Un pago MIXTO no recibe descuento.</p>
          <div className="cfg-rejilla">
            <CampoAlSalir
              etiqueta="Monto mínimo de compra para aplicar descuento ($)"
              tipo="number"
              min={0}
              step={0.01}
              valor={aj.valor('descuento_forma_pago_minimo', '0')}
              onGuardar={(v) => void guardarYa('descuento_forma_pago_minimo', v.trim() === '' ? '0' : v)}
            />
          </div>
          <p className="cfg-ayuda">(0 = sin mínimo; vale para cualquier compra)</p>
        </>
      )}
    </Tarjeta>
  );
}

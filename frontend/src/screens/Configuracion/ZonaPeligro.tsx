// Emptying the business data of the database after the first trials, behind
// a typed confirmation. Products, customers, users, settings and the numbers
// of electronic documents stay.
import { TriangleAlert } from 'lucide-react';
import { useState } from 'react';
import { useComando } from '../../api/useComando';
import Tarjeta from '../../components/Tarjeta';

export default function ZonaPeligro({ onReseteada }: { onReseteada: () => void }) {
  const [abierta, setAbierta] = useState(false);
  const [texto, setTexto] = useState('');
  const { ejecutar, ocupada: enCurso } = useComando();
  const cerrar = () => {
    setAbierta(false);
    setTexto('');
  };

  const resetear = async () => {
    const r = await ejecutar('resetear_base_datos', { confirmacion: texto }, { exito: 'Base de datos reseteada' });
    if (!r.ok) return;
    cerrar();
    onReseteada();
  };

  return (
    <div className="cfg-peligro">
      <button type="button" className="cfg-peligro-abrir" onClick={() => (abierta ? cerrar() : setAbierta(true))}>
        {abierta ? '▾' : '▸'} Zona de peligro
      </button>
      {abierta && (
        <Tarjeta id="cfg-peligro" peligro icono={<TriangleAlert size={18} />} titulo="Zona de peligro">
          <p>Acciones irreversibles. Solo usar después de terminar las pruebas iniciales.</p>
          <div className="cfg-aviso-caja cfg-aviso-peligro">
            <p>Se eliminarán ventas, compras, gastos, caja, notas de crédito y secuenciales.</p>
            <p>Se conservan: productos, clientes, usuarios, config.</p>
            <p>Los secuenciales de facturas, notas de crédito y demás comprobantes electrónicos también se conservan.</p>
            <p>
              <strong>Escriba RESETEAR para confirmar:</strong>
            </p>
          </div>
          <div className="cfg-con-boton">
            <input
              className="cfg-input"
              aria-label="Confirmación"
              placeholder="RESETEAR"
              value={texto}
              onChange={(e) => setTexto(e.target.value.trim())}
            />
            <button type="button" className="btn btn-peligro" disabled={texto !== 'RESETEAR' || enCurso} onClick={() => void resetear()}>
              {enCurso ? '...' : 'Confirmar'}
            </button>
            <button type="button" className="btn btn-secundario" onClick={cerrar}>
              Cancelar
            </button>
          </div>
        </Tarjeta>
      )}
    </div>
  );
}

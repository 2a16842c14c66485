// The confirmation of the invoicing environment, asked before the first
// invoice is charged: production invoices are real tax documents.
import Dialogo from '../../components/Dialogo';

interface Props {
  ambiente: string | null;
  cambiando: boolean;
  onConfirmar: () => void;
  // Absent for a user who may not switch the environment.
  onCambiar: (() => void) | null;
  onCerrar: () => void;
}

export default function DialogoAmbiente({ ambiente, cambiando, onConfirmar, onCambiar, onCerrar }: Props) {
  return (
    <Dialogo
      clase="pv-dialogo"
      botonCerrar
      claseCuerpo="pv-dialogo-cuerpo"
      titulo="Confirmar Ambiente SRI"
      onCerrar={onCerrar}
      botones={
        <>
          <button type="button" className="btn btn-secundario" onClick={onCerrar}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario" onClick={onConfirmar}>
            Confirmar y continuar
          </button>
        </>
      }
    >
      <p>Las facturas se enviarán al ambiente:</p>
      {ambiente === 'produccion' ? (
        <div className="pv-caja-peligro">
          <b>PRODUCCIÓN</b>
          <div>Las facturas tendrán validez tributaria real</div>
        </div>
      ) : (
        <div className="pv-caja-info">
          <b>PRUEBAS</b>
          <div>Las facturas NO tendrán validez tributaria</div>
        </div>
      )}
      {onCambiar && (
        <p>
          Cambiar a:{' '}
          <button type="button" className="btn btn-secundario pv-btn-chico" disabled={cambiando} onClick={onCambiar}>
            {cambiando ? 'Cambiando...' : ambiente === 'produccion' ? 'Pruebas' : 'Producción'}
          </button>
        </p>
      )}
    </Dialogo>
  );
}

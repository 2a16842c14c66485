// The closing report of a session: on the ticket printer (detailed or in
// totals, as the cashier chooses) or as a PDF.
import { useState } from 'react';
import { comandoLocal, mensajeError } from '../../bridge';
import type { useDialogos } from '../../components/useDialogos';

interface Opciones {
  confirmar: ReturnType<typeof useDialogos>['confirmar'];
  toastExito: (m: string) => void;
  toastError: (m: string) => void;
}

export function useReporteCaja({ confirmar, toastExito, toastError }: Opciones) {
  const [imprimiendo, setImprimiendo] = useState(false);

  const imprimirReporte = async (id: number) => {
    const detallado = await confirmar({
      titulo: 'Tipo de reporte de cierre',
      mensaje:
        '¿Querés imprimir el reporte DETALLADO (incluye lista de cada venta, gasto y retiro)?\n\n• Sí: detallado completo (más papel, mejor para auditoría)\n• No: resumido — solo totales (ahorra papel, suficiente para el día a día)',
      textoConfirmar: 'Sí',
      textoCancelar: 'No',
    });
    setImprimiendo(true);
    try {
      await comandoLocal('imprimir_reporte_caja', { cajaId: id, detallado });
      toastExito(detallado ? 'Reporte detallado impreso' : 'Reporte resumido impreso');
    } catch (e) {
      toastError(`Error imprimiendo: ${mensajeError(e)}`);
    } finally {
      setImprimiendo(false);
    }
  };

  const pdf = async (id: number, exito: string, prefijo: string) => {
    setImprimiendo(true);
    try {
      await comandoLocal('imprimir_reporte_caja_pdf', { cajaId: id });
      toastExito(exito);
    } catch (e) {
      toastError(`${prefijo}${mensajeError(e)}`);
    } finally {
      setImprimiendo(false);
    }
  };

  return { imprimiendo, imprimirReporte, pdf };
}

// The closing report of a session: on the ticket printer (detailed or in
// totals, as the cashier chooses) or as a PDF.
import { useComando } from '../../api/useComando';
import type { useDialogos } from '../../components/useDialogos';

interface Opciones {
  confirmar: ReturnType<typeof useDialogos>['confirmar'];
}

export function useReporteCaja({ confirmar }: Opciones) {
  // The report is made on this machine, where its printer and viewer are.
  const { ejecutar, ocupada } = useComando();

  const imprimirReporte = async (id: number) => {
    const detallado = await confirmar({
      titulo: 'Tipo de reporte de cierre',
      mensaje:
        '¿Querés imprimir el reporte DETALLADO (incluye lista de cada venta, gasto y retiro)?\n\n• Sí: detallado completo (más papel, mejor para auditoría)\n• No: resumido — solo totales (ahorra papel, suficiente para el día a día)',
      textoConfirmar: 'Sí',
      textoCancelar: 'No',
    });
    await ejecutar(
      'imprimir_reporte_caja',
      { cajaId: id, detallado },
      { local: true, exito: detallado ? 'Reporte detallado impreso' : 'Reporte resumido impreso', avisoError: 'Error imprimiendo: ' },
    );
  };

  const pdf = async (id: number, exito: string, prefijo: string) => {
    await ejecutar('imprimir_reporte_caja_pdf', { cajaId: id }, { local: true, exito, avisoError: prefijo });
  };

  return { imprimiendo: ocupada, imprimirReporte, pdf };
}

// What debit notes and purchase settlements do alike once listed: emit to
// the SRI (and tell its answer), void, print the RIDE and e-mail it, each
// button shown as the row's `acciones` allow. Each screen names its commands
// and texts; the list, its columns and the creation dialog stay its own.
import { useState } from 'react';
import type { Acciones } from '../../api';
import { descargarArchivo } from '../../components/archivos';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import { etiquetaEmitir } from './reglasContabilidad';
import { etiquetaCodigo } from '../../components/formato';

export interface DocumentoContable {
  emitir: 'contabilidad_emitir_nota_debito_sri' | 'contabilidad_emitir_liquidacion_compra_sri';
  anular: 'contabilidad_anular_nota_debito' | 'contabilidad_anular_liquidacion_compra';
  ride: 'contabilidad_generar_ride_nota_debito_pdf' | 'contabilidad_generar_ride_liquidacion_pdf';
  // The kind the e-mail command names.
  tipoDoc: 'NOTA_DEBITO' | 'LIQUIDACION';
  // The PDF's name before its number.
  archivo: string;
  // The notice of an authorised emission, before its number.
  autorizada: string;
  confirmarAnular: { titulo: string; mensaje: string };
  anulada: string;
  // The question that asks for the address to e-mail it to.
  pedirEmail: string;
}

interface FilaDocumento {
  id: number;
  numero?: string | null;
  numero_factura?: string | null;
  estado_sri: string;
  acciones: { emitir_sri: boolean; anular: boolean; ride: boolean };
}

// The document's actions over the screen's listing (`lista`, read again
// after each one): `emitir` for the row just created too, `botones` for a
// row's action cell, `dialogo` to place once in the screen.
export function useDocumentoContable(doc: DocumentoContable, lista: Acciones & { recargar: () => void }) {
  const { toastExito, toastError } = useToast();
  const { confirmar, preguntar, dialogo } = useDialogos();
  const [enviando, setEnviando] = useState<number | null>(null);

  // Read again whatever the outcome: a refused emission leaves its state too.
  const emitir = async (id: number) => {
    setEnviando(id);
    const e = await lista.ejecutar(doc.emitir, { id }, { avisoError: 'Error al emitir: ', releer: false });
    setEnviando(null);
    lista.recargar();
    if (!e.ok) return;
    const r = e.datos;
    if (r.exito) toastExito(`${doc.autorizada} (${r.numero_comprobante || r.clave_acceso || ''})`);
    else toastError(`SRI: ${r.mensaje || etiquetaCodigo(r.estado_sri)}`);
  };

  const anular = async (f: FilaDocumento) => {
    if (!(await confirmar({ ...doc.confirmarAnular, peligro: true }))) return;
    await lista.ejecutar(doc.anular, { id: f.id }, { exito: doc.anulada });
  };

  const pdf = async (f: FilaDocumento) => {
    const r = await lista.ejecutar(doc.ride, { id: f.id }, { avisoError: 'Error generando PDF: ', releer: false, local: true });
    if (!r.ok) return;
    descargarArchivo(`${doc.archivo}-${f.numero || f.numero_factura || f.id}.pdf`, r.datos, 'application/pdf');
    toastExito('PDF generado');
  };

  const email = async (f: FilaDocumento) => {
    const dir = await preguntar('Enviar por email', doc.pedirEmail);
    if (dir === null || dir.trim() === '') return;
    await lista.ejecutar('contabilidad_enviar_email_doc', { tipoDoc: doc.tipoDoc, docId: f.id, email: dir.trim() }, { avisoError: '', exito: (texto) => texto, releer: false });
  };

  const botones = (f: FilaDocumento) => {
    const a = f.acciones;
    return (
      <>
        {a.emitir_sri && (
          <button type="button" className="btn btn-primario" disabled={enviando === f.id} onClick={() => void emitir(f.id)}>
            {enviando === f.id ? 'Enviando...' : etiquetaEmitir(f.estado_sri)}
          </button>
        )}
        {a.anular && (
          <button type="button" className="btn btn-peligro" onClick={() => void anular(f)}>
            Anular
          </button>
        )}
        {a.ride && (
          <>
            <button type="button" className="btn btn-secundario" onClick={() => void pdf(f)}>
              PDF
            </button>
            <button type="button" className="btn btn-secundario" onClick={() => void email(f)}>
              ✉ Email
            </button>
          </>
        )}
      </>
    );
  };

  return { emitir, botones, dialogo };
}

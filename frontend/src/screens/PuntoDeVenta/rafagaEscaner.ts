// A scanner types its code a few milliseconds a key and ends it with Enter;
// a person types slower and pauses before Enter. When a code comes in that
// way into a field that already holds text (a code that found nothing, a
// name typed by hand), and the field's whole text is no code, the code is
// what the scanner typed, not the field's text with the code glued on: every
// scan lands, or is refused, on its own. The whole text is tried first, since
// a busy machine can deliver one scan's keys with a pause among them.

// Keys closer than this belong to one burst.
export const PAUSA_RAFAGA_MS = 50;
// A burst shorter than this is a person's quick keys, not a code.
export const LARGO_MINIMO_RAFAGA = 4;

export class RafagaEscaner {
  private inicio = 0;
  private largo = 0;
  private ultima = Number.NEGATIVE_INFINITY;

  // A character typed at `posicion` of the field (where the caret or the
  // selection starts) at time `t` (ms).
  tecla(posicion: number, t: number): void {
    if (t - this.ultima > PAUSA_RAFAGA_MS) {
      this.inicio = posicion;
      this.largo = 0;
    }
    this.largo += 1;
    this.ultima = t;
  }

  // Any other key, a click or a cleared field: what follows starts anew.
  cortar(): void {
    this.largo = 0;
    this.ultima = Number.NEGATIVE_INFINITY;
  }

  // At Enter (time `t`) with `valor` in the field: the scanned code, when
  // the field's last characters are a scanner's burst after other text;
  // otherwise null (the field's whole text is what was entered).
  codigo(valor: string, t: number): string | null {
    const rafaga = t - this.ultima <= PAUSA_RAFAGA_MS && this.largo >= LARGO_MINIMO_RAFAGA;
    const inicio = this.inicio;
    const largo = this.largo;
    this.cortar();
    if (!rafaga || inicio <= 0 || inicio + largo > valor.length) return null;
    return valor.slice(inicio, inicio + largo);
  }
}

// A barcode's digits at the end of what the field holds, after other text
// ("clip7861000000042"): a scan the machine delivered too slowly to read as
// one burst is still found by its digits. Null when the text is all digits
// (a code that found nothing stays selected and is replaced instead) or the
// digits are too few for a barcode.
export const DIGITOS_MINIMOS_CODIGO = 8;
export function codigoAlFinal(texto: string): string | null {
  const m = /^(.*\D)(\d+)$/s.exec(texto);
  if (!m || m[1].trim() === '' || m[2].length < DIGITOS_MINIMOS_CODIGO) return null;
  return m[2];
}

// A transfer voucher photographed with a phone is large: it is stored as a
// JPEG of at most 1600 px on its longer side, when that is the smaller text.
const LADO_MAX = 1600;
const CALIDAD = 0.82;

function leerComoDataUrl(archivo: File): Promise<string> {
  return new Promise((res, rej) => {
    const r = new FileReader();
    r.onload = () => res(String(r.result));
    r.onerror = () => rej(r.error ?? new Error('lectura'));
    r.readAsDataURL(archivo);
  });
}

function decodificar(url: string): Promise<HTMLImageElement> {
  return new Promise((res, rej) => {
    const img = new Image();
    img.onload = () => res(img);
    img.onerror = () => rej(new Error('imagen'));
    img.src = url;
  });
}

// Rejects only when the file cannot be read at all.
export async function prepararImagenComprobante(archivo: File): Promise<string> {
  const original = await leerComoDataUrl(archivo);
  if (!archivo.type.startsWith('image/')) return original;
  try {
    const img = await decodificar(original);
    let w = img.naturalWidth;
    let h = img.naturalHeight;
    if (w <= 0 || h <= 0) return original;
    const mayor = Math.max(w, h);
    if (mayor > LADO_MAX) {
      w = Math.round((w * LADO_MAX) / mayor);
      h = Math.round((h * LADO_MAX) / mayor);
    }
    const lienzo = document.createElement('canvas');
    lienzo.width = w;
    lienzo.height = h;
    const ctx = lienzo.getContext('2d');
    if (!ctx) return original;
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, w, h);
    ctx.drawImage(img, 0, 0, w, h);
    const jpeg = lienzo.toDataURL('image/jpeg', CALIDAD);
    return jpeg.length < original.length ? jpeg : original;
  } catch {
    return original;
  }
}

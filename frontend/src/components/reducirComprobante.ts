// A payment voucher as it is sent: an image is scaled so its longer side is at
// most 1600 pixels, drawn on white and encoded as JPEG of quality 0.82, and
// the shorter of that and the file's own data address is sent; any other file,
// or a picture that cannot be decoded, goes as its data address unchanged.
import { dataUrlDeArchivo } from './archivos';

const LADO_MAX = 1600;

export async function reducirComprobante(file: File): Promise<string> {
  const original = await dataUrlDeArchivo(file);
  if (!file.type.startsWith('image/')) return original;
  try {
    const img = await new Promise<HTMLImageElement>((ok, mal) => {
      const i = new Image();
      i.onload = () => ok(i);
      i.onerror = () => mal(new Error('imagen ilegible'));
      i.src = original;
    });
    const escala = Math.min(1, LADO_MAX / Math.max(img.width, img.height));
    const c = document.createElement('canvas');
    c.width = Math.max(1, Math.round(img.width * escala));
    c.height = Math.max(1, Math.round(img.height * escala));
    const ctx = c.getContext('2d');
    if (!ctx) return original;
    ctx.fillStyle = '#fff';
    ctx.fillRect(0, 0, c.width, c.height);
    ctx.drawImage(img, 0, 0, c.width, c.height);
    const jpeg = c.toDataURL('image/jpeg', 0.82);
    return jpeg.length < original.length ? jpeg : original;
  } catch {
    return original;
  }
}

import { claveVentana } from '../bridge';

// Files to and from the back end through the browser: choosing a file to send
// as bytes, and saving a generated file as a download.

// Opens the browser's file chooser; resolves with the chosen file or null.
export function elegirArchivo(accept?: string): Promise<File | null> {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    if (accept) input.accept = accept;
    input.addEventListener('change', () => resolve(input.files?.[0] ?? null), { once: true });
    input.addEventListener('cancel', () => resolve(null), { once: true });
    input.click();
  });
}

// The file's bytes as the bridge carries them: a JSON array of values 0 to 255.
export async function bytesDeArchivo(file: Blob): Promise<number[]> {
  return Array.from(new Uint8Array(await file.arrayBuffer()));
}

// Reads a file as a data address (images shown before they are sent).
export function dataUrlDeArchivo(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const r = new FileReader();
    r.onload = () => resolve(String(r.result));
    r.onerror = () => reject(r.error ?? new Error('No se pudo leer el archivo'));
    r.readAsDataURL(file);
  });
}

// Saves generated content under `nombre` in the user's downloads.
export function descargarArchivo(nombre: string, contenido: Blob | string | number[] | Uint8Array, mime = 'application/octet-stream'): void {
  const blob =
    contenido instanceof Blob
      ? contenido
      : new Blob([typeof contenido === 'string' ? contenido : new Uint8Array(contenido)], { type: mime });
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = nombre;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}

// Sends a picked file to the back end and resolves with the name of its
// private copy, for commands that read a file (logo, pictures, certificate,
// a backup to restore): they take that name, never a path.
export async function subirArchivo(file: File): Promise<string> {
  const key = claveVentana();
  const res = await fetch(`/subir?nombre=${encodeURIComponent(file.name)}`, {
    method: 'POST',
    headers: { 'X-Pos-Key': key, 'Content-Type': 'application/octet-stream' },
    body: file,
  });
  const body = (await res.json()) as { ok: boolean; data?: string; error?: string };
  if (!body.ok || !body.data) throw new Error(body.error ?? 'No se pudo enviar el archivo');
  return body.data;
}

// Downloads a file the back end generated in its folder of generated files,
// by its name (the host serves nothing else).
export function descargarRuta(ruta: string): void {
  const key = claveVentana();
  const a = document.createElement('a');
  a.href = `/archivo?k=${encodeURIComponent(key)}&ruta=${encodeURIComponent(ruta)}`;
  a.download = ruta.split('/').pop() ?? 'archivo';
  document.body.appendChild(a);
  a.click();
  a.remove();
}

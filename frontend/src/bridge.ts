// The one way the page talks to the back end: POST /ipc/<command> with the
// JSON arguments and the key this window was opened with.

const KEY_STORAGE = 'pos-ui-key';

function readKey(): string {
  const m = /(?:^|[#&])k=([0-9a-f]+)/.exec(window.location.hash);
  if (m) {
    sessionStorage.setItem(KEY_STORAGE, m[1]);
    history.replaceState(null, '', window.location.pathname + window.location.search);
    return m[1];
  }
  return sessionStorage.getItem(KEY_STORAGE) ?? '';
}

const key = readKey();

export class CommandError extends Error {}

// Calls a back-end command; resolves with its value or rejects with its error text.
export async function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const res = await fetch(`/ipc/${command}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Pos-Key': key },
    body: JSON.stringify(args),
  });
  let body: { ok: boolean; data?: T; error?: string };
  try {
    body = await res.json();
  } catch {
    throw new CommandError(`Respuesta inválida del servidor (${res.status})`);
  }
  if (!body.ok) throw new CommandError(body.error ?? 'Error desconocido');
  return body.data as T;
}

// Subscribes to a back-end event; returns the unsubscribe function.
export function listen<T>(event: string, handler: (payload: T) => void): () => void {
  const es = new EventSource(`/events?k=${encodeURIComponent(key)}`);
  const fn = (e: MessageEvent) => handler(JSON.parse(e.data) as T);
  es.addEventListener(event, fn as EventListener);
  return () => es.close();
}

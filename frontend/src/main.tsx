import { StrictMode, useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { invoke } from './bridge';

function App() {
  const [ruta, setRuta] = useState<string>('');
  const [error, setError] = useState<string>('');
  useEffect(() => {
    invoke<string>('obtener_ruta_db').then(setRuta, (e: Error) => setError(e.message));
  }, []);
  return (
    <main style={{ fontFamily: 'system-ui, sans-serif', padding: 32 }}>
      <h1>Zarquentovila POS</h1>
      {error ? <p role="alert">{error}</p> : <p data-testid="ruta-db">{ruta}</p>}
    </main>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);

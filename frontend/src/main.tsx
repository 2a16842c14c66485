import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import App from './app/App';
import { instalarReglasCamposNumericos } from './app/camposNumericos';
import { aplicarTema, getEstado } from './store';
import './styles/global.css';

instalarReglasCamposNumericos();
aplicarTema(getEstado().tema);

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);

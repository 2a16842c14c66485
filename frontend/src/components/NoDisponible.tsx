// What a route shows while its screen is not part of this version.
import { Construction } from 'lucide-react';

export default function NoDisponible({ titulo }: { titulo: string }) {
  return (
    <div className="no-disponible" data-testid="no-disponible">
      <div className="no-disponible-icono">
        <Construction size={36} strokeWidth={1.6} />
      </div>
      <h2>{titulo}</h2>
      <p>Esta pantalla aún no está disponible en esta versión.</p>
    </div>
  );
}

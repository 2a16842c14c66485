// The one row a table shows when it has nothing to list.
import type { ReactNode } from 'react';

export default function FilaVacia({ columnas, children }: { columnas: number; children: ReactNode }) {
  return (
    <tr>
      <td colSpan={columnas} className="gs-vacio">
        {children}
      </td>
    </tr>
  );
}

// The screen of each path, loaded the first time it is shown, for example
//   '/caja': lazy(() => import('./CajaPage/CajaPage')),
// A path without an entry here shows the "not available yet" panel inside the frame.
import type { ComponentType, LazyExoticComponent } from 'react';

export const PANTALLAS: Record<string, LazyExoticComponent<ComponentType>> = {};

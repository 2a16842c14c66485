// A screen kept in a tab reads nothing while it has never been on view, and
// reads again each time it comes back into view (once per activation): a
// large catalogue is tens of megabytes, not worth reading behind another tab.
import { useEffect, useRef, useState } from 'react';
import { useEsVisible } from '../../app/tabs';

// Whether the screen of `path` is on view, and whether it has ever been (its
// readings wait for that); `releer` runs each later time it comes into view.
export function useLecturaAlVer(path: string, releer: () => void): { visible: boolean; visto: boolean } {
  const visible = useEsVisible(path);
  const [visto, setVisto] = useState(visible);
  const antes = useRef(visible);
  const ultima = useRef(releer);
  ultima.current = releer;
  useEffect(() => {
    const estaba = antes.current;
    antes.current = visible;
    if (!visible) return;
    if (!visto) setVisto(true);
    else if (!estaba) ultima.current();
  }, [visible, visto]);
  return { visible, visto };
}

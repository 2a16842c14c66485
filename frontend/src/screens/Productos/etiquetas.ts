// Rules of the label dialog: the presets, the columns they fix, and the
// reading of its number fields.
export const PRESETS: { grupo: string | null; opciones: [string, string][] }[] = [
  { grupo: null, opciones: [['a4', 'A4 (210x297mm)']] },
  {
    grupo: 'Zebra / Rollo',
    opciones: [
      ['zebra_50x25', 'Zebra 50x25mm'],
      ['zebra_50x30', 'Zebra 50x30mm'],
      ['zebra_100x50', 'Zebra 100x50mm'],
      ['zebra_100x150', 'Zebra 100x150mm'],
      ['rollo_80', 'Rollo 80mm'],
    ],
  },
  {
    grupo: 'A4 Adhesivo',
    opciones: [
      ['avery_65', 'Avery 65 (38x21mm)'],
      ['avery_24', 'Avery 24 (64x34mm)'],
    ],
  },
  { grupo: null, opciones: [['personalizado', 'Personalizado']] },
];

// The columns a preset sets (a4 and personalizado keep the current value).
export function columnasDePreset(preset: string, actuales: number): number {
  if (preset.startsWith('zebra_')) return 1;
  if (preset === 'avery_65') return 5;
  if (preset === 'avery_24') return 3;
  if (preset === 'rollo_80') return 2;
  return actuales;
}

export const columnasFijas = (preset: string) => preset.startsWith('zebra_') || preset.startsWith('avery_');

// A typed whole number within limits; unparsable text gives `defecto`.
export function enteroEn(texto: string, min: number, max: number, defecto: number): number {
  const n = Number.parseInt(texto, 10);
  if (!Number.isFinite(n)) return defecto;
  return Math.min(max, Math.max(min, n));
}

// A typed number of millimetres within limits; unparsable text gives `defecto`.
export function medidaEn(texto: string, min: number, max: number, defecto: number): number {
  const n = Number.parseFloat(texto);
  if (!Number.isFinite(n)) return defecto;
  return Math.min(max, Math.max(min, n));
}

// The canvas: large documents drawn from the art the host sends for the
// view (see readViewArt): whole art as records of seven float32 (symbol, a,
// b, c, d, tx, ty), each instance from a bitmap of its symbol, and art
// smaller than a pixel as dots in its symbol's colour; in slices of about
// 20 ms so that the page stays responsive.

import * as host from './host.js?token={{TOKEN}}';

// Side of the bitmaps symbols are drawn from, in pixels.
const SYMBOL_BITMAP = 64;

// What the drawing needs of each symbol, from its bounds as the host sends
// them ([left, bottom, right, top], y up): the artwork's left and top edges
// (its image starts there), its centre, and its larger side. Null for
// bounds that are not numbers.
export function sizesOf(bounds) {
  return bounds.map((b) => {
    if (!Array.isArray(b) || !b.every(Number.isFinite)) return null;
    const [left, bottom, right, top] = b;
    // The symbol's image is at least a thousandth of a point on a side.
    const width = Math.max(right - left, 1e-3), height = Math.max(top - bottom, 1e-3);
    return { left, top, cx: left + width / 2, cy: top - height / 2, extent: Math.max(width, height) };
  });
}

// Symbol bitmaps, by index, for the symbols' names as they were loaded.
let bitmaps = { key: '', list: [] };

async function loadBitmaps(names) {
  const key = names.join('\u0000');
  if (bitmaps.key === key) return bitmaps.list;
  const list = await Promise.all(names.map(async (name, index) => {
    const blob = await host.symbolImage(index);
    const url = URL.createObjectURL(blob);
    const image = new Image();
    image.src = url;
    await image.decode();
    URL.revokeObjectURL(url);
    const w0 = image.naturalWidth || 1, h0 = image.naturalHeight || 1;
    // Bitmaps of 64, 32, 16 and 8 pixels: each instance is drawn from the
    // smallest one that is not smaller than the instance on screen.
    const levels = [];
    for (let side = SYMBOL_BITMAP; side >= 8; side /= 2) {
      const r = side / Math.max(w0, h0);
      const bitmap = document.createElement('canvas');
      bitmap.width = Math.max(1, Math.ceil(w0 * r));
      bitmap.height = Math.max(1, Math.ceil(h0 * r));
      const drawing = bitmap.getContext('2d', { willReadFrequently: true });
      drawing.drawImage(image, 0, 0, bitmap.width, bitmap.height);
      const texels = new Uint32Array(drawing.getImageData(0, 0, bitmap.width, bitmap.height).data.buffer);
      levels.push({ bitmap, units: 1 / r, texels, width: bitmap.width, height: bitmap.height });
    }
    const probe = document.createElement('canvas');
    probe.width = levels[0].bitmap.width;
    probe.height = levels[0].bitmap.height;
    const context = probe.getContext('2d', { willReadFrequently: true });
    context.drawImage(levels[0].bitmap, 0, 0);
    // The symbol's colour at a glance, for instances smaller than a pixel.
    const pixels = context.getImageData(0, 0, probe.width, probe.height).data;
    let red = 0, green = 0, blue = 0, alpha = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      const a = pixels[i + 3];
      red += pixels[i] * a; green += pixels[i + 1] * a; blue += pixels[i + 2] * a; alpha += a;
    }
    const average = alpha > 0 ? [red / alpha, green / alpha, blue / alpha] : [0, 0, 0];
    return { levels, colour: average };
  }));
  bitmaps = { key, list };
  return list;
}

// The art of a view as the host sends it (bytes in an ArrayBuffer): four
// uint32 (records, grid width, grid height, cells holding dots), the
// records, then the grid of dots, one uint16 per pixel (the symbol plus
// one; 0: none). `made` is the view it was made for ({left, top, scale}:
// the page point at the canvas's top-left pixel, pixels per point).
export function readViewArt(buffer, made) {
  const [records, width, height, dots] = new Uint32Array(buffer, 0, 4);
  const data = new Float32Array(buffer, 16, records * 7);
  const cells = width > 0 ? new Uint16Array(buffer, 16 + records * 28, width * height) : null;
  return { data, dots: cells ? { width, height, cells, count: dots, ...made } : null };
}

// Paints the dots ({width, height, cells, left, top, scale}) into words,
// the canvas's pixels, where the device mapping x' = ox + s * x, y' = oy -
// s * y puts them: each cell's centre lands on a pixel.
function paintDots(words, width, height, dots, list, ox, oy, s) {
  const step = s / dots.scale;
  const x0 = ox + s * dots.left + step / 2, y0 = oy - s * dots.top + step / 2;
  const colours = list.map(({ colour: [r, g, b] }) => (255 << 24) | (b << 16) | (g << 8) | r);
  const cells = dots.cells;
  for (let j = 0; j < dots.height; j++) {
    const y = Math.floor(y0 + j * step);
    if (y < 0 || y >= height) continue;
    const row = j * dots.width;
    for (let i = 0; i < dots.width; i++) {
      const cell = cells[row + i];
      if (cell === 0) continue;
      const x = Math.floor(x0 + i * step);
      if (x < 0 || x >= width) continue;
      // Symbols past the grid's numbers are shown grey.
      words[y * width + x] = colours[cell - 1] ?? 0xff808080;
    }
  }
}

let drawSerial = 0;

// Makes a drawing in progress give way.
export function cancelDrawing() { drawSerial++; }

// Instances up to this size on screen (pixels) are stamped into the
// canvas's pixels directly, texel by texel, which is much faster than a
// transformed drawImage each; larger ones are drawn above them.
const SMALL_INSTANCE = 24;

// Draws a bitmap level with the transform (bitmap pixels to device
// pixels) into words, the canvas's pixels: each device pixel whose centre
// falls on an opaque texel takes it.
function stamp(words, width, height, level, a, b, c, d, e, f) {
  const w = level.width, h = level.height, texels = level.texels;
  const det = a * d - b * c;
  if (!det) return;
  let x0 = Infinity, x1 = -Infinity, y0 = Infinity, y1 = -Infinity;
  for (const [u, v] of [[0, 0], [w, 0], [0, h], [w, h]]) {
    const x = a * u + c * v + e, y = b * u + d * v + f;
    if (x < x0) x0 = x; if (x > x1) x1 = x; if (y < y0) y0 = y; if (y > y1) y1 = y;
  }
  x0 = Math.max(0, Math.floor(x0)); y0 = Math.max(0, Math.floor(y0));
  x1 = Math.min(width - 1, Math.ceil(x1)); y1 = Math.min(height - 1, Math.ceil(y1));
  // Device (x, y) -> bitmap (u, v), by the inverse transform.
  const ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  for (let y = y0; y <= y1; y++) {
    const py = y + 0.5 - f;
    let px = x0 + 0.5 - e;
    let u = ia * px + ic * py, v = ib * px + id * py;
    let index = y * width + x0;
    for (let x = x0; x <= x1; x++, index++, u += ia, v += ib) {
      if (u < 0 || v < 0 || u >= w || v >= h) continue;
      const texel = texels[(v | 0) * w + (u | 0)];
      if (texel >>> 24 >= 128) words[index] = texel | 0xff000000;
    }
  }
}

// Draws the art of picture ({data, dots, frame, names, sizes}: the
// records and dots of readViewArt, the frame of the art, the symbols'
// names and their sizesOf) onto canvas, seen through view ({scale, x, y})
// over the element area. False when a newer drawing took over before it
// was done.
export async function drawArt(canvas, picture, view, area) {
  const serial = ++drawSerial;
  const { data, dots, frame, names, sizes } = picture;
  const list = await loadBitmaps(names);
  if (serial !== drawSerial) return false;
  const ratio = window.devicePixelRatio || 1;
  const box = area.getBoundingClientRect();
  const width = Math.max(1, Math.round(box.width * ratio)), height = Math.max(1, Math.round(box.height * ratio));
  // Drawn off screen, then shown at once.
  const target = document.createElement('canvas');
  target.width = width;
  target.height = height;
  const context = target.getContext('2d');
  const pixels = new ImageData(width, height);
  const words = new Uint32Array(pixels.data.buffer);
  let splats = 0;
  // Page (y up) to device pixels.
  const s = view.scale * ratio;
  const [left, , , top] = frame;
  const ox = view.x * ratio - s * left, oy = view.y * ratio + s * top;
  if (dots) {
    paintDots(words, width, height, dots, list, ox, oy, s);
    splats += dots.count;
  }
  const count = data.length / 7;
  let i = 0;
  while (i < count) {
    const until = performance.now() + 20;
    for (; i < count; i++) {
      if ((i & 255) === 0 && performance.now() > until) break;
      const k = i * 7;
      const symbol = data[k];
      const a = data[k + 1], b = data[k + 2], c = data[k + 3], d = data[k + 4], tx = data[k + 5], ty = data[k + 6];
      const entry = list[symbol];
      const size = sizes[symbol];
      if (!entry || !size) continue;
      // Screen extent of the symbol: small ones become one pixel.
      const extent = s * Math.max(Math.abs(a) + Math.abs(c), Math.abs(b) + Math.abs(d)) * size.extent;
      const px = ox + s * tx, py = oy - s * ty;
      if (extent < 1.5) {
        const x = px | 0, y = py | 0;
        if (x >= 0 && y >= 0 && x < width && y < height) {
          const [r, g, bl] = entry.colour;
          words[y * width + x] = (255 << 24) | (bl << 16) | (g << 8) | r;
          splats++;
        }
        continue;
      }
      // Bitmap pixel (u, v) -> symbol artwork (y down) -> centred symbol
      // (y up) -> page -> device: V * M * S * R.
      const level = entry.levels[extent > 32 ? 0 : extent > 16 ? 1 : extent > 8 ? 2 : 3];
      const u = level.units;
      const sx = size.left - size.cx, sy = size.top - size.cy;
      // M * (u, 0, 0, -u, sx, sy)
      const ma = a * u, mb = b * u, mc = -c * u, md = -d * u;
      const me = a * sx + c * sy + tx, mf = b * sx + d * sy + ty;
      const ta = s * ma, tb = -s * mb, tc = s * mc, td = -s * md, te = ox + s * me, tf = oy - s * mf;
      if (extent <= SMALL_INSTANCE) {
        stamp(words, width, height, level, ta, tb, tc, td, te, tf);
        splats++;
        continue;
      }
      context.setTransform(ta, tb, tc, td, te, tf);
      context.drawImage(level.bitmap, 0, 0);
    }
    if (i < count) {
      await new Promise((resolve) => setTimeout(resolve, 0));
      if (serial !== drawSerial) return false;
    }
  }
  const show = canvas.getContext('2d');
  canvas.width = width;
  canvas.height = height;
  if (splats > 0) {
    const under = document.createElement('canvas');
    under.width = width;
    under.height = height;
    under.getContext('2d').putImageData(pixels, 0, 0);
    show.drawImage(under, 0, 0);
  }
  show.drawImage(target, 0, 0);
  canvas.style.transform = '';
  canvas.drawnAt = { x: view.x, y: view.y, scale: view.scale };
  return true;
}

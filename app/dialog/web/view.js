// The view: the document's picture, zoomed (wheel, buttons) and panned
// (drag). Small documents are the SVG picture shown as an image; larger
// ones are drawn on the canvas (canvas.js), the largest from the art the
// host sends for what the view shows: every zoom and pan asks for it
// again, and the last drawing stays, moved and scaled, until the new one
// is drawn.

import * as host from './host.js?token={{TOKEN}}';
import { cancelDrawing, drawArt, readViewArt, sizesOf } from './canvas.js?token={{TOKEN}}';

const role = (name) => document.querySelector(`[data-role="${name}"]`);

const viewElement = role('view');
const img = role('picture');
const canvas = role('canvas');
// Content (the picture's own units, y down) to screen: x' = scale * x + x0.
const view = { scale: 1, x: 0, y: 0, user: false };
// What is shown: {kind: 'svg', width, height} or {kind: 'canvas', version,
// frame, names, sizes}, with the whole art ({data, dots: null}) when it came
// with the state.
let picture = null;

function contentSize() {
  if (!picture) return { width: 1, height: 1 };
  if (picture.kind === 'svg') return { width: picture.width, height: picture.height };
  const [left, bottom, right, top] = picture.frame;
  return { width: Math.max(right - left, 1), height: Math.max(top - bottom, 1) };
}

// The open dialog's box (an element), which the picture is kept out of.
let covering = null;

// The part of the view the open dialog leaves free, in view pixels: the
// widest strip beside it (left, right, above or below); the whole view
// when no dialog is open or it covers too much for a strip to be of use.
function freeArea() {
  const box = viewElement.getBoundingClientRect();
  const whole = { x: 0, y: 0, width: box.width, height: box.height };
  if (!covering || !covering.isConnected) return whole;
  const d = covering.getBoundingClientRect();
  const left = Math.max(0, Math.min(d.left - box.left, box.width));
  const right = Math.max(0, Math.min(d.right - box.left, box.width));
  const top = Math.max(0, Math.min(d.top - box.top, box.height));
  const bottom = Math.max(0, Math.min(d.bottom - box.top, box.height));
  if (right <= left || bottom <= top) return whole;  // the dialog is beside the view
  const strips = [
    { x: 0, y: 0, width: left, height: box.height },
    { x: right, y: 0, width: box.width - right, height: box.height },
    { x: 0, y: 0, width: box.width, height: top },
    { x: 0, y: bottom, width: box.width, height: box.height - bottom },
  ];
  const { width, height } = contentSize();
  const scaleIn = (a) => Math.min(a.width / width, a.height / height);
  const best = strips.reduce((a, b) => (scaleIn(b) > scaleIn(a) ? b : a));
  return best.width >= 80 && best.height >= 80 ? best : whole;
}

function fitView() {
  const { width, height } = contentSize();
  const area = freeArea();
  const scale = Math.min(area.width / width, area.height / height) * 0.94;
  view.scale = scale > 0 && Number.isFinite(scale) ? scale : 1;
  view.x = area.x + (area.width - width * view.scale) / 2;
  view.y = area.y + (area.height - height * view.scale) / 2;
}

// The picture keeps out of this dialog box (null: none is open): it is
// fitted again into what is left, unless the person zoomed or panned it.
export function setCovered(box) {
  covering = box;
  if (!view.user) {
    fitView();
    redraw();
  }
}

// Where the picture is on the screen (read by the tests): its rectangle
// in client pixels.
window.quillanePictureRect = () => {
  const { width, height } = contentSize();
  const box = viewElement.getBoundingClientRect();
  return { left: box.left + view.x, top: box.top + view.y, width: width * view.scale, height: height * view.scale };
};

export function fit() {
  view.user = false;
  fitView();
  redraw();
}

export function zoomAt(factor, cx, cy) {
  const box = viewElement.getBoundingClientRect();
  if (cx === undefined) { cx = box.width / 2; cy = box.height / 2; }
  view.x = cx - (cx - view.x) * factor;
  view.y = cy - (cy - view.y) * factor;
  view.scale *= factor;
  view.user = true;
  redraw();
}

viewElement.addEventListener('wheel', (event) => {
  event.preventDefault();
  const box = viewElement.getBoundingClientRect();
  zoomAt(event.deltaY < 0 ? 1.15 : 1 / 1.15, event.clientX - box.left, event.clientY - box.top);
}, { passive: false });
let drag = null;
viewElement.addEventListener('pointerdown', (event) => {
  drag = { x: event.clientX, y: event.clientY, vx: view.x, vy: view.y };
  viewElement.classList.add('dragging');
  viewElement.setPointerCapture(event.pointerId);
});
viewElement.addEventListener('pointermove', (event) => {
  if (!drag) return;
  view.x = drag.vx + event.clientX - drag.x;
  view.y = drag.vy + event.clientY - drag.y;
  view.user = true;
  placeImage();
});
const endDrag = () => {
  if (!drag) return;
  drag = null;
  viewElement.classList.remove('dragging');
  if (picture?.kind === 'canvas') redraw();
};
viewElement.addEventListener('pointerup', endDrag);
viewElement.addEventListener('pointercancel', endDrag);
window.addEventListener('resize', () => { if (!view.user) fitView(); redraw(); });

function placeImage() {
  if (picture?.kind === 'svg') {
    img.style.transform = `translate(${view.x}px, ${view.y}px) scale(${view.scale})`;
  } else if (picture?.kind === 'canvas') {
    // Until the view's art is drawn, the last drawing is moved and scaled
    // to where the view puts it.
    const drawn = canvas.drawnAt;
    if (!drawn) return;
    const k = view.scale / drawn.scale;
    canvas.style.transformOrigin = '0 0';
    canvas.style.transform = `translate(${view.x - k * drawn.x}px, ${view.y - k * drawn.y}px) scale(${k})`;
  }
}

// The views whose art was drawn (read by the tests): {scale, width,
// height, records, dots} each.
window.quillaneViews = [];

// Asks the host for the art the view shows now and draws it: one request
// at a time; a view changed meanwhile is asked for once that one is done.
// False when a newer drawing or picture took over.
let asking = null;
let askAgain = false;
async function drawView() {
  if (asking) {
    askAgain = true;
    return asking;
  }
  asking = (async () => {
    let drawn;
    try {
      do {
        askAgain = false;
        const shown = picture;
        const ratio = window.devicePixelRatio || 1;
        const box = viewElement.getBoundingClientRect();
        const width = Math.max(1, Math.round(box.width * ratio)), height = Math.max(1, Math.round(box.height * ratio));
        // The page point at the canvas's top-left pixel, and pixels per point.
        const [left, , , top] = shown.frame;
        const made = { left: left - view.x / view.scale, top: top + view.y / view.scale, scale: view.scale * ratio };
        const at = { ...view };
        const bytes = await host.viewArt(made, width, height);
        if (picture !== shown) {
          // Another picture came meanwhile: its art is asked for.
          askAgain = true;
          drawn = false;
          continue;
        }
        if (!bytes) {
          drawn = false;
          continue;
        }
        const art = readViewArt(bytes, made);
        drawn = await drawArt(canvas, { ...shown, ...art }, at, viewElement);
        if (drawn) {
          window.quillaneViews.push({ scale: made.scale, width, height, records: art.data.length / 7,
            dots: art.dots ? art.dots.count : 0 });
          // The view moved while this one was drawn: the drawing follows it.
          placeImage();
        }
      } while (askAgain && picture?.kind === 'canvas');
    } finally {
      // Cleared as the last request ends, so that a view asked for from
      // now on makes a request of its own.
      asking = null;
    }
    return drawn;
  })();
  return asking;
}

function redraw() {
  if (!picture) return Promise.resolve();
  placeImage();
  if (picture.kind === 'svg') return Promise.resolve();
  return picture.data ? drawArt(canvas, picture, view, viewElement) : drawView();
}

// Round trips, from a change sent to the picture drawn (read by the
// benchmark): {ms, count, answerMs, drawMs}.
window.quillaneTimings = [];
let pendingChange = null;

// Notes that the person changed something: the next picture shown counts
// the round trip.
export function noteChange() { pendingChange = { start: performance.now() }; }

// Shows a picture that came with a state: meta is the state's picture
// entry, names and bounds the document's symbols, and the picture's bytes
// start at offset in buffer; received is when they came.
let showing = Promise.resolve();
let latestPicture = 0;
export function showPicture(meta, names, bounds, buffer, offset, received) {
  latestPicture = meta.version;
  cancelDrawing();  // a drawing in progress gives way
  showing = showing.then(async () => {
    if (meta.version !== latestPicture) return;
    const drawStart = performance.now();
    if (meta.kind === 'svg') {
      const url = URL.createObjectURL(new Blob([new Uint8Array(buffer, offset)], { type: 'image/svg+xml' }));
      const next = new Image();
      next.src = url;
      await next.decode().catch(() => {});
      const old = img.src;
      img.src = url;
      if (old.startsWith('blob:')) URL.revokeObjectURL(old);
      // The picture's size is in points: shown at one pixel per point.
      const [width, height] = meta.size;
      picture = { kind: 'svg', width, height };
      img.style.width = `${width}px`;
      img.style.height = `${height}px`;
    } else {
      // A large document's art comes for the view (drawView); a smaller
      // one's came whole, and every view is drawn from it.
      picture = { kind: 'canvas', version: meta.version, frame: meta.frame, names, sizes: sizesOf(bounds) };
      if (!meta.byView) {
        picture.data = new Float32Array(buffer, offset, (buffer.byteLength - offset) >> 2);
        picture.dots = null;
      }
    }
    if (!view.user) fitView();
    const drawn = await redraw();
    if (drawn === false) return;  // a newer picture took over
    img.hidden = picture.kind !== 'svg';
    canvas.hidden = picture.kind !== 'canvas';
    if (pendingChange) {
      const now = performance.now();
      window.quillaneTimings.push({
        ms: now - pendingChange.start, count: meta.count,
        answerMs: received - pendingChange.start, drawMs: now - drawStart,
      });
      pendingChange = null;
    }
  });
  return showing;
}

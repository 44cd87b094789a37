// Talking to the host, in the static page: the same functions as the
// host.js of `quillane dialog` (which reaches its stand-in host over HTTP),
// answered by the stand-in host and the plug-in running in the page itself
// (quillane.wasm, through its loader). The other modules of the page are
// the same in both forms.
//
// Everything runs on the page's thread: a command returns once the host
// has carried it out or a dialog waits for the person. After each change
// the state gets a new version; nextState answers as soon as there is one.
//
// The page's address may carry the session's options as `quillane dialog`
// takes them: ?seed=N (otherwise a seed below a billion is chosen) and
// ?canvas-threshold=N (documents with more drawable art are drawn on the
// canvas; 2000 by default).

import { loadQuillane } from './quillane_wasm.js';

const params = new URLSearchParams(location.search);
const canvasThreshold = /^\d{1,9}$/.test(params.get('canvas-threshold') || '')
  ? Number(params.get('canvas-threshold')) : 2000;

let program = null;
let version = 0;        // of the state: raised by every change
let waiting = [];       // nextState calls waiting for a newer state

function changed() {
  version += 1;
  const wake = waiting;
  waiting = [];
  for (const resolve of wake) resolve();
}

// The seed the session starts with: the address's, or one chosen as the
// command chooses one.
function startSeed() {
  const text = params.get('seed') || '';
  if (/^\d{1,19}$/.test(text) && BigInt(text) <= 9223372036854775807n) return BigInt(text);
  return BigInt(crypto.getRandomValues(new Uint32Array(1))[0] % 1000000000);
}

// Loads the program and starts its session: {} once it runs,
// {unreachable: true} when quillane.wasm cannot be loaded (a page opened
// from a file rather than served), {refused: text} when it does not start.
export async function claim() {
  if (program) return {};
  let bytes;
  try {
    const response = await fetch(new URL('quillane.wasm', import.meta.url));
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
    bytes = await response.arrayBuffer();
  } catch (e) {
    console.warn(`quillane.wasm cannot be loaded (${e.message}): serve this folder, e.g. python3 -m http.server`);
    return { unreachable: true };
  }
  try {
    const loaded = await loadQuillane(bytes);
    loaded.open(startSeed());
    program = loaded;
  } catch (e) {
    return { refused: `the plug-in cannot be started here: ${e.message}` };
  }
  changed();
  return {};
}

// The first state newer than `version`, once there is one (or after a
// while: the same state again), with the picture when the page holds
// another one than `picture` (a version). Answers as host.js of
// `quillane dialog` does: {state, picture: {buffer, offset} or null,
// received}; {retry: true} before the session has started.
export async function nextState(since, picture) {
  if (!program) return { retry: true };
  if (version <= since) {
    await new Promise((resolve) => {
      waiting.push(resolve);
      setTimeout(resolve, 25000);
    });
  }
  const state = program.state(canvasThreshold);
  state.version = version;
  const received = performance.now();
  // A large canvas picture's art comes by view (viewArt).
  if (state.picture.version === picture || state.picture.byView) return { state, picture: null, received };
  const bytes = program.picture();
  return { state, picture: { buffer: bytes.buffer, offset: 0 }, received };
}

// Sends a user action in the open dialog ({action, item, ...}) or a menu
// command ({menu, ...}). Null when the host took it; otherwise the reason.
export async function send(body) {
  if (!program) return 'the session has not started';
  let reply;
  try {
    reply = program.command(body);
  } catch (e) {
    // The program stopped (a trap or an exit): its session is over.
    program = null;
    return `the page's program stopped: ${e.message}; reload the page`;
  }
  // A refusal changes nothing: the status line keeps its reason.
  if (reply.error !== undefined) return reply.error;
  changed();
  return null;
}

// The art of the document's canvas picture as a view shows it (an
// ArrayBuffer; see readViewArt in canvas.js): width x height pixels, from
// the page point (made.left, made.top) down, made.scale pixels per point.
// Null when the picture is not drawn on the canvas.
export async function viewArt(made, width, height) {
  if (!program) return null;
  const bytes = program.view(made.left, made.top, made.scale, width, height);
  return bytes ? bytes.buffer : null;
}

// Adds an SVG file (a File) as a symbol of the document, read by the
// program as quillane render reads a file (a library gives all its
// symbols). Null when it was added; {error: text} when it was refused.
export async function addSymbol(file) {
  if (!program) return { error: `${file.name}: the page's program is not running`, unreachable: true };
  const bytes = new Uint8Array(await file.arrayBuffer());
  const reply = program.addSymbols(file.name, bytes);
  if (reply.error !== undefined) return { error: reply.error };
  changed();
  return null;
}

// Symbol `index` of the document as an SVG image of its bounds (a Blob).
export async function symbolImage(index) {
  const image = program ? program.symbolImage(index) : null;
  return new Blob([image ?? '<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"/>'],
    { type: 'image/svg+xml' });
}

function save(blob, fileName) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = fileName;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
}

// The document as the page draws it, as a PNG image (a Blob): the SVG
// picture at its size (one pixel per point, times the screen's pixel
// ratio), or the canvas the page drew a large document on.
async function pagePng() {
  const picture = program.state(canvasThreshold).picture;
  if (picture.kind === 'canvas') {
    const shown = document.querySelector('[data-role="canvas"]');
    return new Promise((resolve) => shown.toBlob(resolve, 'image/png'));
  }
  const [width, height] = picture.size;
  const url = URL.createObjectURL(new Blob([program.picture()], { type: 'image/svg+xml' }));
  try {
    const image = new Image();
    image.src = url;
    await image.decode();
    const ratio = window.devicePixelRatio || 1;
    const canvas = document.createElement('canvas');
    canvas.width = Math.max(1, Math.round(width * ratio));
    canvas.height = Math.max(1, Math.round(height * ratio));
    canvas.getContext('2d').drawImage(image, 0, 0, canvas.width, canvas.height);
    return await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
  } finally {
    URL.revokeObjectURL(url);
  }
}

// Hands the document, written in a format of the host's, to the person as
// a download named fileName: SVG and JSON are the bytes quillane render
// writes for the design, "design" its design file; PNG is the page's own
// drawing. PDF pages need the installed command (the File menu says so).
// Null once the browser has it; otherwise the reason.
export async function download(format, fileName) {
  if (!program) return 'the session has not started';
  if (format === 'svg' || format === 'json') {
    const type = format === 'svg' ? 'image/svg+xml' : 'application/json';
    save(new Blob([program.exportBytes(format)], { type }), fileName);
  } else if (format === 'design') {
    save(new Blob([program.saveDesign()], { type: 'application/json' }), fileName);
  } else if (format === 'png') {
    const png = await pagePng();
    if (!png) return `${fileName}: the picture cannot be drawn as a PNG image`;
    save(png, fileName);
  } else {
    return `Export ${format}: needs the installed quillane command`;
  }
  return null;
}

// Makes the document the design of a file (a File): a design file as Save
// design writes it. Null when it was opened; otherwise the reason.
export async function openDesign(file) {
  if (!program) return 'the session has not started';
  let text;
  try {
    text = await file.text();
  } catch (e) {
    return `${file.name}: cannot be read (${e.message})`;
  }
  const reply = program.openDesign(file.name, text);
  // A design whose arrangement failed still replaced the document.
  changed();
  return reply.error === undefined ? null : reply.error;
}

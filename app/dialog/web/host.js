// Talking to the host. Every request the page makes goes through here and
// nowhere else: the other modules see the session as the functions below,
// which answer plain data (texts, states, images), never HTTP. This module
// reaches the stand-in host of `quillane dialog` over HTTP; another way of
// reaching a host takes its place by offering the same functions.

const token = new URLSearchParams(location.search).get('token') || '';

// The page's id for the session, kept while the tab lives, so that a
// reloaded page is still the page that drives the session.
let client = sessionStorage.getItem('quillane-client');
if (!client) {
  client = Array.from(crypto.getRandomValues(new Uint8Array(12)), (b) => b.toString(16).padStart(2, '0')).join('');
  sessionStorage.setItem('quillane-client', client);
}

const headers = { 'X-Quillane-Token': token, 'X-Quillane-Client': client };

function request(path, options = {}) {
  return fetch(path, { ...options, headers: { ...headers, ...(options.headers || {}) }, cache: 'no-store' });
}

const link = (path) => `${path}?token=${encodeURIComponent(token)}&client=${encodeURIComponent(client)}`;

// The reason the server gives for a refusal.
async function readError(response) {
  try {
    const body = await response.json();
    return body.error || `${response.status}`;
  } catch (e) {
    return `${response.status} ${response.statusText}`;
  }
}

// A large body (the art of millions of instances) is read piece by piece
// into one buffer, so that no single copy blocks the page.
async function readBody(response) {
  const total = Number(response.headers.get('Content-Length'));
  if (!response.body || !(total > (8 << 20))) return response.arrayBuffer();
  const bytes = new Uint8Array(total);
  const reader = response.body.getReader();
  let at = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    bytes.set(value.subarray(0, Math.min(value.length, total - at)), at);
    at += value.length;
  }
  return bytes.buffer;
}

// Asks to drive the session: {} when this page drives it, {refused: text}
// when another page does, {unreachable: true} when the host cannot be reached.
export async function claim() {
  let response;
  try {
    response = await request('/api/claim', { method: 'POST' });
  } catch (e) {
    return { unreachable: true };
  }
  return response.ok ? {} : { refused: await readError(response) };
}

// The first state newer than `version`, once there is one (or after a
// while: the same state again). When the page holds another picture than
// `picture` (a version), the state's picture comes with it.
// Answers {state, picture: {buffer, offset} or null, received}, where the
// picture's bytes start at offset in buffer and `received` is when the
// answer came (performance.now()); {inUse: text} when another page drives
// the session; {retry: true} when the host cannot answer now.
export async function nextState(version, picture) {
  let response;
  try {
    response = await request(`/api/state?since=${version}&picture=${picture}`);
  } catch (e) {
    return { retry: true };
  }
  if (response.status === 409) return { inUse: await readError(response) };
  if (!response.ok) return { retry: true };
  const received = performance.now();
  const length = response.headers.get('X-Quillane-State-Length');
  if (length === null) return { state: await response.json(), picture: null, received };
  // The state, then the picture the page does not have yet.
  const buffer = await readBody(response);
  const offset = Number(length);
  const state = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 0, offset)));
  return { state, picture: { buffer, offset }, received };
}

// Sends a user action in the open dialog ({action, item, ...}) or a menu
// command ({menu, ...}). Null when the host took it; otherwise the reason.
export async function send(body) {
  let response;
  try {
    response = await request('/api/command', {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body),
    });
  } catch (e) {
    return 'the session is not reachable';
  }
  return response.ok ? null : readError(response);
}

// Adds an SVG file (a File) as a symbol of the document. Null when it was
// added; {error: text} when it was refused; {error, unreachable: true} when
// the host cannot be reached.
export async function addSymbol(file) {
  let response;
  try {
    response = await request(`/api/symbols?name=${encodeURIComponent(file.name)}`, {
      // The file's own bytes: the host reads them as render reads a file,
      // and names an image given for a symbol for what it is.
      method: 'POST', headers: { 'Content-Type': 'image/svg+xml' }, body: file,
    });
  } catch (e) {
    return { error: `${file.name}: the session is not reachable`, unreachable: true };
  }
  return response.ok ? null : { error: await readError(response) };
}

// The art of the document's canvas picture as a view shows it (an
// ArrayBuffer; see readViewArt in canvas.js): width x height pixels, from
// the page point (made.left, made.top) down, made.scale pixels per point.
// Null when the host has no canvas picture now or cannot be reached.
export async function viewArt(made, width, height) {
  const query = `left=${made.left}&top=${made.top}&scale=${made.scale}&width=${width}&height=${height}`;
  let response;
  try {
    response = await request(`/api/view?${query}`);
  } catch (e) {
    return null;
  }
  return response.ok ? response.arrayBuffer() : null;
}

// Symbol `index` of the document as an SVG image of its bounds (a Blob).
export async function symbolImage(index) {
  const response = await request(`/api/symbol/${index}`);
  return response.blob();
}

// Makes the document the design of a file (a File): a design file, or an
// export that records its design. Null when it was opened; otherwise the
// reason.
export async function openDesign(file) {
  let response;
  try {
    response = await request(`/api/design?name=${encodeURIComponent(file.name)}`, {
      method: 'POST', headers: { 'Content-Type': 'application/octet-stream' }, body: file,
    });
  } catch (e) {
    return `${file.name}: the session is not reachable`;
  }
  return response.ok ? null : readError(response);
}

// Hands the document, written in a format of the host's ("svg", "pdf",
// ...) or as its design file ("design"), to the person as a download named
// fileName. Null once the browser has it; otherwise the reason.
export async function download(format, fileName) {
  const a = document.createElement('a');
  a.href = link(format === 'design' ? '/api/design' : `/api/export/${format}`);
  a.download = fileName;
  document.body.appendChild(a);
  a.click();
  a.remove();
  return null;
}

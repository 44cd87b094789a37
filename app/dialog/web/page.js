// The Quillane dialog page: the stand-in host's menus, the plug-in's dialogs
// drawn from their items, and the document's picture, kept up to date by
// long polling the server's state.
'use strict';

(() => {
  const token = new URLSearchParams(location.search).get('token') || '';
  const $ = (selector, root = document) => root.querySelector(selector);
  const role = (name) => $(`[data-role="${name}"]`);

  // Pixels per dialog unit.
  const UNIT = 1.45;
  // Side of the bitmaps symbols are drawn from on the canvas, in pixels.
  const SYMBOL_BITMAP = 64;

  let client = sessionStorage.getItem('quillane-client');
  if (!client) {
    client = Array.from(crypto.getRandomValues(new Uint8Array(12)), (b) => b.toString(16).padStart(2, '0')).join('');
    sessionStorage.setItem('quillane-client', client);
  }

  const headers = { 'X-Quillane-Token': token, 'X-Quillane-Client': client };
  const api = (path, options = {}) =>
    fetch(path, { ...options, headers: { ...headers, ...(options.headers || {}) }, cache: 'no-store' });
  const link = (path) => `${path}?token=${encodeURIComponent(token)}&client=${encodeURIComponent(client)}`;

  let state = null;
  let version = 0;
  let heldPicture = 0;  // the version of the last picture received
  let ended = false;

  // Round trips, from a change sent to the picture drawn (read by the
  // benchmark): {ms, count}.
  window.quillaneTimings = [];
  let pendingChange = null;

  // --- messages -----------------------------------------------------------

  function setStatus(text, isError = false) {
    const status = role('status');
    status.textContent = text || '';
    status.classList.toggle('error', isError);
  }

  function notice(text) {
    role('notice-text').textContent = text;
    role('notice').hidden = false;
    role('notice-ok').focus();
  }
  role('notice-ok').addEventListener('click', () => { role('notice').hidden = true; });

  async function readError(response) {
    try {
      const body = await response.json();
      return body.error || `${response.status}`;
    } catch (e) {
      return `${response.status} ${response.statusText}`;
    }
  }

  async function command(body) {
    let response;
    try {
      response = await api('/api/command', {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body),
      });
    } catch (e) {
      setStatus('the session is not reachable', true);
      return false;
    }
    if (!response.ok) {
      setStatus(await readError(response), true);
      return false;
    }
    return true;
  }

  // --- menus --------------------------------------------------------------

  function closeMenus() { document.querySelectorAll('.menu.open').forEach((m) => m.classList.remove('open')); }

  document.querySelectorAll('.menu-title').forEach((title) => {
    title.addEventListener('click', (event) => {
      const menu = title.parentElement;
      const wasOpen = menu.classList.contains('open');
      closeMenus();
      if (!wasOpen) menu.classList.add('open');
      event.stopPropagation();
    });
  });
  document.addEventListener('click', (event) => {
    if (!event.target.closest('.menu-items')) closeMenus();
  });

  function download(format) {
    const a = document.createElement('a');
    a.href = link(`/api/export/${format}`);
    a.download = `quillane.${format}`;
    document.body.appendChild(a);
    a.click();
    a.remove();
  }

  const commands = {
    'filter': () => command({ menu: 'filter' }),
    'apply-again': () => command({ menu: 'apply-again' }),
    'undo': () => command({ menu: 'undo' }),
    'redo': () => command({ menu: 'redo' }),
    'clear': () => command({ menu: 'clear' }),
    'about': () => command({ menu: 'about' }),
    'quit': () => command({ menu: 'quit' }),
    'export-svg': () => download('svg'),
    'export-png': () => download('png'),
    'export-json': () => download('json'),
    'add-symbols': () => role('file-input').click(),
    'seed': () => {
      const text = role('seed').value.trim();
      if (!/^\d{1,18}$/.test(text)) {
        setStatus(`the seed is a whole number from 0 to 999999999999999999, not '${text}'`, true);
        return;
      }
      command({ menu: 'seed', seed: Number(text) });
    },
    'fit': () => { view.user = false; fitView(); redraw(); },
    'zoom-in': () => zoomAt(1.25),
    'zoom-out': () => zoomAt(0.8),
  };

  document.addEventListener('click', (event) => {
    const button = event.target.closest('[data-command]');
    if (!button || button.disabled) return;
    closeMenus();
    commands[button.dataset.command]?.();
  });

  role('symbol').addEventListener('change', (event) => {
    command({ menu: 'select-symbol', symbol: Number(event.target.value) });
  });
  role('seed').addEventListener('keydown', (event) => { if (event.key === 'Enter') commands.seed(); });

  // --- symbols: upload and drag and drop ----------------------------------

  async function upload(files) {
    for (const file of files) {
      let response;
      try {
        response = await api(`/api/symbols?name=${encodeURIComponent(file.name)}`, {
          // The file's own bytes: the server reads them as render reads a
          // file, and names an image given for a symbol for what it is.
          method: 'POST', headers: { 'Content-Type': 'image/svg+xml' }, body: file,
        });
      } catch (e) {
        notice(`${file.name}: the session is not reachable`);
        return;
      }
      if (!response.ok) notice(await readError(response));
    }
  }
  role('file-input').addEventListener('change', (event) => {
    upload(Array.from(event.target.files));
    event.target.value = '';
  });
  const viewElement = role('view');
  viewElement.addEventListener('dragover', (event) => { event.preventDefault(); viewElement.classList.add('drop'); });
  viewElement.addEventListener('dragleave', () => viewElement.classList.remove('drop'));
  viewElement.addEventListener('drop', (event) => {
    event.preventDefault();
    viewElement.classList.remove('drop');
    upload(Array.from(event.dataTransfer.files));
  });

  // --- dialogs ------------------------------------------------------------

  const dialogsElement = role('dialogs');

  function formatValue(item) {
    if (item.value === null || item.value === undefined) return '';
    if (!item.float) return String(Math.round(item.value));
    const places = item.precision >= 0 ? item.precision : 5;
    return String(Number(item.value.toFixed(places)));
  }

  function send(item, body) {
    pendingChange = { start: performance.now(), version };
    command({ ...body, item: item.id });
  }

  function makeControl(item) {
    let element;
    let box;
    switch (item.kind) {
      case 'spin':
        element = box = document.createElement('input');
        element.type = 'number';
        element.step = item.float ? 'any' : '1';
        element.addEventListener('input', () => { element.dataset.dirty = '1'; });
        element.addEventListener('change', () => {
          delete element.dataset.dirty;
          const number = element.valueAsNumber;
          if (element.value.trim() === '' || !Number.isFinite(number)) return;
          send(element.quillaneItem, { action: 'set', value: number });
        });
        element.addEventListener('blur', () => {
          if (element.value.trim() === '' || !Number.isFinite(element.valueAsNumber)) {
            delete element.dataset.dirty;
            element.value = formatValue(element.quillaneItem);
          }
        });
        element.addEventListener('keydown', (event) => {
          if (event.key === 'Enter') element.dispatchEvent(new Event('change'));
        });
        break;
      case 'popup':
        element = box = document.createElement('select');
        element.addEventListener('change', () => send(element.quillaneItem, { action: 'select', index: element.selectedIndex }));
        break;
      case 'check': {
        box = document.createElement('label');
        box.className = 'check';
        element = document.createElement('input');
        element.type = 'checkbox';
        const text = document.createElement('span');
        box.append(element, text);
        element.addEventListener('change', () => send(element.quillaneItem, { action: 'check', on: element.checked }));
        break;
      }
      case 'button':
        element = box = document.createElement('button');
        element.type = 'button';
        if (item.default) element.classList.add('default');
        element.addEventListener('click', () => send(element.quillaneItem, { action: 'click' }));
        break;
      case 'frame':
        element = box = document.createElement('div');
        element.className = 'frame';
        break;
      default:
        element = box = document.createElement('div');
        // A text taller than a line wraps within its rectangle.
        if (item.h >= 16) element.classList.add('multiline');
    }
    element.dataset.item = item.id;
    element.dataset.kind = item.kind;
    box.style.left = `${item.x * UNIT}px`;
    box.style.top = `${item.y * UNIT}px`;
    box.style.width = `${Math.max(item.w, 1) * UNIT}px`;
    box.style.height = `${Math.max(item.h, 1) * UNIT}px`;
    return { element, box };
  }

  function updateControl(element, item) {
    element.quillaneItem = item;
    switch (item.kind) {
      case 'spin': {
        if ('min' in item) element.min = item.min; else element.removeAttribute('min');
        if ('max' in item) element.max = item.max; else element.removeAttribute('max');
        element.dataset.units = item.units;
        element.dataset.precision = item.precision;
        const shown = formatValue(item);
        if (!element.dataset.dirty && element.value !== shown) element.value = shown;
        break;
      }
      case 'popup': {
        // (An option's text reads back without its surrounding blanks: the
        // entries are compared as they came.)
        const entries = JSON.stringify(item.entries);
        if (element.quillaneEntries !== entries) {
          element.quillaneEntries = entries;
          element.replaceChildren(...item.entries.map((text, i) => new Option(text, String(i))));
        }
        if (element.selectedIndex !== item.active) element.selectedIndex = item.active;
        break;
      }
      case 'check':
        element.checked = item.checked;
        element.nextElementSibling.textContent = item.text;
        break;
      case 'button':
      case 'static':
        if (element.textContent !== item.text) element.textContent = item.text;
        break;
      default:
        break;
    }
  }

  function buildDialog(dialog) {
    const backdrop = document.createElement('div');
    backdrop.className = 'backdrop';
    backdrop.dataset.serial = dialog.serial;
    backdrop.dataset.dialog = dialog.name;
    const box = document.createElement('div');
    box.className = 'dialog';
    box.setAttribute('role', 'dialog');
    box.setAttribute('aria-modal', 'true');
    const caption = document.createElement('div');
    caption.className = 'caption';
    caption.dataset.role = 'caption';
    const body = document.createElement('div');
    body.className = 'dialog-body';
    box.append(caption, body);
    backdrop.append(box);
    // Controls in item order: items of a dialog may share an id (static texts).
    backdrop.controls = [];
    for (const item of dialog.items) {
      const { element, box: placed } = makeControl(item);
      body.append(placed);
      backdrop.controls.push(element);
    }
    return backdrop;
  }

  function renderDialogs(dialogs) {
    const shown = new Map(Array.from(dialogsElement.children, (d) => [d.dataset.serial, d]));
    const wanted = new Set(dialogs.map((d) => String(d.serial)));
    for (const [serial, element] of shown) if (!wanted.has(serial)) element.remove();
    dialogs.forEach((dialog, index) => {
      let backdrop = shown.get(String(dialog.serial));
      const isNew = !backdrop || backdrop.controls.length !== dialog.items.length;
      if (isNew) {
        backdrop?.remove();
        backdrop = buildDialog(dialog);
        dialogsElement.append(backdrop);
      }
      $('[data-role="caption"]', backdrop).textContent = dialog.caption;
      const body = $('.dialog-body', backdrop);
      body.style.width = `${dialog.width * UNIT}px`;
      body.style.height = `${dialog.height * UNIT}px`;
      dialog.items.forEach((item, i) => updateControl(backdrop.controls[i], item));
      backdrop.classList.toggle('behind', index < dialogs.length - 1);
      backdrop.classList.toggle('aside', dialog.width * UNIT > 400);
      if (isNew) {
        const first = $('input, select, button', backdrop);
        const preferred = $('button.default', backdrop) && dialog.items.every((i) => i.kind !== 'spin')
          ? $('button.default', backdrop) : first;
        preferred?.focus();
      }
    });
  }

  // --- the view: zoom and pan over the picture ----------------------------

  const img = role('picture');
  const canvas = role('canvas');
  // Content (the picture's own units, y down) to screen: x' = scale * x + x0.
  const view = { scale: 1, x: 0, y: 0, user: false };
  // What is shown: {kind: 'svg', width, height} or {kind: 'canvas', data, frame}.
  let picture = null;
  let pictureVersion = 0;

  function contentSize() {
    if (!picture) return { width: 1, height: 1 };
    if (picture.kind === 'svg') return { width: picture.width, height: picture.height };
    const [left, bottom, right, top] = picture.frame;
    return { width: Math.max(right - left, 1), height: Math.max(top - bottom, 1) };
  }

  function fitView() {
    const { width, height } = contentSize();
    const box = viewElement.getBoundingClientRect();
    const scale = Math.min(box.width / width, box.height / height) * 0.94;
    view.scale = scale > 0 && Number.isFinite(scale) ? scale : 1;
    view.x = (box.width - width * view.scale) / 2;
    view.y = (box.height - height * view.scale) / 2;
  }

  function zoomAt(factor, cx, cy) {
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
      // While dragging, move the last drawing; it is drawn again at the end.
      const shift = canvas.drawnAt;
      if (shift) canvas.style.transform = `translate(${view.x - shift.x}px, ${view.y - shift.y}px)`;
    }
  }

  function redraw() {
    if (!picture) return Promise.resolve();
    if (picture.kind === 'svg') {
      placeImage();
      return Promise.resolve();
    }
    return drawCanvas();
  }

  // --- the canvas: large documents from the compact list of art -----------

  // Symbol bitmaps, by index, for the symbols' names as they were loaded.
  let bitmaps = { key: '', list: [] };

  async function loadBitmaps(names) {
    const key = names.join('\u0000');
    if (bitmaps.key === key) return bitmaps.list;
    const list = await Promise.all(names.map(async (name, index) => {
      const response = await api(`/api/symbol/${index}`);
      const blob = await response.blob();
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
    // Bounds of each symbol come with the image's viewBox; the server's
    // symbol image starts at the symbol's left and top edges.
    bitmaps = { key, list };
    return list;
  }

  let drawSerial = 0;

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

  async function drawCanvas() {
    const serial = ++drawSerial;
    const { data, frame, symbols } = picture;
    const list = await loadBitmaps(symbols.names);
    if (serial !== drawSerial) return false;
    const ratio = window.devicePixelRatio || 1;
    const box = viewElement.getBoundingClientRect();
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
    const count = data.length / 7;
    const sizes = symbols.sizes;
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
    canvas.drawnAt = { x: view.x, y: view.y };
    return true;
  }

  // --- the picture --------------------------------------------------------

  // Shows a picture that came with a state: meta is the state's picture
  // entry, bytes the body after the state's JSON.
  let showing = Promise.resolve();
  let latestPicture = 0;
  function showPicture(meta, names, buffer, offset, received) {
    latestPicture = meta.version;
    drawSerial++;  // a drawing in progress gives way
    showing = showing.then(async () => {
      if (meta.version !== latestPicture) return;
      const drawStart = performance.now();
      if (meta.kind === 'svg') {
        const text = new TextDecoder().decode(new Uint8Array(buffer, offset));
        const url = URL.createObjectURL(new Blob([text], { type: 'image/svg+xml' }));
        const next = new Image();
        next.src = url;
        await next.decode().catch(() => {});
        const match = /<svg[^>]*\swidth="([^"]+)"[^>]*\sheight="([^"]+)"/.exec(text);
        const old = img.src;
        img.src = url;
        if (old.startsWith('blob:')) URL.revokeObjectURL(old);
        // The picture's size is in points ("123pt"): shown at one pixel per point.
        picture = { kind: 'svg', width: match ? parseFloat(match[1]) : 100, height: match ? parseFloat(match[2]) : 100 };
        img.style.width = `${picture.width}px`;
        img.style.height = `${picture.height}px`;
      } else {
        const data = new Float32Array(buffer, offset, (buffer.byteLength - offset) >> 2);
        picture = { kind: 'canvas', data, frame: meta.frame, symbols: await symbolSizes(names) };
      }
      pictureVersion = meta.version;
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

  // Each symbol's bounds (from its image's viewBox) and centre.
  const sizeCache = new Map();
  async function symbolSizes(names) {
    const key = names.join('\u0000');
    if (sizeCache.has(key)) return sizeCache.get(key);
    const sizes = await Promise.all(names.map(async (name, index) => {
      const text = await (await api(`/api/symbol/${index}`)).text();
      const box = /viewBox="([^"]+)"/.exec(text);
      if (!box) return null;
      const [x, y, w, h] = box[1].split(/\s+/).map(Number);
      // viewBox x, y are the artwork's left and top (y down); the symbol's
      // y-up bounds are left x, top -y, bottom -(y + h).
      const leftEdge = x, topEdge = -y, bottomEdge = -(y + h), rightEdge = x + w;
      return {
        left: leftEdge, top: topEdge, cx: (leftEdge + rightEdge) / 2, cy: (bottomEdge + topEdge) / 2,
        extent: Math.max(w, h),
      };
    }));
    const result = { names, sizes };
    sizeCache.clear();
    sizeCache.set(key, result);
    return result;
  }

  // --- the state ----------------------------------------------------------

  function renderFilters(filters) {
    const list = role('filter-list');
    const key = JSON.stringify(filters);
    if (list.dataset.key === key) return;
    list.dataset.key = key;
    list.replaceChildren();
    for (const filter of filters) {
      const category = document.createElement('div');
      category.className = 'category';
      category.textContent = filter.category;
      const button = document.createElement('button');
      button.dataset.command = 'filter';
      button.textContent = filter.title;
      list.append(category, button);
    }
  }

  function render(next) {
    state = next;
    role('art-count').textContent = String(next.document.instances);
    const layers = next.document.layers;
    const groups = next.document.groups;
    role('layer-count').textContent = `${layers} ${layers === 1 ? 'layer' : 'layers'}` +
      (groups > 0 ? `, ${groups} groups of plain artwork` : '');
    role('busy').textContent = next.busy ? 'working\u2026' : '';
    setStatus(next.message, /failed with status/.test(next.message));
    const seed = role('seed');
    if (document.activeElement !== seed) seed.value = next.seed;
    const symbol = role('symbol');
    const names = next.document.symbols;
    if (symbol.options.length !== names.length || names.some((n, i) => symbol.options[i].text !== n)) {
      symbol.replaceChildren(...names.map((n, i) => new Option(n, String(i))));
    }
    symbol.value = String(next.document.selected);
    renderFilters(next.filters);
    const inDialog = next.dialogs.length > 0;
    document.querySelectorAll('.menu-items button, .tools button, .tools select, .tools input')
      .forEach((b) => { if (!b.closest('.zoom')) b.disabled = inDialog; });
    renderDialogs(next.dialogs);
    document.body.dataset.version = next.version;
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

  async function poll() {
    while (!ended) {
      let response;
      try {
        response = await api(`/api/state?since=${version}&picture=${heldPicture}`);
      } catch (e) {
        await new Promise((resolve) => setTimeout(resolve, 500));
        continue;
      }
      if (response.status === 409) {
        inUse(await readError(response));
        return;
      }
      if (!response.ok) {
        await new Promise((resolve) => setTimeout(resolve, 500));
        continue;
      }
      const received = performance.now();
      const length = response.headers.get('X-Quillane-State-Length');
      let next;
      if (length === null) {
        next = await response.json();
      } else {
        // The state, then the picture the page does not have yet.
        const buffer = await readBody(response);
        next = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 0, Number(length))));
        heldPicture = next.picture.version;
        showPicture(next.picture, next.document.symbols, buffer, Number(length), received);
      }
      if (next.version > version) {
        version = next.version;
        render(next);
      }
      if (next.finished) {
        ended = true;
        document.body.dataset.ended = '1';
        notice('The session has ended. The plug-in was shut down.');
      }
    }
  }

  function inUse(text) {
    ended = true;
    document.body.dataset.inUse = '1';
    notice(text);
  }

  async function start() {
    let response;
    try {
      response = await api('/api/claim', { method: 'POST' });
    } catch (e) {
      notice('The session is not reachable.');
      return;
    }
    if (!response.ok) {
      inUse(await readError(response));
      return;
    }
    poll();
  }

  start();
})();

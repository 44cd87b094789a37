// The dialogs: the plug-in's modal dialogs drawn from the items the host's
// dialog manager holds (each control carries its item id as data-item),
// and the page's own messages (the status line and the notice box).

const $ = (selector, root = document) => root.querySelector(selector);
const role = (name) => $(`[data-role="${name}"]`);

// Pixels per dialog unit.
const UNIT = 1.45;

export function setStatus(text, isError = false) {
  const status = role('status');
  status.textContent = text || '';
  status.classList.toggle('error', isError);
}

export function notice(text) {
  role('notice-text').textContent = text;
  role('notice').hidden = false;
  role('notice-ok').focus();
}
role('notice-ok').addEventListener('click', () => { role('notice').hidden = true; });

// act(body) carries out what the person does in a dialog: body is the user
// action ({action: 'set', value, item}, ...).
let act = () => {};
export function init(actions) { act = actions.act; }

const dialogsElement = role('dialogs');

function formatValue(item) {
  if (item.value === null || item.value === undefined) return '';
  if (!item.float) return String(Math.round(item.value));
  const places = item.precision >= 0 ? item.precision : 5;
  return String(Number(item.value.toFixed(places)));
}

function send(item, body) { act({ ...body, item: item.id }); }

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

// Shows the host's open dialogs, outermost first: a dialog already shown
// keeps its controls (and what the person is typing), a new one is built.
export function renderDialogs(dialogs) {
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

// The dialogs: the plug-in's modal dialogs drawn from the items the host's
// dialog manager holds (each control carries its item id as data-item).
// The page's own messages, the tooltip and moving a dialog are modules of
// their own; the messages are offered from here too.
import { dragByCaption } from './dialog_drag.js?token={{TOKEN}}';
import './tooltip.js?token={{TOKEN}}';

export { setStatus, notice, confirm, confirming } from './messages.js?token={{TOKEN}}';

const $ = (selector, root = document) => root.querySelector(selector);
const role = (name) => $(`[data-role="${name}"]`);

// Pixels per dialog unit.
const UNIT = 1.45;

// act(body) carries out what the person does in a dialog: body is the user
// action ({action: 'set', value, item}, ...).
// opened(box) and closed() are told when a dialog shows and when the last
// one goes; moved(box) when the person moves one.
let act = () => {};
let opened = () => {};
let closed = () => {};
let moved = () => {};
export function init(actions) {
  act = actions.act;
  opened = actions.opened || opened;
  closed = actions.closed || closed;
  moved = actions.moved || moved;
}

const dialogsElement = role('dialogs');

function formatValue(item) {
  if (item.value === null || item.value === undefined) return '';
  if (!item.float) return String(Math.round(item.value));
  const places = item.precision >= 0 ? item.precision : 5;
  return String(Number(item.value.toFixed(places)));
}

function send(item, body) { return act({ ...body, item: item.id }); }

// A number as the person typed it: a decimal comma reads as a point
// ("12,5" is 12.5, never 125); blanks are left out. NaN when it is no number.
export function parseNumber(text) {
  const cleaned = text.trim().replace(/\s+/g, '').replace(',', '.');
  if (!/^[-+]?(\d+\.?\d*|\.\d+)(e[-+]?\d+)?$/i.test(cleaned)) return NaN;
  return Number(cleaned);
}

// Sends the number typed in a spin field, if it is one and was changed;
// the field remembers what it sent, to tell the person when the dialog
// brings the value into its range. Answers the sending (a promise) or null.
function commitSpin(element) {
  if (!element.dataset.dirty) return null;
  delete element.dataset.dirty;
  const number = parseNumber(element.value);
  if (!Number.isFinite(number)) {
    element.value = formatValue(element.quillaneItem);
    return null;
  }
  element.dataset.sent = String(number);
  return send(element.quillaneItem, { action: 'set', value: number });
}

// Says for a moment, beside the field, that the dialog kept its value in
// its range ("200 is the largest value"), and lets the field flash.
function noteBound(element, text) {
  const body = element.closest('.dialog-body');
  let note = body.querySelector(`[data-role="bound-note"][data-for="${element.dataset.item}"]`);
  if (!note) {
    note = document.createElement('div');
    note.dataset.role = 'bound-note';
    note.dataset.for = element.dataset.item;
    note.className = 'bound-note';
    body.append(note);
  }
  note.textContent = text;
  note.style.left = `${element.offsetLeft + element.offsetWidth + 6}px`;
  note.style.top = `${element.offsetTop}px`;
  element.classList.remove('clamped');
  void element.offsetWidth;  // starts the flash again
  element.classList.add('clamped');
  clearTimeout(note.timer);
  note.timer = setTimeout(() => {
    note.remove();
    element.classList.remove('clamped');
  }, 3000);
}

function makeControl(item) {
  let element;
  let box;
  switch (item.kind) {
    case 'spin':
      // A text field rather than a number field: the browser's number
      // field drops a decimal comma; the arrow keys step the value.
      element = box = document.createElement('input');
      element.type = 'text';
      element.inputMode = 'decimal';
      element.setAttribute('role', 'spinbutton');
      element.autocomplete = 'off';
      element.spellcheck = false;
      element.addEventListener('input', () => { element.dataset.dirty = '1'; });
      element.addEventListener('change', () => commitSpin(element));
      element.addEventListener('keydown', (event) => {
        if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
        event.preventDefault();
        const item = element.quillaneItem;
        const current = parseNumber(element.value);
        const step = item.float ? 10 ** -Math.max(0, Math.min(item.precision, 3)) : 1;
        let next = (Number.isFinite(current) ? current : item.value) + (event.key === 'ArrowUp' ? step : -step);
        if ('min' in item && item.min !== null) next = Math.max(next, item.min);
        if ('max' in item && item.max !== null) next = Math.min(next, item.max);
        element.value = formatValue({ ...item, value: next });
        element.dataset.dirty = '1';
        commitSpin(element);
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

// The range of a number item, as the tooltip says it.
function rangeText(item) {
  if (!('min' in item) || !('max' in item)) return '';
  return `\nFrom ${formatValue({ ...item, value: item.min })} to ${formatValue({ ...item, value: item.max })}.`;
}

// The label that names a control: the static text to its left on the
// same line (the dialog's items carry no link between the two).
function labelOf(element) {
  const body = element.closest('.dialog-body');
  if (!body) return null;
  const box = element.closest('label.check') || element;
  const middle = box.offsetTop + box.offsetHeight / 2;
  let best = null;
  for (const text of body.querySelectorAll('[data-kind="static"]')) {
    const right = text.offsetLeft + text.offsetWidth;
    if (text.offsetTop > middle || text.offsetTop + text.offsetHeight < middle) continue;
    if (right > box.offsetLeft + 4) continue;
    if (!best || right > best.offsetLeft + best.offsetWidth) best = text;
  }
  return best;
}

// The tooltip of a value's item: what it does on the settings page shown,
// with its unit and range, and whether the page uses it at all. A value
// the page leaves unused is dimmed, its label too.
function showHelp(element, item) {
  const box = element.closest('label.check') || element;
  const label = labelOf(element);
  const help = item.help;
  if (!help) {
    delete box.dataset.help;
    return;
  }
  const title = help.unused
    ? `${help.name}: not used on this settings page (the value is kept for the others).`
    : `${help.name}: ${help.meaning}.${item.kind === 'spin' ? rangeText(item) : ''}`;
  box.dataset.help = title;
  element.setAttribute('aria-description', title);
  box.classList.toggle('unused', help.unused);
  if (label) {
    // A label of two values (x and y) tells of both.
    label.quillaneHelp = { ...label.quillaneHelp, [item.id]: { title, unused: help.unused } };
    const helps = Object.values(label.quillaneHelp);
    label.dataset.help = helps.map((h) => h.title).join('\n');
    label.classList.toggle('unused', helps.every((h) => h.unused));
  }
}

// The width a popup needs to show its chosen entry whole (text and arrow).
const measure = document.createElement('canvas').getContext('2d');
function popupWidth(element, text) {
  measure.font = getComputedStyle(element).font;
  return Math.ceil(measure.measureText(text).width) + 30;
}

function updateControl(element, item) {
  element.quillaneItem = item;
  if (item.kind === 'spin' || item.kind === 'check') showHelp(element, item);
  switch (item.kind) {
    case 'spin': {
      for (const bound of ['min', 'max']) {
        if (bound in item) {
          element.setAttribute(bound, item[bound]);
          element.setAttribute(`aria-value${bound}`, item[bound]);
        } else {
          element.removeAttribute(bound);
          element.removeAttribute(`aria-value${bound}`);
        }
      }
      element.dataset.units = item.units;
      element.dataset.precision = item.precision;
      const shown = formatValue(item);
      if (!element.dataset.dirty && element.value !== shown) element.value = shown;
      element.setAttribute('aria-valuenow', shown);
      // The value sent came back brought into the range: say so.
      if (element.dataset.sent !== undefined && item.value !== null) {
        const sent = Number(element.dataset.sent);
        if ('max' in item && sent > item.max && item.value === item.max) {
          noteBound(element, `${shown} is the largest value`);
          delete element.dataset.sent;
        } else if ('min' in item && sent < item.min && item.value === item.min) {
          noteBound(element, `${shown} is the smallest value`);
          delete element.dataset.sent;
        } else if (Math.abs(item.value - sent) < 1e-9 * Math.max(1, Math.abs(sent))) {
          delete element.dataset.sent;
        }
      }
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
      // The popup shows its chosen entry whole: wider than the dialog has
      // it when the text needs it (the dialog grows to hold it).
      const chosen = item.entries[item.active] ?? '';
      element.style.width = `${Math.max(Math.max(item.w, 1) * UNIT, popupWidth(element, chosen))}px`;
      element.title = chosen.trim();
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
  backdrop.addEventListener('keydown', (event) => dialogKey(backdrop, event));
  dragByCaption(box, caption, (moving) => moved(moving));
  return backdrop;
}

// The dialog's buttons: the default one (OK), and the one that cancels
// (Cancel; a dialog of one button, such as a message, has only that one).
function defaultButton(backdrop) {
  return $('button.default', backdrop) ||
    backdrop.controls.find((c) => c.dataset.kind === 'button' && c.dataset.item === '1') || null;
}
function cancelButton(backdrop) {
  const buttons = backdrop.controls.filter((c) => c.dataset.kind === 'button');
  return buttons.find((b) => b.textContent.trim() === 'Cancel') || (buttons.length === 1 ? buttons[0] : null);
}

// The controls Tab moves through, in the order the items stand.
function focusable(backdrop) {
  return Array.from(backdrop.querySelectorAll('.dialog-body input, .dialog-body select, .dialog-body button'))
    .filter((e) => !e.disabled);
}

// The keys of an open dialog: Escape cancels, Enter is the default button
// (a number being typed is sent first, then OK takes it), Tab goes round
// the dialog's controls without leaving it.
function dialogKey(backdrop, event) {
  if (backdrop.classList.contains('behind')) return;
  if (event.key === 'Escape') {
    event.preventDefault();
    const cancel = cancelButton(backdrop);
    if (cancel) send(cancel.quillaneItem, { action: 'click' });
  } else if (event.key === 'Enter' && !event.altKey && !event.ctrlKey && !event.metaKey) {
    const target = event.target;
    // A focused button answers Enter itself.
    if (target.tagName === 'BUTTON') return;
    event.preventDefault();
    if (target.dataset.kind === 'spin') commitSpin(target);
    const ok = defaultButton(backdrop);
    if (ok) send(ok.quillaneItem, { action: 'click' });
  } else if (event.key === 'Tab') {
    const order = focusable(backdrop);
    if (order.length === 0) return;
    const at = order.indexOf(document.activeElement);
    const last = order.length - 1;
    if (event.shiftKey && at <= 0) {
      event.preventDefault();
      order[last].focus();
    } else if (!event.shiftKey && (at === last || at < 0)) {
      event.preventDefault();
      order[0].focus();
    }
  }
}

// Escape and Enter reach the open dialog also when the person clicked
// beside it (on the picture, which stays in reach) and the focus left it.
document.addEventListener('keydown', (event) => {
  if (event.defaultPrevented || (event.key !== 'Escape' && event.key !== 'Enter')) return;
  const top = dialogsElement.lastElementChild;
  if (!top || top.contains(event.target) || !role('notice').hidden || !role('confirm').hidden) return;
  if (event.target.closest?.('input, select, textarea, button')) return;
  dialogKey(top, event);
});


// Shows the host's open dialogs, outermost first: a dialog already shown
// keeps its controls (and what the person is typing), a new one is built.
export function renderDialogs(dialogs) {
  const shown = new Map(Array.from(dialogsElement.children, (d) => [d.dataset.serial, d]));
  const wanted = new Set(dialogs.map((d) => String(d.serial)));
  for (const [serial, element] of shown) if (!wanted.has(serial)) element.remove();
  if (shown.size > 0 && dialogs.length === 0) closed();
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
    // Wide enough for every control (a popup may have grown for its text).
    const right = Math.max(...backdrop.controls.map((c) => {
      const placed = c.closest('label.check') || c;
      return placed.offsetLeft + placed.offsetWidth;
    }));
    if (right + 2 > dialog.width * UNIT) body.style.width = `${right + 2}px`;
    backdrop.classList.toggle('behind', index < dialogs.length - 1);
    backdrop.classList.toggle('aside', dialog.width * UNIT > 400);
    if (isNew) {
      const first = $('input, select, button', backdrop);
      const preferred = $('button.default', backdrop) && dialog.items.every((i) => i.kind !== 'spin')
        ? $('button.default', backdrop) : first;
      preferred?.focus();
      opened($('.dialog', backdrop));
    }
  });
}

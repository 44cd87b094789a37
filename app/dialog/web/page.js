// The Quillane dialog page: the stand-in host's menus, the plug-in's
// dialogs drawn from their items, and the document's picture, kept up to
// date by the session. This module joins the page's parts:
//   host.js     talking to the host (every request goes through it)
//   session.js  the claim on the session and the long poll of its state
//   menus.js    the menus and the toolbar
//   design_files.js  the exports, Save design and Open design
//   dialogs.js  the plug-in's dialogs, the status line and the notice box
//   view.js     the picture, zoomed and panned
//   canvas.js   large documents drawn from the compact list of their art

import * as host from './host.js?token={{TOKEN}}';
import * as session from './session.js?token={{TOKEN}}';
import * as menus from './menus.js?token={{TOKEN}}';
import * as designFiles from './design_files.js?token={{TOKEN}}';
import * as dialogs from './dialogs.js?token={{TOKEN}}';
import * as view from './view.js?token={{TOKEN}}';

const role = (name) => document.querySelector(`[data-role="${name}"]`);

// Sends a command to the host; a refusal shows in the status line.
async function send(body) {
  const refused = await host.send(body);
  if (refused !== null) dialogs.setStatus(refused, true);
  return refused === null;
}

// The dialog's actions go to the host one after another, in the order the
// person made them (a number typed, then OK by Enter).
let actions = Promise.resolve();
dialogs.init({
  act: (body) => {
    actions = actions.then(() => {
      view.noteChange();
      return send(body);
    });
    return actions;
  },
  // An opened dialog leaves the picture in sight: the picture is fitted
  // into the part of the view the dialog leaves free, again when it moves.
  opened: (box) => view.setCovered(box),
  moved: (box) => view.setCovered(box),
  closed: () => view.setCovered(null),
});

// The last state shown: whether there is work that Quit would lose.
let lastState = null;
function unsavedWork(state) {
  if (!state) return false;
  const doc = state.document;
  return doc.instances > 0 || doc.groups > 0 || (doc.history?.undo ?? 0) > 0;
}

menus.init({
  menu: async (name, fields = {}) => {
    if (name === 'quit' && unsavedWork(lastState) &&
        !await dialogs.confirm('Quit Quillane? The document has work that is not exported; it is lost when the ' +
          'session ends.', 'Quit')) return false;
    return send({ menu: name, ...fields });
  },
  exportAs: designFiles.exportAs,
  addSymbols: () => role('file-input').click(),
  fit: view.fit,
  zoomAt: view.zoomAt,
  report: (text) => dialogs.setStatus(text, true),
});

designFiles.init({ unsavedWork: () => unsavedWork(lastState) });

// --- symbols: the File menu's files and files dropped on the picture ------

async function addSymbols(files) {
  for (const file of files) {
    const refused = await host.addSymbol(file);
    if (refused === null) continue;
    dialogs.notice(refused.error);
    if (refused.unreachable) return;
  }
}
role('file-input').addEventListener('change', (event) => {
  addSymbols(Array.from(event.target.files));
  event.target.value = '';
});
const viewElement = role('view');
viewElement.addEventListener('dragover', (event) => { event.preventDefault(); viewElement.classList.add('drop'); });
viewElement.addEventListener('dragleave', () => viewElement.classList.remove('drop'));
viewElement.addEventListener('drop', (event) => {
  event.preventDefault();
  viewElement.classList.remove('drop');
  addSymbols(Array.from(event.dataTransfer.files));
});

// --- the state ------------------------------------------------------------

function showState(state) {
  lastState = state;
  role('art-count').textContent = String(state.document.instances);
  const layers = state.document.layers;
  const groups = state.document.groups;
  role('layer-count').textContent = `${layers} ${layers === 1 ? 'layer' : 'layers'}` +
    (groups > 0 ? `, ${groups} groups of plain artwork` : '');
  role('busy').textContent = state.busy ? 'working\u2026' : '';
  dialogs.setStatus(state.message, /failed with status/.test(state.message));
  menus.update(state);
  dialogs.renderDialogs(state.dialogs);
  document.body.dataset.version = state.version;
}

// Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, while no dialog is open
// and the focus is not in a text field (which undoes its own typing).
document.addEventListener('keydown', (event) => {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
  const key = event.key.toLowerCase();
  const name = key === 'z' ? (event.shiftKey ? 'redo' : 'undo') : key === 'y' && !event.shiftKey ? 'redo' : null;
  if (!name) return;
  if (event.target.closest?.('input[type="text"], input:not([type]), textarea')) return;
  event.preventDefault();
  if (dialogs.confirming() || (lastState && lastState.dialogs.length > 0)) return;
  menus.run(name);
});

session.run({
  picture: view.showPicture,
  state: showState,
  ended: () => {
    document.body.dataset.ended = '1';
    dialogs.notice('The session has ended. The plug-in was shut down.');
  },
  inUse: (text) => {
    document.body.dataset.inUse = '1';
    dialogs.notice(text);
  },
  unreachable: () => dialogs.notice('The session is not reachable.'),
});

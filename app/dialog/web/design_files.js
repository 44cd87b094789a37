// The files the person keeps: the exports (SVG, JSON, PNG, PDF) and the
// design file (File > Save design), each handed to the browser as a
// download with a word in the status line about where it went; and File >
// Open design, which makes the document the design of a file the person
// picks (a design file, or an export that records its design).

import * as host from './host.js?token={{TOKEN}}';
import * as menus from './menus.js?token={{TOKEN}}';
import { setStatus, notice, confirm } from './messages.js?token={{TOKEN}}';

const role = (name) => document.querySelector(`[data-role="${name}"]`);

// The name Save design offers, beside the exports' quillane.svg, ...
const designFileName = 'quillane-design.json';

// Hands a file to the browser and says where it went: the browser puts
// downloads in its downloads folder, or asks where when it is set to.
async function save(format, fileName) {
  const refused = await host.download(format, fileName);
  if (refused) setStatus(refused, true);
  else setStatus(`Saved ${fileName} to your downloads folder (or where your browser asks to save downloads)`);
}

async function openDesign(file) {
  const refused = await host.openDesign(file);
  // A design opened says so through the session's state.
  if (refused) notice(`The design cannot be opened. ${refused}`);
}

// The File menu's entries. unsavedWork() tells whether the document holds
// work that opening a design would replace.
export function init({ unsavedWork }) {
  menus.add('save-design', () => save('design', designFileName));
  menus.add('open-design', async () => {
    if (unsavedWork() && !await confirm('Open a design? It replaces the document; the work in it that is not ' +
        'exported or saved is lost.', 'Open')) return;
    role('design-input').click();
  });
  role('design-input').addEventListener('change', (event) => {
    const [file] = event.target.files;
    event.target.value = '';
    if (file) openDesign(file);
  });
}

// Export FORMAT (a command of the File menu): the document, written by the
// host in that format, as a download named fileName.
export function exportAs(format, fileName) { return save(format, fileName); }

// The menus and the toolbar: File (add symbols, an export per format the
// host writes, quit), Edit, Filter (the filters the plug-in registered),
// Help; the symbol, the seed and the zoom. Every entry is a button with
// data-command="NAME"; a click carries out the page's command of that name.

const role = (name) => document.querySelector(`[data-role="${name}"]`);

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

// The page's commands by name; init fills them in.
const commands = {};

document.addEventListener('click', (event) => {
  const button = event.target.closest('[data-command]');
  if (!button || button.disabled) return;
  closeMenus();
  const name = button.dataset.command;
  if (name.startsWith('export-')) commands.export?.(name.slice('export-'.length), button.dataset.fileName);
  else commands[name]?.();
});

// Another module's command, for the entries with data-command="NAME".
export function add(name, run) { commands[name] = run; }

// Carries out a command as its menu entry does, unless the entry is greyed out.
export function run(name) {
  const entry = document.querySelector(`.menu-items [data-command="${name}"]`);
  if (entry && !entry.disabled) commands[name]?.();
}

// The page's commands: menu(name, fields) sends a menu command to the host,
// exportAs(format, fileName) downloads an export, addSymbols() asks for
// files, fit(), zoomAt(factor) change the view; report(text) says what
// went wrong.
export function init({ menu, exportAs, addSymbols, fit, zoomAt, report }) {
  for (const name of ['filter', 'apply-again', 'undo', 'redo', 'clear', 'about', 'quit'])
    commands[name] = () => menu(name);
  commands.export = exportAs;
  commands['add-symbols'] = addSymbols;
  commands.seed = () => {
    const text = role('seed').value.trim();
    // Seeds go up to 2^63-1, past the numbers JavaScript holds exactly:
    // checked as a BigInt, sent as its digits.
    if (!/^\d{1,19}$/.test(text) || BigInt(text) > 9223372036854775807n) {
      report(`the seed is a whole number from 0 to 9223372036854775807, not '${text}'`);
      return;
    }
    menu('seed', { seed: text });
  };
  commands.fit = fit;
  commands['zoom-in'] = () => zoomAt(1.25);
  commands['zoom-out'] = () => zoomAt(0.8);
  role('symbol').addEventListener('change', (event) => {
    menu('select-symbol', { symbol: Number(event.target.value) });
  });
  role('seed').addEventListener('keydown', (event) => { if (event.key === 'Enter') commands.seed(); });
}

// Rebuilds a list of entries when what it shows changed (key: its data).
function rebuild(list, data, make) {
  const key = JSON.stringify(data);
  if (list.dataset.key === key) return;
  list.dataset.key = key;
  list.replaceChildren(...data.flatMap(make));
}

// The filters the plug-in registered, each under its category.
function renderFilters(filters) {
  rebuild(role('filter-list'), filters, (filter) => {
    const category = document.createElement('div');
    category.className = 'category';
    category.textContent = filter.category;
    const button = document.createElement('button');
    button.dataset.command = 'filter';
    button.textContent = filter.title;
    return [category, button];
  });
}

// An export per format the host knows, in its order: a format this build
// cannot write is shown disabled, with the reason.
function renderFormats(formats) {
  rebuild(role('export-list'), formats, (format) => {
    const button = document.createElement('button');
    button.dataset.command = `export-${format.name}`;
    button.dataset.fileName = `quillane${format.extension}`;
    button.textContent = `Export ${format.label}`;
    if (!format.writable) {
      button.dataset.unwritable = '1';
      button.title = format.unwritable;
    }
    return [button];
  });
}

// Shows the state: the filters, the formats, the symbols with the one
// selected, the seed; while a dialog is open, only the zoom works.
export function update(state) {
  const seed = role('seed');
  if (document.activeElement !== seed) seed.value = state.seed;
  const symbol = role('symbol');
  const names = state.document.symbols;
  if (symbol.options.length !== names.length || names.some((n, i) => symbol.options[i].text !== n)) {
    symbol.replaceChildren(...names.map((n, i) => new Option(n, String(i))));
  }
  symbol.value = String(state.document.selected);
  renderFilters(state.filters);
  renderFormats(state.formats);
  const inDialog = state.dialogs.length > 0;
  // Undo and Redo are greyed out when there is no step to take, Apply
  // again until the filter kept parameters (when the host's state says).
  const history = state.document.history;
  const idle = {
    undo: !history || history.undo > 0,
    redo: !history || history.redo > 0,
    'apply-again': !history || history.applyAgain,
  };
  document.querySelectorAll('.menu-items button, .tools button, .tools select, .tools input')
    .forEach((b) => {
      if (b.closest('.zoom')) return;
      b.disabled = inDialog || b.dataset.unwritable === '1' || idle[b.dataset.command] === false;
    });
}

// The static page's program (quillane.wasm, make web) driven as the page
// drives it: a whole dialog session through the module's entry point, and
// its exports compared with what the installed command writes for the same
// design. Run by node's own test runner; QUILLANE_WEB_DIR is the folder
// make web wrote, QUILLANE_COMMAND the native command.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

const webDir = process.env.QUILLANE_WEB_DIR;
const command = process.env.QUILLANE_COMMAND;
const { loadQuillane } = await import(pathToFileURL(join(webDir, 'quillane_wasm.js')).href);
const wasm = readFileSync(join(webDir, 'quillane.wasm'));

const SYMBOLS_ITEM = 4;
const OK_ITEM = 1;
const CANCEL_ITEM = 2;

async function session(seed) {
  const lines = [];
  const program = await loadQuillane(wasm, { log: (fd, line) => lines.push(line) });
  program.open(seed);
  program.lines = lines;
  return program;
}

// Runs quillane render with these arguments; returns {svg, json} as bytes.
function render(...args) {
  const folder = mkdtempSync(join(tmpdir(), 'quillane-web-'));
  try {
    const svg = join(folder, 'out.svg');
    const json = join(folder, 'out.json');
    execFileSync(command, ['render', ...args, '-o', svg, '--json', json]);
    return { svg: readFileSync(svg), json: readFileSync(json) };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

test('a dialog session: open the filter, type a value, OK; the exports are the bytes render writes', async () => {
  const program = await session(1);
  assert.deepEqual(program.command({ menu: 'seed', seed: 7 }), { ok: true, status: 200 });
  assert.equal(program.command({ menu: 'filter' }).ok, true);
  assert.ok(program.waiting(), 'the dialog waits for the person');
  const [dialog] = program.dialogs();
  assert.equal(dialog.items.length, 38);
  assert.equal(program.dialogs().length, 1);

  program.command({ action: 'set', item: SYMBOLS_ITEM, value: 25 });
  assert.ok(program.waiting());
  assert.equal(program.artCount(), 25, 'the preview shows 25 instances');
  assert.equal(program.dialogs()[0].serial, dialog.serial, 'the same dialog stays open');

  program.command({ action: 'click', item: OK_ITEM });
  assert.ok(!program.waiting());
  assert.deepEqual(program.dialogs(), []);
  assert.equal(program.lastStatus(), 0);
  assert.equal(program.artCount(), 25, 'OK keeps the arrangement');

  const svg = Buffer.from(program.exportText('svg'));
  const json = Buffer.from(program.exportText('json'));
  const expected = render('--set', 'symbols=25', '--seed', '7');
  assert.ok(svg.equals(expected.svg), 'SVG export differs from render\'s');
  assert.ok(json.equals(expected.json), 'JSON export differs from render\'s');
  const document = JSON.parse(json.toString());
  assert.equal(document.layers.reduce((sum, layer) => sum + layer.art.length, 0), 25);

  // render --from the page's own file writes it again byte for byte.
  const folder = mkdtempSync(join(tmpdir(), 'quillane-web-'));
  try {
    for (const [name, bytes] of [['page.svg', svg], ['page.json', json]]) {
      writeFileSync(join(folder, name), bytes);
      const again = render('--from', join(folder, name));
      assert.ok(again.svg.equals(svg), `render --from ${name}: SVG differs`);
      assert.ok(again.json.equals(json), `render --from ${name}: JSON differs`);
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});

test('Cancel leaves the document as it was; Undo takes a use of the filter back', async () => {
  const program = await session(3);
  const before = program.exportText('json');
  program.command({ menu: 'filter' });
  program.command({ action: 'set', item: SYMBOLS_ITEM, value: 12 });
  assert.equal(program.artCount(), 12);
  program.command({ action: 'click', item: CANCEL_ITEM });
  assert.ok(!program.waiting());
  assert.equal(program.artCount(), 0);
  assert.equal(program.exportText('json'), before);

  program.command({ menu: 'filter' });
  program.command({ action: 'set', item: SYMBOLS_ITEM, value: 9 });
  program.command({ action: 'click', item: OK_ITEM });
  assert.equal(program.artCount(), 9);
  program.command({ menu: 'undo' });
  assert.equal(program.artCount(), 0);
});

test('leaving the dialog to its default button keeps the typed value', async () => {
  const program = await session(5);
  program.command({ menu: 'filter' });
  program.command({ action: 'set', item: SYMBOLS_ITEM, value: 4 });
  assert.equal(program.resume(0), false, 'the dialog ends');
  assert.equal(program.artCount(), 4);
});

test('commands the page may not send are refused, the session goes on', async () => {
  const program = await session(2);
  const cases = [
    // [why, command, status, open the dialog first]
    ['an action with no dialog open', { action: 'click', item: OK_ITEM }, 409, false],
    ['not JSON', '{"menu":', 400, false],
    ['neither action nor menu', { item: 1 }, 400, false],
    ['an unknown menu command', { menu: 'format-disk' }, 400, false],
    ['a seed out of range', { menu: 'seed', seed: -1 }, 400, false],
    ['a symbol the document lacks', { menu: 'select-symbol', symbol: 99 }, 400, false],
    ['a value that is not a number', { action: 'set', item: SYMBOLS_ITEM, value: 'many' }, 400, true],
    ['a menu command inside the dialog', { menu: 'filter' }, 409, true],
  ];
  for (const [why, body, status, inDialog] of cases) {
    if (inDialog && !program.waiting()) program.command({ menu: 'filter' });
    const reply = program.command(body);
    assert.equal(reply.status, status, why);
    assert.equal(typeof reply.error, 'string', why);
    assert.equal(program.waiting(), inDialog, `${why}: the dialog is still ${inDialog ? 'open' : 'closed'}`);
  }
  // Neither a new session nor a resumption while the dialog's call is
  // unwound or none is: either would run the host on a stack that is gone.
  assert.throws(() => program.open(9), /a dialog is open/);
  program.command({ action: 'set', item: SYMBOLS_ITEM, value: 6 });
  program.command({ action: 'click', item: OK_ITEM });
  assert.equal(program.artCount(), 6);
  assert.throws(() => program.resume(1), /no dialog waits/);
  assert.equal(program.artCount(), 6);
});

test('the state the static page draws: dialogs, seed, formats, the picture in either form, symbol images', async () => {
  const program = await session(4);
  let state = program.state();
  assert.deepEqual([state.seed, state.dialogs, state.document.instances, state.document.symbols.length], ['4', [], 0, 6]);
  assert.deepEqual(state.formats.map((f) => [f.name, f.writable]),
    [['svg', true], ['png', true], ['pdf', false], ['json', true]]);
  assert.deepEqual(state.filters.map((f) => f.title), ['Quillane...']);
  const empty = state.picture.version;

  program.command({ menu: 'filter' });
  program.command({ action: 'set', item: SYMBOLS_ITEM, value: 12 });
  state = program.state(10);  // above ten drawable art: the compact list
  assert.equal(state.dialogs.length, 1);
  assert.equal(state.dialogs[0].items.find((i) => i.id === SYMBOLS_ITEM).value, 12);
  assert.deepEqual([state.picture.kind, state.picture.count, state.document.instances], ['canvas', 12, 12]);
  assert.ok(state.picture.version > empty);
  const records = new Float32Array(program.picture().slice().buffer);
  assert.equal(records.length, 12 * 7);
  assert.ok(records.every((v, i) => i % 7 !== 0 || (Number.isInteger(v) && v >= 0 && v < 6)), 'symbol indexes');
  // The same document under the default threshold: the SVG picture, sized.
  state = program.state();
  assert.equal(state.picture.kind, 'svg');
  assert.ok(state.picture.size.every((side) => side > 0));
  assert.match(new TextDecoder().decode(program.picture()), /^<\?xml[^]*<svg[^]*<\/svg>\s*$/);
  // Unchanged, the picture keeps its version.
  assert.equal(program.state().picture.version, state.picture.version);

  program.command({ action: 'click', item: CANCEL_ITEM });
  state = program.state();
  assert.equal(state.message, '"Quillane...": the dialog was cancelled');
  assert.equal(state.document.instances, 0);
  program.command({ menu: 'undo' });
  assert.equal(program.state().message, 'nothing to undo');

  assert.match(program.symbolImage(0), /^<svg[^>]*>/);
  assert.equal(program.symbolImage(6), null);
  assert.equal(program.symbolImage(-1), null);
});

test('the program exports only the page\'s calls and imports only what the page answers', () => {
  const module = new WebAssembly.Module(wasm);
  const imports = WebAssembly.Module.imports(module).map((i) => `${i.module}.${i.name}`);
  assert.ok(imports.includes('env.quillane_wait_action'));
  for (const name of imports) assert.match(name, /^(env\.quillane_wait_action|wasi_snapshot_preview1\.\w+)$/);
  const exports = WebAssembly.Module.exports(module).map((e) => e.name);
  for (const name of exports) assert.match(name, /^(memory|_initialize|quillane_\w+|asyncify_\w+)$/);
  assert.ok(!exports.includes('PluginMain'), 'the plug-in is reached through the host only');
});

// Symbol files the person adds are read as render reads them: the same
// symbols (names, sizes, artwork) and the same reasons for a refusal.
test('symbol files: the symbols and the refusals of render --symbols', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'quillane-web-symbols-'));
  const amplify = Array.from('bcdefgh', (name, i) =>
    `<!ENTITY ${name} "${`&${'abcdefg'[i]};`.repeat(10)}">`).join('');
  const files = {
    'shapes.svg': `<svg xmlns="http://www.w3.org/2000/svg"><defs>
      <linearGradient id="sky"><stop offset="0" stop-color="#1b6ac9"/><stop offset="1" stop-color="#fff"/></linearGradient>
      <symbol id="drop" viewBox="0 0 20 30"><title>Drop</title><path d="M10 0 L20 30 H0 Z" fill="url(#sky)"/></symbol>
      <symbol id="square" viewBox="0 0 24 24"><rect width="20" height="20" onclick="x()"/></symbol>
    </defs></svg>`,
    'leaf.svg': '<svg xmlns="http://www.w3.org/2000/svg" width="20mm" height="1in"><circle r="5" cx="5" cy="5"/></svg>',
    'broken.svg': '<svg',
    'bomb.svg': `<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY a "${'a'.repeat(60)}">${amplify}]>` +
      '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1 1"><text>&h;</text></svg>',
    'icon.png': Buffer.concat([Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'), Buffer.alloc(40)]),
  };
  try {
    for (const [name, content] of Object.entries(files)) {
      const path = join(folder, name);
      writeFileSync(path, content);
      const program = await session(1);
      const before = JSON.parse(program.exportText('json')).symbols.length;
      const reply = program.addSymbols(name, new Uint8Array(readFileSync(path)));
      let rendered;
      try {
        rendered = JSON.parse(render('--symbols', path, '--seed', '1').json.toString()).symbols;
      } catch (e) {
        // render's reason, after the file's path (or "PATH is ...").
        const reason = e.stderr.toString().trim().replace(`quillane render: ${path}`, '').replace(/^: /, '');
        assert.equal(reply.status, 400, name);
        assert.ok(reply.error.startsWith(`${name}: `), reply.error);
        assert.ok(reply.error.endsWith(reason.replace(/^is /, '')), `${name}: "${reply.error}" / "${reason}"`);
        continue;
      }
      assert.equal(reply.error, undefined, `${name}: ${reply.error}`);
      assert.equal(reply.symbol, before, name);
      const added = JSON.parse(program.exportText('json')).symbols.slice(before);
      assert.deepEqual(added, rendered, name);
      if (name === 'shapes.svg') assert.deepEqual([reply.symbols, reply.warning], [2, 'square: removed what could run in a browser: onclick']);
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});

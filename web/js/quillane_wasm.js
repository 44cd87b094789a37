// The dialog page's program in WebAssembly: loads quillane.wasm, answers the
// few system calls it makes (WASI: text written to standard output and
// error goes to the console; it has no files, no arguments, no
// environment), and drives the modal dialog's wait for the person through
// Asyncify: the program's wait unwinds to the page, which resumes it with
// the person's next action.

const WASI_SUCCESS = 0;
const WASI_EBADF = 8;
const WASI_ENOENT = 44;
const WASI_ENOSYS = 52;

// Room for the stack the dialog's wait saves while it is unwound.
const UNWIND_BYTES = 256 * 1024;

class ProgramExit extends Error {
  constructor(code) {
    super(`the dialog program stopped (exit ${code})`);
    this.code = code;
  }
}

function wasiImports(getMemory, log) {
  const lines = { 1: '', 2: '' };
  const view = () => new DataView(getMemory().buffer);
  return {
    fd_write(fd, iovs, iovsLength, written) {
      const data = view();
      const bytes = new Uint8Array(getMemory().buffer);
      let total = 0;
      let text = '';
      for (let i = 0; i < iovsLength; ++i) {
        const at = data.getUint32(iovs + i * 8, true);
        const length = data.getUint32(iovs + i * 8 + 4, true);
        text += new TextDecoder().decode(bytes.subarray(at, at + length));
        total += length;
      }
      if (fd === 1 || fd === 2) {
        const parts = (lines[fd] + text).split('\n');
        lines[fd] = parts.pop();
        for (const line of parts) log(fd, line);
      } else {
        return WASI_EBADF;
      }
      data.setUint32(written, total, true);
      return WASI_SUCCESS;
    },
    fd_close: () => WASI_SUCCESS,
    fd_seek: () => WASI_EBADF,
    fd_read: () => WASI_EBADF,
    fd_fdstat_get(fd, stat) {
      if (fd > 2) return WASI_EBADF;
      const data = view();
      for (let i = 0; i < 24; i += 4) data.setUint32(stat + i, 0, true);
      data.setUint8(stat, 2);  // a character device
      return WASI_SUCCESS;
    },
    fd_fdstat_set_flags: () => WASI_ENOSYS,
    fd_prestat_get: () => WASI_EBADF,  // no folders are opened for it
    fd_prestat_dir_name: () => WASI_EBADF,
    path_open: () => WASI_ENOENT,
    path_filestat_get: () => WASI_ENOENT,
    environ_sizes_get(count, size) {
      view().setUint32(count, 0, true);
      view().setUint32(size, 0, true);
      return WASI_SUCCESS;
    },
    environ_get: () => WASI_SUCCESS,
    clock_time_get(id, precision, time) {
      const nanoseconds = BigInt(Math.round(performance.now() * 1e6));
      view().setBigUint64(time, nanoseconds, true);
      return WASI_SUCCESS;
    },
    random_get(at, length) {
      crypto.getRandomValues(new Uint8Array(getMemory().buffer, at, length));
      return WASI_SUCCESS;
    },
    proc_exit(code) {
      throw new ProgramExit(code);
    },
  };
}

// The program, started: `source` is the module's bytes, a Response or a
// promise of one. Options: log(fd, line) for what it writes (default: the
// console).
export async function loadQuillane(source, options = {}) {
  const log = options.log || ((fd, line) => (fd === 2 ? console.error : console.log)(line));
  let exports = null;
  const memory = () => exports.memory;
  // The dialog's wait: when the program is resumed, the wait returns
  // `acted` (1: the page handed an action over; 0: the person leaves the
  // dialog to its default button).
  let unwindBuffer = 0;
  let acted = 0;
  const env = {
    quillane_wait_action() {
      if (exports.asyncify_get_state() === 2) {  // rewinding: the wait is over
        exports.asyncify_stop_rewind();
        return acted;
      }
      const data = new DataView(memory().buffer);
      data.setUint32(unwindBuffer, unwindBuffer + 8, true);
      data.setUint32(unwindBuffer + 4, unwindBuffer + UNWIND_BYTES, true);
      exports.asyncify_start_unwind(unwindBuffer);
      return 0;
    },
  };
  const imports = { wasi_snapshot_preview1: wasiImports(memory, log), env };
  let instance;
  if (source instanceof ArrayBuffer || ArrayBuffer.isView(source)) {
    ({ instance } = await WebAssembly.instantiate(source, imports));
  } else {
    ({ instance } = await WebAssembly.instantiateStreaming(source, imports));
  }
  exports = instance.exports;
  exports._initialize();
  unwindBuffer = exports.quillane_alloc(UNWIND_BYTES);

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  // The result's bytes, copied out of the program's memory.
  const resultBytes = () =>
    new Uint8Array(memory().buffer, exports.quillane_result_data(), exports.quillane_result_size()).slice();
  const result = () =>
    decoder.decode(new Uint8Array(memory().buffer, exports.quillane_result_data(), exports.quillane_result_size()));
  const withText = (text, call) => withBytes(encoder.encode(text), call);
  const withBytes = (bytes, call) => {
    const at = exports.quillane_alloc(bytes.length);
    new Uint8Array(memory().buffer, at, bytes.length).set(bytes);
    try {
      return call(at, bytes.length);
    } finally {
      exports.quillane_free(at);
    }
  };

  // Calls an export that may reach the dialog's wait; true when it did
  // (the call is then unwound, to be resumed by the next action).
  const runToWait = (call) => {
    call();
    if (exports.asyncify_get_state() !== 1) return false;
    exports.asyncify_stop_unwind();
    return true;
  };

  return {
    exports,
    // Starts a session with this seed.
    open(seed) {
      if (!exports.quillane_open(BigInt(seed))) throw new Error(result());
    },
    // A command of the page, in the JSON the dialog server takes; returns
    // the reply ({ok: true} or {error, status}) once the command has been
    // carried out or has reached a dialog's wait. Everything runs on the
    // page's thread: the program returns to the page at every wait.
    command(body) {
      const text = typeof body === 'string' ? body : JSON.stringify(body);
      if (exports.quillane_waiting()) {
        // The dialog's command is read while its call stays unwound.
        const kind = withText(text, (at, length) => exports.quillane_command(at, length));
        const reply = JSON.parse(result());
        if (kind === 1) this.resume(1);
        return reply;
      }
      withText(text, (at, length) => runToWait(() => exports.quillane_command(at, length)));
      exports.quillane_reply();
      return JSON.parse(result());
    },
    // Resumes the dialog's wait: with 1 it takes the action handed over,
    // with 0 the person leaves the dialog to its default button. True when
    // the dialog waits again.
    resume(withAction) {
      if (!exports.quillane_waiting()) throw new Error('no dialog waits');
      acted = withAction;
      exports.asyncify_start_rewind(unwindBuffer);
      // The unwound call is entered again; it restores its own arguments.
      return runToWait(() => exports.quillane_command(0, 0));
    },
    waiting: () => exports.quillane_waiting() === 1,
    lastStatus: () => exports.quillane_last_status(),
    dialogs() {
      exports.quillane_dialogs();
      return JSON.parse(result());
    },
    artCount: () => exports.quillane_art_count(),
    // The document as render writes it: "svg" or "json".
    exportText(format) {
      return decoder.decode(this.exportBytes(format));
    },
    // The same, as its bytes (a Uint8Array).
    exportBytes(format) {
      const size = withText(format, (at, length) => exports.quillane_export(at, length));
      if (size < 0) throw new Error(`no export "${format}"`);
      return resultBytes();
    },
    // The document's design file, as its bytes (a Uint8Array).
    saveDesign() {
      exports.quillane_save_design();
      return resultBytes();
    },
    // Opens a design file (text) named name: the reply, as a command's.
    openDesign(name, text) {
      return withText(name, (nameAt, nameLength) => withText(text, (at, length) => {
        exports.quillane_open_design(nameAt, nameLength, at, length);
        return JSON.parse(result());
      }));
    },
    // The page's state, as the dialog server publishes it (without its
    // version): documents of more drawable art than canvasThreshold are
    // pictured as the compact list of their art.
    state(canvasThreshold = 2000) {
      exports.quillane_state(Math.min(Math.max(0, Math.floor(canvasThreshold)), 0xffffffff) >>> 0);
      return JSON.parse(result());
    },
    // The picture of the last state() as its bytes (a Uint8Array): SVG
    // text, or little-endian float32 records of seven (symbol, a, b, c, d,
    // tx, ty).
    picture() {
      exports.quillane_picture();
      return resultBytes();
    },
    // Adds the symbols of a file (its name, and its bytes as a Uint8Array)
    // as quillane render --symbols reads it; returns the reply, as the
    // dialog server's: {symbol, symbols, warning} or {error, status}.
    addSymbols(fileName, bytes) {
      withText(fileName, (nameAt, nameLength) =>
        withBytes(bytes, (at, length) => exports.quillane_add_symbols(nameAt, nameLength, at, length)));
      return JSON.parse(result());
    },
    // The art of the last state's canvas picture as a view shows it (a
    // Uint8Array; see ViewArt in page_state.h): width x height pixels,
    // scale per point, from the page point (left, top) down. Null when the
    // picture is SVG or the view cannot be drawn for.
    view(left, top, scale, width, height) {
      return exports.quillane_view(left, top, scale, width >>> 0, height >>> 0) < 0 ? null : resultBytes();
    },
    // Symbol `index` as an SVG image of its bounds (text); null when the
    // document has no such symbol.
    symbolImage(index) {
      return exports.quillane_symbol_image(index) < 0 ? null : result();
    },
  };
}

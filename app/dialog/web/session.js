// The page's session with the host: it claims the session, then follows the
// host's state by long polling, handing each newer state and each new
// picture to the page until the session ends.

import * as host from './host.js?token={{TOKEN}}';

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Runs the session. The page's parts are told:
//   picture(meta, names, bounds, buffer, offset, received): a picture came
//     (meta: the state's picture entry; its bytes start at offset in buffer;
//     a large canvas picture has none: its art comes by view);
//   state(state): a state newer than the last one;
//   ended(): the host shut the plug-in down;
//   inUse(text): another page drives the session;
//   unreachable(): the host cannot be reached.
export async function run({ picture, state, ended, inUse, unreachable }) {
  const claimed = await host.claim();
  if (claimed.unreachable) return unreachable();
  if (claimed.refused !== undefined) return inUse(claimed.refused);
  let version = 0;
  let heldPicture = 0;  // the version of the last picture received
  for (;;) {
    const answer = await host.nextState(version, heldPicture);
    if (answer.inUse !== undefined) return inUse(answer.inUse);
    if (answer.retry) {
      await pause(500);
      continue;
    }
    const next = answer.state;
    // A large canvas picture comes without its art, which the view asks for.
    const byView = next.picture.byView && next.picture.version !== heldPicture;
    if (answer.picture || byView) {
      heldPicture = next.picture.version;
      picture(next.picture, next.document.symbols, next.document.symbolBounds, answer.picture?.buffer ?? null,
        answer.picture?.offset ?? 0, answer.received);
    }
    if (next.version > version) {
      version = next.version;
      state(next);
    }
    if (next.finished) return ended();
  }
}

// The page's own messages: the status line, the notice box, and the box
// that asks before something that cannot be taken back.

const $ = (selector, root = document) => root.querySelector(selector);
const role = (name) => $(`[data-role="${name}"]`);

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

// Asks the person before something that cannot be taken back: resolves to
// true for OK (named okText), false for Cancel or Escape.
export function confirm(text, okText) {
  role('confirm-text').textContent = text;
  role('confirm-ok').textContent = okText;
  const box = role('confirm');
  box.hidden = false;
  role('confirm-cancel').focus();
  return new Promise((resolve) => {
    const done = (answer) => {
      box.hidden = true;
      box.onclick = null;
      box.onkeydown = null;
      resolve(answer);
    };
    box.onclick = (event) => {
      if (event.target === role('confirm-ok')) done(true);
      else if (event.target === role('confirm-cancel')) done(false);
    };
    box.onkeydown = (event) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        done(false);
      }
    };
  });
}
export function confirming() { return !role('confirm').hidden; }

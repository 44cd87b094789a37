// The tooltip of the dialogs' values (their data-help), shown by the
// pointer after a moment or by the keyboard's focus.

const $ = (selector, root = document) => root.querySelector(selector);
const role = (name) => $(`[data-role="${name}"]`);
const dialogsElement = role('dialogs');

// The tooltip: the help of the item under the pointer (after a moment),
// or of the control that has the focus, shown just below it.
const tooltip = document.createElement('div');
tooltip.className = 'tooltip';
tooltip.dataset.role = 'tooltip';
tooltip.setAttribute('role', 'tooltip');
tooltip.hidden = true;
document.body.append(tooltip);
let tooltipTimer = 0;
function showTooltip(target) {
  tooltip.textContent = target.dataset.help;
  tooltip.hidden = false;
  const r = target.getBoundingClientRect();
  const width = tooltip.offsetWidth;
  tooltip.style.left = `${Math.max(4, Math.min(r.left, window.innerWidth - width - 4))}px`;
  const below = r.bottom + 4;
  tooltip.style.top = `${below + tooltip.offsetHeight > window.innerHeight ? r.top - tooltip.offsetHeight - 4 : below}px`;
}
function hideTooltip() {
  clearTimeout(tooltipTimer);
  tooltip.hidden = true;
}
const helpOf = (element) => element?.closest?.('[data-role="dialogs"] [data-help]');
document.addEventListener('pointerover', (event) => {
  const target = helpOf(event.target);
  clearTimeout(tooltipTimer);
  if (!target) {
    if (!helpOf(document.activeElement)) tooltip.hidden = true;
    return;
  }
  tooltipTimer = setTimeout(() => showTooltip(target), 500);
});
// The focus shows it when it came by the keyboard (Tab), not by a click.
let byKeyboard = false;
document.addEventListener('focusin', (event) => {
  const target = helpOf(event.target);
  if (target && byKeyboard) showTooltip(target);
  else hideTooltip();
});
document.addEventListener('focusout', hideTooltip);
document.addEventListener('keydown', () => {
  byKeyboard = true;
  hideTooltip();
});
document.addEventListener('pointerdown', () => { byKeyboard = false; }, true);
new MutationObserver(() => { if (!dialogsElement.firstChild) hideTooltip(); })
  .observe(dialogsElement, { childList: true });

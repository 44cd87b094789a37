// Moving a dialog by its title bar.

// The dialog moves with its title bar, so that it can be put where it
// leaves the picture in sight. moved(box) is told where it went.
export function dragByCaption(box, caption, moved) {
  let start = null;
  caption.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    const shift = box.quillaneShift || { x: 0, y: 0 };
    start = { x: event.clientX - shift.x, y: event.clientY - shift.y };
    caption.setPointerCapture(event.pointerId);
    caption.classList.add('moving');
    event.preventDefault();
  });
  caption.addEventListener('pointermove', (event) => {
    if (!start) return;
    // The title bar stays within the window.
    const rect = box.getBoundingClientRect();
    const shift = box.quillaneShift || { x: 0, y: 0 };
    let x = event.clientX - start.x;
    let y = event.clientY - start.y;
    const left = rect.left - shift.x;
    const top = rect.top - shift.y;
    x = Math.min(Math.max(x, -left - rect.width + 60), window.innerWidth - left - 60);
    y = Math.min(Math.max(y, -top), window.innerHeight - top - 24);
    box.quillaneShift = { x, y };
    box.style.transform = `translate(${x}px, ${y}px)`;
  });
  const end = () => {
    if (!start) return;
    start = null;
    caption.classList.remove('moving');
    moved(box);
  };
  caption.addEventListener('pointerup', end);
  caption.addEventListener('pointercancel', end);
}

"""The plug-in's parameter dialog worked in the page, as a person would."""

import json
import struct
import time

import pytest
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

from conftest import render


def spin(page, item_id):
    field = page.item(item_id)
    return field.get_attribute("value"), field.get_attribute("min"), field.get_attribute("max")


def test_dialog_opens_with_its_items_and_values(start_host, browser):
    page = browser(start_host("--seed", "1"))
    filters = page.find("[data-role=filter-list]").get_attribute("textContent")
    assert "Nerith <Create>" in filters and "Quillane..." in filters
    dialog = page.open_filter()
    assert dialog.get_attribute("data-dialog") == "Zorv_Quillane"
    ids = [int(e.get_attribute("data-item")) for e in dialog.find_elements("css selector", "[data-item]")]
    assert len(ids) == 38
    assert {1, 2, 3, 4, 16, 30, 40, 50, 51, 52} <= set(ids)
    # The values and ranges the plug-in gives its items on the first page.
    assert spin(page, 4) == ("10", "1", "200")
    assert spin(page, 5) == ("100", "-2000", "2000")
    assert spin(page, 16) == ("0", "0", "25")
    assert page.item(3).is_selected()  # Preview
    assert page.item(1).text == "OK" and page.item(2).text == "Cancel"
    pages = [o.text.strip() for o in page.item(50).find_elements("css selector", "option")]
    assert pages == ["Headline settings", "Layer factor settings", "Basic row settings"]
    assert len(page.item(52).find_elements("css selector", "option")) == 18
    # The preview of the opening values: ten instances.
    page.wait_art_count(10)


def test_typed_value_previews_ok_keeps_it_and_undo_takes_back_a_use(start_host, browser):
    page = browser(start_host("--seed", "1"))
    page.open_filter()
    page.type_value(4, 25)
    page.wait_art_count(25)
    assert page.item(4).get_attribute("value") == "25"
    # Outside the range: the dialog keeps the value within it, as the host does.
    page.type_value(4, 500)
    page.wait_art_count(200)
    assert page.item(4).get_attribute("value") == "200"
    page.type_value(4, 25)
    page.wait_art_count(25)
    page.click_item(1)
    page.wait_no_dialog()
    page.wait_art_count(25)
    page.command("undo")
    page.wait_art_count(0)
    # Apply again: the go message alone, with the kept parameters, twice;
    # undo takes back the last use only.
    page.command("apply-again")
    page.wait_art_count(25)
    page.command("apply-again")
    page.wait_art_count(50)
    page.command("undo")
    page.wait_art_count(25)


def test_preset_sets_the_values(start_host, browser):
    page = browser(start_host("--seed", "1"))
    page.open_filter()
    page.select_entry(52, "Equal row column grid")
    page.wait_art_count(100)
    assert spin(page, 4)[0] == "10"
    page.select_entry(50, "Basic row settings")
    page.wait(lambda d: spin(page, 4)[0] == "10", message="the grid has 10 rows")


def test_page_switch_changes_the_ranges(start_host, browser):
    page = browser(start_host("--seed", "1"))
    page.open_filter()
    assert spin(page, 4) == ("10", "1", "200")
    page.select_entry(50, "Layer factor settings")
    page.wait(lambda d: spin(page, 4) == ("0", "-50", "50"), message="the layer page's range")
    page.select_entry(50, "Basic row settings")
    page.wait(lambda d: spin(page, 4) == ("1", "1", "200"), message="the row page's range")


def test_shuffle_draws_again(start_host, browser):
    page = browser(start_host("--seed", "1"))
    page.open_filter()
    page.type_value(15, 40)  # jitter angle: the draws show
    page.wait(lambda d: page.state()["dialogs"][0]["items"] and not page.busy())
    page.wait_quiet()
    before = page.picture()
    page.click_item(40)
    page.wait(lambda d: page.picture() != before, message="Shuffle did not redraw")
    assert page.art_count() == 10


def test_cancel_leaves_the_document_as_it_was(start_host, browser):
    page = browser(start_host("--seed", "3"))
    page.open_filter()
    page.type_value(4, 7)
    page.wait_art_count(7)
    page.click_item(1)
    page.wait_no_dialog()
    before = page.export("json")
    page.open_filter()
    page.type_value(4, 30)
    page.wait_art_count(37)  # the earlier art stays; the preview adds its own
    page.click_item(2)
    page.wait_no_dialog()
    page.wait_art_count(7)
    assert page.export("json") == before


def test_exports_are_the_bytes_render_writes(start_host, browser):
    page = browser(start_host("--seed", "1"))
    seed = page.find("[data-role=seed]")
    seed.clear()
    seed.send_keys("7")
    page.find('[data-command="seed"]').click()
    page.wait(lambda d: page.state()["seed"] == "7")
    page.open_filter()
    page.type_value(4, 25)
    page.wait_art_count(25)
    page.click_item(1)
    page.wait_no_dialog()
    expected = render("--set", "symbols=25", "--seed", "7")
    assert page.download("export-json", "quillane.json") == expected["json"]
    assert page.download("export-svg", "quillane.svg") == expected["svg"]
    png = page.download("export-png", "quillane.png")
    if page.server.static:
        # The static page's PNG is its own drawing of the picture: a PNG
        # image one pixel per point of the picture's size.
        assert png[:8] == b"\x89PNG\r\n\x1a\n"
        size = struct.unpack(">II", png[16:24])
        ratio = page.driver.execute_script("return window.devicePixelRatio")
        assert list(size) == [round(s * ratio) for s in page.state()["picture"]["size"]]
    else:
        assert png == expected["png"]
    document = json.loads(expected["json"])
    assert sum(len(layer["art"]) for layer in document["layers"]) == 25


def test_about_box_shows_and_closes(start_host, browser):
    page = browser(start_host("--seed", "1"))
    page.command("about")
    dialog = page.wait_dialog()
    texts = [e.text for e in dialog.find_elements("css selector", "[data-kind=static]")]
    assert any("Quillane" in t for t in texts), texts
    buttons = dialog.find_elements("css selector", "button[data-item]")
    buttons[0].click()
    page.wait_no_dialog()


def test_large_documents_are_drawn_on_the_canvas(start_host, browser):
    page = browser(start_host("--seed", "1", "--canvas-threshold", "100"))
    page.open_filter()
    assert page.find("[data-role=picture]").is_displayed()
    page.type_value(4, 150)
    page.wait_art_count(150)
    page.wait(lambda d: page.find("[data-role=canvas]").is_displayed(), message="the canvas is not shown")
    assert not page.find("[data-role=picture]").is_displayed()
    # The canvas shows the art: it is not blank.
    painted = page.driver.execute_script("""
        const canvas = document.querySelector('[data-role=canvas]');
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let painted = 0;
        for (let i = 3; i < data.length; i += 4) if (data[i] > 0) painted++;
        return painted;""")
    assert painted > 1000
    page.type_value(4, 20)
    page.wait_art_count(20)
    page.wait(lambda d: page.find("[data-role=picture]").is_displayed(), message="the SVG picture is not back")


CANVAS_PIXELS = """
    const canvas = document.querySelector('[data-role=canvas]');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const box = canvas.getBoundingClientRect(), art = window.quillanePictureRect();
    const ratio = canvas.width / box.width;
    // The art's rectangle in canvas pixels, two pixels wider each way.
    const x0 = (art.left - box.left) * ratio - 2, x1 = (art.left - box.left + art.width) * ratio + 2;
    const y0 = (art.top - box.top) * ratio - 2, y1 = (art.top - box.top + art.height) * ratio + 2;
    let inside = 0, outside = 0;
    for (let y = 0; y < canvas.height; y++)
      for (let x = 0; x < canvas.width; x++)
        if (data[(y * canvas.width + x) * 4 + 3] > 0) {
          if (x >= x0 && x <= x1 && y >= y0 && y <= y1) inside++; else outside++;
        }
    return [inside, outside];"""


def test_large_document_is_drawn_from_the_art_its_view_shows(start_host, browser, tmp_path):
    """Forty thousand instances (more than the host sends whole): the page
    draws the art the host sends for its view (every instance whole or as a
    dot), inside the art's frame; zooming in asks for the art again, at the
    new scale, and leaves out what is now out of sight."""
    page = browser(start_host("--seed", "1", "--canvas-threshold", "100"))
    page.open_filter()
    for title, value in (("Headline settings", 200), ("Basic row settings", 200)):
        page.select_entry(50, title)
        page.wait_quiet()
        page.type_value(4, value)
        page.wait(lambda d: not page.busy(), 120)
    page.click_item(1)
    page.wait_no_dialog()
    page.wait_art_count(40000)
    assert page.state()["picture"]["byView"]
    page.wait(lambda d: page.find("[data-role=canvas]").is_displayed(), message="the canvas is not shown")
    page.wait_quiet()
    views = page.driver.execute_script("return window.quillaneViews")
    assert views, "no view's art was drawn"
    fitted = views[-1]
    assert 0 < fitted["records"] + fitted["dots"] <= 40000, fitted
    inside, outside = page.driver.execute_script(CANVAS_PIXELS)
    page.driver.save_screenshot(str(tmp_path / "fitted.png"))
    assert inside > 5000, (inside, outside)
    assert outside == 0, (inside, outside)

    for _ in range(3):
        page.find('[data-command="zoom-in"]').click()
    page.wait(lambda d: d.execute_script("return window.quillaneViews.at(-1).scale") > fitted["scale"] * 1.9,
              message="zooming in asked for no new art")
    page.wait_quiet()
    zoomed = page.driver.execute_script("return window.quillaneViews.at(-1)")
    assert abs(zoomed["scale"] / fitted["scale"] - 1.25 ** 3) < 1e-6, (zoomed, fitted)
    # Twice as large: the rows are wider than the view, and what is past
    # its sides and ends (about half of the art) is left out.
    assert 0 < zoomed["records"] + zoomed["dots"] < 30000, zoomed
    inside, _ = page.driver.execute_script(CANVAS_PIXELS)
    page.driver.save_screenshot(str(tmp_path / "zoomed.png"))
    assert inside > 5000, inside

    # Zoomed far out the instances are smaller than a pixel, several to a
    # pixel: they come as one dot per pixel, drawn where the art is and
    # nowhere else.
    page.command("fit")
    for _ in range(12):
        page.find('[data-command="zoom-out"]').click()
    page.wait(lambda d: d.execute_script("return window.quillaneViews.at(-1).scale") < fitted["scale"] * 0.1,
              message="zooming out asked for no new art")
    page.wait_quiet()
    far = page.driver.execute_script("return window.quillaneViews.at(-1)")
    assert far["records"] == 0 and 500 < far["dots"] < 5000, far
    inside, outside = page.driver.execute_script(CANVAS_PIXELS)
    page.driver.save_screenshot(str(tmp_path / "far.png"))
    assert inside >= far["dots"] * 0.9 and outside == 0, (inside, outside, far)
    assert page.console_errors() == []


def test_design_made_in_the_page_comes_back_from_render(start_host, browser, tmp_path):
    """Set a seed, open the filter, change values several times (with
    previews drawing from the random source and the dialog's Shuffle), OK,
    Export SVG: render --from that file writes the same bytes, and the seed
    box shows the seed that made it."""
    import subprocess
    from conftest import QUILLANE
    page = browser(start_host("--seed", "1"))
    seed = page.find("[data-role=seed]")
    seed.clear()
    seed.send_keys("7")
    page.find('[data-command="seed"]').click()
    page.wait(lambda d: page.state()["seed"] == "7")
    page.open_filter()
    page.type_value(15, 40)  # jitter angle: the draws show in the picture
    page.type_value(4, 25)
    page.wait_art_count(25)
    page.click_item(40)  # Shuffle: a new seed, shown in the seed box
    page.wait(lambda d: page.state()["seed"] != "7", message="Shuffle chose no new seed")
    page.type_value(4, 30)
    page.wait_art_count(30)
    previewed = page.picture()
    shown = page.state()["seed"]
    page.wait(lambda d: page.find("[data-role=seed]").get_attribute("value") == shown,
              message="the seed box does not show the seed in use")
    page.click_item(1)
    page.wait_no_dialog()
    page.wait_art_count(30)
    page.wait_quiet()
    # OK made what the last preview showed.
    assert page.picture() == previewed
    exported = page.download("export-svg", "quillane.svg")
    assert ('seed="%s"' % shown).encode() in exported
    source = tmp_path / "page.svg"
    source.write_bytes(exported)
    again = tmp_path / "again.svg"
    subprocess.run([QUILLANE, "render", "--from", str(source), "-o", str(again)], check=True, capture_output=True)
    assert again.read_bytes() == exported


def test_edit_menu_walks_the_uses_of_the_filter(start_host, browser):
    """Three uses, undo twice, redo once: the counts follow; clear is a step
    of its own; an undo with nothing to undo says so."""
    page = browser(start_host("--seed", "1"))
    page.open_filter()
    page.type_value(4, 5)
    page.wait_art_count(5)
    page.click_item(1)
    page.wait_no_dialog()
    page.wait_art_count(5)
    for count in (10, 15):
        page.command("apply-again")
        page.wait_art_count(count)
    for name, count in (("undo", 10), ("undo", 5), ("redo", 10), ("clear", 0), ("undo", 10), ("redo", 0),
                        ("undo", 10), ("undo", 5), ("undo", 0)):
        page.command(name)
        page.wait_art_count(count)
    if "history" in page.state()["document"]:
        # Nothing to undo: Undo is greyed out.
        page.wait(lambda d: not menu_entry_enabled(page, "undo"), message="Undo is not greyed out")
    else:
        page.command("undo")
        page.wait(lambda d: page.find("[data-role=status]").text == "nothing to undo",
                  message="an undo with nothing to undo did not say so")
    assert page.art_count() == 0


def test_file_menu_lists_the_formats_and_exports_the_pdf_render_writes(start_server, browser, tmp_path):
    """The File menu's exports come from the host's formats, PDF among them;
    Export PDF downloads the bytes `render --pdf` writes for the same design."""
    import subprocess
    from conftest import QUILLANE
    page = browser(start_server("--seed", "1"))
    page.find('[data-menu="file"]').click()
    entries = page.find_all('[data-role=export-list] [data-command]')
    assert [(e.get_attribute("data-command"), e.text) for e in entries] == [
        ("export-svg", "Export SVG"), ("export-png", "Export PNG"), ("export-pdf", "Export PDF"),
        ("export-json", "Export JSON")]
    assert [f["name"] for f in page.state()["formats"]] == ["svg", "png", "pdf", "json"]
    page.find('[data-menu="file"]').click()
    seed = page.find("[data-role=seed]")
    seed.clear()
    seed.send_keys("7")
    page.find('[data-command="seed"]').click()
    page.wait(lambda d: page.state()["seed"] == "7")
    page.open_filter()
    page.type_value(15, 30)  # jitter angle: the seed shows in the art
    page.type_value(4, 40)
    page.wait_art_count(40)
    page.click_item(1)
    page.wait_no_dialog()
    page.wait_art_count(40)
    pdf = tmp_path / "render.pdf"
    subprocess.run([QUILLANE, "render", "--set", "jitter-angle=30", "--set", "symbols=40", "--seed", "7", "-o", str(tmp_path / "render.svg"), "--pdf", str(pdf)],
                   check=True, capture_output=True)
    exported = page.download("export-pdf", "quillane.pdf")
    assert exported[:5] == b"%PDF-"
    assert exported == pdf.read_bytes()
    # The export is the design: the SVG it goes with renders it again.
    svg = page.download("export-svg", "quillane.svg")
    assert svg == (tmp_path / "render.svg").read_bytes()


def test_canvas_places_each_symbol_by_its_bounds_and_fetches_it_once(start_server, browser):
    """On the canvas the art fills the frame the server sends, centred in the
    view as the frame is (a symbol placed off its centre would shift the art
    to one side); each symbol's image is fetched once."""
    page = browser(start_server("--seed", "1", "--canvas-threshold", "5"))
    page.open_filter()
    page.type_value(4, 7)  # circle, square, ..., circle: the row ends touch their bounds
    page.wait_art_count(7)
    page.click_item(1)
    page.wait_no_dialog()
    page.wait(lambda d: page.find("[data-role=canvas]").is_displayed(), message="the canvas is not shown")
    page.wait_quiet()
    margins = page.driver.execute_script("""
        const canvas = document.querySelector('[data-role=canvas]');
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let left = canvas.width, right = -1, top = canvas.height, bottom = -1;
        for (let y = 0; y < canvas.height; y++)
          for (let x = 0; x < canvas.width; x++)
            if (data[(y * canvas.width + x) * 4 + 3] > 128) {
              left = Math.min(left, x); right = Math.max(right, x);
              top = Math.min(top, y); bottom = Math.max(bottom, y);
            }
        return [left, canvas.width - 1 - right, top, canvas.height - 1 - bottom];""")
    left, right, top, bottom = margins
    assert left > 10 and top > 10, margins
    assert abs(left - right) <= 3 and abs(top - bottom) <= 3, margins
    fetched = page.driver.execute_script(
        "return performance.getEntriesByType('resource').map(e => new URL(e.name).pathname)"
        ".filter(p => p.startsWith('/api/symbol/'))")
    assert sorted(fetched) == ["/api/symbol/%d" % i for i in range(6)]


def test_symbol_chosen_in_the_palette_fills_the_slots(start_host, browser):
    """The toolbar's symbol is the palette's selected symbol: with "Ordered"
    off every slot takes it."""
    page = browser(start_host("--seed", "2"))
    Select(page.find("[data-role=symbol]")).select_by_index(3)
    page.wait(lambda d: page.state()["document"]["selected"] == 3, message="the symbol was not selected")
    page.open_filter()
    if page.item(31).is_selected():
        page.item(31).click()  # "Ordered" off
    page.wait(lambda d: not page.item(31).is_selected())
    page.click_item(1)
    page.wait_no_dialog()
    page.wait_art_count(10)
    document = json.loads(page.export("json"))
    assert {art["symbol"] for layer in document["layers"] for art in layer["art"]} == {3}
    assert page.find("[data-role=symbol]").get_attribute("value") == "3"

LIBRARY = """<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">
<defs>
  <linearGradient id="sky"><stop offset="0" stop-color="#1b6ac9"/><stop offset="1" stop-color="#8fd0ff"/></linearGradient>
  <symbol id="drop" viewBox="0 0 20 30"><title>Drop</title>
    <path d="M10 0 C20 15 20 30 10 30 C0 30 0 15 10 0 Z" fill="url(#sky)"/></symbol>
  <symbol id="square" viewBox="0 0 24 24"><rect x="2" y="2" width="20" height="20" fill="#c0392b"/></symbol>
</defs>
</svg>
"""


def test_symbol_library_is_read_alike_by_the_command_and_the_static_page(start_server, start_static, browser,
                                                                           tmp_path):
    """A library file added in the page gives one symbol per <symbol>,
    named by its title or id, the first selected, in both forms of the
    page; the design made with them is the same file in both."""
    library = tmp_path / "shapes.svg"
    library.write_text(LIBRARY)
    exports = []
    for start in (start_server, start_static):
        page = browser(start("--seed", "3"))
        page.find("[data-role=file-input]").send_keys(str(library))
        page.wait(lambda d: len(page.state()["document"]["symbols"]) == 8,
                  message="the library's symbols did not come in")
        state = page.state()
        assert state["document"]["symbols"][6:] == ["Drop", "square"]
        assert state["document"]["selected"] == 6
        assert '2 symbols of shapes.svg added, "Drop" selected' in page.find("[data-role=status]").text
        page.open_filter()
        page.type_value(4, 12)
        page.wait_art_count(12)
        page.click_item(1)
        page.wait_no_dialog()
        page.wait_art_count(12)
        exports.append(page.export("svg"))
    assert "url(#" in exports[0] and exports[1] == exports[0]


def test_static_page_says_what_needs_the_installed_command(start_static, browser):
    """The static page exports SVG, PNG and JSON itself and reads symbol
    files in the page; Export PDF needs the installed command, and the menu
    says so."""
    page = browser(start_static("--seed", "1"))
    page.find('[data-menu="file"]').click()
    entries = page.find_all('[data-role=export-list] [data-command]')
    assert [(e.get_attribute("data-command"), e.is_enabled()) for e in entries] == [
        ("export-svg", True), ("export-png", True), ("export-pdf", False), ("export-json", True)]
    assert "installed quillane command" in entries[2].get_attribute("title")
    add = page.find('[data-command="add-symbols"]')
    assert add.is_enabled() and not add.get_attribute("title")
    page.find('[data-menu="file"]').click()
    # Quit belongs to the command's session; the static page's ends with the page.
    page.find('[data-menu="file"]').click()
    page.find('[data-command="quit"]').click()
    page.wait(lambda d: "ends with the page" in page.find("[data-role=status]").text)


# --- the page's manners: keys, menus, numbers, the dialog beside the picture --------------------

def keys(page, *sequence):
    """Presses keys where the focus is: sequence of strings, Keys, or
    ("ctrl", "z") / ("ctrl+shift", "z") chords."""
    actions = ActionChains(page.driver)
    for key in sequence:
        if isinstance(key, tuple):
            mods = [{"ctrl": Keys.CONTROL, "shift": Keys.SHIFT}[m] for m in key[0].split("+")]
            for mod in mods:
                actions.key_down(mod)
            actions.send_keys(key[1])
            for mod in reversed(mods):
                actions.key_up(mod)
        else:
            actions.send_keys(key)
    actions.perform()


def focused_item(page):
    return page.driver.execute_script(
        "const e = document.activeElement; return e && e.dataset.item ? Number(e.dataset.item) : null;")


def menu_entry_enabled(page, name):
    return page.find('[data-command="%s"]' % name).is_enabled()


def test_enter_is_ok_escape_is_cancel_and_ctrl_z_undoes(start_host, browser):
    """Enter in a number field sends the number, then OK keeps it; Escape
    cancels the preview; Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y walk the history."""
    page = browser(start_host("--seed", "1"))
    page.open_filter()
    page.wait_art_count(10)
    field = page.item(4)
    field.click()
    field.send_keys(Keys.CONTROL, "a")
    field.send_keys("25", Keys.ENTER)
    page.wait_no_dialog()
    page.wait_art_count(25)
    assert page.state()["dialogs"] == []
    # Escape: the preview of the dialog (25 more, its kept values) goes, the
    # document stays as it was.
    page.open_filter()
    page.wait_art_count(50)
    keys(page, Keys.ESCAPE)
    page.wait_no_dialog()
    page.wait_art_count(25)
    for chord, count in ((("ctrl", "z"), 0), (("ctrl+shift", "z"), 25), (("ctrl", "z"), 0), (("ctrl", "y"), 25)):
        keys(page, chord)
        page.wait_art_count(count)
    # Typing in the seed box, Ctrl+Z is the box's own.
    page.find("[data-role=seed]").click()
    keys(page, ("ctrl", "z"))
    time.sleep(0.5)
    assert page.art_count() == 25


def test_tab_goes_round_the_dialog_in_item_order(start_host, browser):
    page = browser(start_host("--seed", "1"))
    dialog = page.open_filter()
    order = page.driver.execute_script("""
        return Array.from(arguments[0].querySelectorAll('.dialog-body input, .dialog-body select, .dialog-body button'))
          .map((e) => Number(e.dataset.item));""", dialog)
    # The order of the dialog's items, as the dialog lists them.
    listed = [i["id"] for i in page.state()["dialogs"][0]["items"] if i["kind"] in ("spin", "popup", "check", "button")]
    assert order == listed and {4, 5, 1, 2, 50, 52} <= set(order)
    page.driver.execute_script("arguments[0].focus()", page.item(order[0]))
    seen = [focused_item(page)]
    for _ in range(len(order)):
        keys(page, Keys.TAB)
        seen.append(focused_item(page))
    # Every control once, in order, then back to the first: the focus never
    # leaves the dialog for the menus behind it.
    assert seen == order + [order[0]]
    keys(page, (("shift"), Keys.TAB))
    assert focused_item(page) == order[-1]


def test_menus_grey_out_what_cannot_be_done(start_host, browser):
    """Undo, Redo and Apply again are greyed out while there is nothing for
    them to do; Ctrl+Z then does nothing."""
    page = browser(start_host("--seed", "1"))
    if "history" not in page.state()["document"]:
        pytest.skip("this host's state does not say what Undo, Redo and Apply again can do")
    page.find('[data-menu="edit"]').click()
    assert (menu_entry_enabled(page, "undo"), menu_entry_enabled(page, "redo")) == (False, False)
    assert not menu_entry_enabled(page, "apply-again")
    page.find('[data-menu="edit"]').click()
    page.open_filter()
    page.type_value(4, 5)
    page.wait_art_count(5)
    page.click_item(1)
    page.wait_no_dialog()
    page.wait(lambda d: menu_entry_enabled(page, "undo") and menu_entry_enabled(page, "apply-again"),
              message="Undo and Apply again stayed grey after a use of the filter")
    assert not menu_entry_enabled(page, "redo")
    page.command("undo")
    page.wait_art_count(0)
    page.wait(lambda d: not menu_entry_enabled(page, "undo") and menu_entry_enabled(page, "redo"),
              message="after the only undo, Undo is grey and Redo is not")
    keys(page, ("ctrl", "z"))
    time.sleep(0.5)
    assert page.find("[data-role=status]").text != "nothing to undo"
    page.command("apply-again")
    page.wait_art_count(5)


def test_quit_with_work_in_the_document_asks_first(start_server, browser):
    server = start_server("--seed", "1")
    page = browser(server)
    page.open_filter()
    page.click_item(1)
    page.wait_no_dialog()
    page.wait_art_count(10)
    page.command("quit")
    confirm = page.find("[data-role=confirm]")
    page.wait(lambda d: confirm.is_displayed(), message="Quit did not ask")
    assert "not exported" in page.find("[data-role=confirm-text]").text
    page.find("[data-role=confirm-cancel]").click()
    assert not confirm.is_displayed()
    time.sleep(0.5)
    assert server.process.poll() is None and page.art_count() == 10
    # Escape is Cancel too; OK quits.
    page.command("quit")
    page.wait(lambda d: confirm.is_displayed())
    keys(page, Keys.ESCAPE)
    assert not confirm.is_displayed()
    page.command("quit")
    page.wait(lambda d: confirm.is_displayed())
    page.find("[data-role=confirm-ok]").click()
    page.wait(lambda d: page.find("body").get_attribute("data-ended") == "1", message="the session did not end")
    assert server.process.wait(timeout=30) == 0


def test_quit_with_an_empty_document_ends_at_once(start_server, browser):
    server = start_server("--seed", "1")
    page = browser(server)
    page.command("quit")
    page.wait(lambda d: page.find("body").get_attribute("data-ended") == "1", message="the session did not end")
    assert not page.find("[data-role=confirm]").is_displayed()


def test_numbers_take_a_decimal_comma_and_say_when_kept_in_range(start_host, browser):
    page = browser(start_host("--seed", "1"))
    page.open_filter()
    page.type_value(5, "12,5")  # start.x
    page.wait(lambda d: page.state()["dialogs"][0]["items"] and
              [i for i in page.state()["dialogs"][0]["items"] if i["id"] == 5][0]["value"] == 12.5,
              message="12,5 was not read as 12.5")
    page.wait(lambda d: page.item(5).get_attribute("value") == "12.5")
    # Beyond the range: the field shows the bound, flashes, and says which.
    for typed, shown, note in ((500, "200", "200 is the largest value"), (-5, "1", "1 is the smallest value")):
        page.type_value(4, typed)
        page.wait(lambda d: page.item(4).get_attribute("value") == shown)
        page.wait(lambda d: page.find_all('[data-role="bound-note"][data-for="4"]'),
                  message="no note beside the field")
        assert page.find('[data-role="bound-note"][data-for="4"]').text == note
        assert "clamped" in page.item(4).get_attribute("class")
        field, beside = (page.driver.execute_script("return arguments[0].getBoundingClientRect()", e)
                         for e in (page.item(4), page.find('[data-role="bound-note"][data-for="4"]')))
        assert beside["left"] >= field["right"] and abs(beside["top"] - field["top"]) < 4
        page.wait(lambda d: not page.find_all('[data-role="bound-note"]'), timeout=6,
                  message="the note stayed")
    # A value within the range says nothing.
    page.type_value(4, 30)
    page.wait_art_count(30)
    time.sleep(0.5)
    assert not page.find_all('[data-role="bound-note"]')
    # Arrow keys step the value.
    page.item(4).send_keys(Keys.ARROW_UP)
    page.wait_art_count(31)


def rect(page, element):
    return page.driver.execute_script("return arguments[0].getBoundingClientRect().toJSON()", element)


def overlaps(a, b):
    return a["left"] < b["right"] and b["left"] < a["right"] and a["top"] < b["bottom"] and b["top"] < a["bottom"]


def test_dialog_leaves_the_picture_in_sight_and_moves_by_its_title(start_host, browser):
    page = browser(start_host("--seed", "1"))
    page.open_filter()
    page.wait_art_count(10)
    page.wait_quiet()
    box = page.find("[data-role=dialogs] .dialog")

    def picture():
        return page.driver.execute_script("const r = window.quillanePictureRect();"
                                          "return {left: r.left, top: r.top, right: r.left + r.width,"
                                          " bottom: r.top + r.height};")
    assert not overlaps(picture(), rect(page, box)), (picture(), rect(page, box))
    # Dragged by its title bar: the picture is fitted again where it leaves room.
    before = rect(page, box)
    caption = page.find("[data-role=dialogs] [data-role=caption]")
    ActionChains(page.driver).click_and_hold(caption).move_by_offset(-400, 40).release().perform()
    after = rect(page, box)
    assert abs(after["left"] - (before["left"] - 400)) < 2 and abs(after["top"] - (before["top"] + 40)) < 2
    page.wait(lambda d: not overlaps(picture(), rect(page, box)), message="the picture stays under the moved dialog")
    view = rect(page, page.find("[data-role=view]"))
    shown = picture()
    assert view["left"] <= shown["left"] and shown["right"] <= view["right"]
    assert view["top"] <= shown["top"] and shown["bottom"] <= view["bottom"]
    # Fit after a zoom fits it beside the dialog again.
    page.find('[data-command="zoom-in"]').click()
    page.find('[data-command="zoom-in"]').click()
    page.find('[data-command="fit"]').click()
    assert not overlaps(picture(), rect(page, box))
    # The dialog still works where it is.
    page.type_value(4, 12)
    page.wait_art_count(12)


def test_items_say_what_their_value_does_on_the_page(start_host, browser):
    page = browser(start_host("--seed", "1"))
    page.open_filter()
    # Hovering a field shows what it does, its unit and range, in a tooltip.
    tip = page.find("[data-role=tooltip]")
    assert not tip.is_displayed()
    ActionChains(page.driver).move_to_element(page.item(7)).perform()
    page.wait(lambda d: tip.is_displayed(), message="no tooltip over the field")
    assert tip.text == "gap.x: horizontal step from symbol to symbol, points.\nFrom -200 to 200."
    assert rect(page, tip)["top"] >= rect(page, page.item(7))["bottom"]
    ActionChains(page.driver).move_to_element(page.find("[data-role=dialogs] [data-role=caption]")).perform()
    page.wait(lambda d: not tip.is_displayed(), message="the tooltip stayed")
    assert "unused" not in (page.item(11).get_attribute("class") or "")
    page.select_entry(50, "Basic row settings")
    page.wait(lambda d: page.item(7).get_attribute("data-help").startswith("row:gap.x: horizontal shift from row"),
              message="the tooltip did not follow the page")
    jitter = page.item(11)
    assert "not used on this settings page" in jitter.get_attribute("data-help")
    # Tabbing to a field shows it too (a click does not: it would cover
    # the next row while the person types).
    page.driver.execute_script("arguments[0].focus()", page.item(10))
    keys(page, Keys.TAB)
    assert focused_item(page) == 11
    page.wait(lambda d: tip.is_displayed() and tip.text.startswith("row:jitter.x: not used"))
    page.item(5).click()
    time.sleep(0.3)
    assert not tip.is_displayed()
    assert "unused" in jitter.get_attribute("class")
    # Its label is dimmed and says so.
    labels = page.driver.execute_script("""
        return Array.from(document.querySelectorAll('[data-role=dialogs] [data-kind=static].unused'))
          .map((e) => [e.textContent, e.dataset.help, getComputedStyle(e).opacity]);""")
    jitter_label = [entry for entry in labels if entry[0] == "Jitter"]
    assert jitter_label and "row:jitter.x: not used" in jitter_label[0][1] and "row:jitter.y" in jitter_label[0][1]
    assert float(jitter_label[0][2]) < 0.6
    assert "Symbols" not in [entry[0] for entry in labels]
    # A check box has its help on the box and its text.
    box = page.driver.execute_script("return arguments[0].closest('label').dataset.help", page.item(34))
    assert box.startswith("break-link: every instance becomes plain artwork")
    # Every popup shows its chosen entry whole, within the dialog.
    dialog = rect(page, page.find("[data-role=dialogs] .dialog"))
    for item in (50, 51, 52):
        popup = page.item(item)
        widths = page.driver.execute_script("""
            const select = arguments[0];
            const probe = document.createElement('span');
            probe.style.font = getComputedStyle(select).font;
            probe.style.whiteSpace = 'pre';
            probe.style.position = 'absolute';
            probe.textContent = select.options[select.selectedIndex].text;
            document.body.append(probe);
            const width = probe.offsetWidth;
            probe.remove();
            return [select.clientWidth, width];""", popup)
        assert widths[0] >= widths[1] + 16, (item, widths)
        assert rect(page, popup)["right"] <= dialog["right"] - 4

"""The files a person keeps from the page: the exports, each saying where
it went, and the design file (File > Save design), which File > Open design
makes into the same document in another session."""

import json
import subprocess

import pytest

from conftest import QUILLANE

SAVED = "to your downloads folder"


def status(page):
    return page.find("[data-role=status]").text


def set_seed(page, seed):
    field = page.find("[data-role=seed]")
    field.clear()
    field.send_keys(str(seed))
    page.find('[data-command="seed"]').click()
    page.wait(lambda d: page.state()["seed"] == str(seed))


def make_arrangement(page, symbols):
    page.open_filter()
    page.type_value(4, symbols)
    page.type_value(15, 30)  # jitter angle: the seed's draws show in the art
    page.wait_art_count(symbols)
    page.click_item(1)
    page.wait_no_dialog()
    page.wait_art_count(symbols)


def open_design(page, path):
    # The menu entry asks the browser for a file; the test gives it to the
    # file field the entry opens, as the person's choice would.
    page.find("[data-role=design-input]").send_keys(str(path))


def test_a_saved_design_opens_as_the_same_document_in_a_fresh_session(start_host, browser, tmp_path):
    first = browser(start_host("--seed", "1"))
    set_seed(first, 7)
    make_arrangement(first, 25)
    svg = first.download("export-svg", "quillane.svg")
    assert status(first).startswith("Saved quillane.svg " + SAVED)
    design = first.download("save-design", "quillane-design.json")
    assert status(first).startswith("Saved quillane-design.json " + SAVED)
    recorded = json.loads(design)
    assert recorded["seed"] == 7
    assert recorded["parameters"]["symbols"] == "25"
    assert all(symbol["artwork"] for symbol in recorded["symbols"])
    saved = tmp_path / "quillane-design.json"
    saved.write_bytes(design)
    # quillane render makes the same picture from the design file alone.
    again = tmp_path / "again.svg"
    subprocess.run([QUILLANE, "render", "--from", str(saved), "-o", str(again)], check=True, capture_output=True)
    assert again.read_bytes() == svg

    # Opening asks first when the document holds work.
    first.command("open-design")
    first.wait(lambda d: first.find("[data-role=confirm]").is_displayed())
    assert "replaces the document" in first.find("[data-role=confirm-text]").text
    first.find("[data-role=confirm-cancel]").click()
    assert first.art_count() == 25

    fresh = browser(start_host("--seed", "3"))
    make_arrangement(fresh, 4)
    open_design(fresh, saved)
    fresh.wait_art_count(25)
    fresh.wait(lambda d: fresh.find("[data-role=seed]").get_attribute("value") == "7",
               message="the seed box does not show the design's seed")
    assert status(fresh) == "opened the design quillane-design.json (seed 7)"
    assert fresh.export("svg").encode() == svg
    # The dialog keeps the design's values: undone and made again with
    # OK as the dialog opens, the document is the design's again.
    fresh.command("undo")
    fresh.wait_art_count(0)
    fresh.open_filter()
    fresh.click_item(1)
    fresh.wait_no_dialog()
    fresh.wait_art_count(25)
    assert fresh.download("export-svg", "quillane.svg") == svg


@pytest.mark.parametrize("name, text, says", [
    ("broken.json", '{"seed": 7, "parameters": {', "broken.json: not a JSON document"),
    ("list.json", "[1, 2, 3]", "list.json: a JSON array, not a design"),
    ("other.json", '{"name": "a shopping list"}', "other.json: it records no design"),
    ("value.json", '{"seed": 1, "parameters": {"gap.x": "wide"}}', "value.json: gap.x takes a number, not 'wide'"),
    ("empty.json", "", "empty.json: the file is empty"),
    ("picture.svg", '<svg xmlns="http://www.w3.org/2000/svg"/>', "picture.svg: "),
])
def test_a_file_that_gives_no_design_is_named_with_the_reason(start_host, browser, tmp_path, name, text, says):
    # The server's refusal shows in the console as a failed request; the
    # page's own errors are looked for below.
    page = browser(start_host("--seed", "1"), check_console=False)
    make_arrangement(page, 5)
    before = page.export("json")
    path = tmp_path / name
    path.write_text(text)
    open_design(page, path)
    page.wait(lambda d: page.find("[data-role=notice-text]").text, message="no message about the file")
    assert page.find("[data-role=notice-text]").text.startswith("The design cannot be opened. " + says)
    page.find("[data-role=notice-ok]").click()
    assert page.export("json") == before
    assert [entry for entry in page.console_errors() if entry["source"] != "network"] == []


def test_every_export_says_where_it_went(start_host, browser):
    page = browser(start_host("--seed", "1"))
    make_arrangement(page, 3)
    page.find('[data-menu="file"]').click()
    names = [entry.get_attribute("data-file-name")
             for entry in page.find_all("[data-role=export-list] [data-command]") if entry.is_enabled()]
    page.find('[data-menu="file"]').click()
    assert "quillane.svg" in names and "quillane.png" in names
    for name in names:
        page.download("export-" + name.split(".")[1], name)
        assert status(page) == "Saved %s %s (or where your browser asks to save downloads)" % (name, SAVED)


def test_a_design_made_with_the_persons_own_symbols_needs_nothing_else(start_server, browser, tmp_path):
    """The design file holds the symbols, fitted to the session's symbol
    size: render --from and another session make the same picture from it
    without the symbol's file."""
    page = browser(start_server("--seed", "1", "--symbol-size", "40"))
    leaf = tmp_path / "leaf.svg"
    leaf.write_text('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10">'
                    '<path d="M0 5 Q10 -5 20 5 Q10 15 0 5z" fill="green"/></svg>')
    page.find("[data-role=file-input]").send_keys(str(leaf))
    page.wait(lambda d: "leaf" in page.state()["document"]["symbols"], message="the symbol was not added")
    make_arrangement(page, 6)
    svg = page.download("export-svg", "quillane.svg")
    saved = tmp_path / "quillane-design.json"
    saved.write_bytes(page.download("save-design", "quillane-design.json"))
    recorded = json.loads(saved.read_bytes())
    assert recorded["symbolSize"] == 40
    assert recorded["symbols"][recorded["selected"]]["name"] == "leaf"

    again = tmp_path / "again.svg"
    subprocess.run([QUILLANE, "render", "--from", str(saved), "-o", str(again)], check=True, capture_output=True)
    assert again.read_bytes() == svg

    fresh = browser(start_server("--seed", "2"))
    open_design(fresh, saved)
    fresh.wait_art_count(6)
    assert "leaf" in fresh.state()["document"]["symbols"]
    assert fresh.export("svg").encode() == svg

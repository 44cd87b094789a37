"""The session behind the page: injected failures, the user's symbols, the
server's refusals, one page at a time, and a page that goes away."""

import json
import os
import re
import shutil
import subprocess
import tempfile
import time

from conftest import QUILLANE, render

LEAF = """<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 30">
<path d="M10 0 C20 10 20 20 10 30 C0 20 0 10 10 0 Z" fill="#2a8a3a"/></svg>
"""


def test_injected_failure_shows_the_error_dialog_with_its_code(start_server, browser):
    page = browser(start_server("--seed", "1", "--fail", "InsertLayer after 1 status -108"))
    page.open_filter()
    page.type_value(16, 2)  # two extra layer passes: the second insertion fails
    page.wait(lambda d: page.item(16).get_attribute("value") == "2")
    page.click_item(1)
    dialog = page.wait_dialog(name=page.wait(lambda d: _top_dialog_other_than(d, "Zorv_Quillane")))
    texts = " ".join(e.text for e in dialog.find_elements("css selector", "[data-kind=static]"))
    assert "-108" in texts, texts
    assert "memory" in texts, texts
    dialog.find_element("css selector", "button[data-item]").click()
    page.wait_no_dialog()
    page.wait(lambda d: "-108" in page.find("[data-role=status]").text)


def _top_dialog_other_than(driver, name):
    names = driver.execute_script(
        "return Array.from(document.querySelectorAll('[data-role=dialogs] > .backdrop'), d => d.dataset.dialog)")
    return names[-1] if names and names[-1] != name else False


def test_uploaded_symbol_is_used(start_host, browser, tmp_path):
    leaf = tmp_path / "leaf.svg"
    leaf.write_text(LEAF)
    page = browser(start_host("--seed", "5"))
    page.find("[data-role=file-input]").send_keys(str(leaf))
    page.wait(lambda d: page.find("[data-role=symbol]").get_attribute("value") == "6",
              message="the uploaded symbol is not selected")
    assert "leaf" in page.find("[data-role=symbol]").text
    page.open_filter()
    if page.item(31).is_selected():
        page.item(31).click()  # "Ordered" off: every slot takes the selected symbol
    page.wait(lambda d: not page.item(31).is_selected())
    page.click_item(1)
    page.wait_no_dialog()
    page.wait_art_count(10)
    document = json.loads(page.export("json"))
    assert document["symbols"][6]["name"] == "leaf"
    assert document["symbols"][6]["bounds"] == [0, -30, 20, 0]
    symbols = {art["symbol"] for layer in document["layers"] for art in layer["art"]}
    assert symbols == {6}


def test_unusable_upload_is_refused_with_renders_message(start_host, browser, tmp_path):
    bad = tmp_path / "broken.svg"
    bad.write_text("<svg")
    result = subprocess.run([QUILLANE, "render", "--symbols", str(bad), "-o", str(tmp_path / "x.svg")],
                            capture_output=True, text=True)
    assert result.returncode == 1
    reason = result.stderr.strip().split(str(bad) + ": ", 1)[1]
    page = browser(start_host("--seed", "1"), check_console=False)
    page.find("[data-role=file-input]").send_keys(str(bad))
    page.wait(lambda d: not page.find("[data-role=notice]").get_attribute("hidden") is not None
              or page.find("[data-role=notice-text]").text)
    assert page.find("[data-role=notice-text]").text == "broken.svg: " + reason
    assert len(page.state()["document"]["symbols"]) == 6


def test_image_given_as_a_symbol_is_named_for_what_it_is(start_host, browser, tmp_path):
    picture = tmp_path / "icon.png"
    picture.write_bytes(b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR" + bytes(40))
    page = browser(start_host("--seed", "1"), check_console=False)
    page.find("[data-role=file-input]").send_keys(str(picture))
    page.wait(lambda d: page.find("[data-role=notice-text]").text)
    assert page.find("[data-role=notice-text]").text == (
        "icon.png: it is a PNG image; a symbol is an SVG file (export it as SVG from your drawing program)")
    assert len(page.state()["document"]["symbols"]) == 6


def test_token_and_host_checks_refuse(start_server):
    server = start_server("--seed", "1")
    assert server.request("/", token=False)[0] == 403
    assert server.request("/?token=" + "0" * 32, token=False)[0] == 403
    assert server.request("/", headers={"Host": "example.com"})[0] == 403
    assert server.request("/", headers={"Host": "127.0.0.1"})[0] == 403
    assert server.request("/api/claim", method="POST", client="a", token=False)[0] == 403
    status, body = server.request("/?token=" + server.token, token=False)
    assert status == 200 and b"page.js" in body
    assert server.request("/", headers={"Host": "localhost:%d" % server.port})[0] == 200
    # With curl, as a person checks it (when the machine has curl).
    if shutil.which("curl"):
        for args in ([server.base + "/"], ["-H", "Host: example.com", server.url]):
            out = subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", *args],
                                 capture_output=True, text=True)
            assert out.stdout == "403"


def test_second_page_sees_the_session_in_use(start_server, browser):
    server = start_server("--seed", "1")
    page = browser(server)
    page.driver.switch_to.new_window("tab")  # a tab of its own: another page
    page.driver.get(server.url)
    page.wait(lambda d: page.find("body").get_attribute("data-in-use") == "1")
    assert "in use" in page.find("[data-role=notice-text]").text
    # The session's own page goes on.
    page.driver.switch_to.window(page.driver.window_handles[0])
    page.open_filter()
    page.console = [e for e in page.driver.get_log("browser") if "409" not in e["message"]]


def test_a_page_that_goes_away_has_its_dialog_cancelled(start_server, browser):
    server = start_server("--seed", "1", "--disconnect-timeout", "1")
    page = browser(server)
    page.open_filter()
    page.type_value(4, 50)
    page.wait_art_count(50)
    page.driver.get("about:blank")  # the page goes; its dialog is open
    deadline = time.time() + 20
    while True:
        status, _ = server.request("/api/claim", method="POST", client="next")
        if status == 200:
            break
        assert time.time() < deadline, "the session stayed taken"
        time.sleep(0.2)
    deadline = time.time() + 20
    while True:
        state = json.loads(server.request("/api/state?since=0", client="next")[1])
        if not state["dialogs"] and not state["busy"]:
            break
        assert time.time() < deadline, "the dialog stayed open"
        time.sleep(0.2)
    assert state["document"]["instances"] == 0
    assert "went away" in state["message"]

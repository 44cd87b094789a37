"""The static page's program in headless Chromium, served as plain files by
Python's own server on 127.0.0.1: a dialog session through quillane_wasm.js,
and an SVG export that render writes again byte for byte."""
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time

import pytest
from selenium import webdriver
from selenium.webdriver.support.ui import WebDriverWait

WEB_DIR = os.environ["QUILLANE_WEB_DIR"]
QUILLANE = os.environ["QUILLANE_COMMAND"]
HERE = os.path.dirname(os.path.abspath(__file__))


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


@pytest.fixture
def site():
    """build/web with the driving page beside it, served on 127.0.0.1;
    yields (url, stop), where stop() ends the server and returns the
    requests it logged."""
    folder = tempfile.mkdtemp(prefix="quillane-site-")
    for name in os.listdir(WEB_DIR):
        shutil.copy(os.path.join(WEB_DIR, name), folder)
    shutil.copy(os.path.join(HERE, "program_page.html"), folder)
    port = free_port()
    server = subprocess.Popen(["/usr/bin/python3", "-m", "http.server", "--bind", "127.0.0.1", str(port)],
                              cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)

    def stop():
        if server.poll() is None:
            server.terminate()
        return [line for line in server.communicate(timeout=10)[1].splitlines() if "HTTP/1." in line]

    try:
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
                break
            except OSError:
                time.sleep(0.05)
        yield f"http://127.0.0.1:{port}", stop
    finally:
        if server.returncode is None:
            stop()
        shutil.rmtree(folder, ignore_errors=True)


@pytest.fixture
def browser():
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage"):
        options.add_argument(argument)
    driver = webdriver.Chrome(options=options)
    yield driver
    driver.quit()


def test_dialog_session_in_the_browser_exports_render_bytes(site, browser):
    url, stop = site
    browser.get(url + "/program_page.html")
    WebDriverWait(browser, 60).until(lambda d: d.title == "done")
    result = json.loads(browser.find_element("id", "result").text)
    assert "error" not in result, result.get("error")
    assert result["waitingInDialog"] is True
    assert result["items"] == 38
    assert result["preview"] == 25
    assert result["waitingAfterOk"] is False
    assert result["kept"] == 25

    folder = tempfile.mkdtemp(prefix="quillane-render-")
    try:
        exported = os.path.join(folder, "page.svg")
        with open(exported, "w", encoding="utf-8", newline="") as file:
            file.write(result["svg"])
        again, again_json = os.path.join(folder, "again.svg"), os.path.join(folder, "again.json")
        subprocess.run([QUILLANE, "render", "--from", exported, "-o", again, "--json", again_json],
                       check=True, capture_output=True)
        with open(again, "rb") as file:
            assert file.read() == result["svg"].encode()
        with open(again_json, "rb") as file:
            assert file.read() == result["json"].encode()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    severe = [entry for entry in browser.get_log("browser")
              if entry["level"] == "SEVERE" and "favicon.ico" not in entry["message"]]
    assert severe == []

    # The server saw nothing but requests for the page's files.
    requests = stop()
    assert any("GET /quillane.wasm " in line for line in requests), requests
    assert all('"GET /' in line for line in requests), requests

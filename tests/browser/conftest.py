"""Fixtures of the browser tests: a `quillane dialog` server per test, on a
free port, and a headless Chromium with its own profile, both stopped at the
end of the test. Tests of what both forms of the page do take `start_host`:
they run once with `quillane dialog` and once with the static page
(QUILLANE_WEB_DIR, the folder make web writes) served as plain files by
Python's own server; without QUILLANE_WEB_DIR the static form is skipped."""

import json
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

import pytest
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

QUILLANE = os.environ.get("QUILLANE_COMMAND", "build/bin/quillane")
CHROMIUM = os.environ.get("QUILLANE_CHROMIUM", "/usr/bin/chromium")
CHROMEDRIVER = os.environ.get("QUILLANE_CHROMEDRIVER", "/usr/bin/chromedriver")
WEB_DIR = os.environ.get("QUILLANE_WEB_DIR", "")
WAIT = 30  # seconds; the sanitizer build is slow


class Server:
    """A running `quillane dialog`."""

    static = False

    def __init__(self, *args):
        self.process = subprocess.Popen(
            [QUILLANE, "dialog", "--port", "0", *args],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        match = re.search(r"(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+))", line)
        if not match:
            self.process.kill()
            raise RuntimeError("quillane dialog printed no URL: %r %r" % (line, self.process.stderr.read()))
        self.url, self.port, self.token = match.group(1), int(match.group(2)), match.group(3)
        self.base = "http://127.0.0.1:%d" % self.port

    def request(self, path, *, method="GET", body=None, headers=None, client=None, token=True):
        """An HTTP request to the server: (status, body bytes)."""
        all_headers = dict(headers or {})
        if token:
            all_headers.setdefault("X-Quillane-Token", self.token)
        if client:
            all_headers["X-Quillane-Client"] = client
        data = body.encode() if isinstance(body, str) else body
        if method == "POST" and data is None:
            data = b""
        request = urllib.request.Request(self.base + path, data=data, method=method, headers=all_headers)
        try:
            with urllib.request.urlopen(request, timeout=WAIT) as response:
                return response.status, response.read()
        except urllib.error.HTTPError as error:
            return error.code, error.read()

    def stop(self):
        """Ends it with Ctrl-C unless it has ended: (exit status, standard error).
        Ctrl-C ends the session in order and exits 130; the page's Quit exits 0."""
        self.interrupted = self.process.poll() is None
        if self.interrupted:
            self.process.send_signal(signal.SIGINT)
        try:
            code = self.process.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise AssertionError("quillane dialog did not end on Ctrl-C")
        errors = self.process.stderr.read()
        self.process.stdout.close()
        self.process.stderr.close()
        return code, errors

    def finish(self):
        code, errors = self.stop()
        assert code == (130 if self.interrupted else 0), errors
        assert "left behind" not in errors, errors


class StaticServer:
    """The static page (QUILLANE_WEB_DIR) served by `python3 -m http.server`
    on 127.0.0.1. The options of `quillane dialog` the page takes (--seed,
    --canvas-threshold) go into its address."""

    static = True

    def __init__(self, *args):
        query = []
        for option, value in zip(args[::2], args[1::2]):
            assert option in ("--seed", "--canvas-threshold"), "the static page has no option " + option
            query.append("%s=%s" % (option[2:], value))
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            self.port = probe.getsockname()[1]
        self.process = subprocess.Popen(
            ["/usr/bin/python3", "-m", "http.server", "--bind", "127.0.0.1", "--directory", WEB_DIR,
             str(self.port)], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                break
            except OSError:
                time.sleep(0.05)
        self.base = "http://127.0.0.1:%d" % self.port
        self.url = self.base + "/" + ("?" + "&".join(query) if query else "")

    def finish(self):
        self.process.terminate()
        _, errors = self.process.communicate(timeout=WAIT)
        # Every file the page asked for was there.
        missing = [line for line in errors.splitlines() if '" 404 ' in line]
        assert not missing, missing


@pytest.fixture
def start_server():
    servers = []

    def start(*args):
        server = Server(*args)
        servers.append(server)
        return server

    yield start
    for server in servers:
        server.finish()


def _static_page_or_skip():
    if not os.path.isfile(os.path.join(WEB_DIR, "index.html")):
        pytest.skip("QUILLANE_WEB_DIR names no static page (make web writes one)")


@pytest.fixture
def start_static():
    """start_static(*options): the static page, served as files."""
    _static_page_or_skip()
    servers = []

    def start(*args):
        servers.append(StaticServer(*args))
        return servers[-1]

    yield start
    for server in servers:
        server.finish()


@pytest.fixture(params=["dialog", "static"])
def start_host(request):
    """start_host(*options): the page's host in either form (the test's
    parameter): `quillane dialog`, or the static page served as files."""
    if request.param == "static":
        _static_page_or_skip()
    servers = []

    def start(*args):
        server = (StaticServer if request.param == "static" else Server)(*args)
        servers.append(server)
        return server

    yield start
    for server in servers:
        server.finish()


def make_browser(downloads):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--no-sandbox", "--headless", "--disable-gpu", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--no-first-run",
                 "--disable-dev-shm-usage", "--window-size=1280,900"):
        options.add_argument(flag)
    options.add_argument("--user-data-dir=" + os.path.join(downloads, "profile"))
    options.add_experimental_option("prefs", {
        "download.default_directory": downloads,
        "download.prompt_for_download": False,
    })
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(executable_path=CHROMEDRIVER), options=options)
    driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    return driver


class Page:
    """The dialog page in a browser, as a person works it."""

    def __init__(self, driver, server, downloads):
        self.driver, self.server, self.downloads = driver, server, downloads
        self.console = []

    def open(self):
        self.driver.get(self.server.url)
        self.wait(lambda d: d.find_element(By.CSS_SELECTOR, "body").get_attribute("data-version"))
        return self

    def wait(self, condition, timeout=WAIT, message=""):
        return WebDriverWait(self.driver, timeout).until(condition, message)

    def find(self, css):
        return self.driver.find_element(By.CSS_SELECTOR, css)

    def find_all(self, css):
        return self.driver.find_elements(By.CSS_SELECTOR, css)

    def command(self, name):
        """Chooses a menu command: opens its menu, clicks the entry."""
        entry = self.find('[data-command="%s"]' % name)
        menu = self.driver.execute_script("return arguments[0].closest('.menu')", entry)
        if menu is not None:
            menu.find_element(By.CSS_SELECTOR, ".menu-title").click()
        entry.click()

    def open_filter(self):
        self.command("filter")
        return self.wait_dialog(38)

    def wait_dialog(self, items=None, name=None):
        def ready(driver):
            dialogs = driver.find_elements(By.CSS_SELECTOR, "[data-role=dialogs] > .backdrop")
            if not dialogs:
                return False
            top = dialogs[-1]
            if name and top.get_attribute("data-dialog") != name:
                return False
            if items and len(top.find_elements(By.CSS_SELECTOR, "[data-item]")) != items:
                return False
            return top
        return self.wait(ready, message="no dialog showed")

    def wait_no_dialog(self):
        self.wait(lambda d: not d.find_elements(By.CSS_SELECTOR, "[data-role=dialogs] > .backdrop"),
                  message="the dialog stayed open")

    def item(self, item_id):
        return self.find('[data-role=dialogs] > .backdrop:last-child [data-item="%d"]' % item_id)

    def type_value(self, item_id, text):
        field = self.item(item_id)
        field.click()
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys(str(text))
        field.send_keys(Keys.TAB)

    def select(self, item_id, text):
        Select(self.item(item_id)).select_by_visible_text(text)

    def select_entry(self, item_id, stripped_text):
        """Selects the entry whose text, without surrounding blanks, is this."""
        select = Select(self.item(item_id))
        for option in select.options:
            if option.text.strip() == stripped_text:
                select.select_by_index(int(option.get_attribute("index")))
                return
        raise AssertionError("popup %d has no entry %r" % (item_id, stripped_text))

    def click_item(self, item_id):
        self.item(item_id).click()

    def art_count(self):
        return int(self.find('[data-role="art-count"]').text)

    def wait_art_count(self, count):
        self.wait(lambda d: self.art_count() == count and not self.busy(),
                  message="the page did not show %d instances (it shows %s)" % (count, self.art_count()))

    def busy(self):
        return self.find('[data-role="busy"]').text != ""

    def version(self):
        return int(self.find("body").get_attribute("data-version") or 0)

    def wait_quiet(self):
        """Waits until the host is idle and the page has drawn the latest picture."""
        self.wait(lambda d: not self.busy() and d.execute_script(
            "return document.querySelector('[data-role=art-count]') !== null"))
        time.sleep(0.3)

    def fetch(self, path):
        """A request from the page itself (with its token and client id), as text."""
        return self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const token = new URLSearchParams(location.search).get('token');
            const client = sessionStorage.getItem('quillane-client');
            fetch(arguments[0], {headers: {'X-Quillane-Token': token, 'X-Quillane-Client': client}})
              .then(r => r.text()).then(done, e => done('failed: ' + e));
        """, path)

    def state(self):
        if self.server.static:
            return self.driver.execute_async_script("""
                const done = arguments[arguments.length - 1];
                import('./host.js').then((host) => host.nextState(0, -1))
                  .then((answer) => done(answer.state), (e) => done({failed: String(e)}));""")
        return json.loads(self.fetch("/api/state?since=0"))

    def picture(self):
        """The picture of the state the host has now (SVG text), as the page is sent it."""
        if self.server.static:
            return self.driver.execute_async_script("""
                const done = arguments[arguments.length - 1];
                import('./host.js').then((host) => host.nextState(0, -1)).then((answer) =>
                  done(new TextDecoder().decode(new Uint8Array(answer.picture.buffer, answer.picture.offset))),
                  (e) => done('failed: ' + e));""")
        return self.fetch("/api/picture")

    def export(self, format):
        """The document as the host exports it in this format (text): the
        server's export, or the static page's download."""
        if self.server.static:
            return self.download("export-" + format, "quillane." + format).decode()
        return self.fetch("/api/export/" + format)

    def download(self, command, name, timeout=WAIT):
        path = os.path.join(self.downloads, name)
        if os.path.exists(path):
            os.remove(path)
        self.command(command)
        self.wait(lambda d: os.path.exists(path) and not os.path.exists(path + ".crdownload")
                  and os.path.getsize(path) > 0, timeout, "%s was not downloaded" % name)
        time.sleep(0.2)
        with open(path, "rb") as file:
            return file.read()

    def console_errors(self):
        self.console += self.driver.get_log("browser")
        return [entry for entry in self.console if entry["level"] == "SEVERE"]


@pytest.fixture
def browser():
    """A factory of pages: page(server) opens the server's page in a new browser."""
    made = []

    def page(server, check_console=True):
        downloads = tempfile.mkdtemp(prefix="quillane-browser-")
        driver = make_browser(downloads)
        made.append((driver, downloads))
        result = Page(driver, server, downloads)
        result.check_console = check_console
        made[-1] = (driver, downloads, result)
        return result.open()

    yield page
    failures = []
    for driver, downloads, result in made:
        try:
            if result.check_console:
                errors = result.console_errors()
                if errors:
                    failures.append(errors)
        finally:
            driver.quit()
            shutil.rmtree(downloads, ignore_errors=True)
    assert not failures, "the browser's console shows errors: %r" % failures


def render(*args):
    """Runs `quillane render` with these arguments into a temporary folder;
    returns {extension: bytes}."""
    folder = tempfile.mkdtemp(prefix="quillane-render-")
    try:
        svg, js, png = (os.path.join(folder, "out." + e) for e in ("svg", "json", "png"))
        subprocess.run([QUILLANE, "render", *args, "-o", svg, "--json", js, "--png", png],
                       check=True, capture_output=True)
        result = {}
        for extension, path in (("svg", svg), ("json", js), ("png", png)):
            with open(path, "rb") as file:
                result[extension] = file.read()
        return result
    finally:
        shutil.rmtree(folder, ignore_errors=True)

"""Round trip of the dialog page, measured in the browser: from a change in
the dialog (a value typed, then Tab) to the updated picture drawn in the
page, at 10, 10 000 and 4.29 million instances. Also the longest time the
page's main thread was blocked (long tasks) while the largest document was
drawn. Both forms of the page side by side: served by `quillane dialog`, and
the static page (make web's folder) on quillane.wasm, served as plain files;
for each, the time from opening the address to the page's first state.

    make bench   (or: /usr/bin/python3 bench/browser/dialog_round_trip.py build/bin/quillane [build/web])
"""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "browser"))

import conftest  # noqa: E402

# Each configuration: the values typed, page by page, before the measured
# changes. 4.29 million: 200 slots, 50 more per pass, 200 rows, 25 extra passes.
SIZES = [
    ("10", 10, []),
    ("10 000", 10000, [("Headline settings", 4, 100), ("Basic row settings", 4, 100)]),
    ("4.29 million", 4290000, [("Headline settings", 4, 200), ("Layer factor settings", 4, 50),
                               ("Basic row settings", 4, 200), ("Headline settings", 16, 25)]),
]

LONG_TASKS = """
window.benchLongest = 0;
new PerformanceObserver((list) => {
  for (const entry of list.getEntries()) window.benchLongest = Math.max(window.benchLongest, entry.duration);
}).observe({type: 'longtask', buffered: false});
"""


def measure(page, changes, timeout):
    """Types alternating values into "Start position" (item 5) and returns
    the round trips in milliseconds."""
    times = []
    for i in range(changes):
        before = len(page.driver.execute_script("return window.quillaneTimings"))
        page.type_value(5, 101 - (i % 2))
        page.wait(lambda d: len(d.execute_script("return window.quillaneTimings")) > before, timeout,
                  "the picture was not updated")
        times.append(page.driver.execute_script("return window.quillaneTimings")[-1])
    return times


def run_size(form, make_server, name, count, steps):
    import tempfile
    server = make_server()
    downloads = tempfile.mkdtemp(prefix="quillane-bench-")
    driver = conftest.make_browser(downloads)
    try:
        page = conftest.Page(driver, server, downloads).open()
        usable = driver.execute_script("return performance.now()")
        if count == SIZES[0][1]:
            print("%-7s page usable %.0f ms after the address was opened" % (form, usable), flush=True)
        page.open_filter()
        big = count > 1000000
        for title, item, value in steps:
            page.select_entry(50, title)
            page.wait_quiet()
            page.type_value(item, value)
            page.wait(lambda d: not page.busy(), 600)
        page.select_entry(50, "Headline settings")
        page.wait(lambda d: page.art_count() == count and not page.busy(), 600,
                  "expected %d instances, the page shows %d" % (count, page.art_count()))
        driver.execute_script(LONG_TASKS)
        timings = measure(page, 3 if big else 15, 600 if big else 60)
        times = [t["ms"] for t in timings]
        parts = {k: statistics.median(t[k] for t in timings) for k in ("answerMs", "drawMs")}
        longest = driver.execute_script("return window.benchLongest")
        kind = page.state()["picture"]["kind"]
        print("%-7s %-13s %8d instances (%s): round trip median %8.1f ms, min %8.1f, max %8.1f; "
              "longest block of the page %6.1f ms" % (form, name, count, kind, statistics.median(times),
                                                     min(times), max(times), longest), flush=True)
        print("%-7s %-13s median parts: state and picture received %.1f ms, picture drawn %.1f ms"
              % ("", "", parts["answerMs"], parts["drawMs"]), flush=True)
        page.click_item(2)
        page.wait_no_dialog()
    finally:
        driver.quit()
        if getattr(server, "static", False):
            server.finish()
        else:
            server.stop()


def main():
    if len(sys.argv) > 1:
        conftest.QUILLANE = sys.argv[1]
    web_dir = sys.argv[2] if len(sys.argv) > 2 else os.environ.get("QUILLANE_WEB_DIR", "")
    forms = [("dialog", lambda: conftest.Server("--seed", "1",
                                                 *os.environ.get("QUILLANE_DIALOG_ARGS", "").split()))]
    if web_dir and os.path.isfile(os.path.join(web_dir, "index.html")):
        conftest.WEB_DIR = web_dir
        forms.append(("static", lambda: conftest.StaticServer("--seed", "1")))
    else:
        print("static: no page (make web writes build/web)", flush=True)
    for name, count, steps in SIZES:
        for form, make_server in forms:
            try:
                run_size(form, make_server, name, count, steps)
            except Exception as error:  # one form's failure leaves the other's figures
                print("%-7s %-13s failed: %s" % (form, name, str(error).splitlines()[0] if str(error) else
                                                 type(error).__name__), flush=True)


if __name__ == "__main__":
    main()

"""Inkscape's effect "Quillane..." run by real Inkscape under Xvfb.

A document with three symbols and a layer of its own; the effect's files
written into a scratch profile whose preferences hold the values
(symbols=12, seed=3, and 40 pt from symbol to symbol); Inkscape runs the effect with the values last used
(the action's .noprefs form) and saves the document. Checks: the new
layers hold twelve <use>s of the document's own symbols, no symbol is
copied, the document's layer is still there, the same run twice saves the
same file, Inkscape places the first instance where the host would, and
Inkscape's picture of the arrangement matches `quillane render`'s picture
of the design recorded in the saved file.

Usage: real_inkscape_test.py QUILLANE
Exit status 77 (skipped) without inkscape, xvfb-run or ImageMagick.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
XLINK = "{http://www.w3.org/1999/xlink}"
INKSCAPE = "{http://www.inkscape.org/namespaces/inkscape}"
EFFECT = "org.quillane.arrange"
PX_PER_MM = 96 / 25.4
PX_PER_PT = 96 / 72

DOCUMENT = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
   xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="210mm" height="297mm" viewBox="0 0 210 297">
  <defs id="defs1">
    <symbol id="small"><rect id="small-square" width="10" height="10" style="fill:#c00000"/></symbol>
    <symbol id="large"><circle id="large-disc" cx="10" cy="10" r="10" style="fill:#00a000"/></symbol>
    <symbol id="tiny"><rect id="tiny-square" width="4" height="4" style="fill:#0000c0"/></symbol>
  </defs>
  <g inkscape:groupmode="layer" inkscape:label="Mine" id="layer1">
    <use xlink:href="#small" id="use-small" x="20" y="20"/>
    <use xlink:href="#large" id="use-large" x="60" y="20"/>
    <use xlink:href="#tiny" id="use-tiny" x="120" y="20"/>
  </g>
</svg>
"""

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, timeout=300, **options)


LIBRARIES = ["/usr/share/inkscape/symbols/" + name for name in
             ("AigaSymbols.svg", "BalloonSymbols.svg", "FlowSymbols.svg", "LogicSymbols.svg", "MapSymbolsNPS.svg")]


def check_library(quillane, library, work, environment):
    name = os.path.basename(library)
    output = os.path.join(work, name)
    with open(output, "w") as out:
        made = subprocess.run([quillane, "inkscape", "--symbols=16", "--row_symbols=2", "--gap_x=60",
                               "--random-symbols=true", "--setup_scale=150", "--jitter_y=40", "--seed=5", library],
                              stdout=out, stderr=subprocess.PIPE, text=True, timeout=120)
    check(made.returncode == 0 and made.stderr == "", f"{name}: the effect runs: {made.stderr}")
    json_path = os.path.join(work, name + ".json")
    again = run([quillane, "render", "--from", output, "-o", os.path.join(work, name + ".render.svg"),
                 "--json", json_path])
    check(again.returncode == 0, f"{name}: render --from makes the design again: {again.stderr}")
    if failures:
        return
    with open(json_path) as text:
        import json
        design = json.load(text)
    centres = [art["center"] for layer in design["layers"] for art in layer["art"]]
    root = ET.parse(library).getroot()
    page_height = float(root.get("height"))  # px, and no viewBox: user units are px
    lines = run(["inkscape", "--query-all", output], env=environment).stdout.splitlines()
    layer = [i for i, line in enumerate(lines) if line.startswith("quillane-1-layer-1,")]
    check(len(layer) == 1, f"{name}: Inkscape sees the new layer")
    if not layer:
        return
    boxes = [[float(value) for value in line.split(",")[1:]] for line in lines[layer[0] + 1:]]
    check(len(boxes) == len(centres) == 32, f"{name}: 32 instances, {len(boxes)} measured, {len(centres)} rendered")
    for box, (x, y) in zip(boxes, centres):
        inkscape_centre = (box[0] + box[2] / 2, box[1] + box[3] / 2)
        expected = (x * PX_PER_PT, page_height - y * PX_PER_PT)
        check(abs(inkscape_centre[0] - expected[0]) < 0.5 and abs(inkscape_centre[1] - expected[1]) < 0.5,
              f"{name}: Inkscape draws an instance centred at {inkscape_centre}, render at {expected}")


def main():
    quillane = sys.argv[1]
    convert = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else shutil.which("convert")
    for tool in ("inkscape", "xvfb-run", "xauth", "compare"):
        if shutil.which(tool) is None:
            print("skipped:", tool, "is not installed (scripts/setup test installs it)")
            return 77
    if convert is None:
        print("skipped: convert is not installed")
        return 77
    work = tempfile.mkdtemp(prefix="quillane-inkscape-")
    profile = os.path.join(work, "profile")
    written = run([quillane, "inkscape", "--write-extension=" + os.path.join(profile, "extensions"),
                   "--launch=" + quillane])
    check(written.returncode == 0, "the effect's files are written: " + written.stderr)
    with open(os.path.join(profile, "preferences.xml"), "w") as preferences:
        preferences.write('<?xml version="1.0" encoding="UTF-8" standalone="no"?>\n'
                          '<inkscape version="1" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape">\n'
                          f'  <group id="extensions" {EFFECT}.symbols="12" {EFFECT}.seed="3" {EFFECT}.gap_x="40"/>\n'
                          '</inkscape>\n')
    document = os.path.join(work, "three.svg")
    with open(document, "w") as out:
        out.write(DOCUMENT)
    environment = dict(os.environ, INKSCAPE_PROFILE_DIR=profile)

    def effect(output):
        actions = f"select-by-id:use-tiny;{EFFECT}.noprefs;export-filename:{output};export-do"
        done = run(["xvfb-run", "-a", "inkscape", "--with-gui", "--batch-process", "--actions=" + actions, document],
                   env=environment)
        check(done.returncode == 0, "Inkscape runs the effect: " + done.stderr[-2000:])
        errors = os.path.join(profile, "extension-errors.log")
        if os.path.exists(errors):
            with open(errors) as log:
                text = log.read()
            check("Quillane" not in text and "quillane" not in text, "the effect loads: " + text[-2000:])

    first, second = os.path.join(work, "first.svg"), os.path.join(work, "second.svg")
    effect(first)
    effect(second)
    if failures:
        return 1
    with open(first, "rb") as a, open(second, "rb") as b:
        check(a.read() == b.read(), "the same run twice saves the same file")

    root = ET.parse(first).getroot()
    layers = [g for g in root.findall(SVG + "g") if g.get(INKSCAPE + "groupmode") == "layer"]
    labels = [layer.get(INKSCAPE + "label") for layer in layers]
    check(labels[0] == "Mine" and all(label.startswith("Quillane ") for label in labels[1:]) and len(labels) >= 2,
          f"the document's layer, then the new ones on top: {labels}")
    mine = layers[0]
    check(len(mine.findall(SVG + "use")) == 3, "the document's layer keeps its three instances")
    uses = [use for layer in layers[1:] for use in layer.iter(SVG + "use")]
    check(len(uses) == 12, f"twelve instances in the new layers, not {len(uses)}")
    check(all(use.get(XLINK + "href") in ("#small", "#large", "#tiny") for use in uses),
          "each instance shows one of the document's own symbols")
    symbols = root.findall(".//" + SVG + "symbol")
    check(len(symbols) == 3, f"no symbol is copied: {len(symbols)} symbols")

    # Where Inkscape draws the first instance: the centre of "small" (the
    # first in document order) 100 pt from the page's left and bottom edges.
    query = run(["inkscape", "--query-all", first], env=environment)
    boxes = {}
    for line in query.stdout.splitlines():
        fields = line.split(",")
        if len(fields) == 5:
            boxes[fields[0]] = [float(value) for value in fields[1:]]
    first_use = uses[0].get("id")
    check(first_use in boxes, f"Inkscape measures the first instance ({first_use})")
    if first_use in boxes:
        x, y, width, height = boxes[first_use]
        check(abs(width - 10 * PX_PER_MM) < 0.01, f"the first instance is the small square: {width} px wide")
        check(abs(x + width / 2 - 100 * PX_PER_PT) < 0.01 and
              abs(y + height / 2 - (297 * PX_PER_MM - 100 * PX_PER_PT)) < 0.01,
              f"the first instance's centre is 100 pt from the left and bottom edges: {boxes[first_use]}")

    # Inkscape's picture of the arrangement alone against render's picture
    # of the recorded design: the same shapes in the same places.
    mine.clear()
    mine.set(INKSCAPE + "groupmode", "layer")
    arrangement = os.path.join(work, "arrangement.svg")
    ET.ElementTree(root).write(arrangement)
    drawn = run(["inkscape", "--export-type=png", "--export-area-drawing", "--export-dpi=96",
                 "--export-background=white", "--export-background-opacity=1",
                 "--export-filename=" + os.path.join(work, "inkscape.png"), arrangement], env=environment)
    check(drawn.returncode == 0, "Inkscape draws the arrangement: " + drawn.stderr[-2000:])
    rendered = run([quillane, "render", "--from", first, "-o", os.path.join(work, "render.svg"),
                    "--png", os.path.join(work, "render.png"), "--background", "white", "--dpi", "96"])
    check(rendered.returncode == 0, "render makes the recorded design again: " + rendered.stderr)
    # The shapes of each picture (black on white, edges at half grey), each
    # with its centre and area, from the top-left corner of the ink: the
    # same shapes in the same places, within a pixel and a few per cent of
    # area (two renderers anti-alias edges differently).
    shapes = {}
    for name in ("inkscape", "render"):
        listed = run([convert, os.path.join(work, name + ".png"), "-background", "white", "-flatten",
                      "-colorspace", "Gray", "-trim", "+repage", "-threshold", "50%",
                      "-define", "connected-components:verbose=true",
                      "-define", "connected-components:area-threshold=4", "-connected-components", "8", "null:"])
        found = []
        for line in listed.stdout.splitlines()[1:]:
            fields = line.split()
            if len(fields) == 5 and fields[4].startswith("gray") and "(0" in fields[4]:
                x, y = (float(value) for value in fields[2].split(","))
                found.append((round(x), round(y), int(fields[3]), x, y))
        shapes[name] = sorted(found)
    check(len(shapes["inkscape"]) >= 4, f"Inkscape's picture shows the arrangement: {shapes['inkscape']}")
    check(len(shapes["inkscape"]) == len(shapes["render"]),
          f"as many shapes in both pictures: {len(shapes['inkscape'])} and {len(shapes['render'])}")
    for ours, theirs in zip(shapes["inkscape"], shapes["render"]):
        check(abs(ours[3] - theirs[3]) <= 1.5 and abs(ours[4] - theirs[4]) <= 1.5 and
              abs(ours[2] - theirs[2]) <= 0.05 * ours[2] + 20,
              f"a shape at ({ours[3]}, {ours[4]}), area {ours[2]}, is at ({theirs[3]}, {theirs[4]}), "
              f"area {theirs[2]}, in render's picture")
    # Inkscape's own symbol libraries: each instance of a random symbol
    # (scaled and moved, not turned: the box of a turned shape has another
    # centre) sits where render says its centre is, so Inkscape measures
    # the symbol as the effect does.
    for library in LIBRARIES:
        if os.path.exists(library):
            check_library(quillane, library, work, environment)

    if not failures:
        shutil.rmtree(work)
    else:
        print("files kept in", work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

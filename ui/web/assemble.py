"""Puts the web page together into one file: fills every placeholder of the template (page.html),
in one pass, with a part of the page. Form1's title, rules and markup come from page_markup; the
program's script with its wasm is split in two data blocks (text the browser neither parses nor
compiles before the first frame); the icon goes in as a data URI. The content security policy,
filled last, lets nothing run or load but the inline scripts and styles, by the hashes of what
they then hold.

usage: assemble.py OUTPUT TEMPLATE NAME=FILE...
  One NAME=FILE for each placeholder @NAME@ of the template but POLICY, SCRIPT and WASM, which
  PROGRAM=FILE (the program's script) fills; ICON=FILE is a PNG, every other FILE text.
"""

import base64
import hashlib
import re
import sys

PLACEHOLDER = re.compile(r"@([A-Z_]+)@")
WASM_URI = "data:application/octet-stream;base64,"


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def data_uri(path, kind):
    with open(path, "rb") as f:
        return f"data:{kind};base64," + base64.b64encode(f.read()).decode("ascii")


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


# The script without its wasm, which emscripten wrote inside it as a data URI, and the wasm as
# base64. The script keeps the URI's prefix, which start.js hands emscripten's decoder.
def split_program(path):
    script = read(path).strip()
    found = re.findall(re.escape(WASM_URI) + r"[A-Za-z0-9+/=]+", script)
    if len(found) != 1:
        raise SystemExit(f"{path} should hold the wasm once, as a data URI")
    script = script.replace(found[0], WASM_URI)
    if "</script" in script.lower():
        raise SystemExit(f"{path} would end its element early")
    return script, found[0][len(WASM_URI):]


def main(output, template, *given):
    files = dict(part.split("=", 1) for part in given)
    parts = {"ICON": data_uri(files.pop("ICON"), "image/png")}
    parts["SCRIPT"], parts["WASM"] = split_program(files.pop("PROGRAM"))
    parts.update((name, read(path)) for name, path in files.items())
    text = read(template)
    placeholders = set(PLACEHOLDER.findall(text)) - {"POLICY"}
    if placeholders != set(parts):
        raise SystemExit(f"the template's placeholders {sorted(placeholders)} are not the parts "
                         f"given, {sorted(parts)}")
    # One pass, so that nothing inserted is read for placeholders again.
    text = PLACEHOLDER.sub(lambda m: parts.get(m.group(1), m.group(0)), text)
    styles = re.findall(r"<style>(.*?)</style>", text, re.S)
    # The program's script is held as text and run from the page, inline all the same.
    scripts = re.findall(r"<script>(.*?)</script>", text, re.S) + [parts["SCRIPT"]]
    policy = "; ".join([
        "default-src 'none'",
        "script-src " + " ".join(map(digest, scripts)) + " 'wasm-unsafe-eval'",
        "style-src " + " ".join(map(digest, styles)),
        "img-src data:",
        "font-src data:",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    text = text.replace("@POLICY@", policy, 1)
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main(*sys.argv[1:])

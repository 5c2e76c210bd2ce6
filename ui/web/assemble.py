"""Puts the web page together into one file: the page with Form1 (page_markup's), its fonts, its
style, the program's script and its wasm as base64 in data blocks (text the browser neither parses
nor compiles before the first frame), the title picture, the icon and the fonts' licence. The
content security policy lets nothing run or load but what is inline, by hash.

usage: assemble.py OUTPUT PAGE FONTS STYLE SCRIPT ICON TITLE_PICTURE LICENCE
"""

import base64
import hashlib
import re
import sys


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def data_uri(path, kind):
    with open(path, "rb") as f:
        return f"data:{kind};base64," + base64.b64encode(f.read()).decode("ascii")


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def main(output, page, fonts, style, script, icon, title_picture, licence):
    prefix = "data:application/octet-stream;base64,"
    wasm = re.compile(re.escape(prefix) + r"[A-Za-z0-9+/=]+")
    script_text = read(script)
    found = wasm.findall(script_text)
    if len(found) != 1:
        raise SystemExit("the script should hold the wasm once, as a data URI")
    script_text = wasm.sub(prefix, script_text)
    if "</script" in script_text.lower():
        raise SystemExit("the script would end its element early")
    parts = {
        "FONTS": read(fonts).strip(),
        "STYLE": read(style).strip(),
        "SCRIPT": script_text.strip(),
        "WASM": found[0][len(prefix):],
        "ICON": data_uri(icon, "image/png"),
        "TITLE_PICTURE": data_uri(title_picture, "image/gif"),
        "LICENCE": read(licence).strip(),
    }
    # One pass, so that nothing inserted is read for placeholders again.
    text = re.sub(r"@(FONTS|STYLE|SCRIPT|WASM|ICON|TITLE_PICTURE|LICENCE)@",
                  lambda m: parts[m.group(1)], read(page))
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

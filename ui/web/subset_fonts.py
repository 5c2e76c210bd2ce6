"""Writes the page's @font-face rules: Liberation Sans regular and bold, cut down to the characters
the program can show and embedded as woff2; or, with --ttf, the same two fonts as TrueType files,
which the Qt window carries.

The SIL Open Font License reserves the names "Liberation" and "Arimo": a cut-down font is a
Modified Version, so it goes by a name of its own. Its copyright and licence records stay.

usage: subset_fonts.py OUTPUT.css FAMILY REGULAR.ttf BOLD.ttf SOURCE...
       subset_fonts.py --ttf OUTPUT-REGULAR.ttf OUTPUT-BOLD.ttf FAMILY REGULAR.ttf BOLD.ttf SOURCE...
The characters: printable ASCII and every other character of the sources (the program's texts).
"""

import base64
import io
import sys

from fontTools import subset, ttLib

# The name records that name the font; the others (copyright, trademark, licence) are kept as
# they are.
NAMING_RECORDS = {1, 3, 4, 6, 16, 17, 18, 21, 22}


def characters(sources):
    shown = {chr(c) for c in range(0x20, 0x7F)}
    for path in sources:
        with open(path, encoding="utf-8") as source:
            shown |= {c for c in source.read() if ord(c) > 0x7F}
    return shown


def renamed(font, family):
    reserved = ("Liberation Sans", "LiberationSans", "Liberation", "Arimo")
    for record in font["name"].names:
        if record.nameID not in NAMING_RECORDS:
            continue
        text = record.toUnicode()
        for name in reserved:
            text = text.replace(name, family if " " in name else family.replace(" ", ""))
        record.string = text
    return font


def cut(path, family, shown, flavor):
    options = subset.Options()
    options.flavor = flavor
    options.layout_features = ["kern"]
    options.name_IDs = sorted(NAMING_RECORDS | {0, 2, 5, 7, 13, 14})
    options.hinting = False
    options.drop_tables += ["FFTM"]
    options.notdef_outline = True
    # The same page from the same sources: the source's timestamp kept, the characters in order.
    font = ttLib.TTFont(path, recalcTimestamp=False)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(ord(c) for c in shown))
    subsetter.subset(font)
    renamed(font, family)
    data = io.BytesIO()
    font.flavor = flavor
    font.save(data)
    return data.getvalue()


def main(output, family, regular, bold, *sources):
    shown = characters(sources)
    rules = []
    for path, weight in ((regular, 400), (bold, 700)):
        data = base64.b64encode(cut(path, family, shown, "woff2")).decode("ascii")
        rules.append(
            f'@font-face{{font-family:"{family}";font-weight:{weight};font-display:block;'
            f'src:url(data:font/woff2;base64,{data})format("woff2")}}'
        )
    with open(output, "w", encoding="utf-8") as css:
        css.write("\n".join(rules) + "\n")


def truetype(regular_output, bold_output, family, regular, bold, *sources):
    shown = characters(sources)
    for path, output in ((regular, regular_output), (bold, bold_output)):
        with open(output, "wb") as font:
            font.write(cut(path, family, shown, None))


if __name__ == "__main__":
    if sys.argv[1:2] == ["--ttf"]:
        truetype(*sys.argv[2:])
    else:
        main(*sys.argv[1:])

#!/usr/bin/env python3
"""The window on a Linux without the Liberation fonts: starts the program as usual and then with a
fontconfig that has only DejaVu (and the system's settings), on a private headless desktop, and
fails where the two windows differ outside the clock's digits, in place, size, title, icon or
pixels. Leaves both screenshots (and where they differ, a map of the differences) in OUT_DIR.

    fonts-check.py OUT_DIR PROGRAM
"""

import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "bench"))
from floor_check import Desktop, Framebuffer, ScreenError, compare, kill, shot  # noqa: E402

DEJAVU = "/usr/share/fonts/truetype/dejavu"
ONLY_DEJAVU = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>{dejavu}</dir>
  <cachedir>{cache}</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
"""


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.split("\n\n")[1])
    out_dir, program = os.path.abspath(sys.argv[1]), sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="fonts-check-") as folder, \
            Desktop(wm="openbox", bus=False, framebuffer=True) as desktop:
        config = os.path.join(folder, "fonts.conf")
        with open(config, "w") as f:
            f.write(ONLY_DEJAVU.format(dejavu=DEJAVU, cache=os.path.join(folder, "cache")))
        env = dict(desktop.env, LANG="C.UTF-8", QT_QPA_PLATFORM="xcb",
                   DBUS_SESSION_BUS_ADDRESS="disabled:", FIRST_FRAME_STAY="1")
        dejavu_only = dict(env, FONTCONFIG_FILE=config)
        # Else this would compare the window with itself.
        for family in ("Arial", "Liberation Sans", "MS Sans Serif"):
            given = subprocess.run(["fc-match", "-f", "%{family}", family], env=dejavu_only,
                                   capture_output=True, text=True, check=True).stdout
            if given != "DejaVu Sans":
                print(f"fonts-check: with only DejaVu, fontconfig gives '{given}' for {family}")
                return 1
        try:
            shots = [shot(Framebuffer(desktop.framebuffer), [program], e, kill)
                     for e in (env, dejavu_only)]
        except ScreenError as error:
            desktop.keep()
            print(f"fonts-check: {error}")
            return 1
        return 0 if compare("fonts", *shots, out_dir, ("usual", "dejavu-only")) else 1


if __name__ == "__main__":
    sys.exit(main())

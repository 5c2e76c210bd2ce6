#!/usr/bin/env python3
"""The built .exe as a pupil starts it, under Wine on Xvfb with openbox, driven from outside: the
end-to-end scenarios of the program (tests/e2e), each run of the program started through wine-run in
the prefix of the test run.

    drive_exe.py STATE EXE SCENARIO [SEED]
"""

import os
import random
import subprocess
import sys
import time

sys.dont_write_bytecode = True
here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(here, "..", "e2e"), os.path.join(here, "..", "desktop")]
from app import Session  # noqa: E402
from desktop import Desktop  # noqa: E402
from places import SCREEN_H, SCREEN_W  # noqa: E402
from scenarios_test import scenario_before_start, scenario_below_five, scenario_two_copies, scenario_whole_test  # noqa: E402,E501
from scenarios_wm import scenario_close_box, scenario_window_manager  # noqa: E402
from xsession import Failure  # noqa: E402

SCENARIOS = {
    "before_start": scenario_before_start,
    "below_five": scenario_below_five,
    "whole_test": scenario_whole_test,
    "close_box": scenario_close_box,
    "window_manager": scenario_window_manager,
    "two_copies": scenario_two_copies,
}
USAGE = f"usage: drive_exe.py STATE EXE {{{'|'.join(SCENARIOS)}}} [SEED]"


class WineSession(Session):
    """Every run of the program goes through wine-run, in the test run's prefix."""

    def __init__(self, program, desktop, state):
        super().__init__(program, desktop)
        self.wine = [os.path.join(here, "wine-run"), state]

    def launch(self, wrapper=()):
        return super().launch(self.wine + list(wrapper))


def main():
    if len(sys.argv) not in (4, 5) or sys.argv[3] not in SCENARIOS:
        sys.exit(USAGE)
    state, program, name = sys.argv[1:4]
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else int(time.time() * 1000) % 1000000
    print(f"{name}: seed {seed}")
    passed = False
    with Desktop(screen=f"{SCREEN_W}x{SCREEN_H}x24", wm="openbox", bus=False, framebuffer=True) as desktop:
        s = WineSession(program, desktop, state)
        try:
            SCENARIOS[name](s, random.Random(seed))
            passed = True
        except Failure as failure:
            print(f"FAILED: {failure}")
        finally:
            if not passed:
                desktop.keep()
                print(f"screen at the end: {s.screenshot('failure')}")
            s.stop()
            # The prefix's desktop lived on this screen: it goes with it.
            with open(state) as f:
                prefix = f.read().strip()
            subprocess.run(["/usr/lib/wine/wineserver", "-k"], env=dict(os.environ, WINEPREFIX=prefix))
    print(f"{name}: {'passed' if passed else 'failed'}")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())

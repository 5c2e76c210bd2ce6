#!/usr/bin/env python3
"""The built .exe as a pupil starts it, under Wine on Xvfb with openbox, driven from outside: the
end-to-end scenarios of the program (tests/e2e), each run of the program started through wine-run in
the prefix of the test run.

    drive_exe.py STATE EXE SCENARIO [SEED]
"""

import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True
here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(here, "..", "e2e"), os.path.join(here, "..", "desktop")]
from app import Session, run_scenario  # noqa: E402
from drive import SCENARIOS as PROGRAM_SCENARIOS  # noqa: E402

# The scenarios of the program that hold for the .exe too.
SCENARIOS = {name: PROGRAM_SCENARIOS[name]
             for name in ("before_start", "below_five", "whole_test", "close_box", "window_manager", "two_copies")}
USAGE = f"usage: drive_exe.py STATE EXE {{{'|'.join(SCENARIOS)}}} [SEED]"


class WineSession(Session):
    """Every run of the program goes through wine-run, in the test run's prefix."""

    def __init__(self, program, desktop, state):
        super().__init__(program, desktop)
        self.state = state
        self.wine = [os.path.join(here, "wine-run"), state]

    def launch(self, wrapper=()):
        return super().launch(self.wine + list(wrapper))

    def stop(self):
        super().stop()
        # The prefix's desktop lived on this screen: it goes with it.
        with open(self.state) as f:
            prefix = f.read().strip()
        subprocess.run(["/usr/lib/wine/wineserver", "-k"], env=dict(os.environ, WINEPREFIX=prefix))


def main():
    if len(sys.argv) not in (4, 5) or sys.argv[3] not in SCENARIOS:
        sys.exit(USAGE)
    state, program, name = sys.argv[1:4]
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else int(time.time() * 1000) % 1000000
    return 0 if run_scenario(name, SCENARIOS[name], seed, lambda desktop: WineSession(program, desktop, state),
                             bus=False) else 1


if __name__ == "__main__":
    sys.exit(main())

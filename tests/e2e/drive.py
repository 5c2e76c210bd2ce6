#!/usr/bin/env python3
"""Drives the built program from outside, as a pupil would.

Each run gets a desktop of its own (tests/desktop: Xvfb, a window manager, a session bus): openbox, or mutter
where every hint of the window must be honoured. The scenario starts the program, clicks where the controls
stand and presses keys on the message boxes, and watches the result through the window manager, the process's
exit code and the screen itself (Xvfb's framebuffer, mapped from its file).

    drive.py PROGRAM SCENARIO [SEED]
"""

import os
import signal
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from scenarios_entry import scenario_command_line, scenario_kde_theme, scenario_runs_differ  # noqa: E402
from scenarios_random import scenario_random_clicks  # noqa: E402
from scenarios_strace import scenario_strace  # noqa: E402
from scenarios_test import (scenario_before_start, scenario_below_five, scenario_two_copies,  # noqa: E402
                            scenario_whole_test)
from scenarios_wm import scenario_close_box, scenario_window_manager, scenario_window_manager_hints  # noqa: E402
from app import Session, run_scenario  # noqa: E402

SCENARIOS = {
    "before_start": scenario_before_start,
    "below_five": scenario_below_five,
    "whole_test": scenario_whole_test,
    "close_box": scenario_close_box,
    "window_manager": scenario_window_manager,
    "window_manager_hints": scenario_window_manager_hints,
    "two_copies": scenario_two_copies,
    "random_clicks": scenario_random_clicks,
    "strace": scenario_strace,
    "strace_no_bus": scenario_strace,
    "command_line": scenario_command_line,
    "runs_differ": scenario_runs_differ,
    "kde_theme": scenario_kde_theme,
}
# Scenarios on a Wayland desktop (wayland.py), which needs Debian's python3 for its GObject bindings.
WAYLAND_SCENARIOS = ("wayland_gnome", "wayland_kde", "wayland_only")
# The window manager of a scenario's desktop, where it is not openbox.
WINDOW_MANAGER_OF = {"window_manager_hints": "mutter"}
# Scenarios run with no session bus at all, as from a terminal of a bare X session.
WITHOUT_BUS = ("strace_no_bus",)
USAGE = f"usage: drive.py PROGRAM {{{'|'.join([*SCENARIOS, *WAYLAND_SCENARIOS])}}} [SEED]"


def main():
    if sys.argv[1:] in (["--help"], ["-h"]):
        print(USAGE)
        return 0
    if len(sys.argv) not in (3, 4) or sys.argv[2] not in (*SCENARIOS, *WAYLAND_SCENARIOS):
        print(USAGE, file=sys.stderr)
        return 2
    program, name = sys.argv[1], sys.argv[2]
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else int(time.time() * 1000) % 1000000
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    if name in WAYLAND_SCENARIOS:
        import wayland
        return 0 if wayland.run(program, name, seed) else 1
    passed = run_scenario(name, SCENARIOS[name], seed, lambda desktop: Session(program, desktop),
                          wm=WINDOW_MANAGER_OF.get(name, "openbox"), bus=name not in WITHOUT_BUS)
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes the example's measure files and its hybrid scenario.

The room's true behaviour is simulated with the equations of the
thermostat-and-room model, step by step at the time step 1, with values
drawn inside the model's uncertainties (the integration gain within
[0.95, 1.05], the disturbance within [0, 0.3]), so that every measure lies
within what the model predicts for the true discrete course:

    x(k)  = x(k-1) + g(k) * xd(k-1)          (room.x, integral)
    xd(k) = r * (S - x(k-1)) + u(k)           (room.xd, the measured variable)

S is the heat source (20 while the thermostat is "on" or "stuck_on", 4 while
it is "off" or "stuck_off"), r the exchange rate (0.05 while the room is
"closed", 0.0002 while it is "open"). The discrete step at time k follows
x(k): the thermostat switches on below 10 and off from 17 on; its mode and
the room's act from step k + 1 on. At time 0 the thermostat is "off" and
x is 4.

Runs written (obs/<name>.dat, one line per time step from 0 to LAST: the
measure of room.xd, then the time, which thermrun ignores):

    nominal    the thermostat switches as it should; the room stays closed
    stuck_on   the thermostat fails to switch off at its first switch-off
               time (it goes "stuck_on" there), so the room heats on
    stuck_off  the thermostat fails to switch on at its first switch-on
               time after the start (it goes "stuck_off"), so the room cools
    room       nominal thermostat; the room is opened at OPEN_AT and closed
               at CLOSE_AT, as the hybrid scenario inp/room.scn commands

The fault times are printed. Re-run after changing it, from anywhere:

    python3 examples/therm/tools/make_measures.py

and commit the script with the files it rewrites. With --check it writes
nothing and exits with status 1 when a committed file differs from what it
would write.
"""

import os
import random
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
LAST = 100
OPEN_AT = 30
CLOSE_AT = 60
SEED = 13101


def noise():
    """The same draws for every run: the runs differ by their faults only."""
    rnd = random.Random(SEED)
    return [(rnd.uniform(0.97, 1.03), rnd.uniform(0.05, 0.25)) for _ in range(LAST + 1)]


def simulate(fault=None, commands=None):
    """Measures of xd at times 0..LAST, and the time of the fault (or None)."""
    commands = commands or {}
    draws = noise()
    thermostat, room = "off", "closed"
    x = 4.0
    xd = 0.05 * (4.0 - x) + draws[0][1]
    measures = [xd]
    fault_time = None
    thermostat = step_thermostat(thermostat, x, fault, 0)[0]
    for k in range(1, LAST + 1):
        g, u = draws[k]
        source = 20.0 if thermostat in ("on", "stuck_on") else 4.0
        rate = 0.05 if room == "closed" else 0.0002
        x, xd = x + g * xd, rate * (source - x) + u
        measures.append(xd)
        thermostat, failed = step_thermostat(thermostat, x, fault, k)
        if failed and fault_time is None:
            fault_time = k
        room = {"open": "open", "close": "closed"}.get(commands.get(k), room)
    return measures, fault_time


def step_thermostat(mode, x, fault, k):
    """The thermostat's discrete step on x; the fault, when asked, takes the
    place of the first switch it concerns (never at time 0)."""
    if mode == "on" and x >= 17.0:
        return ("stuck_on", True) if fault == "stuck_on" else ("off", False)
    if mode == "off" and x < 10.0:
        return ("stuck_off", True) if fault == "stuck_off" and k > 0 else ("on", False)
    return mode, False


def measure_text(measures):
    return "".join("%.6f\t%d\n" % (v, k) for k, v in enumerate(measures))


def files():
    """Every file the script writes, by path under the example, with its text."""
    out = {}
    for name, fault in (("nominal", None), ("stuck_on", "stuck_on"), ("stuck_off", "stuck_off")):
        measures, at = simulate(fault)
        out["obs/%s.dat" % name] = measure_text(measures)
        print("obs/%s.dat: %d lines%s" % (name, len(measures), "" if at is None else ", %s at time %d" % (fault, at)))
    measures, _ = simulate(commands={OPEN_AT: "open", CLOSE_AT: "close"})
    out["obs/room.dat"] = measure_text(measures)
    out["inp/room.scn"] = "%d Command room.cmdin=open\n%d Command room.cmdin=close\n" % (OPEN_AT, CLOSE_AT)
    print("obs/room.dat: %d lines, room opened at %d and closed at %d (inp/room.scn)"
          % (len(measures), OPEN_AT, CLOSE_AT))
    return out


def main():
    check = "--check" in sys.argv[1:]
    differ = []
    for path, text in files().items():
        full = os.path.join(ROOT, path)
        if check:
            try:
                with open(full) as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                differ.append(path)
        else:
            with open(full, "w") as f:
                f.write(text)
    for path in differ:
        print("%s differs from what make_measures.py writes" % path)
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())

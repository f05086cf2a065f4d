"""Front end costs: one module call, and converting a 1000x3 single array into the host and back.

    PYTHONPATH=build/python /usr/bin/python3 bench/python/bench_lumora.py [--check] [--cpu]

Goals: a trivial command call <= 5 us; a one-SFVec3f field write through the plain call form
tv("LMT3SetField", ...) <= 3 us (a command without a result must not pay for a refused request for
one); a 1000x3 single array either way <= 10 us. Prints the best of several timeit runs per case
(microseconds per operation); --check exits 1 when a goal is missed. --cpu times with the process's
CPU clock instead of the wall clock: on a shared, busy machine the wall clock also counts the waits
for a free core.
"""

import os
import sys
import time
import timeit

import numpy as np

import lumora
from lumora import _lumora

GOALS_US = {"call": 5.0, "write": 3.0, "convert": 10.0}
LAMP_ROOM = os.path.join(os.path.dirname(__file__), "..", "..", "python", "tests", "worlds", "lamp_room.wrl")


TIMER = time.process_time if "--cpu" in sys.argv else time.perf_counter


def best_us(statement, number, repeat=7, **names):
    times = timeit.repeat(statement, globals=names, number=number, repeat=repeat, timer=TIMER)
    return min(times) / number * 1e6


def test_module():
    directory = os.environ.get("LUMORA_TEST_MODULE_DIR") or os.path.join(_lumora.build_dir, "python", "testmodules")
    return lumora.load_module(os.path.join(directory, "lumtest.qlx"))


def cases():
    m = test_module()
    single_c = np.random.default_rng(0).random((1000, 3), dtype=np.float32)
    single_f = np.asfortranarray(single_c)
    held = _lumora.HostArray(single_c)
    yield "call", "lumtest('nothing')            (no result)", best_us("m('nothing')", 20000, m=m)
    yield "call", "lumtest('scalar')             (one double back)", best_us("m('scalar')", 20000, m=m)
    yield "call", "lumtest.call(1, 'scalar')", best_us("m.call(1, 'scalar')", 20000, m=m)
    try:
        tv = lumora.load_module("tarnview")
    except lumora.HostError as error:
        print(f"(tarnview not measured: {error})")
    else:
        yield "call", "tarnview('GetCallbackFigure')", best_us("tv('GetCallbackFigure')", 20000, tv=tv)
        yield from field_write_cases(tv)
    yield "convert", "1000x3 single into the host (C order)", best_us("H(a)", 20000, H=_lumora.HostArray, a=single_c)
    yield "convert", "1000x3 single into the host (F order)", best_us("H(a)", 20000, H=_lumora.HostArray, a=single_f)
    yield "convert", "1000x3 single out of the host", best_us("h.value()", 20000, h=held)
    yield "info", "1000x3 single there and back through a module", best_us("m('echo', a)", 10000, m=m, a=single_c)


def field_write_cases(tv):
    """One SFVec3f written through each call form (LMT3SetField gives no result)."""
    w = tv("LMT3LoadScene", os.path.abspath(LAMP_ROOM))
    tv("LMT3SceneOpen", w)
    names = dict(tv=tv, w=w, n=["Lamp"], f=["translation"], v=[np.array([[1, 2, 3]], dtype=np.float32)])
    try:
        yield "write", "tarnview('LMT3SetField', w, ..., 1x3 single)", \
            best_us("tv('LMT3SetField', w, n, f, v)", 20000, **names)
        yield "info", "tarnview.call(0, 'LMT3SetField', w, ..., 1x3 single)", \
            best_us("tv.call(0, 'LMT3SetField', w, n, f, v)", 20000, **names)
    finally:
        tv("LMT3SceneClose", w)
        tv("LMT3RemoveScene", w)


def main():
    missed = []
    for kind, name, us in cases():
        goal = GOALS_US.get(kind)
        verdict = "" if goal is None else ("  ok" if us <= goal else f"  OVER the {goal:g} us goal")
        print(f"{name:<52} {us:8.2f} us{verdict}")
        if goal is not None and us > goal:
            missed.append(name)
    if "--check" in sys.argv and missed:
        sys.exit(1)


if __name__ == "__main__":
    main()

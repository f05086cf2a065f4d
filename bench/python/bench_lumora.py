"""Front end costs: one module call, and converting a 1000x3 single array into the host and back.

    PYTHONPATH=build/python /usr/bin/python3 bench/python/bench_lumora.py [--check]

Goals: a trivial command call <= 5 us; a 1000x3 single array either way <= 10 us. Prints the best of
several timeit runs per case (microseconds per operation); --check exits 1 when a goal is missed.
"""

import os
import sys
import timeit

import numpy as np

import lumora
from lumora import _lumora

GOALS_US = {"call": 5.0, "convert": 10.0}


def best_us(statement, number, repeat=7, **names):
    times = timeit.repeat(statement, globals=names, number=number, repeat=repeat)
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
        yield "call", "tarnview('GetCallbackFigure')", best_us("tv('GetCallbackFigure')", 20000, tv=tv)
    except lumora.HostError as error:
        print(f"(tarnview not measured: {error})")
    yield "convert", "1000x3 single into the host (C order)", best_us("H(a)", 20000, H=_lumora.HostArray, a=single_c)
    yield "convert", "1000x3 single into the host (F order)", best_us("H(a)", 20000, H=_lumora.HostArray, a=single_f)
    yield "convert", "1000x3 single out of the host", best_us("h.value()", 20000, h=held)
    yield "info", "1000x3 single there and back through a module", best_us("m('echo', a)", 10000, m=m, a=single_c)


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

"""Start-up of a deployed application whose main returns at once: TALMENv1 from exec to exit, with
the embedded interpreter and NumPy (goal: at most 300 ms). Prints the minimum and the median of the
runs, and Python with NumPy alone for comparison.

Run: PYTHONPATH=build/python python3 bench/deploy/bench_startup.py [--runs N]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

from lumora import deploy as packer


def timed(command, runs):
    seconds = []
    for _ in range(runs):
        began = time.perf_counter()
        subprocess.run(command, check=True, capture_output=True, cwd="/")
        seconds.append(time.perf_counter() - began)
    return min(seconds), statistics.median(seconds)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--runs", type=int, default=10)
    args = p.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        app = os.path.join(folder, "quick.py")
        with open(app, "w") as out:
            out.write("def main(*args):\n    return 0\n")
        launcher = packer.deploy(app, "Quick", os.path.join(folder, "deployed"))
        low, middle = timed([launcher], args.runs)
        base_low, base_middle = timed([sys.executable, "-c", "import numpy"], args.runs)
    print(f"TALMENv1, main returning at once: min {low * 1000:.0f} ms, median {middle * 1000:.0f} ms (goal <= 300 ms)")
    print(f"python3 -c 'import numpy' alone: min {base_low * 1000:.0f} ms, median {base_middle * 1000:.0f} ms")


if __name__ == "__main__":
    main()

"""Lumora demo: a scripted host session over an example world, the band solver and the plug-in probe.

Run from the repository root after a build (tools/demo.sh does both):

    PYTHONPATH=build/python /usr/bin/python3 examples/demo.py [WORLD.wrl]
"""

import os
import shutil
import sys
import tempfile

import numpy as np

import lumora

HERE = os.path.dirname(os.path.abspath(__file__))
WORLD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "worlds", "showcase.wrl")


def heading(text):
    print(f"\n== {text}")


def world_session(tv):
    heading(f"Loading {os.path.relpath(WORLD)}")
    w = tv("LMT3LoadScene", WORLD)
    tv("LMT3SceneOpen", w)
    print(f"world {w:g}: open count {tv('GetSceneProperty', w, 'OpenCount'):g}, "
          f"file {tv('GetSceneProperty', w, 'FileName')}")
    nodes = tv("ListSceneNodes", w)
    print(f"{len(nodes)} named nodes:", ", ".join(f"{n} ({tv('LMT3NodeType', w, n)})" for n in nodes[:12]),
          "..." if len(nodes) > 12 else "")

    if "Fountain" in nodes:
        heading("Fields of the node 'Fountain'")
        for name, vtype, access in tv("LMT3ListNodeFields", w, "Fountain"):
            print(f"  {access:<13} {vtype:<11} {name}")
        translation, scale = tv("LMT3GetField", w, ["Fountain", "Fountain"], ["translation", "scale"])
        print("translation", translation, "scale", scale)
        tv("LMT3SetField", w, ["Fountain"], ["translation"], [np.array([[1.0, 2.0, 3.0]])])
        print("after LMT3SetField:", tv("LMT3GetField", w, ["Fountain"], ["translation"])[0])

    if "Clock" in nodes and "Fountain" in nodes:
        heading("Animation driven by world time (external time source)")
        tv("SetSceneProperty", w, "TimeSource", "external")
        tv("SetSceneProperty", w, "Recording", "on")
        for t in (0.5, 1.0, 1.5, 2.0):
            tv("SetSceneProperty", w, "Time", t)
            tv("DrawNow")
            print(f"  t={t:.1f}  Fountain.translation =", tv("LMT3GetField", w, ["Fountain"], ["translation"])[0])
        tv("SetSceneProperty", w, "Recording", "off")

    # Saved worlds keep their relative URLs (EXTERNPROTOs, Inlines), so the parts go along.
    out_dir = tempfile.mkdtemp(prefix="lumora-demo-")
    parts = os.path.join(os.path.dirname(WORLD), "parts")
    if os.path.isdir(parts):
        shutil.copytree(parts, os.path.join(out_dir, "parts"))
    saved = os.path.join(out_dir, "saved.wrl")
    tv("SaveScene", w, saved)
    record = os.path.join(out_dir, "recorded.wrl")
    tv("SetSceneProperty", w, "Record3DFileName", record)
    tv("SaveSceneRecord", w)
    print(f"\nsaved the world to {saved} ({os.path.getsize(saved)} bytes)")
    print(f"saved the recorded animation to {record} ({os.path.getsize(record)} bytes)")

    heading("Reading the saved world back")
    w2 = tv("LMT3LoadScene", saved)
    tv("LMT3SceneOpen", w2)
    print(f"world {w2:g} has {len(tv('ListSceneNodes', w2))} named nodes; worlds loaded:",
          tv("LMT3ListScenes").ravel())
    for world in (w, w2):
        tv("LMT3SceneClose", world)
        tv("LMT3RemoveScene", world)


def band_solver():
    heading("bandsolve: smoothing-spline band system")
    n = 8
    bs = lumora.load_module("bandsolve")
    # M: symmetric positive definite pentadiagonal, upper band storage (kd = 2).
    main, first, second = np.full(n, 6.0), np.full(n, -2.0), np.full(n, 0.5)
    m_sym = np.zeros((3, n))
    m_sym[2, :] = main
    m_sym[1, 1:] = first[1:]
    m_sym[0, 2:] = second[2:]
    m_lu = np.zeros((7, n))            # general band storage for the LU path (kl = ku = 2)
    for j in range(n):
        for i in range(max(0, j - 2), min(n, j + 3)):
            d = abs(i - j)
            m_lu[4 + i - j, j] = (main, first, second)[d][0]
    # Qt: n x (n+2), column j holds rows j-2, j-1, j (second differences).
    rows, cols, vals = [], [], []
    for j in range(n + 2):
        for r, v in ((j - 2, 1.0), (j - 1, -2.0), (j, 1.0)):
            if 0 <= r < n:
                rows.append(r); cols.append(j); vals.append(v)
    qt = lumora.sparse(vals, rows, cols, (n, n + 2))
    weights = np.linspace(1.0, 2.0, n + 2)
    w_mat = lumora.sparse(weights, np.arange(n + 2), np.arange(n + 2), (n + 2, n + 2))
    result = np.asarray(bs(w_mat, qt, m_sym, m_lu)).ravel()

    dense_m = np.diag(main) + np.diag(first[1:], 1) + np.diag(first[1:], -1) + np.diag(second[2:], 2) + np.diag(second[2:], -2)
    dense_q = np.zeros((n, n + 2))
    dense_q[rows, cols] = vals
    reference = weights * np.einsum("ij,ij->j", dense_q, np.linalg.solve(dense_m, dense_q))
    print("result   ", np.array2string(result, precision=5))
    print("max relative difference from a dense solve:", f"{np.max(np.abs(result - reference) / np.abs(reference)):.2e}")


def plugin_probe():
    heading("plugprobe: VRML browser plug-in")
    registered, name, version = lumora.load_module("plugprobe").call(3)
    prefix = os.environ.get("WINEPREFIX", "~/.wine")
    if registered:
        print(f"VRML files are handled by {name} {version}".rstrip())
    else:
        print(f"no VRML browser plug-in is registered (registry of the Wine prefix {prefix})")


def main():
    tv = lumora.load_module("tarnview")
    try:
        tv("Initialize", {"preferences": {"Verbose": "off"}})
        started = True
    except lumora.HostError as e:
        print(f"windows are not available ({e.message}); going on without them")
        started = False
    world_session(tv)
    band_solver()
    plugin_probe()
    if started:
        tv("Cleanup")
    print("\ndemo finished")


if __name__ == "__main__":
    main()

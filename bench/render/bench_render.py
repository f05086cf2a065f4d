"""Frame rates of the headless renderer at 640x480 on two large worlds, drawn by ``lumora-render
--frames`` while the camera orbits each world once:

- a smooth IndexedFaceSet of about 1,000,000 triangles (goal: at least 15.3 frames/s);
- 200,000 Transform > Shape > Appearance > Material + Box groups (goal: at least 3.4 frames/s).

Run: python3 bench/render/bench_render.py [--program build/bin/lumora-render] [--frames N]
"""

import argparse
import math
import os
import random
import subprocess
import sys
import tempfile


def write_mesh_world(path, side=708):
    """A wavy sphere of side x side vertices: 2 (side-1)^2 triangles with shared, smooth corners."""
    with open(path, "w") as out:
        out.write("#VRML V2.0 utf8\nViewpoint { position 0 0 4 }\n")
        out.write("Shape { appearance Appearance { material Material { diffuseColor 0.8 0.6 0.4 } }\n")
        out.write(" geometry IndexedFaceSet { creaseAngle 3.14 coord Coordinate { point [\n")
        for i in range(side):
            theta = math.pi * (i + 0.5) / side
            row = []
            for j in range(side):
                phi = 2 * math.pi * j / (side - 1)
                r = 1 + 0.05 * math.sin(8 * theta) * math.cos(8 * phi)
                row.append(f"{r * math.sin(theta) * math.cos(phi):.5f} {r * math.cos(theta):.5f} "
                           f"{r * math.sin(theta) * math.sin(phi):.5f}")
            out.write(",".join(row) + ",\n")
        out.write("] }\n coordIndex [\n")
        for i in range(side - 1):
            quads = []
            for j in range(side - 1):
                a, b = i * side + j, i * side + j + 1
                c, d = (i + 1) * side + j + 1, (i + 1) * side + j
                quads.append(f"{a} {b} {c} -1 {a} {c} {d} -1")
            out.write(" ".join(quads) + "\n")
        out.write("] } }\n")
    return 2 * (side - 1) ** 2


def write_box_world(path, groups=200_000):
    """groups boxes on a square field seen from above at an angle, each with its own material."""
    rng = random.Random(7)
    per_side = math.ceil(math.sqrt(groups))
    with open(path, "w") as out:
        out.write("#VRML V2.0 utf8\n")
        out.write(f"Viewpoint {{ position 0 {per_side * 0.9:.1f} {per_side * 1.3:.1f} orientation 1 0 0 -0.6 }}\n")
        for g in range(groups):
            x, z = (g % per_side - per_side / 2) * 1.5, (g // per_side - per_side / 2) * 1.5
            out.write(f"Transform {{ translation {x:.2f} 0 {z:.2f} rotation 0 1 0 {rng.uniform(0, 3):.3f} children "
                      f"Shape {{ appearance Appearance {{ material Material {{ diffuseColor "
                      f"{rng.random():.2f} {rng.random():.2f} {rng.random():.2f} }} }} "
                      f"geometry Box {{ size {rng.uniform(0.3, 1):.2f} {rng.uniform(0.3, 2):.2f} {rng.uniform(0.3, 1):.2f} }} }} }}\n")


def frame_rate(program, world, frames):
    result = subprocess.run([program, world, "--frames", str(frames), "--size", "640", "480"],
                            capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{program} failed on {world}: {result.stderr.strip()}")
    last = result.stdout.strip().splitlines()[-1]
    return float(last.split(":")[1])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "build", "bin", "lumora-render")
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--program", default=os.environ.get("LUMORA_RENDER_PROGRAM", default))
    p.add_argument("--frames", type=int, default=30)
    args = p.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        mesh, boxes = os.path.join(folder, "mesh.wrl"), os.path.join(folder, "boxes.wrl")
        triangles = write_mesh_world(mesh)
        write_box_world(boxes)
        mesh_rate = frame_rate(args.program, mesh, args.frames)
        box_rate = frame_rate(args.program, boxes, max(args.frames // 3, 5))
    print(f"1M-triangle IndexedFaceSet ({triangles} triangles): {mesh_rate:.2f} frames/s (goal >= 15.3)")
    print(f"200,000 Transform/Shape/Box groups: {box_rate:.2f} frames/s (goal >= 3.4)")


if __name__ == "__main__":
    main()

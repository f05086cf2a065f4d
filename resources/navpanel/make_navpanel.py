#!/usr/bin/python3
"""Makes the viewer's navigation panel, navpanel.dat, from its two drawn images.

    make_navpanel.py draw [FOLDER]   draws rest.png and lit.png (the panel at rest and with every
                                     button lit) from the button layout below
    make_navpanel.py pack [FOLDER] [OUT]
                                     packs the two images and the 20 buttons into OUT
                                     (default: resources/navpanel.dat)

navpanel.dat: width, height and the button count as unsigned 32-bit big-endian numbers; the lit image
then the rest image, RGBA rows from the bottom (the lit image's alpha is the panel's hit mask); then
per button its kind (1 push, 2 repeat, 3 repeat lit while hovered, 4 toggle, 5 radio) and shape
(1 rectangle, 2 convex polygon) bytes, x, y, width, height (y from the top), the action identifier,
the group of a radio button, and the vertices of a polygon.
"""

import os
import struct
import sys

from PIL import Image, ImageDraw

# The figure maps pointer rows to image rows through the texture's power-of-two height, so the
# image height is a power of two itself: the drawing fills its lowest 48 rows, the rows above are
# transparent (the pointer there reaches the scene).
WIDTH, HEIGHT = 360, 64
TOP = 16
HERE = os.path.dirname(os.path.abspath(__file__))
PUSH, REPEAT, HOVER_REPEAT, TOGGLE, RADIO = 1, 2, 3, 4, 5

# (identifier, kind, x, y, width, height, glyph, group, polygon): the 20 buttons, left to right.
CELL = 14
PAD_X, PAD_Y = 8, TOP + 3
BUTTONS = [
    (2, HOVER_REPEAT, PAD_X, PAD_Y, CELL, CELL, "\\", 0, None),
    (1, HOVER_REPEAT, PAD_X + CELL, PAD_Y, CELL, CELL, "^", 0, None),
    (8, HOVER_REPEAT, PAD_X + 2 * CELL, PAD_Y, CELL, CELL, "/", 0, None),
    (3, HOVER_REPEAT, PAD_X, PAD_Y + CELL, CELL, CELL, "<", 0, None),
    (7, HOVER_REPEAT, PAD_X + 2 * CELL, PAD_Y + CELL, CELL, CELL, ">", 0, None),
    (4, HOVER_REPEAT, PAD_X, PAD_Y + 2 * CELL, CELL, CELL, "/", 0, None),
    (5, HOVER_REPEAT, PAD_X + CELL, PAD_Y + 2 * CELL, CELL, CELL, "v", 0, None),
    (6, HOVER_REPEAT, PAD_X + 2 * CELL, PAD_Y + 2 * CELL, CELL, CELL, "\\", 0, None),
    (13, REPEAT, 62, TOP + 14, 20, 18, "<<", 0, None),
    (14, REPEAT, 84, TOP + 14, 20, 18, ">>", 0, None),
    (10, PUSH, 116, TOP + 14, 22, 18, "|<", 0, None),
    (11, PUSH, 140, TOP + 14, 22, 18, "o", 0, None),
    (12, PUSH, 164, TOP + 14, 22, 18, ">|", 0, None),
    (15, RADIO, 198, TOP + 14, 20, 18, "W", 1, None),
    (16, RADIO, 220, TOP + 14, 20, 18, "E", 1, None),
    (17, RADIO, 242, TOP + 14, 20, 18, "F", 1, None),
    (18, TOGGLE, 274, TOP + 14, 20, 18, "#", 0, None),
    (19, TOGGLE, 296, TOP + 14, 20, 18, "*", 0, None),
    # Help: a diamond, hit inside its polygon only (vertices relative to the panel's origin).
    (20, PUSH, 320, TOP + 12, 22, 22, "?", 0, [(331, TOP + 12), (342, TOP + 23), (331, TOP + 34), (320, TOP + 23)]),
    (9, PUSH, 346, TOP + 4, 10, 10, "x", 0, None),
]


def _draw(lit):
    image = Image.new("RGBA", (WIDTH, HEIGHT), (0, 0, 0, 0))
    pen = ImageDraw.Draw(image)
    pen.rounded_rectangle((0, TOP, WIDTH - 1, HEIGHT - 2), radius=10, fill=(40, 48, 64, 210), outline=(150, 160, 180, 255))
    face = (120, 190, 255, 255) if lit else (90, 98, 116, 255)
    ink = (20, 30, 50, 255) if lit else (230, 235, 240, 255)
    for identifier, kind, x, y, w, h, glyph, group, polygon in BUTTONS:
        if polygon:
            pen.polygon(polygon, fill=face, outline=(200, 205, 215, 255))
        else:
            pen.rounded_rectangle((x, y, x + w - 1, y + h - 1), radius=3, fill=face, outline=(200, 205, 215, 255))
        left, top, right, bottom = pen.textbbox((0, 0), glyph)
        pen.text((x + (w - (right - left)) / 2 - left, y + (h - (bottom - top)) / 2 - top), glyph, fill=ink)
    return image


def draw(folder=HERE):
    _draw(False).save(os.path.join(folder, "rest.png"))
    _draw(True).save(os.path.join(folder, "lit.png"))


def _rows_from_bottom(path):
    with Image.open(path) as image:
        image = image.convert("RGBA")
        if image.size != (WIDTH, HEIGHT):
            raise SystemExit(f"{path}: the panel images are {WIDTH}x{HEIGHT}, not {image.size[0]}x{image.size[1]}")
        return image.transpose(Image.Transpose.FLIP_TOP_BOTTOM).tobytes()


def pack(folder=HERE, out=None):
    out = out or os.path.join(HERE, "..", "navpanel.dat")
    data = bytearray(struct.pack(">III", WIDTH, HEIGHT, len(BUTTONS)))
    data += _rows_from_bottom(os.path.join(folder, "lit.png"))
    data += _rows_from_bottom(os.path.join(folder, "rest.png"))
    for identifier, kind, x, y, w, h, glyph, group, polygon in BUTTONS:
        data += struct.pack(">BBIIIII", kind, 2 if polygon else 1, x, y, w, h, identifier)
        if kind == RADIO:
            data += struct.pack(">I", group)
        if polygon:
            data += struct.pack(">I", len(polygon))
            for vx, vy in polygon:
                data += struct.pack(">II", vx, vy)
    with open(out, "wb") as f:
        f.write(data)
    return out


def main(argv):
    if len(argv) < 1 or argv[0] not in ("draw", "pack"):
        print(__doc__, file=sys.stderr)
        return 2
    if argv[0] == "draw":
        draw(*argv[1:2])
    else:
        print(pack(*argv[1:3]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

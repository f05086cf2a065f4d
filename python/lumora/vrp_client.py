"""A small VR protocol client: registers for a world, prints every message it gets, acknowledges them.

``python3 -m lumora vrp-client HOST PORT WORLD`` runs it; docs/vr-protocol.md is the protocol it speaks,
and this module is written from that page alone. Messages are printed one per line, e.g.
``seq=2 FieldChanged Mover.translation SFVec3f [1.0, 2.0, 3.0]``.
"""

import socket
import struct
import sys
import time

CLIENT_WORD = 0x76720410

ACK, ERROR, HELLO, BYE, FIELD_CHANGED = 10, 11, 20, 22, 32
WORLD_RELOADED, WATCH_CHANGED, NODE_ADDED, LIST_WORLDS, WORLD_LIST = 35, 36, 39, 100, 101

# Field type code -> (name, reader of one value).
_FIELD_TYPES = {}


class Reader:
    """Little-endian primitives from one datagram; ValueError when it runs short."""

    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n):
        if self.at + n > len(self.data):
            raise ValueError("datagram ends early")
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def int32(self):
        return struct.unpack("<i", self.take(4))[0]

    def uint32(self):
        return struct.unpack("<I", self.take(4))[0]

    def byte(self):
        return self.take(1)[0]

    def bool(self):
        return self.byte() != 0

    def float(self):
        return struct.unpack("<f", self.take(4))[0]

    def double(self):
        return struct.unpack("<d", self.take(8))[0]

    def string(self):
        return self.take(self.uint32()).decode("utf-8", errors="replace")


def _floats(n):
    return lambda r: [round(r.float(), 6) for _ in range(n)]


def _image(r):
    width, height, components = r.int32(), r.int32(), r.int32()
    pixels = r.take(max(width, 0) * max(height, 0) * max(components, 0))
    return {"width": width, "height": height, "components": components, "pixels": pixels.hex()}


_SINGLE = {
    1: ("SFBool", Reader.bool),
    2: ("SFColor", _floats(3)),
    3: ("SFFloat", lambda r: round(r.float(), 6)),
    4: ("SFImage", _image),
    5: ("SFInt32", Reader.int32),
    6: ("SFNode", Reader.string),
    7: ("SFRotation", _floats(4)),
    8: ("SFString", Reader.string),
    9: ("SFTime", Reader.double),
    10: ("SFVec2f", _floats(2)),
    11: ("SFVec3f", _floats(3)),
}
for _code, (_name, _read) in _SINGLE.items():
    _FIELD_TYPES[_code] = (_name, _read)
    if _code not in (1, 4):  # no MFBool or MFImage in VRML97
        _FIELD_TYPES[_code + 128] = ("MF" + _name[2:], lambda r, read=_read: [read(r) for _ in range(r.uint32())])


def read_field_value(reader, type_code):
    """(type name, value) of a field value of that type code; ValueError for an unknown code."""
    if type_code not in _FIELD_TYPES:
        raise ValueError(f"unknown field type {type_code}")
    name, read = _FIELD_TYPES[type_code]
    return name, read(reader)


def message(sequence, kind, *parts):
    """A datagram: Int32 sequence, Byte type, then parts (bytes already encoded)."""
    return struct.pack("<iB", sequence, kind) + b"".join(parts)


def int32(value):
    return struct.pack("<i", value)


def string(text):
    data = text.encode("utf-8")
    return struct.pack("<I", len(data)) + data


def describe(data):
    """(sequence, one line of text) for a datagram from the server."""
    r = Reader(data)
    sequence, kind = r.int32(), r.byte()
    if kind == HELLO:
        word = r.int32()
        text = f"Hello word=0x{word & 0xffffffff:08x} {r.string()}"
    elif kind == ERROR:
        text = f"Error {r.string()}"
    elif kind == FIELD_CHANGED:
        node, field = r.string(), r.string()
        name, value = read_field_value(r, r.byte())
        text = f"FieldChanged {node}.{field} {name} {value}"
    elif kind == WORLD_RELOADED:
        text = f"WorldReloaded {r.string()}"
    elif kind == WATCH_CHANGED:
        node, field = r.string(), r.string()
        text = f"WatchChanged {node}.{field} {'on' if r.bool() else 'off'}"
    elif kind == NODE_ADDED:
        parent, parent_field, node, node_type = r.string(), r.string(), r.string(), r.string()
        text = f"NodeAdded {parent or '(top level)'}.{parent_field} {node} {node_type}"
    elif kind == WORLD_LIST:
        worlds = [(r.int32(), r.string(), r.string()) for _ in range(r.int32())]
        text = "WorldList " + "; ".join(f"{i} {d!r} {p}" for i, d, p in worlds)
    else:
        text = f"Unknown type {kind}"
    return sequence, f"seq={sequence} {text}"


def run(host, port, world, *, messages=None, idle=None, out=sys.stdout):
    """Registers for world, prints and acknowledges what arrives. Ends after `messages` messages, after
    `idle` seconds without one, on an error message from the server, or on Ctrl+C; says bye when
    it leaves. Returns 0, or 1 when the server refused or dropped the client."""
    address = (socket.gethostbyname(host), int(port))
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
        sock.sendto(message(0, HELLO, int32(CLIENT_WORD), string(str(world))), address)
        got = 0
        status = 0
        last = time.monotonic()
        try:
            while messages is None or got < messages:
                sock.settimeout(0.2)
                try:
                    data, _ = sock.recvfrom(65536)
                except socket.timeout:
                    if idle is not None and time.monotonic() - last > idle:
                        break
                    continue
                last = time.monotonic()
                got += 1
                try:
                    sequence, line = describe(data)
                except ValueError as error:
                    print(f"malformed message: {error}", file=out, flush=True)
                    continue
                if sequence != 0:
                    sock.sendto(message(0, ACK, int32(sequence)), address)
                print(line, file=out, flush=True)
                if data[4] == ERROR:
                    status = 1
                    break
        except KeyboardInterrupt:
            pass
        finally:
            sock.sendto(message(0, BYE), address)
    return status

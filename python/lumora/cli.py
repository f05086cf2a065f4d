"""The command line: ``python3 -m lumora info|convert|shell|view|render|vrp-client ...``.

Failures print one line, ``lumora <command>: <message> [<identifier>]``, and exit with status 1.
"""

import argparse
import json
import math
import sys

from .errors import HostError


def _print_info(info, out):
    print(f"World: {info['world']}", file=out)
    print(f"Named nodes ({len(info['nodes'])}):", file=out)
    width = max((len(n["name"]) for n in info["nodes"]), default=0)
    for node in info["nodes"]:
        print(f"  {node['name']:<{width}}  {node['type']}", file=out)
    print(f"Viewpoints ({len(info['viewpoints'])}):", file=out)
    for vp in info["viewpoints"]:
        name = vp["name"] or "(unnamed)"
        print(f"  {name}" + (f'  "{vp["description"]}"' if vp["description"] else ""), file=out)
    print(f"Routes ({len(info['routes'])}):", file=out)
    for route in info["routes"]:
        print(f"  {route['from']} TO {route['to']}", file=out)
    print(f"Warnings ({len(info['warnings'])}):", file=out)
    for w in info["warnings"]:
        print(f"  [{w['identifier']}] {w['message'].rstrip()}", file=out)


def _info(args):
    from .worlds import world_info

    info = world_info(args.world)
    if args.json:
        json.dump(info, sys.stdout, indent=2)
        print()
    else:
        _print_info(info, sys.stdout)
    return 0


def _convert(args):
    from .worlds import convert_world

    for identifier, message in convert_world(args.source, args.target):
        print(f"warning [{identifier}] {message.rstrip()}", file=sys.stderr)
    return 0


def _shell(args):
    from .serving import main_page_directory
    from .shell import run_shell

    preferences = {}
    if args.http_port is not None:
        preferences["HttpPort"] = float(args.http_port)
    if args.vr_port is not None:
        preferences["VrPort"] = float(args.vr_port)
    return run_shell({"preferences": preferences, "mainpage_dir": main_page_directory()})


def _view(args):
    from .worlds import view_world

    view_world(args.world, position=args.position, compact=args.compact, http_port=args.http_port,
               vr_port=args.vr_port, capture=args.capture)
    return 0


def _vrp_client(args):
    from .vrp_client import run

    return run(args.host, args.port, args.world, messages=args.messages, idle=args.idle)


def _render(args):
    from .render import render_world, time_frames

    if args.frames is not None:
        rate = time_frames(args.world, args.frames, args.size, viewpoint=args.viewpoint, time=args.time)
        print(f"frames/s: {rate:.2f}")
        return 0
    if args.out is None:
        print("render: the PNG file to write is missing (or give --frames N)", file=sys.stderr)
        return 2
    for line in render_world(args.world, args.out, args.size, viewpoint=args.viewpoint, time=args.time):
        print(line, file=sys.stderr)
    return 0


def _deploy(args):
    from .deploy import DeployError, deploy

    try:
        launcher = deploy(args.app, args.name, args.out, args.add or ())
    except DeployError as error:
        print(f"lumora deploy: {error}", file=sys.stderr)
        return 1
    print(f"{args.name}: run it with {launcher} [ARGUMENTS...]")
    return 0


def _positive(text):
    try:
        value = int(text)
    except ValueError:
        value = 0
    if value < 1:
        raise argparse.ArgumentTypeError(f"must be a whole number of at least 1, not {text!r}")
    return value


def _size(text):
    from .render import parse_size

    try:
        return parse_size(text)
    except ValueError as error:
        raise argparse.ArgumentTypeError(str(error)) from None


def parser():
    p = argparse.ArgumentParser(prog="python3 -m lumora", description="Lumora's host front end.")
    commands = p.add_subparsers(dest="command", required=True, metavar="COMMAND")

    info = commands.add_parser("info", help="named nodes with types, viewpoints, routes and warnings of a world")
    info.add_argument("world", help="a VRML97 file (.wrl, gzipped or not)")
    info.add_argument("--json", action="store_true", help="print the summary as JSON")
    info.set_defaults(run=_info)

    convert = commands.add_parser("convert", help="load a world and write it as clean VRML97")
    convert.add_argument("source", help="the world to read (gzipped input welcome)")
    convert.add_argument("target", help="the VRML97 file to write")
    convert.set_defaults(run=_convert)

    shell = commands.add_parser("shell", help="an interactive Python session with tarnview loaded and initialised")
    shell.add_argument("--http-port", type=int,
                       help="TCP port for tarnview's HTTP server (default 8123)")
    shell.add_argument("--vr-port", type=int,
                       help="UDP port for tarnview's VR protocol server (default 8124)")
    shell.set_defaults(run=_shell)

    view = commands.add_parser("view", help="open a world in a viewer window and serve it to browsers and VR "
                                             "protocol clients until the last window closes; without a display "
                                             "the window opens on a private Xvfb and its picture is saved as PNG")
    view.add_argument("world", help="a VRML97 file")
    view.add_argument("--position", type=float, nargs=4, default=(100, 100, 800, 600),
                      metavar=("X", "Y", "WIDTH", "HEIGHT"), help="window position and size")
    view.add_argument("--http-port", type=int, help="TCP port of the HTTP server (default 8123)")
    view.add_argument("--vr-port", type=int, help="UDP port of the VR protocol server (default 8124)")
    view.add_argument("--compact", action="store_true", help="a compact viewer (no menus, toolbar or status bar)")
    view.add_argument("--capture", metavar="PNG", help="without a display: where to save the picture "
                                                       "(default WORLD_view.png in the current folder)")
    view.set_defaults(run=_view)

    client = commands.add_parser("vrp-client", help="follow a served world over the VR protocol and print each "
                                                    "message (docs/vr-protocol.md)")
    client.add_argument("host", help="the machine running tarnview's VR protocol server")
    client.add_argument("port", type=int, help="its UDP port (the VrPort preference, default 8124)")
    client.add_argument("world", help="the world identifier")
    client.add_argument("--messages", type=int, metavar="N", help="stop after N messages")
    client.add_argument("--idle", type=float, metavar="SECONDS", help="stop after this long without a message")
    client.set_defaults(run=_vrp_client)

    pack = commands.add_parser("deploy", help="pack a Python script with a main() into a folder that TALMENv1 "
                                              "runs (docs/deploy.md)")
    pack.add_argument("app", help="the application's script; TALMENv1 calls its main(*arguments)")
    pack.add_argument("--name", required=True, help="the application's name")
    pack.add_argument("-o", "--out", required=True, metavar="DIR", help="the folder to write")
    pack.add_argument("--add", action="append", metavar="PATH", help="a file or folder the application needs "
                                                                      "(put beside the script; repeatable)")
    pack.set_defaults(run=_deploy)

    render = commands.add_parser("render", help="draw a world headless (no display needed) into a PNG file")
    render.add_argument("world", help="a VRML97 file")
    render.add_argument("out", nargs="?", help="the PNG file to write (not with --frames)")
    render.add_argument("--size", type=_size, default=(640, 480), metavar="WxH",
                        help="picture size in pixels (default 640x480)")
    render.add_argument("--viewpoint", metavar="NAME", help="draw from this viewpoint (DEF name or description)")
    render.add_argument("--time", type=float, metavar="SECONDS", help="the world's time to draw it at")
    render.add_argument("--frames", type=_positive, metavar="N",
                        help="draw N frames orbiting the world instead, write no picture, print frames/s")
    render.set_defaults(run=_render)
    return p


def _check(p, args):
    """Argument rules argparse cannot say; breaking one is a usage error (status 2)."""
    if args.command == "view":
        x, y, width, height = args.position
        if not all(map(math.isfinite, args.position)) or width < 1 or height < 1:
            p.error(f"view: --position needs finite numbers and a width and height of at least 1, not "
                    f"{' '.join(f'{v:g}' for v in args.position)}")


def main(argv=None):
    p = parser()
    args = p.parse_args(argv)
    _check(p, args)
    try:
        return args.run(args)
    except HostError as error:
        tag = f" [{error.identifier}]" if error.identifier else ""
        print(f"lumora {args.command}: {error.message.rstrip()}{tag}", file=sys.stderr)
        return 1
    except OSError as error:  # the terminal or a pipe went away, a file the front end itself opens
        print(f"lumora {args.command}: {error}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print(file=sys.stderr)
        return 130

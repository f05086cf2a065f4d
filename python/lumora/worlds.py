"""What the command line does with worlds through tarnview: summarise one, convert one, view one."""

import contextlib
import os
import warnings

import numpy as np

from .errors import HostError, HostWarning
from .modules import load_module


def _has_display():
    return bool(os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"))


def with_resources(settings):
    """Initialize's settings with the project's resources/ folder (the navigation panel's file) as
    the resource folder unless they name one."""
    from . import _lumora

    settings = dict(settings or {})
    settings.setdefault("resource_dir", os.path.join(_lumora.source_dir, "resources", ""))
    return settings


@contextlib.contextmanager
def tarnview_session(settings=None, *, need_display=False):
    """tarnview, initialised for the length of the block and cleaned up after it.

    Without a display the windowing toolkit cannot start: unless windows are needed the session then
    goes on uninitialised (every command that needs no window still works; the scene library's own
    diagnostics then go to stderr instead of becoming host warnings).
    """
    tv = load_module("tarnview")
    initialized = False
    if need_display or _has_display():
        try:
            tv("Initialize", with_resources(settings))
            initialized = True
        except HostError as error:
            if need_display or error.identifier != "VR:cantinitialize":
                raise
    try:
        yield tv
    finally:
        if initialized:
            tv("Cleanup")


@contextlib.contextmanager
def collected_warnings():
    """Host warnings raised inside the block, as a list of (identifier, message); others pass."""
    found = []
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always", HostWarning)
        yield found
    for w in caught:
        if isinstance(w.message, HostWarning):
            found.append((w.message.identifier, w.message.message))
        else:
            warnings.warn_explicit(w.message, w.category, w.filename, w.lineno)


@contextlib.contextmanager
def opened_world(tv, path):
    """A world loaded from path and opened; closed and removed afterwards.

    The scene library reads plain and gzipped files itself, within its limits (a damaged, truncated or
    oversized compressed file is a clean "VR:vrmlfileerror" naming the file); nothing is unpacked to disk.
    """
    path = os.path.abspath(path)
    if not os.path.isfile(path):
        raise HostError("VR:vrmlfileerror", f"Error reading VRML file: {path} does not exist.")
    world = tv("LMT3LoadScene", path)
    opened = False
    try:
        tv("LMT3SceneOpen", world)
        opened = True
        yield world
    finally:
        with contextlib.suppress(HostError):
            if opened:
                tv("LMT3SceneClose", world)
            tv("LMT3RemoveScene", world)


def world_info(path):
    """A summary of a world: its named nodes with their types, viewpoints, routes and the warnings
    loading it gave."""
    from . import vrml_text

    with collected_warnings() as found, tarnview_session({"isdeployed": True}) as tv:
        with opened_world(tv, path) as world:
            names = tv("ListSceneNodes", world) or []
            nodes = [(name, tv("LMT3NodeType", world, name)) for name in names]
            text = tv("GetSceneProperty", world, "VRML")
    return {
        "world": os.path.abspath(path),
        "nodes": [{"name": n, "type": t} for n, t in nodes],
        "viewpoints": [{"name": n, "description": d} for n, d in vrml_text.viewpoints(text)],
        "routes": [{"from": f"{a}.{b}", "to": f"{c}.{d}"} for a, b, c, d in vrml_text.routes(text)],
        "warnings": [{"identifier": i, "message": m} for i, m in found],
    }


def convert_world(source, target):
    """Loads source (plain or gzipped VRML97) and writes it as clean VRML97 to target. Returns the
    warnings loading and writing gave."""
    with collected_warnings() as found, tarnview_session({"isdeployed": True}) as tv:
        with opened_world(tv, source) as world:
            tv("SaveScene", world, os.path.abspath(target))
    return found


def view_world(path, position=(100, 100, 800, 600), compact=False, http_port=None, vr_port=None, capture=None):
    """Opens a viewer window on the world and serves it on the HTTP and VR protocol ports until the last
    window closes; prints the address of the world's page. Without a display the window opens on a
    private Xvfb instead: its picture is saved as a PNG file (capture, by default
    <world>_view.png in the current folder), the path is printed and the viewer ends."""
    from . import pause
    from .serving import main_page_directory, serve

    if not os.path.isfile(path):
        raise HostError("VR:vrmlfileerror", f"Error reading VRML file: {os.path.abspath(path)} does not exist.")
    if not _has_display():
        return _view_without_display(path, position, compact, capture)
    preferences = {}
    if http_port is not None:
        preferences["HttpPort"] = float(http_port)
    if vr_port is not None:
        preferences["VrPort"] = float(vr_port)
    settings = {"preferences": preferences, "mainpage_dir": main_page_directory()}
    with tarnview_session(settings, need_display=True) as tv:
        with opened_world(tv, path) as world:
            figure = tv("LMT3ViewScene", world, np.asarray(position, dtype=float), 1.0 if compact else 0.0)
            print(f"Viewing {os.path.abspath(path)} in figure {figure:g}; close the window or press Ctrl+C to "
                  "stop.", flush=True)
            url = serve(world, http_port=http_port if http_port is not None else 8123, tv=tv, quiet=True)
            print(f"World page: {url}", flush=True)
            while np.size(tv("GetAllFigures")) != 0:
                pause(0.05)


def _view_without_display(path, position, compact, capture):
    from . import pause
    from .recording import save_image
    from .virtual_display import virtual_display

    target = os.path.abspath(capture or os.path.basename(path).split(".", 1)[0] + "_view.png")
    with virtual_display(), tarnview_session({"isdeployed": True}, need_display=True) as tv:
        with opened_world(tv, path) as world:
            figure = tv("LMT3ViewScene", world, np.asarray(position, dtype=float), 1.0 if compact else 0.0)
            pause(0.5)  # the window is mapped and drawn while events run
            image = tv("CaptureFigure", figure)
            tv("LMT3RemoveView", figure)
    try:
        save_image(image, target, "png")
    except OSError as error:
        raise HostError("lumora:capture", f"Cannot write the picture to {target}: {error.strerror}.") from None
    print(f"No display: viewed {os.path.abspath(path)} on a virtual screen; its picture is in {target}", flush=True)
    return target

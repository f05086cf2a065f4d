"""Showing a world to remote viewers: the address of its page on tarnview's HTTP server."""

import os
import socket

from . import _lumora
from .modules import load_module


def main_page_directory():
    """The main page and default world page template that the build puts beside the modules."""
    return os.path.join(os.path.dirname(os.path.abspath(_lumora.default_module_dir)), "resources", "mainpage")


def world_page_url(world, *, http_port=8123, host=None):
    """The address of the world's page on the HTTP server (host: this machine's name by default)."""
    return f"http://{host or socket.gethostname()}:{int(http_port)}/worlds/{int(world)}/index.html"


def serve(world, *, http_port=8123, host=None, tv=None, quiet=False):
    """Lets browsers and VR protocol clients on other machines see an open world, and prints and
    returns the address of its page.

    tarnview must have been initialised (its servers start with ``Initialize``); http_port is the
    HttpPort preference given there (default 8123). Viewers on this machine see every open world;
    this switches the world's RemoteView property on so that other machines do too. The servers
    answer while the host pumps events (``lumora.pause``, or the interactive prompt).
    """
    tv = tv if tv is not None else load_module("tarnview")
    tv("SetSceneProperty", world, "RemoteView", "on")
    url = world_page_url(world, http_port=http_port, host=host)
    if not quiet:
        print(url, flush=True)
    return url

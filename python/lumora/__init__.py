"""Lumora's host front end: load modules and call them with Python and NumPy values.

    >>> import lumora
    >>> tv = lumora.load_module("tarnview")
    >>> w = tv("LMT3LoadScene", "python/tests/worlds/lamp_room.wrl")

Values convert both ways (float/int -> 1x1 double, str -> char row, list -> cell, dict -> struct,
NumPy arrays keep class and shape); host errors raise ``lumora.HostError``, host warnings are
``lumora.HostWarning`` warnings, module prints go to ``sys.stdout``. Module timers and windows run
while ``lumora.pump()``/``lumora.pause()`` run, and at an interactive prompt. See docs/python.md.
"""

import atexit as _atexit
import sys as _sys

from . import _lumora
from . import conversions as _conversions
from . import errors as _errors
from .errors import HostError, HostWarning
from .host_functions import (host_function, lumgcbf, lumorahelp, run_text, toolkit, toolkit_function,
                             unregister_host_function)
from .host_functions import install_defaults as _install_defaults
from .deployment import isdeployed
from .modules import load_module, loaded_module, module_dirs, unload_module
from .modules import unload_all as _unload_all
from .serving import serve
from . import blocks
from .model import Model
from .sparse_matrix import sparse
from .spacemouse import SpaceMouse

__all__ = [
    "HostError", "HostWarning", "sparse", "load_module", "unload_module", "loaded_module", "module_dirs",
    "host_function", "unregister_host_function", "toolkit_function", "toolkit", "run_text", "lumgcbf",
    "lumorahelp", "isdeployed", "call_later", "pump", "pause", "set_input_hook", "serve", "Module", "Model", "blocks",
    "SpaceMouse",
]

Module = _lumora.Module


def pump():
    """Runs the pending host events once (module timers such as the 20 ms background pass, windows).
    Returns how many rounds dispatched something."""
    return _lumora.pump()


def pause(seconds):
    """Keeps running host events for ``seconds`` (``float('inf')``: until Ctrl+C). Ctrl+C ends the
    pause with KeyboardInterrupt once the event being handled is done."""
    _lumora.pause(float(seconds))


def call_later(seconds, fn):
    """Calls ``fn()`` once, while the host pumps events, ``seconds`` from now (a one-shot timer on the
    host thread; an exception of fn is printed to stderr)."""
    _lumora.call_later(float(seconds), fn)


def set_input_hook(enabled=True):
    """Pumps host events while an interactive prompt (or input()) waits for a line. On by default in
    interactive sessions. Returns whether the hook is installed; False when another toolkit's hook
    is in place."""
    if enabled:
        return _lumora.install_input_hook()
    _lumora.uninstall_input_hook()
    return False


def _interactive():
    return bool(getattr(_sys, "ps1", None) or _sys.flags.interactive)


def _shutdown():
    # Modules unload while Python still runs, so their exit handlers may print, warn and call back.
    try:
        _unload_all()
    finally:
        _lumora.shutdown()


_lumora._bind(_errors, _conversions)
_install_defaults()
if _interactive():
    set_input_hook(True)
_atexit.register(_shutdown)

"""Running inside a deployed application: the Python half of the deployment runtime.

TALMENv1's runtime calls ``activate`` once the component's files have been verified, ``run_main``
with the command-line arguments, ``wait_for_figures`` while the application's figures are open and
``deactivate`` at the end. Application code only asks ``lumora.isdeployed()``.
"""

import importlib
import io
import sys
import traceback
import warnings

from .errors import HostError, HostWarning

_state = {"active": False, "off": frozenset(), "showwarning": None}


class ComponentError(Exception):
    """A fault of the component itself (no ``main``, bad warning state): reported without a traceback."""


def isdeployed():
    """True inside an application started by TALMENv1: tarnview then starts no servers and its figures
    are of the Deployed kind."""
    return _state["active"]


class _PrintStream(io.TextIOBase):
    """sys.stdout of a deployed application: every write goes through the launcher's print output."""

    def __init__(self, write):
        super().__init__()
        self._write = write

    def writable(self):
        return True

    def write(self, text):
        if not isinstance(text, str):
            raise TypeError(f"write() argument must be str, not {type(text).__name__}")
        if text:
            self._write(text)
        return len(text)


def _parse_warning_states(states):
    off = set()
    for state in states:
        mode, _, identifier = str(state).partition(":")
        if mode not in ("on", "off") or not identifier:
            raise ComponentError(f"the warning state {state!r} is not 'on:IDENTIFIER' or 'off:IDENTIFIER'")
        if mode == "off":
            off.add(identifier)
        else:
            off.discard(identifier)
    return frozenset(off)


def activate(warning_states):
    """Switches lumora into deployed mode and routes the application's prints through the launcher."""
    import _qclrt

    off = _parse_warning_states(warning_states)
    shown = warnings.showwarning

    def showwarning(message, category, filename, lineno, file=None, line=None):
        # Warning states name host identifiers; Python's own filters only see the text.
        if isinstance(message, HostWarning) and message.identifier in off:
            return
        shown(message, category, filename, lineno, file, line)

    _state.update(active=True, off=off, showwarning=shown)
    warnings.showwarning = showwarning
    sys.stdout = _PrintStream(_qclrt.print_output)


def deactivate():
    """Leaves deployed mode (the runtime is about to shut down)."""
    if _state["showwarning"] is not None:
        warnings.showwarning = _state["showwarning"]
    try:
        sys.stdout.flush()
    finally:
        sys.stdout = sys.__stdout__
        _state.update(active=False, off=frozenset(), showwarning=None)


def _report(text):
    import _qclrt

    _qclrt.error_output(text)


def run_main(entry, function, argv):
    """Imports the entry module and calls ``function(*argv[1:])``; 0 when it returns, otherwise a non-zero
    status with the error reported through the launcher's error output."""
    sys.argv = list(argv) or [""]
    try:
        module = importlib.import_module(entry)
        main = getattr(module, function, None)
        if not callable(main):
            raise ComponentError(f"the application module '{entry}' has no function '{function}'")
        main(*sys.argv[1:])
        return 0
    except SystemExit as stop:
        if stop.code is None:
            return 0
        if isinstance(stop.code, int):
            return stop.code
        _report(str(stop.code))
        return 1
    except ComponentError as error:
        _report(f"TALMENv1: {error}")
        return 1
    except BaseException as error:  # the application's own failure, shown as Python shows it
        _report("".join(traceback.format_exception(error)))
        return 1
    finally:
        try:
            sys.stdout.flush()
        except Exception:
            pass


def _open_figures(tv):
    try:
        figures = tv("GetAllFigures")
    except HostError:  # tarnview not initialised or already cleaned up: nothing is open
        return 0
    if figures is None:
        return 0
    import numpy

    return int(numpy.size(figures))


def wait_for_figures(interval=0.02):
    """Keeps host events running until no figure of the loaded tarnview is open."""
    from . import pause
    from .modules import loaded_module

    while True:
        tv = loaded_module("tarnview")
        if tv is None or _open_figures(tv) == 0:
            return
        pause(interval)

"""``python3 -m lumora shell``: an interactive session with tarnview loaded and initialised."""

import code
import sys
import types

import numpy as np

from .errors import HostError
from .worlds import with_resources


BANNER = """Lumora shell: tarnview is loaded as `tv` and initialised{note}.
  w = tv("LMT3LoadScene", "examples/worlds/...wrl"); tv("LMT3SceneOpen", w)
Host events run while the prompt waits; lumora.pause(seconds) keeps them running in scripts.
Ctrl+D ends the session (tarnview is cleaned up)."""


def run_shell(settings=None):
    """Runs the session; settings is tarnview's Initialize settings structure (default: empty)."""
    import lumora

    try:
        import readline  # noqa: F401  (line editing and history at the prompt)
    except ImportError:
        pass
    # Host texts (figure callbacks) run in __main__: make the session's namespace that module.
    main = types.ModuleType("__main__")
    sys.modules["__main__"] = main
    tv = lumora.load_module("tarnview")
    note = ""
    initialized = False
    try:
        tv("Initialize", with_resources(settings))
        initialized = True
    except HostError as error:
        note = f" (not initialised: {error.message.rstrip()})"
    main.__dict__.update({"lumora": lumora, "tv": tv, "np": np, "__builtins__": __builtins__})
    lumora.set_input_hook(True)
    try:
        code.interact(banner=BANNER.format(note=note), local=main.__dict__, exitmsg="")
    finally:
        if initialized:
            try:
                tv("Cleanup")
            except HostError as error:
                print(f"lumora shell: Cleanup failed: {error.message.rstrip()}", file=sys.stderr)
    return 0

"""Loading modules: ``load_module``, ``unload_module`` and the search for module files."""

import os
import sys

from . import _lumora
from . import deployment
from .errors import HostError

MODULE_SUFFIX = ".qlx"

# path of the module file -> its loaded Module; one load per file, as the host keeps it.
_loaded = {}


def module_dirs():
    """Where modules are looked for by name: $LUMORA_MODULE_DIR (a path list), else the build's."""
    configured = os.environ.get("LUMORA_MODULE_DIR")
    if configured:
        return [d for d in configured.split(os.pathsep) if d]
    return [_lumora.default_module_dir]


def find_module(name_or_path):
    """The file a module name or path refers to; HostError "QLX:loadfailed" when there is none."""
    text = os.fspath(name_or_path)
    if os.sep in text or text.endswith(MODULE_SUFFIX):
        candidates = [text] if text.endswith(MODULE_SUFFIX) else [text, text + MODULE_SUFFIX]
        for candidate in candidates:
            if os.path.isfile(candidate):
                return os.path.realpath(candidate)
        raise HostError("QLX:loadfailed", f"Module file '{text}' does not exist.")
    dirs = module_dirs()
    for directory in dirs:
        candidate = os.path.join(directory, text + MODULE_SUFFIX)
        if os.path.isfile(candidate):
            return os.path.realpath(candidate)
    raise HostError("QLX:loadfailed", f"Module '{text}' was not found in {os.pathsep.join(dirs)}.")


def load_module(name_or_path):
    """The module of that name (``build/modules/<name>.qlx``) or file, loaded on first use.

    The result is callable: ``m(*args)`` asks for one result and returns it (None when the command
    gives none); ``m.call(nlhs, *args)`` returns a tuple of ``nlhs`` results. Loading the same file
    again gives the same module.
    """
    path = find_module(name_or_path)
    module = _loaded.get(path)
    if module is None or not module.loaded:
        module = _DeployedModule(path) if deployment.isdeployed() else _lumora.Module(path)
        _loaded[path] = module
    return module


def _deployed_arguments(args):
    """A deployed application's Initialize always says isdeployed: no servers, Deployed figures."""
    if not args or not isinstance(args[0], str) or not args[0] or not "initialize".startswith(args[0].lower()):
        return args
    settings = args[1] if len(args) > 1 else {}
    if not isinstance(settings, dict):
        return args  # tarnview reports the bad settings itself
    return (args[0], {**settings, "isdeployed": True}, *args[2:])


class _DeployedModule(_lumora.Module):
    """A module loaded inside a deployed application (see lumora.deployment)."""

    def __call__(self, *args):
        return super().__call__(*_deployed_arguments(args))

    def call(self, nlhs, *args):
        return super().call(nlhs, *_deployed_arguments(args))


def unload_module(module_or_name):
    """Unloads a module (its exit handlers run); the module object then refuses calls."""
    if isinstance(module_or_name, _lumora.Module):
        module = module_or_name
    else:
        module = _loaded.get(find_module(module_or_name))
        if module is None:
            return
    _loaded.pop(module.path, None)
    module.unload()


def loaded_module(name):
    """The loaded module whose file is <name>.qlx, or None (nothing is loaded by asking)."""
    for path, module in _loaded.items():
        if os.path.basename(path) == name + MODULE_SUFFIX and module.loaded:
            return module
    return None


def unload_all():
    """Unloads every module, the last loaded first (at interpreter exit)."""
    for path in reversed(list(_loaded)):
        module = _loaded.pop(path)
        try:
            module.unload()
        except Exception as error:  # an exit handler failed: the others still run
            print(f"lumora: unloading {path} failed: {error}", file=sys.stderr)

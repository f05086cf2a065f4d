"""Host functions: Python callables that modules call by name ("evalin", "eval", "errordlg", ...), and
the toolkit names that host texts (figure callbacks, help requests) use when they run as Python."""

import collections
import inspect
import os
import re
import sys
import traceback
import webbrowser

from . import _lumora
from .errors import HostError
from .modules import loaded_module

# Names that texts run by "evalin"/"eval" see besides __main__'s own (which win): lumgcbf, lumorahelp,
# errordlg, and the toolkit functions later parts register (recording, capture callbacks).
toolkit = {}


def host_function(name, fn=None):
    """Registers ``fn`` as the host function ``name`` that modules call through the host.

    ``fn`` receives the module's arguments as Python values; if it has a parameter ``nout`` it also
    gets the number of results asked for. It returns the result (None is an empty array), or a
    sequence of results when several are asked for. Raising ``lumora.HostError`` gives the module
    that host error; any other exception becomes the host error "Python:<ExceptionName>".
    Usable as a decorator: ``@lumora.host_function("lumfunc")``.
    """
    def register(fn):
        _lumora.register_host_function(name, fn, _wants_nout(fn))
        return fn
    return register if fn is None else register(fn)


def unregister_host_function(name):
    """Removes a host function; a module calling it then gets "QLX:undefinedfunction"."""
    _lumora.unregister_host_function(name)


def toolkit_function(fn=None, *, name=None):
    """Makes ``fn`` available under ``name`` (default: its own) to host texts run as Python."""
    def register(fn):
        toolkit[name or fn.__name__] = fn
        return fn
    return register if fn is None else register(fn)


def _wants_nout(fn):
    try:
        parameter = inspect.signature(fn).parameters.get("nout")
    except (TypeError, ValueError):
        return False
    return parameter is not None and parameter.kind in (parameter.POSITIONAL_OR_KEYWORD, parameter.KEYWORD_ONLY)


def run_text(text, nout=0):
    """Runs host text as Python in __main__, with the toolkit names visible; with nout >= 1 the text is
    an expression and its value is returned."""
    if not isinstance(text, str):
        raise HostError("lumora:evaltext", "The text to run must be a string.")
    main = sys.modules["__main__"].__dict__
    # Lookups go to __main__ first, then to the toolkit; assignments land in __main__.
    names = collections.ChainMap(main, toolkit)
    try:
        if nout >= 1:
            return eval(compile(text, "<host text>", "eval"), main, names)
        exec(compile(text, "<host text>", "exec"), main, names)
        return None
    except Exception:
        # Callbacks usually run with the host's trap flag set, where the error goes no further: say
        # what went wrong here, where the user sees it.
        print(f"Error in host text {text!r}:", file=sys.stderr)
        traceback.print_exc(file=sys.stderr)
        raise


def evalin(workspace, text, *, nout=0):
    """Host function "evalin": runs text in the base workspace, which is __main__."""
    if workspace not in ("base", "caller"):
        raise HostError("lumora:evalin", f"Unknown workspace '{workspace}'.")
    return run_text(text, nout)


def eval_text(text, *, nout=0):
    """Host function "eval"."""
    return run_text(text, nout)


def errordlg(message="", title="Error", *modes, nout=0):
    """Host function "errordlg": writes the title and message to stderr and returns at once."""
    if isinstance(message, (list, tuple)):
        message = "\n".join(str(line) for line in message)
    print(f"{title}: {str(message).rstrip()}", file=sys.stderr, flush=True)
    return 0.0 if nout else None


def tarnview_init():
    """Host function "tarnview_init": the start-up description blockshim loads tarnview with. The
    library folder is the build's lib/ ($LUMORA_LIB_DIR when set); tarnview is found as
    load_module finds it."""
    from .modules import find_module
    lib_dir = os.environ.get("LUMORA_LIB_DIR") or os.path.join(_lumora.build_dir, "lib")
    return {"vistane_dir": lib_dir, "tarnview_path": find_module("tarnview")}


_TOPIC = re.compile(r"^[A-Za-z0-9_][A-Za-z0-9_.-]*$")


def docs_dir():
    """Where the help pages are: $LUMORA_DOCS_DIR, else the project's docs/."""
    return os.environ.get("LUMORA_DOCS_DIR") or os.path.join(_lumora.source_dir, "docs")


def help_page(topic):
    """The file of a help topic's page, or None."""
    if not isinstance(topic, str) or not _TOPIC.match(topic) or ".." in topic:
        return None
    for name in (topic + ".md", topic + ".html", topic):
        page = os.path.join(docs_dir(), name)
        if os.path.isfile(page):
            return page
    return None


def _open_in_browser(page):
    if os.environ.get("LUMORA_NO_BROWSER"):
        return False
    if not (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")):
        return False
    try:
        webbrowser.get()
    except webbrowser.Error:
        return False
    return bool(webbrowser.open("file://" + os.path.abspath(page)))


def lumorahelp(topic="", *, nout=0):
    """Host function and toolkit name "lumorahelp": opens the topic's page in a browser when there is
    one, else prints where the page is."""
    page = help_page(topic)
    if page is None:
        print(f"No help page for '{topic}'. The documentation is in {docs_dir()}.")
    elif not _open_in_browser(page):
        print(f"Help for '{topic}': {page}")
    return page if nout else None


class CallbackFigure:
    """``lumgcbf``: the figure whose callback is running (tarnview's GetCallbackFigure), 0 when none.

    Callback texts pass it along unevaluated (``lumrecordcallback(lumgcbf, 'Start')``): it converts to
    the figure number wherever a number is wanted, and calling it gives the number too.
    """

    def __call__(self):
        tarnview = loaded_module("tarnview")
        return 0.0 if tarnview is None else float(tarnview("GetCallbackFigure"))

    def __lumora_value__(self):
        return self()

    def __float__(self):
        return self()

    def __int__(self):
        return int(self())

    def __index__(self):
        return int(self())

    def __eq__(self, other):
        try:
            return self() == other
        except HostError:
            return NotImplemented

    __hash__ = None

    def __repr__(self):
        return f"lumgcbf (now {self():g})"


lumgcbf = CallbackFigure()


def install_defaults():
    """Registers the front end's own host functions and toolkit names."""
    host_function("evalin", evalin)
    host_function("eval", eval_text)
    host_function("errordlg", errordlg)
    host_function("tarnview_init", tarnview_init)
    host_function("lumorahelp", lumorahelp)
    host_function("lumgcbf", lambda: lumgcbf())
    toolkit_function(lumgcbf, name="lumgcbf")
    toolkit_function(lumorahelp)
    toolkit_function(errordlg)
    from .recording import lumcapturecallback, lumrecordcallback
    toolkit_function(lumrecordcallback)
    toolkit_function(lumcapturecallback)

"""Host errors, warnings and prints as Python sees them; the host stays usable after every error."""

import contextlib
import io
import warnings

import pytest

import lumora
from lumora import _lumora


@pytest.mark.parametrize("command, identifier, message", [
    (("error", "VR:invalidworld", "Invalid world."), "VR:invalidworld", "Invalid world."),
    (("error", "VR:invalidinarg", "Invalid number of arguments (2 required).\n"), "VR:invalidinarg",
     "Invalid number of arguments (2 required).\n"),
    (("error", "rivezaza:bandsolve:notsquare", "Matrix 'A' must be square."), "rivezaza:bandsolve:notsquare",
     "Matrix 'A' must be square."),
    (("errortext", "No identifier here."), "", "No identifier here."),
    (("error", "x:y", "caf\u00e9 \u263a"), "x:y", "caf\u00e9 \u263a"),
    (("undefined-command",), "lumtest:unknown", "Unknown command 'undefined-command'."),
])
def test_host_errors_carry_identifier_and_message(lumtest, command, identifier, message, no_leaks):
    with pytest.raises(lumora.HostError) as caught:
        lumtest(*command)
    error = caught.value
    assert (error.identifier, error.message) == (identifier, message)
    assert str(error) == message
    assert repr(error) == f"HostError({identifier!r}, {message!r})"


def test_an_error_releases_the_call_and_the_host_goes_on(lumtest):
    before = _lumora.live_array_count()
    for _ in range(3):
        with pytest.raises(lumora.HostError):
            lumtest.call(2, "error", "lum:fail", "failed")
    assert _lumora.live_array_count() == before
    assert _lumora.live_block_count() == 0
    assert lumtest.call(2, "echo", "still", "working") == ("still", "working")


def test_errors_are_exceptions_python_code_can_raise_too():
    error = lumora.HostError("my:own", "Mine.")
    assert isinstance(error, Exception)
    assert type(error).__module__ == "lumora" and type(error).__name__ == "HostError"


def test_call_returns_the_results_asked_for(lumtest):
    assert lumtest.call(0, "echo", 1, 2) == ()
    assert lumtest.call(3, "echo", 1, "b") == (1.0, "b", None)
    with pytest.raises(ValueError):
        lumtest.call(-1, "echo", 1)


def test_a_command_giving_no_result_is_asked_again_for_none_and_runs_once(lumtest):
    runs = lumtest("noresultcount")
    assert lumtest("noresult") is None
    assert lumtest("noresultcount") == runs + 1
    with pytest.raises(lumora.HostError, match="Too many output arguments"):
        lumtest.call(1, "noresult")
    assert lumtest("noresultcount") == runs + 1


def test_a_command_that_refused_a_result_is_asked_for_none_straight_away_next_time(lumtest_copies):
    m = lumora.load_module(lumtest_copies("lumcopy"))
    for _ in range(3):
        assert m("noresult") is None
    assert (m("noresultcount"), m("noresultrefusals")) == (3, 1)  # ran each time, refused only the first
    assert m("scalar") == 1.0 and m("echo", "kept") == "kept"  # commands with a result still give it
    with pytest.raises(lumora.HostError, match="Too many output arguments"):
        m.call(1, "noresult")  # call() asks for exactly what it is told
    assert (m("noresultcount"), m("noresultrefusals")) == (3, 2)
    # The memory belongs to the module: another module learns for itself.
    other = lumora.load_module(lumtest_copies("lumcopy2"))
    assert other("noresult") is None and other("noresult") is None
    assert (other("noresultcount"), other("noresultrefusals")) == (2, 1)


def test_warnings_are_host_warnings_with_identifier_and_the_command_goes_on(lumtest):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        assert lumtest("warn", "VR:enginewarn", "Unknown field 'foo'.") == "after"
    assert len(caught) == 1
    w = caught[0]
    assert w.category is lumora.HostWarning
    assert (w.message.identifier, w.message.message, str(w.message)) == ("VR:enginewarn", "Unknown field 'foo'.",
                                                                           "Unknown field 'foo'.")
    assert w.filename == __file__  # points at the line that called the module


def test_a_warning_turned_error_is_raised_after_the_command_completed(lumtest, no_leaks):
    runs = lumtest("noresultcount")
    with warnings.catch_warnings():
        warnings.simplefilter("error", lumora.HostWarning)
        with pytest.raises(lumora.HostWarning) as caught:
            lumtest("warn", "VR:httperr", "Could not start.")
    assert caught.value.identifier == "VR:httperr"
    assert lumtest("noresultcount") == runs  # nothing else ran twice
    assert lumtest("scalar") == 1.0


def test_prints_go_to_sys_stdout_as_it_is(lumtest, capsys):
    lumtest("print", "first line\n")
    buffer = io.StringIO()
    with contextlib.redirect_stdout(buffer):
        lumtest("print", "redirected \u00e9\n")
    lumtest("print", "last")
    assert capsys.readouterr().out == "first line\nlast"
    assert buffer.getvalue() == "redirected \u00e9\n"


def test_a_print_that_fails_is_raised_after_the_call(lumtest, no_leaks):
    class Broken:
        def write(self, text):
            raise OSError("stdout is gone")

    with contextlib.redirect_stdout(Broken()):
        with pytest.raises(OSError, match="stdout is gone"):
            lumtest("print", "lost")
    assert lumtest("scalar") == 1.0

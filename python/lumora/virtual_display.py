"""A private X server (Xvfb) for windows when the machine has no display."""

import contextlib
import os
import select
import shutil
import subprocess

from .errors import HostError


@contextlib.contextmanager
def virtual_display(size=(1280, 1024), timeout=20.0):
    """Starts Xvfb on a free display number, points DISPLAY at it for the length of the block, and
    stops it afterwards. HostError "lumora:nodisplay" when Xvfb is missing or does not come up."""
    program = shutil.which("Xvfb")
    if program is None:
        raise HostError("lumora:nodisplay", "There is no display and Xvfb is not installed (tools/setup.sh "
                                            "installs it).")
    read_end, write_end = os.pipe()
    try:
        # Xvfb picks a free display number itself and writes it to the descriptor once it listens.
        server = subprocess.Popen([program, "-displayfd", str(write_end), "-screen", "0", f"{size[0]}x{size[1]}x24",
                                   "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    finally:
        os.close(write_end)
    try:
        ready, _, _ = select.select([read_end], [], [], timeout)
        number = os.read(read_end, 64).decode().strip() if ready else ""
        if not number.isdigit():
            raise HostError("lumora:nodisplay", "There is no display and Xvfb did not start.")
        previous = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = f":{number}"
        try:
            yield os.environ["DISPLAY"]
        finally:
            if previous is None:
                os.environ.pop("DISPLAY", None)
            else:
                os.environ["DISPLAY"] = previous
    finally:
        os.close(read_end)
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()

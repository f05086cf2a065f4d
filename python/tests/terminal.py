"""A program on a pseudo-terminal, driven like a user at a keyboard (for interactive sessions)."""

import os
import pty
import select
import signal
import time


class Terminal:
    """Runs argv on a new pseudo-terminal; expect() reads its output, type() sends keys."""

    def __init__(self, argv, cwd=None, env=None):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                if cwd:
                    os.chdir(cwd)
                if env is not None:
                    os.environ.clear()
                    os.environ.update(env)
                os.environ["PYTHONSTARTUP"] = ""
                os.execv(argv[0], argv)
            finally:
                os._exit(127)
        self.pending = b""

    def expect(self, marker, timeout=15.0):
        """Everything up to and including marker; what came after it stays for the next expect."""
        deadline = time.monotonic() + timeout
        while marker not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"{marker!r} did not appear; got {self.pending!r}")
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    chunk = os.read(self.fd, 4096)
                except OSError:
                    chunk = b""
                if not chunk:
                    raise AssertionError(f"the session ended before {marker!r}; got {self.pending!r}")
                self.pending += chunk
        end = self.pending.index(marker) + len(marker)
        seen, self.pending = self.pending[:end], self.pending[end:]
        return seen

    def type(self, text):
        os.write(self.fd, text.encode())

    def close(self):
        """Ends the session with Ctrl+D (killing it if it does not end); returns its exit status."""
        os.write(self.fd, b"\x04")
        deadline = time.monotonic() + 10
        status = None
        while time.monotonic() < deadline:
            done, status = os.waitpid(self.pid, os.WNOHANG)
            if done:
                break
            time.sleep(0.05)
        else:
            os.kill(self.pid, signal.SIGKILL)
            _, status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        return status

"""``lumora.Model``: a block diagram run by the host's fixed-step block engine."""

import sys
import time

from . import _lumora
from .blocks import Block


def _endpoint(value, what):
    """(block, port) from a block or a (block, port) pair."""
    if isinstance(value, Block):
        return value, 0
    if isinstance(value, tuple) and len(value) == 2 and isinstance(value[0], Block):
        return value[0], int(value[1])
    raise TypeError(f"{what} must be a block or a (block, port) pair.")


class _ProgressLine:
    """Shows how far a run is on stderr, once the run has taken more than a second."""

    def __init__(self, name, stop, stream=None):
        self.name, self.stop, self.stream = name, stop, stream or sys.stderr
        self.started = time.monotonic()
        self.shown = False

    def __call__(self, done, total):
        if not self.shown and time.monotonic() - self.started < 1.0:
            return
        self.shown = True
        self.stream.write(f"\r{self.name}: {100 * done // total:3d}% (t = {self.stop * done / total:.6g} of "
                          f"{self.stop:g})")
        if done == total:
            self.stream.write("\n")
        self.stream.flush()


class Model:
    """Blocks joined by signals, run with a fixed step from 0 to ``stop``."""

    def __init__(self, step=0.01, stop=10.0, name="model"):
        self.step, self.stop, self.name = float(step), float(stop), name
        self.blocks = []
        self.connections = []

    def add(self, block):
        if not isinstance(block, Block):
            raise TypeError("Model.add takes a lumora.blocks block.")
        if block.model is not None and block.model is not self:
            raise ValueError("The block belongs to another model.")
        if block.name is None:
            taken = {b.name for b in self.blocks}
            n = 1
            while f"{block.kind}{n}" in taken:
                n += 1
            block.name = f"{block.kind}{n}"
        block.model = self
        self.blocks.append(block)
        return block

    def connect(self, source, target):
        """Joins output port ``source`` to input port ``target``: each a block (port 0) or a
        (block, port) pair."""
        src, out = _endpoint(source, "The source")
        dst, inp = _endpoint(target, "The target")
        for b in (src, dst):
            if b.model is not self:
                raise ValueError(f"Block '{b.name}' is not in this model.")
        self.connections.append((src, out, dst, inp))

    def run(self, progress=None):
        """Runs the model; afterwards scopes hold what they recorded. ``progress``: None shows a
        progress line on stderr for runs longer than a second, False shows nothing, a callable is
        called as progress(done_steps, total_steps)."""
        engine = _lumora.BlockModel(self.name, self.step, self.stop)
        for block in self.blocks:
            block._index = block._add_to(engine)
        for src, out, dst, inp in self.connections:
            engine.connect(src._index, out, dst._index, inp)
        if progress is None:
            progress = _ProgressLine(self.name, self.stop)
        elif progress is False:
            progress = None
        try:
            engine.run(progress)
        finally:
            for block in self.blocks:
                try:
                    block._collect(engine)
                except Exception:  # a block the run never reached has nothing to collect
                    pass
        return self

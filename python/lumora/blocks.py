"""Blocks for ``lumora.Model``: sources, a recording scope, any block module and the scene link.

    >>> m = lumora.Model(step=0.02, stop=10)
    >>> src = m.add(lumora.blocks.Function(lambda t: [0, math.sin(t), 0]))
    >>> link = m.add(lumora.blocks.SceneLink(world, inputs=[("Ball", "translation")]))
    >>> m.connect(src, link)
    >>> m.run()

Each block is a description; ``Model.run`` builds the host's block engine from them afresh, so a
model can be run again after it was changed. See docs/blocks.md.
"""

import os

import numpy as np

from .errors import HostError

INHERITED = -1.0

# NumPy element types to the port data types of the block protocol (and back).
_DTYPE_OF_CLASS = {
    "double": np.float64, "single": np.float32, "int8": np.int8, "uint8": np.uint8, "int16": np.int16,
    "uint16": np.uint16, "int32": np.int32, "uint32": np.uint32, "logical": np.bool_,
}


class Block:
    """What every block has: a name (unique in its model; made up when not given)."""

    kind = "block"

    def __init__(self, name=None):
        self.name = name
        self.model = None
        self._index = None
        self.info = None  # widths, data types and sample time after a run

    def _add_to(self, engine):
        raise NotImplementedError

    def _collect(self, engine):
        self.info = engine.block_info(self._index)


class Constant(Block):
    """A constant vector."""

    kind = "constant"

    def __init__(self, values, name=None):
        super().__init__(name)
        self.values = [float(v) for v in np.atleast_1d(np.asarray(values, dtype=float)).ravel()]

    def _add_to(self, engine):
        return engine.add_constant(self.name, self.values)


class Function(Block):
    """A function of time: ``fn(t)`` returns the output vector at each of the block's hits. The
    width is what ``fn(0.0)`` returns unless given."""

    kind = "function"

    def __init__(self, fn, width=None, sample_time=INHERITED, name=None):
        super().__init__(name)
        self.fn = fn
        self.width = width
        self.sample_time = float(sample_time)

    def _add_to(self, engine):
        width = self.width if self.width is not None else np.atleast_1d(np.asarray(self.fn(0.0), dtype=float)).size
        fn = self.fn
        return engine.add_function(self.name, int(width), lambda t: np.atleast_1d(np.asarray(fn(t), dtype=float)),
                                   self.sample_time)


class FromTable(Block):
    """Rows of values at given times, linearly interpolated and held at both ends. ``table`` is a
    NumPy array whose first column is the time (or give ``times`` and ``values`` apart)."""

    kind = "table"

    def __init__(self, table=None, times=None, values=None, name=None):
        super().__init__(name)
        if table is not None:
            table = np.asarray(table, dtype=float)
            if table.ndim != 2 or table.shape[1] < 2:
                raise ValueError("A table needs a time column and at least one value column.")
            times, values = table[:, 0], table[:, 1:]
        values = np.asarray(values, dtype=float)
        if values.ndim == 1:
            values = values.reshape(-1, 1)
        self.times = np.asarray(times, dtype=float).ravel()
        self.values = values

    def _add_to(self, engine):
        return engine.add_table(self.name, list(self.times), list(self.values.ravel()), int(self.values.shape[1]))


class Scope(Block):
    """Records its input at each of its hits: ``times``, ``values`` (times x width) and ``data``
    (the times as first column, then the values)."""

    kind = "scope"

    def __init__(self, sample_time=INHERITED, name=None):
        super().__init__(name)
        self.sample_time = float(sample_time)
        self.times = np.zeros(0)
        self.values = np.zeros((0, 0))

    @property
    def data(self):
        return np.column_stack([self.times, self.values]) if self.times.size else np.zeros((0, 1))

    def _add_to(self, engine):
        return engine.add_scope(self.name, self.sample_time)

    def _collect(self, engine):
        super()._collect(engine)
        self.times, self.values = engine.scope_data(self._index)


class Module(Block):
    """Any module that speaks the block call protocol. ``module`` is a loaded module or its name;
    ``function_name`` the block function name the module answers to (the module's file name by
    default); ``parameters`` the block's parameters; ``user_data`` and ``ports`` what the host
    functions "get_param" (UserData) and "lumfunc" ("FnPorts") answer for the block."""

    kind = "module"

    def __init__(self, module, function_name=None, parameters=(), user_data=None, ports=None, name=None):
        super().__init__(name)
        from .modules import load_module
        self.module = load_module(module) if isinstance(module, (str, os.PathLike)) else module
        self.function_name = function_name or os.path.splitext(os.path.basename(self.module.path))[0]
        self.parameters = list(parameters)
        self.user_data = user_data
        self.ports = ports

    def _add_to(self, engine):
        return engine.add_module(self.name, self.module, self.function_name, self.parameters, self.user_data,
                                 self.ports)


def _port_of(tv, world, entry, what):
    """(node, field, width, class name) of a port: read from the world when only named."""
    if len(entry) == 4:
        node, field, width, class_name = entry
        return node, field, int(width), class_name
    node, field = entry
    try:
        value = tv("LMT3GetField", float(world), [node], [field])[0]
    except HostError as error:
        raise HostError(error.identifier, f"{what} port {node}.{field}: {error.message} Give it as "
                        "(node, field, width, class name).") from None
    array = np.asarray(value)
    if array.dtype.kind not in "fiub":
        raise HostError("lumora:blockport", f"{what} port {node}.{field} holds no numbers.")
    class_name = {v: k for k, v in _DTYPE_OF_CLASS.items()}.get(array.dtype.type, "double")
    return node, field, int(array.size), class_name


class SceneLink(Module):
    """The scene-link block of tarnview: input ports write fields of the world, output ports read
    eventOuts. ``inputs`` and ``outputs`` are (node, field) pairs (widths and classes are read from
    the world) or (node, field, width, class name). ``video`` (a figure) adds an image port of
    ``video_size`` = (rows, columns), by default the size of the figure's 3-D area: each step
    reads the figure's frame into it as a rows x columns x 3 uint8 image, top row first.
    ``tarnview`` is the module the block runs in: tarnview itself, or "blockshim" to go through
    the loader (which initializes tarnview on its first call)."""

    kind = "scenelink"

    def __init__(self, world, inputs=(), outputs=(), video=None, video_size=None, sample_time=None,
                 name=None, tarnview="tarnview"):
        from .modules import load_module
        tv = load_module(tarnview) if isinstance(tarnview, (str, os.PathLike)) else tarnview
        ins = [_port_of(tv, world, entry, "Input") for entry in inputs]
        outs = [_port_of(tv, world, entry, "Output") for entry in outputs]
        user_data = {
            "World": {"id": float(world)},
            "NodesWritten": [p[0] for p in ins], "FieldsWritten": [p[1] for p in ins],
            "NodesRead": [p[0] for p in outs], "FieldsRead": [p[1] for p in outs],
        }
        video_port = np.zeros((0, 0))
        if video is not None:
            user_data["VideoFigure"] = {"handle": float(video)}
            if video_size is None:
                _, _, columns, rows = np.asarray(tv("GetFigureProperty", float(video), "Position")).ravel()
                video_size = (rows, columns)
            video_port = np.asarray([video_size], dtype=float)
        ports = {
            "OutputPorts": _struct_array([{"Size": float(p[2]), "Class": np.zeros((1, 1), _DTYPE_OF_CLASS[p[3]])}
                                          for p in outs], ["Size", "Class"]),
            "VideoPort": video_port,
            "InputPorts": _struct_array([{"Size": float(p[2])} for p in ins], ["Size"]),
        }
        st = INHERITED if sample_time is None else float(sample_time)
        # The eight parameters; the block itself reads only the seventh, its sample time.
        parameters = [float(world), len(ins), len(outs), 0.0 if video is None else float(video),
                      video_port, 0.0, st, 0.0]
        super().__init__(tv, "blockshim", parameters, user_data, ports, name)
        self.inputs, self.outputs = ins, outs


def _struct_array(elements, fields):
    """A 1 x n struct array (a NumPy structured array of objects) with the given fields."""
    array = np.empty((1, len(elements)), dtype=[(f, object) for f in fields])
    for i, element in enumerate(elements):
        for f in fields:
            array[0, i][f] = element[f]
    return array

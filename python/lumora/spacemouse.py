"""A 3-D mouse through pucklink's commands: ``lumora.SpaceMouse(port)``.

    >>> mouse = lumora.SpaceMouse("COM1")       # or "USB1", or a port number (5 = first USB device)
    >>> mouse.position_sensitivity = 0.001
    >>> mouse.read("VIEWPOINT")                # x, y, z, then axis x, y, z and angle
    >>> mouse.close()

The device structure that ``MLOpen`` gives is kept here together with the settings fields its
commands read; each command hands back the structure's new state, which replaces the old one.
"""

import numpy as np

from .modules import load_module

# attribute -> (structure field, what it becomes on the host)
_SETTINGS = {
    "disable_rotation": ("DisableRotation", bool),
    "disable_translation": ("DisableTranslation", bool),
    "dominant_mode": ("DominantMode", bool),
    "normalize_output_angle": ("NormalizeOutputAngle", bool),
    "limit_position": ("LimitPosition", bool),
    "position_sensitivity": ("PositionSensitivity", float),
    "rotation_sensitivity": ("RotationSensitivity", float),
    "lower_position_limit": ("LowerPositionLimit", 3),
    "upper_position_limit": ("UpperPositionLimit", 3),
    "initial_position": ("InitialPosition", 3),
    "initial_rotation": ("InitialRotation", 4),
}

# Settings whose change the device or the integration state must hear of.
_APPLIED = {"DominantMode", "DisableRotation", "DisableTranslation", "InitialPosition", "InitialRotation"}


class SpaceMouse:
    """An open 3-D mouse. ``read(kind)`` answers "SPEED" (6 values), "POSITION" (6, integrated),
    "VIEWPOINT" (7) or "BUTTONS" (12 booleans); ``read()`` only polls."""

    def __init__(self, port, module="pucklink"):
        self._module = load_module(module)
        self._settings = {
            "DisableRotation": False, "DisableTranslation": False, "DominantMode": False,
            "NormalizeOutputAngle": False, "LimitPosition": False,
            "PositionSensitivity": 1.0, "RotationSensitivity": 1.0,
            "LowerPositionLimit": np.full((1, 3), -np.inf), "UpperPositionLimit": np.full((1, 3), np.inf),
            "InitialPosition": np.zeros((1, 3)), "InitialRotation": np.array([[0.0, 0.0, 1.0, 0.0]]),
        }
        self._device = self._module("MLOpen", port)

    @property
    def port(self):
        return int(self._device["Id"]) if self._device is not None else None

    @property
    def is_open(self):
        return self._device is not None

    def _structure(self):
        if self._device is None:
            raise ValueError("The Space Mouse is closed.")
        return {**self._device, **self._settings}

    def read(self, kind=None):
        value, self._device = self._module.call(2, "MLRead", self._structure(), kind or "SPEED")
        return None if kind is None else value

    def close(self):
        if self._device is not None:
            self._module("MLClose", self._structure())
            self._device = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:  # the module may be gone at interpreter exit
            pass

    def __getattr__(self, name):
        entry = _SETTINGS.get(name)
        if entry is None:
            raise AttributeError(name)
        value = self.__dict__["_settings"][entry[0]]
        return value.ravel().tolist() if isinstance(value, np.ndarray) else value

    def __setattr__(self, name, value):
        entry = _SETTINGS.get(name)
        if entry is None:
            object.__setattr__(self, name, value)
            return
        field, kind = entry
        if kind in (bool, float):
            converted = kind(value)
        else:
            converted = np.asarray(value, dtype=float).reshape(1, -1)
            if converted.shape[1] != kind:
                raise ValueError(f"{name} takes {kind} values.")
        self._settings[field] = converted
        if field in _APPLIED and self._device is not None:
            (self._device,) = self._module.call(1, "MLProperty", self._structure(), field)

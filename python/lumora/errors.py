"""The host's errors and warnings as Python sees them."""


class HostError(Exception):
    """An error raised by the host or a module: what the host would show as an error.

    ``identifier`` is the host's identifier (``"VR:invalidworld"``; empty when the module gave none) and
    ``message`` its text; ``str()`` of the error is the message, as the host shows it. Host functions
    written in Python may raise it to give a module a host error with their own identifier.
    """

    __lumora_host_error__ = True

    def __init__(self, identifier, message):
        super().__init__(identifier, message)
        self.identifier = identifier
        self.message = message

    def __str__(self):
        return self.message

    def __repr__(self):
        return f"HostError({self.identifier!r}, {self.message!r})"


class HostWarning(UserWarning):
    """A warning of the host or a module, shown through Python's warnings with its ``identifier``."""

    def __init__(self, message, identifier=""):
        super().__init__(message)
        self.identifier = identifier
        self.message = message

    def __str__(self):
        return self.message


# Both are part of the package's face: tracebacks say lumora.HostError.
HostError.__module__ = "lumora"
HostWarning.__module__ = "lumora"

"""Statuses as Python exceptions and warnings.

A negative status raises Error; a positive one (a warning: the call did its
work) is issued as a DriverWarning through the warnings module and never
raises unless the caller turned warnings into errors. The text is the
library's translated text in the session's language: the session's pending
error for a failed call (hsdigRemote_GetError, which also carries the
driver's description of what exactly was wrong), the code's text for a
warning (hsdigRemote_GetErrorMessage). The pending error is cleared once
read, so that the next failure of the session reports its own text.
"""

import ctypes
import sys
import warnings

from . import _constants
from . import _library


def _hex(code):
    return f"0x{code & 0xFFFFFFFF:08X}"


def status_name(code):
    """The name of a status code in the generated tables (such as
    "ERROR_INVALID_CHANNEL"), or None for a code they do not hold."""
    return _constants.STATUS_NAMES.get(code)


class Error(Exception):
    """A call the library or the digitizer refused.

    `code` is the status (a negative int), `text` the library's text of it in
    the session's language, `function` the C function that returned it."""

    def __init__(self, code, text, function=None):
        super().__init__(code, text)
        self.code = code
        self.text = text
        self.function = function

    @property
    def name(self):
        """The status code's name, or None when the tables do not know it."""
        return status_name(self.code)

    def __str__(self):
        where = f"{self.function}: " if self.function else ""
        name = f" {self.name}" if self.name else ""
        return f"{where}{_hex(self.code)}{name}: {self.text}"


class DriverWarning(UserWarning):
    """A call that succeeded with a warning status (such as clipped samples).

    `code` is the status (a positive int), `text` the library's text of it."""

    def __init__(self, code, text, function=None):
        super().__init__(code, text)
        self.code = code
        self.text = text
        self.function = function

    def __str__(self):
        where = f"{self.function}: " if self.function else ""
        return f"{where}{_hex(self.code)}: {self.text}"


def error_message(code, vi=0):
    """The text of any status code (hsdigRemote_GetErrorMessage), in the
    language of session `vi` (0: the process's default language)."""
    library = _library.library()
    needed = library.hsdigRemote_GetErrorMessage(vi, code, 0, None)
    if needed <= 0:
        return ""
    buffer = ctypes.create_string_buffer(needed + 1)
    library.hsdigRemote_GetErrorMessage(vi, code, len(buffer), buffer)
    return buffer.value.decode("utf-8", "replace")


def pending_error(vi):
    """The pending error of session `vi` as (code, text), then cleared; code 0
    when there is none or it cannot be read."""
    library = _library.library()
    code = _library.ViStatus(0)
    needed = library.hsdigRemote_GetError(vi, ctypes.byref(code), 0, None)
    text = ""
    if needed > 0:
        buffer = ctypes.create_string_buffer(needed + 1)
        if library.hsdigRemote_GetError(vi, ctypes.byref(code), len(buffer), buffer) >= 0:
            text = buffer.value.decode("utf-8", "replace")
        else:
            code.value = 0
    library.hsdigRemote_ClearError(vi)
    return code.value, text


def _outside_stacklevel():
    """The stacklevel, for a warning issued by the caller of this function, of
    the first frame outside the package: the warning names the user's line."""
    frame = sys._getframe(2)
    level = 2
    while frame is not None:
        name = frame.f_globals.get("__name__", "")
        if name != "hsdig" and not name.startswith("hsdig."):
            break
        frame = frame.f_back
        level += 1
    return level


def check(status, function, vi):
    """Raises Error for a negative status and warns for a positive one; returns
    the status. The text is read from session `vi` (0: session 0, which holds
    the errors of failed opens and of every close)."""
    if status == 0:
        return status
    if status < 0:
        code, text = pending_error(vi)
        if code != status or not text:
            text = error_message(status, vi)
        raise Error(status, text, function)
    text = error_message(status, vi)
    _library.library().hsdigRemote_ClearError(vi)
    warnings.warn(DriverWarning(status, text, function), stacklevel=_outside_stacklevel())
    return status

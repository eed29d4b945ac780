"""Finding and loading libhsdigRemote.so, and the C signatures the package calls.

The library is looked for, in this order:

1. the file named by the environment variable HSDIGREMOTE_LIBRARY;
2. an installed layout: the package in <prefix>/<libdir>/python3/dist-packages/hsdig,
   the library in <prefix>/<libdir>/libhsdigRemote.so;
3. the build tree: the package in build/python/hsdig, the library in
   build/lib/libhsdigRemote.so;
4. the bare name, through the dynamic loader's own search.

The library finds hsdig-host in <folder of the library>/../bin, so the file
loaded decides which host serves the sessions. An HSDIGREMOTE_LIBRARY that
does not load is an error of its own: the package does not fall back to
another library when the caller named one.
"""

import ctypes
import os
import pathlib
import threading

LIBRARY_NAME = "libhsdigRemote.so"
ENVIRONMENT_VARIABLE = "HSDIGREMOTE_LIBRARY"

ViStatus = ctypes.c_int32
ViSession = ctypes.c_uint32
ViInt32 = ctypes.c_int32
ViInt64 = ctypes.c_int64
ViReal64 = ctypes.c_double
ViBoolean = ctypes.c_uint16
ViAttr = ctypes.c_uint32
ViString = ctypes.c_char_p
ViPtr = ctypes.c_void_p


class LibraryNotFound(OSError):
    """libhsdigRemote.so could not be loaded from any place the package looks in."""


def _p(c_type):
    return ctypes.POINTER(c_type)


# name: argument types. Every function returns a ViStatus. Arrays travel as
# void pointers into NumPy buffers whose size the caller checked.
_SIGNATURES = {
    "InitWithOptions": (ViString, ViBoolean, ViBoolean, ViString, _p(ViSession)),
    "close": (ViSession,),
    "GetError": (ViSession, _p(ViStatus), ViInt32, ViPtr),
    "GetErrorMessage": (ViSession, ViStatus, ViInt32, ViPtr),
    "ClearError": (ViSession,),
    "InitiateAcquisition": (ViSession,),
    "Abort": (ViSession,),
    "ConfigureVertical": (ViSession, ViString, ViReal64, ViReal64, ViInt32, ViReal64, ViBoolean),
    "ConfigureHorizontalTiming": (ViSession, ViReal64, ViInt32, ViReal64, ViInt32, ViBoolean),
    "ConfigureTriggerEdge": (ViSession, ViString, ViReal64, ViInt32, ViInt32, ViReal64, ViReal64),
    "ConfigureTriggerImmediate": (ViSession,),
    "ConfigureTriggerSoftware": (ViSession, ViReal64, ViReal64),
    "SendSoftwareTriggerEdge": (ViSession, ViInt32),
    "ActualNumWfms": (ViSession, ViString, _p(ViInt32)),
    "ActualRecordLength": (ViSession, _p(ViInt32)),
    "AcquisitionStatus": (ViSession, _p(ViInt32)),
    "SampleRate": (ViSession, _p(ViReal64)),
    "FetchMeasurement": (ViSession, ViString, ViReal64, ViInt32, _p(ViReal64)),
    "ReadMeasurement": (ViSession, ViString, ViReal64, ViInt32, _p(ViReal64)),
    "Read": (ViSession, ViString, ViReal64, ViInt32, ViPtr, ViPtr),
    "Fetch": (ViSession, ViString, ViReal64, ViInt32, ViPtr, ViPtr),
    "FetchBinary8": (ViSession, ViString, ViReal64, ViInt32, ViPtr, ViPtr),
    "FetchBinary16": (ViSession, ViString, ViReal64, ViInt32, ViPtr, ViPtr),
    "FetchBinary32": (ViSession, ViString, ViReal64, ViInt32, ViPtr, ViPtr),
    "FetchComplex": (ViSession, ViString, ViReal64, ViInt32, ViPtr, ViPtr),
    "GetAttributeViInt32": (ViSession, ViString, ViAttr, _p(ViInt32)),
    "SetAttributeViInt32": (ViSession, ViString, ViAttr, ViInt32),
    "GetAttributeViInt64": (ViSession, ViString, ViAttr, _p(ViInt64)),
    "SetAttributeViInt64": (ViSession, ViString, ViAttr, ViInt64),
    "GetAttributeViReal64": (ViSession, ViString, ViAttr, _p(ViReal64)),
    "SetAttributeViReal64": (ViSession, ViString, ViAttr, ViReal64),
    "GetAttributeViBoolean": (ViSession, ViString, ViAttr, _p(ViBoolean)),
    "SetAttributeViBoolean": (ViSession, ViString, ViAttr, ViBoolean),
    "GetAttributeViSession": (ViSession, ViString, ViAttr, _p(ViSession)),
    "SetAttributeViSession": (ViSession, ViString, ViAttr, ViSession),
    "GetAttributeViString": (ViSession, ViString, ViAttr, ViInt32, ViPtr),
    "SetAttributeViString": (ViSession, ViString, ViAttr, ViString),
}


def candidates(package_folder=None, environ=None):
    """The places the library is looked for, in order, as (description, path) pairs.

    `package_folder` is the folder of the hsdig package (this file's by
    default); `environ` the environment (os.environ by default)."""
    environ = os.environ if environ is None else environ
    folder = pathlib.Path(package_folder or pathlib.Path(__file__).resolve().parent)
    named = environ.get(ENVIRONMENT_VARIABLE)
    if named:
        return [(ENVIRONMENT_VARIABLE, named)]
    return [
        ("installed layout", str(folder.parent.parent.parent / LIBRARY_NAME)),
        ("build tree", str(folder.parent.parent / "lib" / LIBRARY_NAME)),
        ("dynamic loader search", LIBRARY_NAME),
    ]


def load(package_folder=None, environ=None):
    """Loads the library from the first candidate that loads and declares the
    signatures; LibraryNotFound lists every place tried and why it failed."""
    failures = []
    for description, path in candidates(package_folder, environ):
        if os.sep in path and not os.path.exists(path) and description != ENVIRONMENT_VARIABLE:
            failures.append(f"{description}: {path} does not exist")
            continue
        try:
            library = ctypes.CDLL(path)
        except OSError as error:
            failures.append(f"{description}: {error}")
            continue
        _declare(library)
        return library
    raise LibraryNotFound(
        f"{LIBRARY_NAME} could not be loaded; set {ENVIRONMENT_VARIABLE} to its path. Tried:\n  "
        + "\n  ".join(failures))


def _declare(library):
    for name, arguments in _SIGNATURES.items():
        function = getattr(library, "hsdigRemote_" + name)
        function.argtypes = arguments
        function.restype = ViStatus


_lock = threading.Lock()
_library = None


def library():
    """The process's loaded library, loaded on first use."""
    global _library
    with _lock:
        if _library is None:
            _library = load()
        return _library

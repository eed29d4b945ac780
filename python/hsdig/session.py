"""Session: one remote session of a digitizer, over hsdigRemote_InitWithOptions.

The session runs in the host process that the session manager starts for
the device (or that serves it already); every method is one or a few remote
calls. The device is reserved machine-wide while the session is open, so a
session should be closed as soon as it is not needed: `with` closes it also
when the block raises, close() may be called any number of times, and a
session that is never closed is closed when it is garbage-collected or at
interpreter exit.

A Session is not meant to be shared between threads without a lock of the
caller's: the library serialises the calls of one session, but the pending
error that a failed call leaves for its text is the session's, not the
thread's.
"""

import ctypes
import weakref

import numpy as np

from . import _constants
from . import _library
from . import errors
from . import options as _options
from . import waveforms

_INT32_MAX = 2**31 - 1

# The ctypes type of each attribute type of the driver's table.
_ATTRIBUTE_C_TYPES = {
    "ViInt32": _library.ViInt32,
    "ViInt64": _library.ViInt64,
    "ViReal64": _library.ViReal64,
    "ViBoolean": _library.ViBoolean,
    "ViSession": _library.ViSession,
}


def _constant_id(value, prefix, what):
    """The id of a named constant ("FREQUENCY" or "MEAS_FREQUENCY" for
    prefix "MEAS_"), or the int given; KeyError for an unknown name."""
    if not isinstance(value, str):
        return int(value)
    name = value.upper()
    name = name[len(prefix):] if name.startswith(prefix) else name
    ident = getattr(_constants, prefix + name, None)
    if ident is None:
        raise KeyError(f"no {what} named {value!r}")
    return ident


def attribute_info(attribute):
    """The attribute table's row of an attribute given by id (int) or name
    ("SIGNAL_FREQUENCY", also with the "ATTR_" prefix); KeyError when the
    table has no such attribute."""
    return _constants.ATTRIBUTES[_constant_id(attribute, "ATTR_", "attribute")]


def _measurement_id(function):
    return _constant_id(function, "MEAS_", "measurement function")


def _close_handle(library, vi):
    """Closes a session that its owner left open (garbage collection or
    interpreter exit); a failure has nobody to go to and is dropped."""
    if library.hsdigRemote_close(vi) < 0:
        library.hsdigRemote_ClearError(0)


class Session:
    """A remote session of a digitizer device.

    Session(resource, options="", *, model=None, language=None,
            driver_setup=None, id_query=False, reset=False)

    `resource` is a device of the system configuration ("Dev1" to "Dev4" by
    default). `options` is the driver's option string; `model` ("HSD-2"),
    `language` (error texts: "en", "fr", "de", "jp", "ko" or "ch") and the
    mapping `driver_setup` add DriverSetup tags to it (hsdig.options). A
    refused open raises Error with the library's code and text.

    Note that the library keeps the last Language an open named as the
    process's default for later sessions that name none."""

    def __init__(self, resource, options="", *, model=None, language=None, driver_setup=None,
                 id_query=False, reset=False):
        tags = dict(driver_setup or {})
        if model is not None:
            tags["Model"] = model
        if language is not None:
            if str(language).lower() not in _options.LANGUAGES:
                raise ValueError(f"language must be one of {', '.join(_options.LANGUAGES)}")
            tags["Language"] = language
        self.resource = resource
        self.option_string = _options.option_string(options, tags)
        self.last_status = 0
        self._vi = 0
        self._finalizer = None
        self._library = _library.library()

        vi = _library.ViSession(0)
        status = self._library.hsdigRemote_InitWithOptions(
            resource.encode("utf-8"), bool(id_query), bool(reset),
            self.option_string.encode("utf-8"), ctypes.byref(vi))
        if status < 0:
            # A failure after the handle was made leaves it with the error.
            try:
                errors.check(status, "hsdigRemote_InitWithOptions", vi.value)
            finally:
                if vi.value:
                    _close_handle(self._library, vi.value)
        self._vi = vi.value
        self._finalizer = weakref.finalize(self, _close_handle, self._library, self._vi)
        self.last_status = errors.check(status, "hsdigRemote_InitWithOptions", self._vi)

    # ---- Life cycle ----

    @property
    def vi(self):
        """The session handle (ViSession); 0 once closed."""
        return self._vi

    @property
    def closed(self):
        """Whether the session is closed."""
        return self._vi == 0

    def close(self):
        """Closes the session (the host ends with its last session); does
        nothing when it is closed already. A refused close raises Error; the
        handle is given up either way."""
        if self._vi == 0:
            return
        vi, self._vi = self._vi, 0
        self._finalizer.detach()
        status = self._library.hsdigRemote_close(vi)
        self.last_status = errors.check(status, "hsdigRemote_close", 0)

    def __enter__(self):
        return self

    def __exit__(self, exc_type, exc, traceback):
        if exc_type is None:
            self.close()
            return False
        # The block's own exception is what the caller must see: a failure
        # of the close only adds a note to it.
        try:
            self.close()
        except errors.Error as close_error:
            if hasattr(exc, "add_note"):
                exc.add_note(f"closing the session failed too: {close_error}")
        return False

    def __repr__(self):
        state = "closed" if self.closed else f"vi={self._vi}"
        return f"<hsdig.Session {self.resource!r} {state}>"

    def _call(self, name, *arguments, size_query=False):
        """Calls hsdigRemote_<name>(vi, *arguments), raising Error for an
        error and warning for a warning; the status is kept in last_status.
        A size query (a text output of size 0) returns the size it needs,
        which comes back as a positive status and is no warning."""
        function = "hsdigRemote_" + name
        if self._vi == 0:
            code = _constants.INVALID_SESSION_HANDLE
            raise errors.Error(code, errors.error_message(code), function)
        status = getattr(self._library, function)(self._vi, *arguments)
        if size_query and status >= 0:
            return status
        self.last_status = status
        return errors.check(status, function, self._vi)

    # ---- Attributes ----

    def get_attribute(self, attribute, channel="", type=None):
        """The value of an attribute: int for ViInt32/ViInt64/ViSession, float
        for ViReal64, bool for ViBoolean, str for ViString.

        `attribute` is an id or a name of the driver's table, whose type is
        used; `type` ("ViInt32" ...) is needed only for an id outside it.
        Channel attributes take the channel ("0"), session ones ""."""
        vitype = type or attribute_info(attribute).type
        ident = attribute if type else attribute_info(attribute).id
        channel_bytes = channel.encode("utf-8")
        if vitype == "ViString":
            # A text that grew between the size query and the read comes back
            # truncated with its new size: read again with that size.
            needed = self._call("GetAttributeViString", channel_bytes, ident, 0, None,
                                size_query=True)
            while True:
                buffer = ctypes.create_string_buffer(max(needed, 1))
                needed = self._call("GetAttributeViString", channel_bytes, ident, len(buffer),
                                    buffer, size_query=True)
                if needed <= len(buffer):
                    self.last_status = 0
                    return buffer.value.decode("utf-8", "replace")
        c_type = _ATTRIBUTE_C_TYPES.get(vitype)
        if c_type is None:
            raise ValueError(f"attribute type {vitype!r} is not one of the driver's")
        value = c_type()
        self._call("GetAttribute" + vitype, channel_bytes, ident, ctypes.byref(value))
        if vitype == "ViBoolean":
            return bool(value.value)
        return value.value

    def set_attribute(self, attribute, value, channel="", type=None):
        """Sets an attribute (see get_attribute for `attribute`, `channel` and
        `type`); the driver checks the value against its range."""
        vitype = type or attribute_info(attribute).type
        ident = attribute if type else attribute_info(attribute).id
        channel_bytes = channel.encode("utf-8")
        if vitype == "ViString":
            self._call("SetAttributeViString", channel_bytes, ident, str(value).encode("utf-8"))
            return
        if vitype not in _ATTRIBUTE_C_TYPES:
            raise ValueError(f"attribute type {vitype!r} is not one of the driver's")
        if vitype == "ViReal64":
            value = float(value)
        elif vitype == "ViBoolean":
            value = 1 if value else 0
        else:
            value = int(value)
        self._call("SetAttribute" + vitype, channel_bytes, ident, value)

    # ---- Configuration ----

    def configure_vertical(self, channels, range, offset=0.0, coupling=_constants.VAL_DC,
                           probe_attenuation=1.0, enabled=True):
        """ConfigureVertical: full-scale range and offset in volts, coupling
        (VAL_AC, VAL_DC, VAL_GND), probe attenuation and whether the channels
        acquire."""
        self._call("ConfigureVertical", channels.encode("utf-8"), float(range), float(offset),
                   int(coupling), float(probe_attenuation), bool(enabled))

    def configure_horizontal_timing(self, min_sample_rate, min_num_points, ref_position=50.0,
                                    num_records=1, enforce_realtime=True):
        """ConfigureHorizontalTiming: at least `min_sample_rate` S/s and
        `min_num_points` samples per record, the trigger at `ref_position`
        percent of the record, `num_records` records."""
        self._call("ConfigureHorizontalTiming", float(min_sample_rate), int(min_num_points),
                   float(ref_position), int(num_records), bool(enforce_realtime))

    def configure_trigger_edge(self, source, level=0.0, slope=_constants.VAL_POSITIVE,
                               coupling=_constants.VAL_TRIGGER_COUPLING_DC, holdoff=0.0,
                               delay=0.0):
        """ConfigureTriggerEdge: trigger when `source` (a channel, "External",
        "PFI0", "PFI1") crosses `level` volts in the direction of `slope`."""
        self._call("ConfigureTriggerEdge", source.encode("utf-8"), float(level), int(slope),
                   int(coupling), float(holdoff), float(delay))

    def configure_trigger_immediate(self):
        """ConfigureTriggerImmediate: every record triggers at once."""
        self._call("ConfigureTriggerImmediate")

    def configure_trigger_software(self, holdoff=0.0, delay=0.0):
        """ConfigureTriggerSoftware: records wait for send_software_trigger()."""
        self._call("ConfigureTriggerSoftware", float(holdoff), float(delay))

    def send_software_trigger(self, which=_constants.VAL_SOFTWARE_TRIGGER_START):
        """SendSoftwareTriggerEdge (VAL_SOFTWARE_TRIGGER_START, ..._REFERENCE, ...)."""
        self._call("SendSoftwareTriggerEdge", int(which))

    # ---- Acquisition ----

    def initiate(self):
        """InitiateAcquisition: starts an acquisition with the configuration."""
        self._call("InitiateAcquisition")

    def abort(self):
        """Abort: ends a waiting acquisition."""
        self._call("Abort")

    def acquisition_status(self):
        """AcquisitionStatus: VAL_ACQ_IN_PROGRESS, VAL_ACQ_COMPLETE or
        VAL_ACQ_STATUS_UNKNOWN."""
        value = _library.ViInt32()
        self._call("AcquisitionStatus", ctypes.byref(value))
        return value.value

    def sample_rate(self):
        """SampleRate: the sample rate in S/s as the instrument coerced it."""
        value = _library.ViReal64()
        self._call("SampleRate", ctypes.byref(value))
        return value.value

    def record_length(self):
        """ActualRecordLength: samples per record."""
        value = _library.ViInt32()
        self._call("ActualRecordLength", ctypes.byref(value))
        return value.value

    def num_waveforms(self, channels):
        """ActualNumWfms: waveforms a fetch of `channels` returns (channels x records)."""
        value = _library.ViInt32()
        self._call("ActualNumWfms", channels.encode("utf-8"), ctypes.byref(value))
        return value.value

    def read(self, channels="0", timeout=5.0, num_samples=-1):
        """Read: initiates an acquisition and fetches it in volts (float64),
        as fetch(channels) does after initiate()."""
        return self._fetch("Read", waveforms.FORMATS["real64"], channels, timeout, num_samples)

    def fetch(self, channels="0", format="real64", timeout=5.0, num_samples=-1):
        """Fetches the acquisition's waveforms of `channels`, waiting up to
        `timeout` seconds for it to complete (negative: without limit).

        Returns (samples, info): samples is 2-D, one row per waveform in
        channel-major order (every record of the first channel, then the
        next), of the format's dtype: "real64" float64 volts, "binary8" int8,
        "binary16" int16, "binary32" int32 ADC codes, "complex" complex128;
        info holds one WFM_INFO_DTYPE timing record per row. num_samples -1
        fetches whole records. The arrays hold what the fetch filled: rows
        up to the last waveform, columns up to the longest actualSamples. A
        channel list without an enabled channel gives empty arrays and
        fetches nothing."""
        kind = waveforms.FORMATS.get(format)
        if kind is None:
            raise ValueError(f"format must be one of {', '.join(waveforms.FORMATS)}")
        return self._fetch(kind.function, kind, channels, timeout, num_samples)

    def _fetch(self, function, kind, channels, timeout, num_samples):
        count = self.num_waveforms(channels)
        length = self.record_length() if num_samples < 0 else int(num_samples)
        if not 0 <= length <= _INT32_MAX // kind.values_per_sample or count < 0:
            raise ValueError(f"cannot fetch {count} waveforms of {length} samples")
        samples = np.zeros((count, length * kind.values_per_sample), dtype=kind.dtype)
        info = np.zeros(count, dtype=waveforms.WFM_INFO_DTYPE)
        if count == 0:
            return samples.view(kind.result_dtype), info
        self._call(function, channels.encode("utf-8"), float(timeout), length,
                   samples.ctypes.data, info.ctypes.data)
        samples = samples.view(kind.result_dtype)
        # The driver's counts size the buffers for the configuration and the
        # last acquisition alike, so they may exceed what this fetch filled:
        # rows whose timing record stayed all zero hold no waveform, and
        # samples beyond the longest actualSamples none either.
        filled = info.view(np.uint8).reshape(count, -1).any(axis=1)
        rows = int(filled.nonzero()[0].max()) + 1 if filled.any() else 0
        info = info[:rows]
        widest = int(info["actualSamples"].max()) if rows else 0
        return samples[:rows, :max(widest, 0)].copy(), info.copy()

    # ---- Measurements ----

    def measure(self, channel, function, timeout=5.0):
        """FetchMeasurement: a scalar measurement (MEAS_FREQUENCY ..., or its
        name "FREQUENCY") of the acquired waveform of one channel and record."""
        value = _library.ViReal64()
        self._call("FetchMeasurement", channel.encode("utf-8"), float(timeout),
                   _measurement_id(function), ctypes.byref(value))
        return value.value

"""hsdig: the digitizer sessions of libhsdigRemote.so from Python (ctypes only).

    import hsdig
    with hsdig.Session("Dev3") as session:
        samples, info = session.fetch("0")

Session opens, configures, acquires, fetches and measures; Error carries the
status and the translated text of a refused call; DriverWarning is issued
for a warning status. The attribute ids (ATTR_...), values (VAL_...),
measurement functions (MEAS_...) and status codes (ERROR_..., RESOURCE_RESERVED,
...) are generated from the C headers at build time.
"""

from ._constants import *  # noqa: F401,F403 (the generated ids, values and codes)
from ._constants import ATTRIBUTES, AttributeInfo, STATUS_NAMES  # noqa: F401
from ._library import LibraryNotFound  # noqa: F401
from .errors import DriverWarning, Error, error_message, status_name  # noqa: F401
from .options import option_string  # noqa: F401
from .plotting import plot  # noqa: F401
from .session import Session, attribute_info  # noqa: F401
from .waveforms import FORMATS, WFM_INFO_DTYPE, time_axis, volts  # noqa: F401

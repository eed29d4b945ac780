"""Fetched samples and their timing records as NumPy arrays.

A fetch gives two arrays:

- samples: 2-D, one row per waveform. Waveforms are ordered channel-major,
  as the driver fills them: every record of the first channel of the
  channel list, then every record of the next channel ("0,1" with 3 records:
  rows 0-2 are channel 0, records 0-2; rows 3-5 channel 1). So
  samples.reshape(channels, records, -1) splits them.
- info: 1-D structured array of WFM_INFO_DTYPE, one timing record per row,
  laid out as the C struct hsdigWfmInfo (hsdigRemote/hsdigRecords.h) and
  filled in place by the library.

Binary formats hold ADC codes; volts() turns them into volts with each row's
gain and offset (the scaled formats carry gain 1 and offset 0).
"""

import collections

import numpy as np

# hsdigWfmInfo: 64 bytes, fields at the C offsets. Times in seconds:
# relativeInitialX is the first sample's time relative to the trigger,
# absoluteInitialX the same instant relative to the start of the session,
# xIncrement the time between samples.
WFM_INFO_DTYPE = np.dtype({
    "names": ["absoluteInitialX", "relativeInitialX", "xIncrement", "actualSamples",
              "reservedPadding", "offset", "gain", "reserved1", "reserved2"],
    "formats": [np.float64, np.float64, np.float64, np.int32, np.int32, np.float64,
                np.float64, np.float64, np.float64],
    "offsets": [0, 8, 16, 24, 28, 32, 40, 48, 56],
    "itemsize": 64,
})

Format = collections.namedtuple("Format", "function dtype values_per_sample result_dtype")
Format.__doc__ = ("A sample format of the fetch family: the C function, the element type it "
                  "writes, how many elements make one sample and the dtype handed back.")

# The sample formats of the fetch family, by the name fetch() takes.
FORMATS = {
    "real64": Format("Fetch", np.float64, 1, np.float64),
    "binary8": Format("FetchBinary8", np.int8, 1, np.int8),
    "binary16": Format("FetchBinary16", np.int16, 1, np.int16),
    "binary32": Format("FetchBinary32", np.int32, 1, np.int32),
    # A (real, imaginary) pair of float64 per sample, handed back as complex128.
    "complex": Format("FetchComplex", np.float64, 2, np.complex128),
}


def time_axis(info, num_samples=None, absolute=False):
    """The sample times of fetched waveforms: x0 + k * dx for k = 0 .. n-1.

    `info` is one timing record (1-D result) or an array of them (2-D, one
    row per waveform). x0 is relativeInitialX (time relative to the trigger),
    or absoluteInitialX when `absolute`; dx is xIncrement. n is `num_samples`,
    else the largest actualSamples."""
    info = np.asarray(info)
    if info.dtype != WFM_INFO_DTYPE:
        raise TypeError("time_axis takes timing records of WFM_INFO_DTYPE")
    if num_samples is None:
        num_samples = int(info["actualSamples"].max()) if info.size else 0
    if num_samples < 0:
        raise ValueError("num_samples must not be negative")
    x0 = info["absoluteInitialX" if absolute else "relativeInitialX"]
    dx = info["xIncrement"]
    k = np.arange(num_samples, dtype=np.float64)
    return x0[..., np.newaxis] + k * dx[..., np.newaxis]


def volts(samples, info):
    """Samples in volts: sample x gain + offset of each row's timing record.

    For the binary formats this undoes the ADC coding; for the scaled ones
    (gain 1, offset 0) it gives the samples back as float64."""
    samples = np.asarray(samples)
    info = np.asarray(info)
    if info.dtype != WFM_INFO_DTYPE:
        raise TypeError("volts takes timing records of WFM_INFO_DTYPE")
    if samples.ndim != 2 or samples.shape[0] != info.shape[0]:
        raise ValueError("volts takes one timing record per row of samples")
    return samples * info["gain"][:, np.newaxis] + info["offset"][:, np.newaxis]

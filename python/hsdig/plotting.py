"""plot(): fetched waveforms drawn against time with matplotlib.

matplotlib is imported here, when plot() is first called, so that the rest
of the package works without it.
"""

import numpy as np

from . import waveforms


def plot(samples, info, ax=None, absolute=False, labels=None):
    """Draws each row of `samples` (in volts through its timing record's gain
    and offset) against its time axis in seconds, and returns the Axes.

    `ax` is an Axes to draw in (a new figure's by default); `absolute` uses
    absoluteInitialX instead of the time relative to the trigger; `labels`
    names the rows (the legend shows them)."""
    if ax is None:
        import matplotlib.pyplot as pyplot
        _, ax = pyplot.subplots()
    values = waveforms.volts(samples, info)
    if np.iscomplexobj(values):
        values = values.real
    times = waveforms.time_axis(info, num_samples=values.shape[1], absolute=absolute)
    for row in range(values.shape[0]):
        label = labels[row] if labels is not None else f"waveform {row}"
        ax.plot(times[row], values[row], label=label)
    ax.set_xlabel("time since the session opened (s)" if absolute else "time from trigger (s)")
    ax.set_ylabel("V")
    if labels is not None:
        ax.legend()
    return ax

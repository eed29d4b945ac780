"""hsdig-fetch's NumPy output, read by numpy itself.

Runs the tool of the build folder (conftest's run_tool) on the simulated
digitizer "Dev4", whose channel c carries a sine of (c + 1) MHz by default,
and checks the array numpy.load gives: its shape and type, and the
frequency of each channel's sine.
"""

import numpy
import pytest


def strongest_frequency(samples, rate):
    """The frequency of the largest peak of the spectrum, DC left out."""
    spectrum = numpy.abs(numpy.fft.rfft(samples - numpy.mean(samples)))
    frequencies = numpy.fft.rfftfreq(len(samples), d=1.0 / rate)
    return frequencies[1 + numpy.argmax(spectrum[1:])]


def test_channels_carry_their_sines(tmp_path, run_tool):
    npy = tmp_path / "dev4.npy"
    result = run_tool("hsdig-fetch", "Dev4", "--channels", "0,1", "--samples", 1000,
                      "--rate", "1e8", "--npy", npy, timeout=60)
    assert result.returncode == 0, result.stderr
    assert "sample rate: 100000000 S/s" in result.stdout

    samples = numpy.load(npy)
    assert samples.dtype == numpy.dtype("<f8")
    assert samples.shape == (2, 1000)
    assert samples.flags["C_CONTIGUOUS"]

    # 1000 samples at 100 MS/s span 10 us: the spectrum's bins are 100 kHz
    # apart, and 1 and 2 MHz fall on bins 10 and 20.
    assert strongest_frequency(samples[0], 1e8) == pytest.approx(1.0e6)
    assert strongest_frequency(samples[1], 1e8) == pytest.approx(2.0e6)
    # 0.4 V peak sines.
    assert numpy.max(numpy.abs(samples[0])) == pytest.approx(0.4, abs=0.01)
    assert numpy.max(numpy.abs(samples[1])) == pytest.approx(0.4, abs=0.01)

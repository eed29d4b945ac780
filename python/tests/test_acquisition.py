"""Acquisitions on the simulated digitizer through a real host process: Dev3
opened as an HSD-1 (one channel, 12-bit ADC, 1 GS/s from a 1 GHz timebase),
as an HSD-2 where two channels are needed.

The numbers the tests expect are worked out from the settings here and the
digitizer's documented behaviour (outside/digitizer/README.md):
- 100 MS/s is the 1 GHz timebase divided by 10, offered exactly: dx = 10 ns;
- 10000 samples at 10 ns last 100 us; a 2.5 MHz sine makes 250 periods in
  them, 40 samples a period;
- the HSD-1's 350 MHz bandwidth passes 2.5 MHz with gain
  1/sqrt(1 + (2.5/350)^2) = 0.99997, so a 0.3 V peak sine arrives as 0.3 V;
- a 1 V range spans -0.5 to +0.5 V in 4096 codes (0.24 mV).
"""

import numpy as np
import pytest

import hsdig

DEVICE = "Dev3"
RATE = 100.0e6  # S/s, offered exactly (1 GHz / 10)
DX = 1.0e-8  # s, 1 / RATE
POINTS = 10000
FREQUENCY = 2.5e6  # Hz
AMPLITUDE = 0.3  # V peak


def rising_zero_crossings(row, dx):
    """Times of the rising zero crossings of a sampled signal, interpolated
    linearly between the samples around each."""
    below = row[:-1] < 0.0
    above = row[1:] >= 0.0
    index = np.nonzero(below & above)[0]
    fraction = -row[index] / (row[index + 1] - row[index])
    return (index + fraction) * dx


def frequency_from_crossings(row, dx):
    times = rising_zero_crossings(row, dx)
    return (len(times) - 1) / (times[-1] - times[0])


def configure_sine(session, channel="0", frequency=FREQUENCY, amplitude=AMPLITUDE, records=1,
                   ref_position=50.0):
    session.set_attribute(hsdig.ATTR_SIGNAL_SHAPE, hsdig.VAL_SHAPE_SINE, channel)
    session.set_attribute(hsdig.ATTR_SIGNAL_FREQUENCY, frequency, channel)
    session.set_attribute(hsdig.ATTR_SIGNAL_AMPLITUDE, amplitude, channel)
    session.configure_vertical(channel, 1.0)
    session.configure_horizontal_timing(RATE, POINTS, ref_position, records)


@pytest.fixture
def sine(session):
    """Dev3 with a 2.5 MHz, 0.3 V sine on channel 0, triggered on its rising
    zero crossing at 50 % of the record, acquired."""
    configure_sine(session)
    session.configure_trigger_edge("0", 0.0, hsdig.VAL_POSITIVE)
    session.initiate()
    return session


class TestScaledFetch:
    def test_the_sine_has_its_frequency_and_amplitude(self, sine):
        samples, info = sine.fetch("0")
        row = samples[0]

        # Spectrum: 10 kHz bins, so 2.5 MHz is bin 250 exactly; a sine of
        # peak A on a bin gives |X| = A N / 2.
        spectrum = np.abs(np.fft.rfft(row)) * 2.0 / POINTS
        assert np.argmax(spectrum[1:]) + 1 == 250
        assert spectrum[250] == pytest.approx(AMPLITUDE, rel=0.01)
        # Every other bin holds noise and rounding only.
        assert np.delete(spectrum, 250).max() < 0.003

        # Zero crossings: 250 periods, frequency to 0.01 %.
        crossings = rising_zero_crossings(row, DX)
        assert len(crossings) in (249, 250)
        assert frequency_from_crossings(row, DX) == pytest.approx(FREQUENCY, rel=1e-4)
        assert row.max() == pytest.approx(AMPLITUDE, abs=0.003)
        assert row.min() == pytest.approx(-AMPLITUDE, abs=0.003)

    def test_timing_record_of_a_triggered_record(self, sine):
        samples, info = sine.fetch("0")
        assert sine.sample_rate() == RATE
        assert info.shape == (1,)
        record = info[0]
        assert record["xIncrement"] == pytest.approx(DX, rel=1e-12)
        assert record["actualSamples"] == POINTS
        # Scaled samples carry gain 1 and offset 0.
        assert (record["gain"], record["offset"]) == (1.0, 0.0)
        # The trigger sits at 50 % of the record: the first sample 5000
        # samples (50 us) before it, within one sample.
        assert record["relativeInitialX"] == pytest.approx(-50.0e-6, abs=DX)
        # The same instant on the session's clock: after the session opened.
        assert record["absoluteInitialX"] > 0.0
        # At the trigger the sine rises through 0 V: the sample there is
        # within one sample's step (2 pi f A dx = 47 mV) of 0 and rising.
        at_trigger = int(round(-record["relativeInitialX"] / DX))
        assert abs(samples[0, at_trigger]) < 0.05
        assert samples[0, at_trigger + 2] > samples[0, at_trigger - 2]

        times = hsdig.time_axis(record)
        assert times.shape == (POINTS,)
        assert times[at_trigger] == pytest.approx(0.0, abs=DX)
        assert times[-1] - times[0] == pytest.approx((POINTS - 1) * DX)

    def test_records_follow_each_other(self, session):
        configure_sine(session, records=3)
        session.configure_trigger_edge("0", 0.0, hsdig.VAL_POSITIVE)
        session.initiate()
        samples, info = session.fetch("0")
        assert samples.shape == (3, POINTS)
        starts = info["absoluteInitialX"]
        # Each record starts after the previous one ended (100 us long).
        assert np.all(np.diff(starts) >= POINTS * DX * (1 - 1e-9))
        for row in samples:
            assert frequency_from_crossings(row, DX) == pytest.approx(FREQUENCY, rel=1e-4)

    def test_read_acquires_and_fetches(self, session):
        # Channel 0's default signal: a 1 MHz sine of 0.4 V peak.
        session.configure_vertical("0", 1.0)
        session.configure_horizontal_timing(RATE, POINTS, 50.0, 1)
        samples, info = session.read("0")
        assert samples.shape == (1, POINTS) and samples.dtype == np.float64
        assert frequency_from_crossings(samples[0], DX) == pytest.approx(1.0e6, rel=1e-4)
        assert samples.max() == pytest.approx(0.4, abs=0.003)
        assert session.get_attribute(hsdig.ATTR_ACQUISITION_COUNT) == 1

    def test_measurements_of_the_acquisition(self, sine):
        assert sine.measure("0", hsdig.MEAS_FREQUENCY) == pytest.approx(FREQUENCY, rel=1e-4)
        assert sine.measure("0", "VOLTAGE_PEAK_TO_PEAK") == pytest.approx(2 * AMPLITUDE, rel=0.01)
        # RMS of a sine: A / sqrt(2) = 0.2121 V.
        assert sine.measure("0", "voltage_rms") == pytest.approx(0.21213, rel=0.01)


class TestFormats:
    @pytest.mark.parametrize("name, dtype", [
        ("real64", np.float64), ("binary8", np.int8), ("binary16", np.int16),
        ("binary32", np.int32), ("complex", np.complex128),
    ])
    def test_dtype_and_shape(self, sine, name, dtype):
        samples, info = sine.fetch("0", format=name)
        assert samples.dtype == dtype
        assert samples.shape == (1, POINTS)
        assert info.dtype == hsdig.WFM_INFO_DTYPE
        assert info["actualSamples"].tolist() == [POINTS]

    def test_every_format_is_the_same_acquisition(self, sine):
        real, _ = sine.fetch("0")
        for name, step in [("binary16", 1.0e-9), ("binary32", 1.0e-9),
                           ("binary8", 1.0 / 256)]:  # 8 bits over the 1 V range
            codes, info = sine.fetch("0", format=name)
            assert info["gain"][0] != 1.0, name
            np.testing.assert_allclose(hsdig.volts(codes, info), real, atol=step, err_msg=name)
        complex_samples, _ = sine.fetch("0", format="complex")
        np.testing.assert_allclose(complex_samples.real, real, atol=1e-9)
        assert not complex_samples.imag.any()

    def test_fewer_samples_than_the_record(self, sine):
        samples, info = sine.fetch("0", format="binary16", num_samples=100)
        assert samples.shape == (1, 100)
        assert info["actualSamples"].tolist() == [100]

    def test_an_unknown_format_is_refused_before_any_call(self, session):
        with pytest.raises(ValueError, match="real64"):
            session.fetch("0", format="binary12")


class TestTwoChannels:
    def test_rows_are_channel_major(self):
        # Channel 0 carries 1 MHz, channel 1 2 MHz (their defaults, set here
        # anyway); two records each: rows 0 and 1 are channel 0, 2 and 3
        # channel 1.
        with hsdig.Session(DEVICE, model="HSD-2", language="en") as session:
            assert session.get_attribute("MODEL") == "HSD-2"
            configure_sine(session, "0", frequency=1.0e6, records=2)
            configure_sine(session, "1", frequency=2.0e6, records=2)
            session.configure_trigger_immediate()
            session.initiate()
            assert session.num_waveforms("0,1") == 4
            samples, info = session.fetch("0,1")
            assert samples.shape == (4, POINTS)
            measured = [frequency_from_crossings(row, DX) for row in samples]
            assert measured == pytest.approx([1.0e6, 1.0e6, 2.0e6, 2.0e6], rel=1e-4)
            assert info["xIncrement"] == pytest.approx([DX] * 4)


class TestAttributes:
    def test_each_type_reads_and_writes(self, session):
        cases = [
            ("SIGNAL_FREQUENCY", "0", 3.0e6),  # ViReal64
            ("SIGNAL_SHAPE", "0", hsdig.VAL_SHAPE_SQUARE),  # ViInt32
            ("CHANNEL_ENABLED", "0", False),  # ViBoolean
            ("CHANNEL_LABEL", "0", "probe A, left"),  # ViString
            ("FETCH_OFFSET", "", -50000),  # ViInt64
        ]
        for name, channel, value in cases:
            session.set_attribute(name, value, channel)
            read = session.get_attribute(hsdig.attribute_info(name).id, channel)
            assert read == value and type(read) is type(value), name

    def test_defaults_of_a_fresh_session(self, session):
        assert session.get_attribute(hsdig.ATTR_SIGNAL_AMPLITUDE, "0") == 0.4
        assert session.get_attribute("MODEL") == "HSD-1"
        assert session.get_attribute("ATTR_TRIGGER_SOURCE") == "0"
        assert session.get_attribute(hsdig.ATTR_ACQUISITION_COUNT) == 0

    def test_the_acquisition_count_is_a_64_bit_reading(self, sine):
        sine.fetch("0")
        assert sine.get_attribute(hsdig.ATTR_ACQUISITION_COUNT) == 1

    def test_an_id_outside_the_table_takes_its_type(self, session):
        # The class attribute of the channel count (IVI class range).
        assert session.get_attribute(1050203, type="ViInt32") == 1
        with pytest.raises(KeyError):
            session.get_attribute(1050203)
        with pytest.raises(KeyError):
            session.get_attribute("NO_SUCH_ATTRIBUTE")


class TestWarnings:
    def test_clipped_samples_warn_and_still_arrive(self, session):
        # 0.8 V peak in the 1 V range (-0.5 to +0.5 V).
        configure_sine(session, amplitude=0.8)
        session.configure_trigger_immediate()
        session.initiate()
        with pytest.warns(hsdig.DriverWarning) as warned:
            samples, _ = session.fetch("0")
        assert warned[0].message.code == 0x3FFA5000
        assert warned[0].filename == __file__  # the caller's line, not the package's
        assert "clipped" in warned[0].message.text
        assert session.last_status == 0x3FFA5000
        assert samples.max() <= 0.5 and samples.max() > 0.49
        assert samples.min() >= -0.5 and samples.min() < -0.49
        # The warning is the fetch's own: the next call succeeds without one.
        assert session.sample_rate() == RATE
        assert session.last_status == 0


def test_plot_draws_each_waveform_against_time(sine):
    matplotlib = pytest.importorskip("matplotlib")
    matplotlib.use("Agg")
    samples, info = sine.fetch("0", format="binary16", num_samples=400)
    ax = hsdig.plot(samples, info, labels=["channel 0"])
    lines = ax.get_lines()
    assert len(lines) == 1
    x, y = lines[0].get_data()
    assert len(x) == 400
    assert x[0] == pytest.approx(info["relativeInitialX"][0])
    assert x[1] - x[0] == pytest.approx(DX)
    assert np.max(np.abs(y)) == pytest.approx(AMPLITUDE, abs=0.01)  # volts, not codes

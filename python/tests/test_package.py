"""The package without a device: the constants generated from the C headers,
the option string, finding the library, and the array helpers."""

import pathlib
import subprocess
import sys

import numpy as np
import pytest

import hsdig
from hsdig import _library

GENERATOR = pathlib.Path(__file__).resolve().parent.parent / "generate_constants.py"
SOURCE = GENERATOR.parent.parent


class TestGeneratedConstants:
    def test_attribute_ids_and_rows_come_from_the_table(self):
        # (name, id, type, scope, read-only) as driver/hsdigAttributes.h writes them.
        cases = [
            ("VERTICAL_RANGE", 1250001, "ViReal64", "CHANNEL", False),
            ("SIGNAL_SHAPE", 1250101, "ViInt32", "CHANNEL", False),
            ("CHANNEL_ENABLED", 1250005, "ViBoolean", "CHANNEL", False),
            ("CHANNEL_LABEL", 1250008, "ViString", "CHANNEL", False),
            ("SAMPLE_RATE", 1250201, "ViReal64", "SESSION", False),
            ("ACQUISITION_COUNT", 1250209, "ViInt64", "SESSION", True),
            ("REFERENCE_SESSION", 1250509, "ViSession", "SESSION", False),
            ("NOISE_FLOOR", 1250512, "ViReal64", "SESSION", False),  # the table's last row
        ]
        for name, ident, vitype, scope, read_only in cases:
            assert getattr(hsdig, "ATTR_" + name) == ident, name
            row = hsdig.ATTRIBUTES[ident]
            assert (row.name, row.type, row.scope, row.read_only) == (name, vitype, scope,
                                                                      read_only), name
        assert len(hsdig.ATTRIBUTES) == 70

    def test_defaults_and_ranges_keep_their_c_values(self):
        assert hsdig.ATTRIBUTES[1250102][5:] == (1.0e6, 0.0, 1.0e10)  # SIGNAL_FREQUENCY
        assert hsdig.ATTRIBUTES[1250208][5:] == (0, 0, 9223372036854775807)  # ..._START_TIME
        assert hsdig.ATTRIBUTES[1250302][5:] == ("0", 0, 0)  # TRIGGER_SOURCE
        assert hsdig.ATTRIBUTES[1250511][5:] == (0, -67108864, 67108864)  # FETCH_OFFSET

    def test_values_and_measurements(self):
        assert (hsdig.VAL_DC, hsdig.VAL_SHAPE_SQUARE, hsdig.VAL_POSITIVE) == (1, 2, 1)
        assert hsdig.VAL_ACQ_STATUS_UNKNOWN == -1  # written (-1) in the header
        assert hsdig.VAL_COMPLEX_REAL64 == 1003
        assert (hsdig.MEAS_RISE_TIME, hsdig.MEAS_FREQUENCY, hsdig.MEAS_AMPLITUDE) == (0, 2, 15)
        assert hsdig.MEAS_FFT_AMP_SPECTRUM_DB == 1008
        assert hsdig.MEAS_ALL_MEASUREMENTS == 10000

    def test_status_codes_are_signed_32_bit_values(self):
        cases = [
            ("ERROR_INVALID_CHANNEL", -1074114559),  # 0xBFFA5001, driver
            ("WARN_DATA_CLIPPED", 0x3FFA5000),  # driver warning
            ("RESOURCE_RESERVED", -1074118610),  # 0xBFFA402E, library
            ("INVALID_SESSION_HANDLE", -1074130544),  # 0xBFFA1190
            ("UNKNOWN_RESOURCE_NAME", -1074134944),  # 0xBFFA0060
            ("INTERNAL_ERROR", -1074097149),  # -52003 as callers see it: 0xBFFA9403
        ]
        for name, code in cases:
            assert getattr(hsdig, name) == code, name
            assert hsdig.status_name(code) == name
        assert hsdig.status_name(12345) is None

    def test_the_generator_refuses_a_row_it_cannot_read(self, tmp_path):
        header = (SOURCE / "driver" / "hsdigAttributes.h").read_text(encoding="utf-8")
        broken = header.replace("X(SIGNAL_NOISE, 1250105, ViReal64,", "X(SIGNAL_NOISE, 1250105, Real,")
        assert broken != header
        (tmp_path / "hsdigAttributes.h").write_text(broken, encoding="utf-8")
        output = tmp_path / "_constants.py"
        result = subprocess.run(
            [sys.executable, "-B", str(GENERATOR),
             "--attributes", str(tmp_path / "hsdigAttributes.h"),
             "--driver-errors", str(SOURCE / "driver" / "hsdigErrors.h"),
             "--status-codes", str(SOURCE / "errors" / "StatusCodes.h"),
             "--output", str(output)], capture_output=True, text=True)
        assert result.returncode == 1
        assert "SIGNAL_NOISE" in result.stderr and "Real" in result.stderr
        assert not output.exists()


class TestOptionString:
    @pytest.mark.parametrize("options, tags, expected", [
        ("", {"Model": "HSD-2"}, "DriverSetup=Model:HSD-2"),
        ("Simulate=0", {"Model": "HSD-2", "Language": "fr"},
         "Simulate=0,DriverSetup=Model:HSD-2;Language:fr"),
        ("Simulate=0,DriverSetup=NoiseSeed:7", {"Model": "HSD-2"},
         "Simulate=0,DriverSetup=NoiseSeed:7;Model:HSD-2"),
        ("DriverSetup=NoiseSeed:7;", {"Language": "de"}, "DriverSetup=NoiseSeed:7;Language:de"),
        ("DriverSetup=", {"Model": "HSD-8"}, "DriverSetup=Model:HSD-8"),
        ("Cache=1", {"Model": None}, "Cache=1"),
    ])
    def test_tags_join_the_driver_setup(self, options, tags, expected):
        assert hsdig.option_string(options, tags) == expected

    @pytest.mark.parametrize("options, tags", [
        ("DriverSetup=Model:HSD-4", {"model": "HSD-2"}),  # named twice
        ("", {"Model": "HSD-2;Language:fr"}),  # a value that makes two entries
        ("", {"Model": "a=b"}),
        ("", {"Model": ""}),
        ("", {"Bad Tag": "1"}),
    ])
    def test_what_would_change_the_grammar_is_refused(self, options, tags):
        with pytest.raises(ValueError):
            hsdig.option_string(options, tags)

    def test_session_refuses_a_language_the_library_does_not_offer(self):
        with pytest.raises(ValueError, match="language"):
            hsdig.Session("Dev3", language="xx")


class TestFindingTheLibrary:
    def test_installed_then_build_tree_then_loader(self, tmp_path):
        package = tmp_path / "usr" / "lib" / "python3" / "dist-packages" / "hsdig"
        places = _library.candidates(package, environ={})
        assert places == [
            ("installed layout", str(tmp_path / "usr" / "lib" / "libhsdigRemote.so")),
            ("build tree", str(tmp_path / "usr" / "lib" / "python3" / "lib" / "libhsdigRemote.so")),
            ("dynamic loader search", "libhsdigRemote.so"),
        ]

    def test_the_environment_variable_decides_alone(self, tmp_path):
        missing = tmp_path / "nowhere" / "libhsdigRemote.so"
        environ = {"HSDIGREMOTE_LIBRARY": str(missing)}
        assert _library.candidates(tmp_path, environ) == [("HSDIGREMOTE_LIBRARY", str(missing))]
        with pytest.raises(hsdig.LibraryNotFound) as raised:
            _library.load(tmp_path, environ)
        assert str(missing) in str(raised.value)
        assert "HSDIGREMOTE_LIBRARY" in str(raised.value)

    def test_the_build_copy_finds_the_built_library(self, lib_dir):
        package = pathlib.Path(hsdig.__file__).resolve().parent
        loaded = _library.load(package, environ={})
        assert loaded._name == str(lib_dir / "libhsdigRemote.so")

    def test_nothing_loadable_says_where_it_looked(self, tmp_path):
        # A package folder with no library near it, and a loader search that
        # cannot find the bare name because LD_LIBRARY_PATH does not hold it.
        code = (
            "import hsdig._library as l, sys\n"
            "try:\n"
            f"    l.load({str(tmp_path / 'a' / 'b' / 'c' / 'hsdig')!r}, environ={{}})\n"
            "except l.LibraryNotFound as e:\n"
            "    print(e)\n")
        result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                                env={"PYTHONPATH": str(pathlib.Path(hsdig.__file__).parent.parent),
                                     "PYTHONDONTWRITEBYTECODE": "1"})
        assert "libhsdigRemote.so could not be loaded" in result.stdout
        assert "installed layout" in result.stdout and "build tree" in result.stdout
        assert "dynamic loader search" in result.stdout


class TestArrayHelpers:
    def info(self, rows):
        info = np.zeros(len(rows), dtype=hsdig.WFM_INFO_DTYPE)
        for i, (absolute, relative, dx, n, offset, gain) in enumerate(rows):
            info[i] = (absolute, relative, dx, n, 0, offset, gain, 0.0, 0.0)
        return info

    def test_the_record_is_the_c_struct(self):
        assert hsdig.WFM_INFO_DTYPE.itemsize == 64
        fields = hsdig.WFM_INFO_DTYPE.fields
        assert [fields[name][1] for name in ("absoluteInitialX", "relativeInitialX", "xIncrement",
                                             "actualSamples", "offset", "gain", "reserved2")] \
            == [0, 8, 16, 24, 32, 40, 56]

    def test_time_axis(self):
        info = self.info([(10.0, -2.0e-6, 1.0e-6, 4, 0.0, 1.0), (20.0, -1.0e-6, 1.0e-6, 4, 0.0, 1.0)])
        np.testing.assert_allclose(hsdig.time_axis(info[0]), [-2.0e-6, -1.0e-6, 0.0, 1.0e-6])
        np.testing.assert_allclose(hsdig.time_axis(info, absolute=True),
                                   [[10.0, 10.000001, 10.000002, 10.000003],
                                    [20.0, 20.000001, 20.000002, 20.000003]])
        assert hsdig.time_axis(info, num_samples=2).shape == (2, 2)
        with pytest.raises(TypeError):
            hsdig.time_axis(np.zeros(3))

    def test_volts_applies_each_rows_gain_and_offset(self):
        info = self.info([(0, 0, 1, 3, 0.5, 0.25), (0, 0, 1, 3, -1.0, 2.0)])
        samples = np.array([[0, 4, -4], [1, 2, 3]], dtype=np.int16)
        np.testing.assert_allclose(hsdig.volts(samples, info), [[0.5, 1.5, -0.5], [1.0, 3.0, 5.0]])
        with pytest.raises(ValueError):
            hsdig.volts(samples[:1], info)

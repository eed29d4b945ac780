"""Shared fixtures of the hsdig package's tests.

The tests run against the built package (PYTHONPATH=<build>/python) and the
built programs: HSDIG_BUILD_DIR names the build folder, whose bin/ holds the
tools (hsdig-host, hsdig-error, ...) and lib/ the shared libraries. ctest
sets both (tests/python/CMakeLists.txt).

Fixtures that open a device use "Dev3" of the default system configuration,
which the ctest cases hold under RESOURCE_LOCK Dev3. It is an HSD-1 (one
channel); the fixtures still name the model in the option string, so that
a test says what it runs on.
"""

import os
import pathlib
import subprocess
import sys

import pytest

DEVICE = "Dev3"


@pytest.fixture(scope="session")
def build_dir():
    """The build folder (HSDIG_BUILD_DIR)."""
    folder = os.environ.get("HSDIG_BUILD_DIR")
    if not folder:
        pytest.fail("HSDIG_BUILD_DIR is not set: run the tests through ctest, or set it "
                    "to the build folder")
    return pathlib.Path(folder)


@pytest.fixture(scope="session")
def bin_dir(build_dir):
    """The folder of the built programs."""
    return build_dir / "bin"


@pytest.fixture(scope="session")
def lib_dir(build_dir):
    """The folder of the built shared libraries."""
    return build_dir / "lib"


@pytest.fixture(scope="session")
def run_tool(bin_dir):
    """Runs a built program by name with arguments; returns the completed
    process (text output, never raising for its exit status)."""
    def run(name, *arguments, **options):
        return subprocess.run([str(bin_dir / name), *map(str, arguments)], capture_output=True,
                              text=True, **options)
    return run


@pytest.fixture(scope="session")
def run_python():
    """Runs Python code in a new interpreter (this one, with this environment)
    and returns the completed process: for what must happen in another
    process, such as a second holder of a device."""
    def run(code):
        return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    return run


@pytest.fixture
def session():
    """An open session of Dev3 as an HSD-1 with English texts, closed after
    the test."""
    import hsdig
    with hsdig.Session(DEVICE, model="HSD-1", language="en") as opened:
        yield opened

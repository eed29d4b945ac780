#!/bin/sh
# Installs the build into a fresh temporary prefix, then builds the README's
# example against that copy twice, as applications do: with pkg-config and a
# C compiler, and with a CMake project that calls find_package; and opens a
# session with the installed Python package. Runs each
# (the installed session manager starts the installed host) and prints what
# they print. Nothing of the build tree is on any search path.
set -eu
build=$1 example=$2 consumer=$3
prefix=$(cd "$(mktemp -d)" && pwd -P)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

echo "=== pkg-config"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
libdir=$(cd "$(pkg-config --variable=libdir hsdigRemote)" && pwd -P)
# shellcheck disable=SC2046 # the flags are words
cc -std=c11 -o "$prefix/with-pkg-config" "$example" $(pkg-config --cflags --libs hsdigRemote) \
  -Wl,-rpath,"$libdir"
"$prefix/with-pkg-config"
echo "=== pkg-config exit $?"

echo "=== find_package"
cmake -S "$consumer" -B "$prefix/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DEXAMPLE="$example" >/dev/null
cmake --build "$prefix/consumer" >/dev/null
"$prefix/consumer/remote_session"
echo "=== find_package exit $?"

echo "=== python"
# The installed package finds the installed library three folders up.
PYTHONPATH="$prefix/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c '
import hsdig
with hsdig.Session("Dev1") as session:
    session.configure_horizontal_timing(100e6, 1000, 50.0, 1, True)
    print("sample rate: %.0f S/s" % session.sample_rate())
    maps = open("/proc/self/maps").read().split()
    print("library:", [m for m in maps if m.endswith("/libhsdigRemote.so")][0])
' >"$prefix/python.out"
echo "=== python exit $?"
sed "s|$prefix/||" "$prefix/python.out"

echo "=== loaded from"
for program in with-pkg-config consumer/remote_session; do
  ldd "$prefix/$program" | sed -n "s|.*libhsdigRemote.so => $prefix/\([^ ]*\) .*|\1|p"
done

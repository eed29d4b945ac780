#!/bin/sh
# Demos on Dev1 at once, as several terminals run them: the first keeps its
# session open; once it says so, a plain second demo runs, then one that
# joins. Their outputs are what this script prints, the first's last, then
# whether the joining demo was served by the first's host process.
demo=$1
first=$(mktemp)
joining=$(mktemp)
trap 'rm -f "$first" "$joining"' EXIT
"$demo" --hold 5 >"$first" 2>&1 &
pid=$!
tries=0
until grep -q "Keeping the session open" "$first"; do
  tries=$((tries + 1))
  if [ $tries -gt 300 ] || ! kill -0 $pid 2>/dev/null; then
    echo "the first demo never held its session:"; cat "$first"; exit 1
  fi
  sleep 0.1
done
echo "=== second demo"
"$demo"
echo "=== second demo exit $?"
echo "=== joining demo"
"$demo" --join >"$joining" 2>&1
status=$?
cat "$joining"
echo "=== joining demo exit $status"
wait $pid
echo "=== first demo exit $?"
cat "$first"
host() { sed -n 's/^Dev1 is served by process \([0-9]*\) .*/\1/p' "$1"; }
if [ -n "$(host "$first")" ] && [ "$(host "$first")" = "$(host "$joining")" ]; then
  echo "=== one host served both"
else
  echo "=== different hosts: $(host "$first") and $(host "$joining")"
fi

#!/bin/sh
# Runs a Windows program under Wine for ctest and passes on its exit code. Its output goes
# through a file: Wine's own processes (the desktop, the services), which a program may start
# and which outlive it, inherit the program's output; on a pipe they would keep the caller
# waiting for its end.
out=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
wine "$@" >"$out" 2>&1
code=$?
cat "$out"
rm -f "$out"
exit $code

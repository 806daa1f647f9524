#!/usr/bin/env bash
# Runs a Windows test program under wine64 with the project's private prefix and a file sink for
# audio. Wine exits 0 even when the program crashes, so success also needs the program's own last
# line: our Windows test mains print "sg-program-end rc=0" after a clean run.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
state=${SG_WINE_STATE:-$here/build/wine}
export WINEPREFIX=$state/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export HOME=$state/home
wine=${SG_WINE:-/usr/lib/wine/wine64}
mkdir -p "$HOME" "$state"
if [ ! -f "$HOME/.asoundrc" ]; then
  printf 'pcm.!default { type file; slave.pcm "null"; file "%s/capture.wav"; format "wav" }\n' "$state" > "$HOME/.asoundrc"
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # Created once and reused: the first boot of a prefix takes about a minute.
  (flock 9; [ -f "$WINEPREFIX/system.reg" ] || "$wine" wineboot --init >/dev/null 2>&1; wineserver -w) 9>"$state/.lock"
fi
# SG_WINE_CAPTURE=<path>: this run's audio goes to a file of its own. ALSA reads ~/.asoundrc, so the
# program gets a private HOME whose sink writes to that path, and learns the path as a Windows one
# (Wine maps the Unix root to drive Z:) in SG_WINE_CAPTURE_WIN. The prefix stays the shared one.
if [ -n "${SG_WINE_CAPTURE:-}" ]; then
  capture=$(realpath -m "$SG_WINE_CAPTURE")
  case $capture in *'"'*|*\\*) echo "wine-run: unusable capture path: $capture" >&2; exit 1 ;; esac
  mkdir -p "$(dirname "$capture")"
  rm -f "$capture"
  export HOME=$(mktemp -d "${TMPDIR:-/tmp}/sg-wine-home.XXXXXX")
  trap 'rm -rf "$HOME"' EXIT
  printf 'pcm.!default { type file; slave.pcm "null"; file "%s"; format "wav" }\n' "$capture" > "$HOME/.asoundrc"
  export SG_WINE_CAPTURE_WIN="Z:${capture//\//\\}"
fi
out=$(mktemp)
"$wine" "$@" 2>&1 | tee "$out"
rc=${PIPESTATUS[0]}
if ! grep -q "sg-program-end rc=0" "$out"; then
  echo "wine-run: program did not report a clean end (wine rc=$rc)" >&2
  rm -f "$out"
  exit 1
fi
rm -f "$out"
exit 0

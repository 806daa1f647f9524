#!/usr/bin/env bash
# Every test: the Linux build, the same under ASan+UBSan and the stand-in's threads under TSan,
# the product DLL and the 32-bit Windows test programs under 32-bit Wine, the 64-bit Windows build
# under wine64 (the real profile, mmio and DirectSound functions), and the checks of both DLLs. Idempotent; installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each step's wall time is printed when it ends, and a table of all of them when the command ends
# (also when a step fails), so that every log shows where the time went.
step_names=()
step_seconds=()
step_started=$SECONDS
script_started=$SECONDS
end_step() {
  [ ${#step_names[@]} -gt 0 ] || return 0
  local last=$((${#step_names[@]} - 1))
  [ -z "${step_seconds[$last]:-}" ] || return 0
  step_seconds[$last]=$((SECONDS - step_started))
  printf '=== %s: %d:%02d\n' "${step_names[$last]}" $((step_seconds[last] / 60)) $((step_seconds[last] % 60))
}
step() {
  end_step
  step_names+=("$*")
  step_started=$SECONDS
  printf '\n=== %s\n' "$*"
}
time_table() {
  local status=$?
  # Nothing started in the background outlives the command.
  kill $(jobs -p) 2>/dev/null || true
  end_step
  printf '\n%-100s %8s\n' "Step" "Time"
  local i
  for i in "${!step_names[@]}"; do
    printf '%-100s %5d:%02d\n' "${step_names[$i]}" $((step_seconds[i] / 60)) $((step_seconds[i] % 60))
  done
  local total=$((SECONDS - script_started))
  printf '%-100s %5d:%02d\n' "Total$([ $status -eq 0 ] || echo ", stopped by a failure")" $((total / 60)) $((total % 60))
}
trap time_table EXIT

step "Installing what the Linux build needs"
scripts/install-deps.sh linux-build
# The rest (the cross compilers, Wine, the browser, ...) installs beside the Linux build; then the Wine
# prefix boots (its first boot takes half a minute or more) beside what follows.
mkdir -p build
scripts/install-deps.sh >build/install-deps.log 2>&1 &
install_rest=$!

step "Documentation links"
python3 tools/docs/check_links.py

step "Build: linux"
cmake --preset linux >/dev/null
cmake --build --preset linux

step "Installing the rest"
if ! wait "$install_rest"; then
  cat build/install-deps.log
  exit 1
fi
cat build/install-deps.log
tools/wine-run.sh --prepare >/dev/null 2>&1 &
wine_prefix_boot=$!

# The release's second build: a clone of this commit somewhere else (with this tree's uncommitted
# edits, if any), built from nothing, so that neither the checkout's path nor an earlier build can
# make the bytes agree. It runs beside the steps below at the lowest priority, so that it takes only
# the processor time they leave idle (one fuzz target at a time, the Wine tests one by one, a browser
# waiting); the release step waits for it.
second=$(mktemp -d "${TMPDIR:-/tmp}/sg-second-build.XXXXXX")
git clone -q --shared --no-checkout . "$second/src"
git -C "$second/src" checkout -q "$(git rev-parse HEAD)"
git diff --name-only --diff-filter=d -z HEAD | (cd "$second/src" && xargs -0r -I{} cp "$OLDPWD/{}" "{}")
# What the install script unpacked for the build (libebur128's source for the Windows builds).
mkdir -p "$second/src/build" && cp -r build/deps "$second/src/build/"
(cd "$second/src" && nice -n 19 scripts/package.sh "$second/dist" >"$second/build.log" 2>&1) &
second_build=$!

step "Formatting"
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror "${sources[@]}"

step "Test: linux"
ctest --preset linux -j2

step "Build: linux-asan"
cmake --preset linux-asan >/dev/null
cmake --build --preset linux-asan
step "Test: linux-asan"
ctest --preset linux-asan -j2

step "Fuzzing under ASan+UBSan, a few seconds per target"
scripts/fuzz.sh 5

step "Stand-in threads under ThreadSanitizer"
cmake --preset linux-tsan >/dev/null
cmake --build --preset linux-tsan --target test_dsound_standin audio_device_platform_test
ctest --preset linux-tsan -j2 -L threads

wait "$wine_prefix_boot" || echo "The Wine prefix did not boot beforehand; the Windows tests try again"

step "Windows x86: the product DLL"
cmake --preset win32 >/dev/null
cmake --build --preset win32
tools/check-dll.sh build/win32/module/soundgauge.dll x86

step "Build: win32-tests (the 32-bit Windows test programs and gauge bench)"
cmake --preset win32-tests >/dev/null
cmake --build --preset win32-tests
step "Test: win32-tests under 32-bit Wine (the product DLL itself, the Windows code path and the gauge bench)"
if [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
  # scripts/setup-wine32.sh found a kernel that does not run 32-bit programs and registered qemu's
  # emulator. Wine's audio output crashes there, so the tests that need it run in the x64 build only.
  echo "32-bit programs run under qemu-i386 on this machine: leaving out the tests labelled wine-audio"
  ctest --preset win32-tests -j2 -LE wine-audio
else
  ctest --preset win32-tests -j2
fi

step "Build: win64"
cmake --preset win64 >/dev/null
cmake --build --preset win64
tools/check-dll.sh build/win64/module/soundgauge.dll x64
step "Test: win64 under wine64"
ctest --preset win64 -j2

step "Release archives from this checkout"
scripts/package.sh build/release/dist >/dev/null
step "Release archives: the second build, at another path, and both tried as an author would"
if ! wait "$second_build"; then
  tail -n 80 "$second/build.log"
  echo "The release's second build failed (its log: $second/build.log)"
  exit 1
fi
python3 tests/release/release_test.py build/release/dist "$second/dist" "$second/work"
rm -rf "$second"

end_step
printf '\n=== All tests passed\n'


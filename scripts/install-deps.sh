#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine; does nothing when all is there.
# `install-deps.sh linux-build`: only what the Linux builds need to compile, so that the test command
# can start compiling while the rest (cross compilers, Wine, the browser) is installed beside it.
set -euo pipefail
linux_build=(
  cmake make ninja-build g++ pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libopenal-dev libsndfile1-dev sox
  libasound2-dev libpugixml-dev
  libmspack-dev
  libcli11-dev nlohmann-json3-dev libboost-dev
  libebur128-dev
)
packages=("${linux_build[@]}")
if [ "${1:-}" != linux-build ]; then
  packages+=(
    g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64
    wine64
    clang-format
    clang-14 libclang-rt-14-dev
    python3 python3-markdown chromium
    gcab
    nodejs
    lcov
    ffmpeg
  )
fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi
[ "${1:-}" != linux-build ] || exit 0

# libebur128 for the MinGW builds: Debian packages it for Linux only, so its source package is
# unpacked into build/deps/ and cmake/ebur128.cmake compiles its one C file for Windows.
deps="$(dirname "$0")/../build/deps"
if ! ls -d "$deps"/libebur128-*/ebur128 >/dev/null 2>&1; then
  if ! grep -rqs "deb-src\|Types:.*deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      > /etc/apt/sources.list.d/soundgauge-src.sources
    apt-get update -qq
  fi
  # The upstream tarball holds all the build needs; Debian's patches touch only its own build files.
  # A mirror that lacks Debian's own tarball fails the download after the upstream one is in: only the
  # upstream one must be there.
  mkdir -p "$deps" && (cd "$deps" && { apt-get source -qq --download-only libebur128 >/dev/null || true; } &&
    tar -xzf libebur128_*.orig.tar.gz)
fi

# The studio's browser test drives Debian's Chromium with playwright-core, pinned in its lock file;
# never a browser of its own.
if [ ! -d "$(dirname "$0")/../tests/studio/node_modules/playwright-core" ]; then
  # Debian's nodejs comes without npm; other builds of it carry their own.
  if ! command -v npm >/dev/null; then
    [ "$(id -u)" -eq 0 ] && apt-get install -y -qq npm >/dev/null || sudo apt-get install -y -qq npm >/dev/null
  fi
  (cd "$(dirname "$0")/../tests/studio" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund >/dev/null)
fi

# 32-bit Wine, and what it needs on this kernel.
"$(dirname "$0")/setup-wine32.sh"

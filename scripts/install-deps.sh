#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the player needs.
# Only what is missing is installed; apt-get runs through sudo when we are not root.
# qt6-base-dev also brings the CMake configuration of Qt D-Bus (Qt6::DBus); dbus,
# playerctl and gdbus (libglib2.0-bin) are for the tests of the desktop controls;
# pulseaudio and parec (pulseaudio-utils) for the test of the output through a sound server;
# at-spi2-core (the accessibility bus launcher) and python3-pyatspi (a screen reader's view of
# the window) for the test of what assistive technology sees;
# dpkg-dev (dpkg-shlibdeps), lintian and appstream make and check the Debian package;
# libebur128-dev is the loudness meter (EBU R128) of the MIDI benchmark.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-qpa-plugins
  libsdl2-dev libpulse-dev libsndfile1-dev libfluidsynth-dev timgm6mb-soundfont libtag1-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-dejavu-core fonts-liberation2 fontconfig
  libx11-dev libxcb1-dev xvfb xauth x11-utils
  clang libclang-rt-14-dev clang-format
  dbus playerctl libglib2.0-bin pulseaudio pulseaudio-utils
  at-spi2-core python3-pyatspi
  dpkg-dev lintian appstream
  libebur128-dev
)
if [ "${QUILBY_EXTRA_PACKAGES:-}" ]; then
  read -r -a extra <<<"$QUILBY_EXTRA_PACKAGES"
  packages+=("${extra[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"

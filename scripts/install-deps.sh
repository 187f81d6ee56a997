#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with. Idempotent, non-interactive.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

# libcurl4-openssl-dev first, so JUCE's curl dependency is met by the OpenSSL flavour.
PACKAGES_FIRST=(libcurl4-openssl-dev)
PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git lld
  juce-modules-source
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
  libmpg123-dev libssl-dev libsqlite3-dev libtag1-dev
  duktape-dev rapidjson-dev librapidxml-dev libutfcpp-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxtst-dev
  libasound2-dev libflac-dev libvorbis-dev libogg-dev libgl-dev libpng-dev libjpeg-dev
  ffmpeg sox icecast2 xvfb xauth x11-apps xdotool imagemagick python3 openssl
  # ip, for the runs inside a network namespace of their own.
  iproute2
  # The test stations: a playout program, a speech synthesizer for the station IDs, a raw capture of a
  # mount, and streamripper as the full run's comparison.
  liquidsoap espeak-ng curl streamripper
  # Real recordings for the audio tests: orchestral and electronic soundtracks.
  drascula-music asc-music warzone2100-music
  # The desktop runs: a window manager, an XEmbed tray, and xprop/xwininfo to read what they hold.
  openbox trayer x11-utils
  fonts-open-sans
  # Fallbacks for what Open Sans lacks: Arabic and Hebrew, Thai, Chinese, Japanese and Korean.
  fonts-dejavu-core fonts-tlwg-loma-ttf fonts-wqy-microhei
  libdbus-1-dev dbus-daemon dbus-bin
  # clang, the build scripts' compiler, with its sanitizer runtimes and libFuzzer (scripts/fuzz.sh).
  clang libclang-rt-dev
)

# One query for all packages (a package dpkg does not know is missing too); nothing is run as root when
# every package is there.
declare -A installed=()
while read -r package status; do
  [ "$status" = "installed" ] && installed[${package%%:*}]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${PACKAGES_FIRST[@]}" "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES_FIRST[@]}" "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi
echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -q
first=()
rest=()
for p in "${missing[@]}"; do
  if [[ " ${PACKAGES_FIRST[*]} " == *" $p "* ]]; then first+=("$p"); else rest+=("$p"); fi
done
if [ ${#first[@]} -gt 0 ]; then
  $SUDO apt-get install -y -q --no-install-recommends "${first[@]}"
fi
if [ ${#rest[@]} -gt 0 ]; then
  $SUDO apt-get install -y -q --no-install-recommends "${rest[@]}"
fi

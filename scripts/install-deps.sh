#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# A fast no-op when everything is already there.
set -euo pipefail
PKGS=(g++ cmake ninja-build make pkg-config qt6-base-dev qt6-charts-dev libqt6opengl6-dev libxkbcommon-dev libxcb1-dev
      qt6-svg-dev qt6-image-formats-plugins libgl-dev libsqlite3-dev libplist-dev libcurl4-openssl-dev libgtest-dev
      libgmock-dev libbenchmark-dev fonts-material-design-icons-iconfont fonts-inter ccache clang
      libclang-rt-14-dev libcanberra0 jdupes gdu rmlint librsvg2-bin webp xvfb xauth dbus
      hicolor-icon-theme adwaita-icon-theme)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

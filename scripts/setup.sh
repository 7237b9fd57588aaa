#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, where any is missing.
set -euo pipefail

packages=(
    cmake g++ make
    qt6-base-dev qt6-charts-dev
    # Qt Charts does not configure without these two.
    libqt6opengl6-dev libgl-dev
    # A fixed-pitch font for the report screens.
    fonts-dejavu-core fonts-liberation
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Run as root or install sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

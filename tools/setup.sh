#!/usr/bin/env bash
# Installs what building, testing and running the player need on Debian 12 (as root).
set -euo pipefail
packages=(cmake g++ pkg-config qtbase5-dev qtbase5-dev-tools libqt5sql5-sqlite libqt5opengl5-dev libqt5svg5-dev
    qtmultimedia5-dev libqt5multimedia5-plugins qttools5-dev qttools5-dev-tools libavformat-dev libavcodec-dev
    libavfilter-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg xvfb xauth imagemagick pulseaudio
    pulseaudio-utils libgl1-mesa-dri python3 python3-fonttools dbus-daemon dbus-x11 fonts-roboto-unhinted xdotool curl
    qttranslations5-l10n desktop-file-utils appstream lintian shared-mime-info python3-pyatspi at-spi2-core
    x11-utils dosfstools fusefat exfatprogs exfat-fuse)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

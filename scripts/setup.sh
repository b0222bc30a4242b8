#!/usr/bin/env bash
# Installs what building, running and testing Tarnwick needs on a Debian 12
# machine. Run as root; does nothing when everything is already there.
set -euo pipefail

packages=(cmake ninja-build g++-mingw-w64-i686 g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev googletest
          wine wine32:i386 wine64 xvfb xauth x11-apps imagemagick xdotool
          fonts-ipafont-gothic locales clang zlib1g-dev python3 zip unzip libminizip-dev pkg-config)

# The native tools the benchmarks compare with (encoders; bsdtar for extraction).
packages+=(libjpeg-turbo-progs netpbm python3-pil libarchive-tools)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
fi

# Wine's ANSI code page follows the locale: 932 only when ja_JP.UTF-8 exists.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen
fi

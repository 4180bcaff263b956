#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and benchmarks with.
# Safe to run again: apt-get only installs what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libluajit-5.1-dev lua-cjson-dev lua-lpeg-dev
  nlohmann-json3-dev libfmt-dev
  zlib1g-dev libzip-dev libssl-dev libcurl4-openssl-dev
  libboost-dev libcpp-httplib-dev libpcre2-dev libprotobuf-dev libprotoc-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev libturbojpeg0-dev fonts-dejavu-core fonts-wqy-microhei
  # Ogg Vorbis clips decode through libvorbisfile; the tests make and measure clips with oggenc and ogginfo.
  libvorbis-dev vorbis-tools
  # clang (the tree builds with it too; the fuzz targets need it) with libFuzzer and the
  # sanitizers' run time, and llvm-symbolizer for their stack traces
  clang libclang-rt-dev llvm
  zbar-tools curl aria2 openssl
  # The tests read the screen view's PNG and JPEG output back with these.
  imagemagick libjpeg-turbo-progs
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"

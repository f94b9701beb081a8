#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test Ourivel.
# Only what is missing is installed; runs as root or through sudo.
set -euo pipefail

PACOTES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-translations-l10n qt6-image-formats-plugins
  libsqlite3-dev libssl-dev libcurl4-openssl-dev libxlsxwriter-dev libzip-dev libhpdf-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  gstreamer1.0-plugins-good fonts-dejavu-core
  xvfb xauth x11-utils xdotool imagemagick poppler-utils python3-openpyxl openssl sqlite3
  clang libclang-rt-14-dev
  dpkg-dev file desktop-file-utils
)

faltando=()
for p in "${PACOTES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    faltando+=("$p")
  fi
done

if [ ${#faltando[@]} -eq 0 ]; then
  exit 0
fi

echo "Instalando pacotes: ${faltando[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${faltando[@]}"

#!/usr/bin/env bash
# Remakes the desktop icons of packaging/icones from assets/logo.png, one PNG
# per size of the hicolor theme (the 512 pixel one is the logo itself). Run it
# after the logo changes and commit the result: the package build then needs
# no image tools.
set -euo pipefail
cd "$(dirname "$0")/.."
for n in 16 24 32 48 64 128 256; do
  # -strip: no time stamps or profiles, so an unchanged logo gives the same files.
  convert assets/logo.png -filter Lanczos -resize "${n}x${n}" -strip "PNG32:packaging/icones/ourivel_${n}.png"
done

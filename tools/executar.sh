#!/usr/bin/env bash
# Installs what is missing, builds Ourivel and starts it. Without a display the
# program is started under Xvfb (a virtual screen), and this says so.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/instalar_dependencias.sh
cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=Release -DOURIVEL_TESTS=OFF -DOURIVEL_BENCH=OFF >/dev/null
cmake --build build/app --target ourivel
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Nenhuma tela encontrada: iniciando o Ourivel sob Xvfb (tela virtual)."
  exec xvfb-run -a -s "-screen 0 1920x1080x24" build/app/app/ourivel
fi
exec build/app/app/ourivel

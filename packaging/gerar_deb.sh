#!/usr/bin/env bash
# Makes the Debian package of Ourivel: installs what is missing, builds the
# program alone (Release, without tests or benchmarks) and runs cpack in that
# build folder. The folder is the one tools/executar.sh builds in, so after it
# only the packing is left; another can be given as the first argument.
set -euo pipefail
cd "$(dirname "$0")/.."
pasta=${1:-build/app}
bash tools/instalar_dependencias.sh
cmake -S . -B "$pasta" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOURIVEL_TESTS=OFF -DOURIVEL_BENCH=OFF >/dev/null
cmake --build "$pasta" --target ourivel
(cd "$pasta" && cpack -G DEB)
for deb in "$pasta"/ourivel_*.deb; do
  echo "Pacote pronto: $deb"
  echo "Para instalar: sudo apt install ./$deb"
done

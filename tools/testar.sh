#!/usr/bin/env bash
# Installs what is missing, builds Ourivel and runs every test: the normal build,
# the sanitizer build (address and undefined behaviour) of the core tests, and
# the ThreadSanitizer build of the tests of the core areas that run threads
# (the finance store's parallel listing and the users store's password pool;
# OURIVEL_TSAN_AREAS in CMakeLists.txt). Every test build reads rows strictly
# (OURIVEL_LEITURA_ESTRITA). Exits non-zero when any build or test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/instalar_dependencias.sh
jobs=$(nproc)

# The test build favours compile time (a 2-core machine builds it in minutes):
# -O1 without debug information. Speed is measured in a Release build of its
# own (bench/), never here.
cmake -S . -B build/testes -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
  -DOURIVEL_LEITURA_ESTRITA=ON >/dev/null
cmake --build build/testes -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build/testes --output-on-failure -j "$jobs" --timeout 600

# The slow group (processes killed in the middle of their writes, two instances
# on one file) proves crash safety, not memory safety: it runs in the normal
# build above, and under the sanitizers it took seven minutes of a 2-core machine.
cmake -S . -B build/sanitizado -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOURIVEL_SANITIZE=ON \
  -DOURIVEL_CORE_ONLY=ON -DOURIVEL_BENCH=OFF -DOURIVEL_LEITURA_ESTRITA=ON >/dev/null
cmake --build build/sanitizado -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitizado --output-on-failure -j "$jobs" --timeout 900 -LE lento
# Only the test executables: the rest of the core is covered by the build above.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOURIVEL_TSAN=ON -DOURIVEL_LEITURA_ESTRITA=ON >/dev/null
cmake --build build/tsan -j "$jobs" --target testes_tsan
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp" \
  ctest --test-dir build/tsan --output-on-failure -j "$jobs" --timeout 900
# A short run of every libFuzzer target (clang, address and undefined-behaviour
# sanitizers), after replaying the crashes kept in fuzz/regressoes; a long run
# by hand: bash fuzz/executar.sh <segundos por alvo>.
bash fuzz/executar.sh 5
echo "Todos os testes passaram (build normal, build com sanitizadores, build com ThreadSanitizer e fuzzing curto)."

#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined-behaviour
# sanitizers) and runs each one for a bounded time, after replaying the crash
# reproducers kept in fuzz/regressoes. Exits non-zero when a target crashes,
# leaks, hangs or breaks one of its properties; the input that did it is
# copied to fuzz/regressoes/<alvo>/ so it is replayed from then on.
#
#   bash fuzz/executar.sh [segundos por alvo] [alvo ...]
#
# Defaults: 20 seconds per target, every target. The corpus each run grows is
# kept outside the repository, in $OURIVEL_FUZZ_CORPUS (/tmp/ourivel-fuzz by
# default), so a long run by hand continues from where the last one stopped.
# OURIVEL_FUZZ_BUILD picks the build folder (build/fuzz), OURIVEL_FUZZ_JOBS
# how many targets run at once (the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
raiz=$PWD

segundos=${1:-20}
shift || true
build=${OURIVEL_FUZZ_BUILD:-build/fuzz}
case "$build" in
  /*) ;;
  *) build="$raiz/$build" ;;
esac
corpus_raiz=${OURIVEL_FUZZ_CORPUS:-/tmp/ourivel-fuzz}
jobs=${OURIVEL_FUZZ_JOBS:-$(nproc)}

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DOURIVEL_FUZZ=ON >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz

alvos=("$@")
if [ ${#alvos[@]} -eq 0 ]; then
  for f in "$build"/fuzz/fuzz_*; do
    [ -f "$f" ] && [ -x "$f" ] && alvos+=("$(basename "$f" | sed 's/^fuzz_//')")
  done
fi

dados=tests/importadores/dados
# Seeds besides fuzz/sementes/<alvo>: the project's own fixtures, as they are.
sementes_extras() {
  case "$1" in
    importadores) echo "$dados" ;;
    csv) echo "$dados/nubank_csv $dados/nubank_extrato_csv $dados/inter_fatura_csv $dados/generico_tabela" ;;
    xlsx | zip) echo "$dados/xlsx $dados/base $dados/generico_tabela" ;;
    ofx) echo "$dados/ofx" ;;
  esac
}

# Files may be large; texts and numbers are short.
tamanho_maximo() {
  case "$1" in
    importadores | csv | xlsx | xlsx_aba | zip | ofx) echo 262144 ;;
    manifesto | mercado_json | mercado_csv) echo 65536 ;;
    *) echo 4096 ;;
  esac
}

relatorio=$(mktemp -d)
trap 'rm -rf "$relatorio"' EXIT

rodar() {
  local alvo=$1 bin="$build/fuzz/fuzz_$1"
  local corpus="$corpus_raiz/$alvo" falhas="$relatorio/$alvo.falhas" log="$relatorio/$alvo.log"
  mkdir -p "$corpus" "$falhas"
  local opcoes=(-timeout=10 -rss_limit_mb=2048 "-max_len=$(tamanho_maximo "$alvo")" -print_final_stats=1 -close_fd_mask=1
    "-artifact_prefix=$falhas/")
  # The readers write their inputs to files: a memory file system keeps that cheap.
  local tmp=/dev/shm
  [ -w "$tmp" ] || tmp=/tmp
  # Earlier crashes first: each must now pass.
  local regressoes=("$raiz/fuzz/regressoes/$alvo"/*)
  if [ -e "${regressoes[0]}" ]; then
    if ! TMPDIR=$tmp "$bin" "${opcoes[@]}" "${regressoes[@]}" >"$log.regressoes" 2>&1; then
      echo "$alvo: uma regressão de fuzz/regressoes/$alvo falhou de novo" >"$relatorio/$alvo.resultado"
      tail -40 "$log.regressoes" >&2
      return 0
    fi
  fi
  local sementes=("$raiz/fuzz/sementes/$alvo")
  [ -d "${sementes[0]}" ] || sementes=()
  for s in $(sementes_extras "$alvo"); do sementes+=("$raiz/$s"); done
  local rc=0
  TMPDIR=$tmp "$bin" "${opcoes[@]}" -max_total_time="$segundos" "$corpus" "${sementes[@]}" >"$log" 2>&1 || rc=$?
  local execucoes
  execucoes=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || echo 0)
  if [ "$rc" -ne 0 ]; then
    mkdir -p "$raiz/fuzz/regressoes/$alvo"
    cp "$falhas"/* "$raiz/fuzz/regressoes/$alvo/" 2>/dev/null || true
    echo "$alvo: FALHOU após $execucoes execuções (entrada copiada para fuzz/regressoes/$alvo)" \
      >"$relatorio/$alvo.resultado"
    grep -A30 -m1 'ERROR\|propriedade violada\|deadly signal\|timeout' "$log" >&2 || tail -40 "$log" >&2
  else
    echo "$alvo: $execucoes execuções em ${segundos}s, nenhuma falha" >"$relatorio/$alvo.resultado"
  fi
}
export -f rodar sementes_extras tamanho_maximo
export raiz build corpus_raiz segundos relatorio dados

printf '%s\n' "${alvos[@]}" | xargs -P "$jobs" -I{} bash -c 'rodar {}'

falhou=0
for alvo in "${alvos[@]}"; do
  cat "$relatorio/$alvo.resultado"
  grep -q 'nenhuma falha' "$relatorio/$alvo.resultado" || falhou=1
done
exit $falhou

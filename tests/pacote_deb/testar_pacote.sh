#!/usr/bin/env bash
# The Debian package as a person gets it: built by cpack from this build
# folder, its file list and control fields read with dpkg-deb, unpacked into a
# throw-away root (never the real system) and the unpacked program started
# under Xvfb with a temporary home until its login window is on screen.
#
# Usage: testar_pacote.sh <cpack> <build folder> <source folder> <package version>
# Exit 77 (a skipped test for CTest) only when dpkg-deb is missing.
set -euo pipefail
cpack_cmd=$1
build=$2
fonte=$3
versao=$4
inicio=$SECONDS

if ! command -v dpkg-deb >/dev/null 2>&1; then
  echo "Pulado: dpkg-deb não encontrado; sem ele não há como montar nem ler o pacote Debian."
  exit 77
fi

tmp=$(mktemp -d)
# The program started under Xvfb writes its process id here; a run cut short
# by the time limit must not leave it behind.
limpar() {
  if [ -f "$tmp/pid" ]; then kill "$(cat "$tmp/pid")" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap limpar EXIT
falhas=0
falha() {
  echo "FALHA: $*" >&2
  falhas=$((falhas + 1))
}

# --- Build ------------------------------------------------------------------
if ! "$cpack_cmd" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/saida" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log" >&2
  echo "FALHA: cpack -G DEB" >&2
  exit 1
fi
arq=$(dpkg --print-architecture)
deb="$tmp/saida/ourivel_${versao}_${arq}.deb"
if [ ! -f "$deb" ]; then
  ls -l "$tmp/saida" >&2
  echo "FALHA: o pacote ourivel_${versao}_${arq}.deb não foi feito" >&2
  exit 1
fi

# --- File list --------------------------------------------------------------
dpkg-deb --contents "$deb" >"$tmp/conteudo"
# Columns: permissions, owner/group, size, date, time, path.
awk '{print $6}' "$tmp/conteudo" | sed 's|/$||' >"$tmp/caminhos"
tem() { grep -qxF "./$1" "$tmp/caminhos"; }

esperados=(usr/bin/ourivel usr/share/applications/ourivel.desktop)
for n in 16 24 32 48 64 128 256 512; do esperados+=("usr/share/icons/hicolor/${n}x${n}/apps/ourivel.png"); done
# Every asset of the source tree, whatever it holds.
while IFS= read -r a; do esperados+=("usr/share/ourivel/assets/$a"); done < <(cd "$fonte/assets" && find . -type f | sed 's|^\./||')
for c in "${esperados[@]}"; do tem "$c" || falha "o pacote não tem /$c"; done

grep -qE '^-rwxr-xr-x root/root .* \./usr/bin/ourivel$' "$tmp/conteudo" || falha "/usr/bin/ourivel não é um executável 755 de root"
# Only /usr, owned by root, nothing writable by others (what dpkg would install).
fora=$(grep -vE '^\./usr(/|$)|^\./$' "$tmp/caminhos" || true)
[ -z "$fora" ] && [ "$(grep -c . "$tmp/caminhos")" -gt 0 ] || falha "caminhos fora de /usr: $fora"
awk '$2 != "root/root" {print}' "$tmp/conteudo" | grep -q . && falha "itens que não são de root/root"
awk 'substr($1,6,1) == "w" || substr($1,9,1) == "w" {print}' "$tmp/conteudo" | grep -q . &&
  falha "itens graváveis pelo grupo ou por outros: $(awk 'substr($1,6,1) == "w" || substr($1,9,1) == "w" {print $6}' "$tmp/conteudo")"

# --- Control fields ---------------------------------------------------------
campo() { dpkg-deb -f "$deb" "$1"; }
[ "$(campo Package)" = ourivel ] || falha "Package: $(campo Package)"
[ "$(campo Version)" = "$versao" ] || falha "Version: $(campo Version)"
[ "$(campo Architecture)" = "$arq" ] || falha "Architecture: $(campo Architecture)"
[ -n "$(campo Maintainer)" ] || falha "sem Maintainer"
[ -n "$(campo Description)" ] || falha "sem Description"
depende=$(campo Depends)
declarado() { echo "$depende" | tr ',|' '\n\n' | sed 's/^ *//; s/ .*//; s/:.*//' | grep -qxF "$1"; }
# The Debian package that holds a file of this system, found by the file's
# own path or, with /usr merged, by its other name.
dono() {
  local p=$1 d
  for c in "$p" "${p#/usr}" "/usr$p" "$(readlink -f "$p")"; do
    d=$(dpkg -S "$c" 2>/dev/null | head -1 | sed 's/:.*//; s/, .*//') && [ -n "$d" ] && { echo "$d"; return 0; }
  done
  return 0
}

# --- Unpacked root ----------------------------------------------------------
raiz="$tmp/raiz"
mkdir -p "$raiz"
dpkg -x "$deb" "$raiz"
raiz=$(cd "$raiz" && pwd -P)
exe="$raiz/usr/bin/ourivel"

# Every library the program links and every file it loads at run time comes
# from a declared dependency.
precisa=()
while IFS= read -r lib; do
  caminho=$(ldd "$exe" | awk -v l="$lib" '$1 == l && $2 == "=>" {print $3} $1 ~ ("/" l "$") {print $1}')
  [ -n "$caminho" ] || { falha "biblioteca $lib não encontrada"; continue; }
  precisa+=("$caminho")
done < <(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for padrao in '*/qt6/plugins/platforms/libqxcb.so' '*/qt6/plugins/multimedia/libgstreamermediaplugin.so' \
  '*/gstreamer-1.0/libgstmpg123.so' '*/qt6/plugins/imageformats/libqwebp.so' '*/qtbase_pt_BR.qm' '*/DejaVuSans.ttf'; do
  achado=$(dpkg -S "$padrao" 2>/dev/null | head -1 | sed 's/^.*: //' || true)
  [ -n "$achado" ] || { falha "nenhum pacote instalado aqui tem $padrao"; continue; }
  precisa+=("$achado")
done
for p in "${precisa[@]}"; do
  pacote=$(dono "$p")
  if [ -z "$pacote" ]; then falha "nenhum pacote tem $p"; elif ! declarado "$pacote"; then falha "$p vem de $pacote, que não está em Depends: $depende"; fi
done

# A build folder's run path would point outside the package; the installed
# program is stripped (the crash file's trace keeps the exported names).
readelf -d "$exe" | grep -qE 'R(UN)?PATH' && falha "o executável traz RPATH/RUNPATH: $(readelf -d "$exe" | grep -E 'R(UN)?PATH')"
file "$exe" | grep -q 'not stripped' && falha "o executável não foi reduzido (strip)"

for n in 16 24 32 48 64 128 256 512; do
  file "$raiz/usr/share/icons/hicolor/${n}x${n}/apps/ourivel.png" | grep -q "PNG image data, $n x $n," ||
    falha "o ícone de ${n}x${n} não é um PNG desse tamanho"
done

entrada="$raiz/usr/share/applications/ourivel.desktop"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$entrada" || falha "desktop-file-validate recusou a entrada"
fi
valor() { sed -n "s/^$1=//p" "$entrada"; }
[ "$(valor Type)" = Application ] || falha "Type=$(valor Type)"
[ "$(valor Name)" = Ourivel ] || falha "Name=$(valor Name)"
[ -n "$(valor 'Comment\[pt_BR\]')" ] || falha "sem Comment[pt_BR]"
valor Categories | tr ';' '\n' | grep -qx Office || falha "Categories sem Office: $(valor Categories)"
valor Categories | tr ';' '\n' | grep -qx Finance || falha "Categories sem Finance: $(valor Categories)"
[ -x "$raiz/usr/bin/$(valor Exec | awk '{print $1}')" ] || falha "Exec=$(valor Exec) não é o programa do pacote"
[ -f "$raiz/usr/share/icons/hicolor/256x256/apps/$(valor Icon).png" ] || falha "Icon=$(valor Icon) sem ícone no pacote"

# --- The unpacked program starts --------------------------------------------
casa="$tmp/casa"
mkdir -p "$casa"
titulo='Ourivel - Controle Financeiro Offline'
cat >"$tmp/na_tela.sh" <<'FIM'
# Runs inside xvfb-run: starts the program, waits for its login window, reads
# the window's class and stops the program.
"$EXE" >"$TMP/saida_programa.txt" 2>&1 &
pid=$!
echo "$pid" >"$TMP/pid"
janela=""
for _ in $(seq 1 600); do
  janela=$(xdotool search --onlyvisible --name "^${TITULO}\$" 2>/dev/null | head -1 || true)
  [ -n "$janela" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -n "$janela" ]; then
  xprop -id "$janela" WM_CLASS >"$TMP/classe.txt" 2>&1 || true
  echo "$janela" >"$TMP/janela.txt"
  # A moment for the first paint and the fade-in, so that a failure right
  # after the window appears is seen too.
  sleep 1
fi
if kill -0 "$pid" 2>/dev/null; then
  kill "$pid"
  wait "$pid" 2>/dev/null || true
else
  wait "$pid" && echo 0 >"$TMP/terminou.txt" || echo "$?" >"$TMP/terminou.txt"
fi
rm -f "$TMP/pid"
FIM
# A clean environment: the packaged program, its own platform plugin and the
# temporary home, none of the test run's settings.
env -i PATH=/usr/bin:/bin HOME="$casa" LANG=C.UTF-8 EXE="$exe" TMP="$tmp" TITULO="$titulo" \
  timeout 120 xvfb-run -a -s "-screen 0 1920x1080x24" bash "$tmp/na_tela.sh" || falha "xvfb-run terminou com erro"

saida=$(cat "$tmp/saida_programa.txt" 2>/dev/null || true)
[ -f "$tmp/janela.txt" ] || falha "a janela de login ('$titulo') não apareceu em 60 s"
[ -f "$tmp/terminou.txt" ] && falha "o programa terminou sozinho (código $(cat "$tmp/terminou.txt"))"
echo "$saida" | grep -q 'iniciado\.' || falha "o programa não disse que iniciou"
echo "$saida" | grep -q '^Aviso:' && falha "o programa não achou seus recursos: $(echo "$saida" | grep '^Aviso:')"
relatorio="$casa/.ourivel/CAMINHO_DADOS_OURIVEL.txt"
grep -qxF "Pasta do aplicativo: $raiz/usr/share/ourivel" "$relatorio" 2>/dev/null ||
  falha "a pasta do aplicativo não é a de share/ourivel do pacote: $(grep 'Pasta do aplicativo' "$relatorio" 2>/dev/null || echo 'sem relatório')"
[ -f "$casa/.ourivel/usuarios.db" ] || falha "o banco de usuários não foi criado na casa temporária"
classe=$(valor StartupWMClass)
grep -q "\"$classe\"" "$tmp/classe.txt" 2>/dev/null ||
  falha "StartupWMClass=$classe não é a classe da janela: $(cat "$tmp/classe.txt" 2>/dev/null)"

tamanho=$(stat -c %s "$deb")
echo "Pacote $(basename "$deb"): $((tamanho / 1024)) KiB; $(grep -c . "$tmp/caminhos") itens; Depends: $depende"
echo "Tempo do teste: $((SECONDS - inicio)) s"
if [ "$falhas" -gt 0 ]; then
  echo "$saida" >&2
  echo "$falhas falha(s)." >&2
  exit 1
fi

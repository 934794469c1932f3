#!/usr/bin/env bash
# Builds the Markdown parser's WebAssembly module (md4c and the tree builder, clang for
# wasm32-wasi, no imports) and, with --reference, the native md4c HTML renderer that the
# conformance test compares against. Rebuilds only when a source, a flag or this script changed.
#
#   build_wasm.sh <out-dir>               -> <out-dir>/markdown.wasm
#   build_wasm.sh --reference <out-dir>   -> <out-dir>/md4c-html-reference
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
md4c=$here/../third_party/md4c
mode=wasm
if [ "${1:-}" = "--reference" ]; then
  mode=reference
  shift
fi
out=${1:?usage: build_wasm.sh [--reference] <out-dir>}
mkdir -p "$out"

# The vendored sources must be exactly the released ones.
if ! (cd "$md4c" && sha256sum --quiet --strict -c SHA256SUMS); then
  echo "build_wasm: vendored md4c differs from third_party/md4c/SHA256SUMS" >&2
  exit 1
fi

CC=${WASM_CC:-clang-14}
CXX=${WASM_CXX:-clang++-14}

if [ "$mode" = wasm ]; then
  target=$out/markdown.wasm
  sources=("$md4c/src/md4c.c" "$md4c/src/entity.c" "$here/tree_builder.cpp" "$here/wasm_api.cpp"
           "$here/tree_builder.h" "$here/encoding.h" "$md4c/src/md4c.h" "$md4c/src/entity.h")
else
  target=$out/md4c-html-reference
  sources=("$md4c/src/md4c.c" "$md4c/src/entity.c" "$md4c/src/md4c-html.c" "$here/md4c_html_reference.c")
fi

stamp=$out/.$(basename "$target").stamp
digest=$(cat "$0" "${sources[@]}" | sha256sum | cut -d' ' -f1)
if [ -f "$target" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$digest" ]; then
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Compiles in the background; `finish` waits for every started job and fails if any did.
pids=()
spawn() { "$@" & pids+=($!); }
finish() {
  local failed=0
  for p in "${pids[@]}"; do wait "$p" || failed=1; done
  pids=()
  return $failed
}

if [ "$mode" = reference ]; then
  for f in md4c entity md4c-html; do
    spawn cc -O2 -w -c "$md4c/src/$f.c" -o "$work/$f.o"
  done
  spawn cc -O2 -Wall -Wextra -Werror -I"$md4c/src" -c "$here/md4c_html_reference.c" -o "$work/main.o"
  finish
  cc "$work"/*.o -o "$work/ref"
  mv "$work/ref" "$target"
  echo "$digest" >"$stamp"
  exit 0
fi

common=(--target=wasm32-wasi -O2 -mbulk-memory -fvisibility=hidden)
# md4c is a dependency compiled as released: its own warnings are not ours to fix.
spawn "$CC" "${common[@]}" -w -c "$md4c/src/md4c.c" -o "$work/md4c.o"
spawn "$CC" "${common[@]}" -w -c "$md4c/src/entity.c" -o "$work/entity.o"
cxx=("${common[@]}" -std=c++20 -fno-exceptions -fno-rtti -fno-threadsafe-statics
     -Wall -Wextra -Werror -I"$md4c/src")
spawn "$CXX" "${cxx[@]}" -c "$here/tree_builder.cpp" -o "$work/tree_builder.o"
spawn "$CXX" "${cxx[@]}" -c "$here/wasm_api.cpp" -o "$work/wasm_api.o"
finish

# clang runs wasm-opt by itself when linking with -O and then trips over bulk memory, so the link
# has no -O and wasm-opt runs here. Memory is capped so a runaway parse fails inside the module
# (the client then starts a fresh instance) instead of taking the page's memory.
"$CXX" --target=wasm32-wasi -mexec-model=reactor -fno-exceptions \
  "$work/md4c.o" "$work/entity.o" "$work/tree_builder.o" "$work/wasm_api.o" \
  -Wl,--strip-all -Wl,--max-memory=268435456 -o "$work/linked.wasm"
wasm-opt -O3 --enable-bulk-memory "$work/linked.wasm" -o "$work/markdown.wasm"

# The module must be self-contained: any import would need a host the client does not provide.
if wasm-dis "$work/markdown.wasm" | grep -q '^ *(import '; then
  echo "build_wasm: the module imports something:" >&2
  wasm-dis "$work/markdown.wasm" | grep '^ *(import ' >&2
  exit 1
fi
mv "$work/markdown.wasm" "$target"
echo "$digest" >"$stamp"

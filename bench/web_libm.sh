#!/usr/bin/env bash
# Which C library functions of the model round differently in WebAssembly than natively: builds
# bench/libm_bits.cpp with g++ (glibc) and with em++ (Emscripten's musl, with the module's own
# log10 from web/compat), runs both on the same arguments and counts, for each function, the
# results that differ: against glibc as it runs on this processor, and against glibc with its
# FMA variants switched off (as on a processor without fused multiply-adds).
#
# Usage: bench/web_libm.sh [COUNT]   (arguments per function, default 200000)
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-200000}
command -v em++ > /dev/null || { echo "em++ not found: scripts/deps web installs it" >&2; exit 2; }
export NODE_PATH="/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}"
if [ -z "${EM_CACHE:-}" ] && [ ! -w /usr/share/emscripten/cache ] && [ -d build-web/emscripten-cache ]; then
  export EM_CACHE="$PWD/build-web/emscripten-cache"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
flags=(-std=c++20 -O2 -ffp-contract=off)
g++ "${flags[@]}" -o "$work/native" bench/libm_bits.cpp
em++ "${flags[@]}" -sWASM_ASYNC_COMPILATION=0 -o "$work/wasm.js" bench/libm_bits.cpp \
  web/compat/log10.cpp > "$work/emcc.log" 2>&1 || { cat "$work/emcc.log" >&2; exit 1; }
"$work/native" "$count" > "$work/native.txt"
GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA "$work/native" "$count" > "$work/plain.txt"
node "$work/wasm.js" "$count" > "$work/wasm.txt"

fma=$(grep -qw fma /proc/cpuinfo && echo yes || echo no)
echo "$count arguments per function; this processor has FMA: $fma"
printf '%-15s %12s %12s\n' function "vs glibc" "vs no FMA"
paste -d ' ' "$work/native.txt" "$work/plain.txt" "$work/wasm.txt" | awk '
  !($1 in fused) { order[++n] = $1; fused[$1] = 0; plain[$1] = 0 }
  { if ($3 != $9) fused[$1]++; if ($6 != $9) plain[$1]++ }
  END { for (k = 1; k <= n; k++) printf "%-15s %12d %12d\n", order[k], fused[order[k]], plain[order[k]] }'

#!/usr/bin/env bash
# The Windows branch of the export mark (meltredox/export.hpp), compiled by clang-cl for the MSVC
# target with clang's own C headers (the C++ headers would need Microsoft's standard library,
# which Debian does not have): the library's own objects export the C interface, a program of
# the DLL imports it and a program of the static library takes it plainly.
# Usage: windows_export_test.sh CLANG_CL LLVM_NM LLVM_OBJDUMP INCLUDE_DIR
set -uo pipefail
clang_cl=$1 nm=$2 objdump=$3 include=$4
source "$(cd "$(dirname "$0")" && pwd)/../batch/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '#include "meltredox/meltredox.h"\nint main(void) { return meltredox_version()[0]; }\n' > use.c
printf '#include "meltredox/meltredox.h"\nMELTREDOX_API const char* meltredox_version(void) { return "1"; }\n' > define.c

compile() {  # compile SOURCE OBJECT DEFINITIONS...
  local source=$1 object=$2
  shift 2
  "$clang_cl" --target=x86_64-pc-windows-msvc /TC /c /W4 /WX -Xclang -ffreestanding "$@" \
    -I"$include" "$source" /Fo"$object" > compile.log 2>&1 || { cat compile.log >&2; return 1; }
}
check "the C header compiles for Windows, warnings as errors" compile use.c dll.obj
check "a program of the DLL imports the C interface" grep -q "U __imp_meltredox_version" <("$nm" dll.obj)
check "a program of the static library links it plainly" compile use.c static.obj -DMELTREDOX_STATIC
check "... without importing it" bash -c "'$nm' static.obj | grep -q ' U meltredox_version$' &&
  ! '$nm' static.obj | grep -q __imp_"
check "the library's own objects compile" compile define.c library.obj -DMELTREDOX_BUILDING
check "... and export the C interface" bash -c "'$objdump' -s -j .drectve library.obj | tr -d ' \n' |
  grep -q 'EXPORT:meltred'"
report

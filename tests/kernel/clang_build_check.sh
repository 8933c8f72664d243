#!/bin/sh
# clang_build_check.sh CLANGXX SOURCE_DIR WORK: the code that picks a
# processor's vector path when the program starts is where GCC and clang
# part ways (multi-versioning, target attributes), and the fuzz targets are
# built with clang while the rest is built with GCC. This compiles that code
# and its tests with clang and the fuzz build's sanitizers, links them with
# a caller in another file and runs the tests: a few seconds, where a whole
# fuzz build takes minutes. The view's vector paths (the zoom pass, the
# point boxes), which no fuzz target links, and the load's display summary
# (app/display_summary.h, through the sources that include it) are
# compiled with clang too. It
# fails when another source takes up such code, so that the source is added
# here.
set -eu
cxx=$1
src=$2
work=$3
mkdir -p "$work"
checked="kernel/step_reach.cpp"
compiled="view/zoom.cpp view/ui/paint_dc.cpp app/document_check.cpp app/derived_values.cpp"
# Headers of such code, compiled above with the sources that include them.
headers="app/display_summary.h"
others=$(cd "$src" && grep -rlE '__attribute__\(\((target|target_clones|ifunc)\(|__builtin_cpu_(supports|is)' \
           --include='*.cpp' --include='*.h' \
           platform kernel app view editing dialogs machinedata exchange input templates shell \
           kfn_make Yvk_make vcom tools fuzz 2>/dev/null | grep -vxF -e "$checked" $(for f in $compiled $headers; do printf -- '-e %s ' "$f"; done) || true)
if [ -n "$others" ]; then
  echo "processor-specific code outside $checked; compile it with clang here:"
  echo "$others"
  exit 1
fi
flags="-std=c++20 -O1 -g -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all \
       -ffp-contract=off -Wall -Wextra -Werror -I$src"
# shellcheck disable=SC2086
"$cxx" $flags -c "$src/kernel/step_reach.cpp" -o "$work/step_reach.o"
# shellcheck disable=SC2086
"$cxx" $flags -c "$src/tests/kernel/step_reach_test.cpp" -o "$work/step_reach_test.o"
"$cxx" -fsanitize=address,undefined,float-cast-overflow "$work/step_reach.o" "$work/step_reach_test.o" \
  -lgtest_main -lgtest -pthread -o "$work/step_reach_clang"
ASAN_OPTIONS=detect_leaks=0 "$work/step_reach_clang"
qt=$(pkg-config --cflags Qt6Gui | sed 's/-I/-isystem /g')
for f in $compiled; do
  # shellcheck disable=SC2086
  "$cxx" $flags $qt -fPIC -c "$src/$f" -o "$work/$(basename "$f" .cpp).o"
done

# Sourced by the build scripts: `oc_use_clang <build dir>` has a new build tree made with clang, which
# compiles this project much faster than GCC (three times as fast under AddressSanitizer). A tree already
# configured keeps its compiler, and a compiler chosen through CC and CXX is kept.
oc_use_clang() {
  if [ ! -f "$1/CMakeCache.txt" ] && command -v clang++ >/dev/null && command -v clang >/dev/null; then
    export CC=${CC:-clang} CXX=${CXX:-clang++}
  fi
}

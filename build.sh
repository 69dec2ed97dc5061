#!/usr/bin/env bash
# Quillmere's one entry point for people and CI.
#   ./build.sh run    install what is missing, build, start the program
#   ./build.sh test   install what is missing, build, run every test
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev libxcb1-dev libmnl-dev libudev-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  iproute2 jq xvfb xauth openbox tint2 trayer xdotool x11-utils imagemagick python3
  clang libclang-rt-14-dev
  locales-all desktop-file-utils
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

configure_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$dir" -j"$(nproc)"
}

case "${1:-}" in
  run)
    install_missing
    configure_build build
    exec ./build/window/quillmere
    ;;
  test)
    install_missing
    configure_build build
    (cd build && ctest --output-on-failure -j"$(nproc)")
    # The same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
    configure_build build-asan -DQM_SANITIZE=ON
    (cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
      LSAN_OPTIONS=suppressions=$PWD/../tests/lsan.supp:print_suppressions=0 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --output-on-failure -j"$(nproc)")
    # A short fuzz run of every target; fuzz/run takes longer runs.
    fuzz/run "${QM_FUZZ_SECONDS:-60}" build-fuzz
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Quillmere's one entry point for people and CI.
#   ./build.sh run    install what is missing, build, start the program
#   ./build.sh test   install what is missing, build, run every test
#   ./build.sh deb [DIR]  build the Debian package into DIR (build-deb)
#   ./build.sh windows  install what is missing, cross-build the Windows
#                       programs and their download in build-windows/
set -euo pipefail
invocation="$0 $*"
cd "$(dirname "$0")"

# What each command installs. run: what building and running the program
# need; test: the rest of what every test needs; windows: the cross build,
# its download and its tests under Wine; deb: the package build.
RUN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev libxcb1-dev libmnl-dev libudev-dev libfontconfig-dev
  qt6-wayland
)
TEST_PACKAGES=(
  libgtest-dev libgmock-dev
  iproute2 jq xvfb xauth openbox tint2 trayer xcompmgr xdotool x11-utils imagemagick python3
  dbus dbus-x11 python3-dbus python3-gi libglib2.0-bin xfce4-panel lxqt-panel tesseract-ocr tesseract-ocr-eng
  plasma-workspace plasma-desktop-data kded5
  sway waybar grim wtype git fonts-dejavu-extra
  clang libclang-rt-14-dev clang-format
  locales-all desktop-file-utils fonts-vlgothic
  lintian appstream appstream-compose man-db groff-base
)
# What configuring the tests needs, of the list above.
TEST_BUILD_PACKAGES=(libgtest-dev libgmock-dev python3)
WINDOWS_PACKAGES=(
  cmake ninja-build python3 libgtest-dev libgmock-dev
  mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix nsis zip
  wine wine64 fonts-wine xvfb imagemagick
)
DEB_PACKAGES=(
  debhelper dpkg-dev fakeroot
)

# The packages of the lists named, less those installed; one a line.
missing_packages() {
  local list p
  for list in "$@"; do
    local -n packages=$list
    for p in "${packages[@]}"; do
      dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
  done | sort -u
}

# Installs what is missing of the lists named: directly as root, else through
# sudo. Without sudo, or where sudo refuses, says what is missing and how root
# installs it, and ends the script.
install_missing() {
  local missing
  mapfile -t missing < <(missing_packages "$@")
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    local why=""
    if ! command -v sudo >/dev/null 2>&1; then
      why="sudo is not installed"
    elif ! sudo -v; then
      why="sudo refused"
    fi
    if [ -n "$why" ]; then
      {
        echo "build.sh: ${#missing[@]} Debian packages are missing and $why: ${missing[*]}"
        echo "Install them as root, then run $invocation again:"
        echo "    su -c 'apt-get update && apt-get install -y --no-install-recommends ${missing[*]}'"
      } >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  echo "installing: ${missing[*]}"
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 \
    install -y --no-install-recommends "${missing[@]}"
}

configure_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$dir" -j"$(nproc)"
}

# dpkg-buildpackage writes next to the source folder, so the package is built
# from a copy of the tree inside the output folder.
build_deb() {
  local out=${1:-build-deb}
  local version changelog
  version=$(sed -n 's/^project(quillmere VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  changelog=$(dpkg-parsechangelog -S Version)
  if [ "$version" != "$changelog" ]; then
    echo "debian/changelog is at $changelog but CMakeLists.txt at $version" >&2
    return 1
  fi
  local src=$out/src/quillmere-$version
  rm -rf "$out/src" "$out"/quillmere*_"$version"_*
  mkdir -p "$src"
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # The tracked and the new files, without the ignored build folders.
    git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
      tar --null -T - -cf - | tar -xf - -C "$src"
  else
    find . -mindepth 1 -maxdepth 1 ! -name .git ! \( -type d -name 'build*' \) -print0 |
      tar --null -T - -cf - | tar -xf - -C "$src"
  fi
  local jobs
  jobs=$(nproc)
  [ "$jobs" -gt 8 ] && jobs=8
  (cd "$src" && DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" \
    dpkg-buildpackage -us -uc -b -j"$jobs")
  mv "$out"/src/*.deb "$out"/src/*.buildinfo "$out"/src/*.changes "$out"/
  mv "$out"/src/*.ddeb "$out"/ 2>/dev/null || true
  rm -rf "$out/src"
  echo "built $(ls "$out"/*.deb)"
}

# The Windows programs, cross-built with mingw-w64; their tests run under Wine.
configure_windows() {
  cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
  cmake --build build-windows -j"${1:-$(nproc)}"
}

# Under a fully loaded machine a Wine process now and then dies before the
# test program starts (no output, a few hundredths of a second); such a test
# gets one more run. A test that really fails fails both.
test_windows() {
  configure_windows "$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))" &&
    (cd build-windows && ctest --output-on-failure -j"$(nproc)" --repeat until-pass:2)
}

# The test run's stages: each writes build-logs/STAGE.log and says how it
# ended; a stage that fails shows its whole log.
logs=build-logs
stage_pids=()
stage_names=()

run_stage() {
  local name=$1; shift
  local start=$SECONDS
  if "$@" >"$logs/$name.log" 2>&1; then
    echo "== $name: passed in $(( (SECONDS - start) / 60 ))m$(( (SECONDS - start) % 60 ))s"
  else
    echo "== $name: FAILED after $(( (SECONDS - start) / 60 ))m$(( (SECONDS - start) % 60 ))s; its log ($logs/$name.log):"
    cat "$logs/$name.log"
    echo "== $name: FAILED"
    return 1
  fi
}

# Starts a stage beside the others, in a process group of its own.
start_stage() {
  set -m
  run_stage "$@" &
  set +m
  stage_pids+=($!)
  stage_names+=("$1")
}

# A failed build ends the run: the stages still running go with it.
stop_stages() {
  local pid
  for pid in "${stage_pids[@]}"; do
    kill -- "-$pid" 2>/dev/null || true
  done
}

# ctest's closing lines: the count, the time, what did not run or failed.
suite_summary() {
  echo "-- $1 ($logs/$2.log)"
  sed -n '/tests passed, .* tests failed out of/,$p' "$logs/$2.log" | sed '/^Label Time Summary:/,/^$/d'
}

asan_ctest() {
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    LSAN_OPTIONS=suppressions=$PWD/../tests/lsan.supp:print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure -j"$(nproc)" --repeat until-pass:2)
}

# Everything the tests need is built one after the other, each build with
# the whole machine; each suite runs as soon as its build is done, beside
# the next builds. The Windows build and its tests under Wine run beside it all.
test_all() {
  mkdir -p "$logs"
  local start=$SECONDS
  trap stop_stages EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  start_stage windows test_windows
  run_stage linux-build configure_build build -DQM_BUILD_TESTS=ON
  # The desktop tests drive real panels and tooltips on a loaded machine;
  # one that fails gets a second run, and a real fault fails both.
  start_stage linux-tests sh -c 'cd build && exec ctest --output-on-failure -j"$(nproc)" --repeat until-pass:2'
  run_stage asan-build configure_build build-asan -DQM_BUILD_TESTS=ON -DQM_SANITIZE=ON
  start_stage asan-tests asan_ctest
  # A short fuzz run of every target; fuzz/run takes longer runs.
  start_stage fuzz fuzz/run "${QM_FUZZ_SECONDS:-60}" build-fuzz
  local failed=() i
  for i in "${!stage_pids[@]}"; do
    wait "${stage_pids[$i]}" || failed+=("${stage_names[$i]}")
  done
  trap - EXIT INT TERM
  echo "== summary"
  suite_summary "Linux" linux-tests
  suite_summary "AddressSanitizer and UndefinedBehaviorSanitizer" asan-tests
  suite_summary "Windows under Wine" windows
  echo "-- fuzz ($logs/fuzz.log)"
  grep -E "^== |stat::number_of_executed_units|found a failure" "$logs/fuzz.log" || true
  echo "== the whole run took $(( (SECONDS - start) / 60 ))m$(( (SECONDS - start) % 60 ))s"
  if [ ${#failed[@]} -ne 0 ]; then
    echo "FAILED: ${failed[*]} (their logs are above)" >&2
    return 1
  fi
}

case "${1:-}" in
  run)
    install_missing RUN_PACKAGES
    # The tests need GoogleTest and Python, which run does not install; where
    # they are (after ./build.sh test) the build keeps its tests.
    tests=OFF
    [ -z "$(missing_packages TEST_BUILD_PACKAGES)" ] && tests=ON
    configure_build build -DQM_BUILD_TESTS=$tests
    exec ./build/app/quillmere
    ;;
  test)
    install_missing RUN_PACKAGES TEST_PACKAGES WINDOWS_PACKAGES DEB_PACKAGES
    test_all
    ;;
  windows)
    install_missing WINDOWS_PACKAGES
    configure_windows
    cmake --build build-windows --target download
    ;;
  deb)
    install_missing RUN_PACKAGES DEB_PACKAGES
    build_deb "${2:-}"
    ;;
  *)
    echo "usage: $0 run|test|windows|deb [DIR]" >&2
    exit 2
    ;;
esac

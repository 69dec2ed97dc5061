#!/usr/bin/env bash
# build.sh's install step as a user who is not root, on a machine where
# nothing is installed (a dpkg-query that knows no package): without sudo, and
# with a sudo that refuses, it names what is missing and the command that
# installs it as root, and ends with 1 before apt-get or a build. Each command
# asks for its own list: run only for what building and running need.
# No network: apt-get is a stand-in that records a call and fails.
#   install_without_sudo.sh SOURCE_DIR
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work/src" "$work/path" "$work/sudo-path" "$work/log"
chmod 777 "$work/log"
cp "$src/build.sh" "$work/src/"
# Only what build.sh runs before its first build step: no sudo among them.
for tool in bash env id dirname grep sort cat hostname; do
  ln -s "$(command -v "$tool")" "$work/path/$tool"
done
cat >"$work/path/dpkg-query" <<'END'
#!/bin/sh
exit 1
END
cat >"$work/path/apt-get" <<END
#!/bin/sh
echo "apt-get \$*" >>"$work/log/calls"
exit 100
END
cat >"$work/path/cmake" <<END
#!/bin/sh
echo "cmake \$*" >>"$work/log/calls"
exit 100
END
cat >"$work/sudo-path/sudo" <<END
#!/bin/sh
echo "sudo \$*" >>"$work/log/calls"
echo "Sorry, user \$(id -un) may not run sudo on \$(hostname)." >&2
exit 1
END
chmod 755 "$work"/path/* "$work/sudo-path/sudo"

# As nobody where the test runs as root; as the user running it otherwise.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=("$(command -v setpriv)" --reuid=65534 --regid=65534 --clear-groups)
fi

# run COMMAND PATH: the exit status, then standard error, in $work/log/err.
run() {
  rm -f "$work/log/calls"
  (cd "$work/src" && env -i HOME=/nonexistent PATH="$2" "${as_user[@]}" ./build.sh "$1" \
    >"$work/log/out" 2>"$work/log/err" </dev/null)
  echo $?
}

# The list that the first line names, for COMMAND.
listed() {
  grep -v "^Sorry, user" "$work/log/err" |
    sed -n '1s/^build\.sh: [0-9]* Debian packages are missing and [a-z ]*: //p' | tr ' ' '\n'
}

check_refusal() {
  local command=$1 status=$2 why=$3 first
  [ "$status" -eq 1 ] || fail "$command ($why): exit $status, expected 1"
  [ -s "$work/log/out" ] && fail "$command ($why): wrote to stdout: $(cat "$work/log/out")"
  grep -q "^apt-get\|^cmake" "$work/log/calls" 2>/dev/null &&
    fail "$command ($why): went on to $(cat "$work/log/calls")"
  first=$(grep -v "^Sorry, user" "$work/log/err" | head -1)
  local count
  count=$(listed | grep -c .)
  [[ "$first" == "build.sh: $count Debian packages are missing and $why: "* ]] ||
    fail "$command ($why): first line: $first"
  local list
  list=$(listed | tr '\n' ' ' | sed 's/ $//')
  grep -v "^Sorry, user" "$work/log/err" | sed -n 2p | grep -qx "Install them as root, then run ./build.sh $command again:" ||
    fail "$command ($why): second line: $(grep -v '^Sorry' "$work/log/err" | sed -n 2p)"
  grep -v "^Sorry, user" "$work/log/err" | sed -n 3p |
    grep -qxF "    su -c 'apt-get update && apt-get install -y --no-install-recommends $list'" ||
    fail "$command ($why): third line: $(grep -v '^Sorry' "$work/log/err" | sed -n 3p)"
  [ "$(grep -vc "^Sorry, user" "$work/log/err")" -eq 3 ] ||
    fail "$command ($why): $(grep -vc "^Sorry, user" "$work/log/err") lines on stderr"
}

# COMMAND: packages its list must hold, then (after --) packages it must not.
expect_lists() {
  local command=$1; shift
  local p wanted=1
  for p in "$@"; do
    if [ "$p" = "--" ]; then wanted=0; continue; fi
    if listed | grep -qx "$p"; then
      [ $wanted -eq 1 ] || fail "$command lists $p"
    else
      [ $wanted -eq 0 ] || fail "$command does not list $p"
    fi
  done
}

for command in run test windows deb; do
  status=$(run "$command" "$work/path")
  check_refusal "$command" "$status" "sudo is not installed"
  echo "== $command without sudo: exit $status"
  cat "$work/log/err"
  case $command in
    run) expect_lists run build-essential cmake qt6-base-dev libmnl-dev libudev-dev -- \
           wine mingw-w64 nsis sway tesseract-ocr clang xfce4-panel libgtest-dev lintian debhelper ;;
    test) expect_lists test qt6-base-dev libgtest-dev sway clang wine mingw-w64 debhelper lintian \
            appstream-compose ;;
    windows) expect_lists windows mingw-w64 wine nsis -- qt6-base-dev sway debhelper ;;
    deb) expect_lists deb debhelper qt6-base-dev -- wine mingw-w64 sway libgtest-dev ;;
  esac
  run_count=$(listed | grep -c .)
  echo "   $run_count packages"
done

# A sudo that refuses: its own line, then the same message.
status=$(run run "$work/sudo-path:$work/path")
echo "== run with a refusing sudo: exit $status"
cat "$work/log/err"
check_refusal run "$status" "sudo refused"
grep -qx "sudo -v" "$work/log/calls" 2>/dev/null || fail "sudo was not asked: $(cat "$work/log/calls" 2>&1)"
grep -q "^Sorry, user" "$work/log/err" || fail "sudo's own refusal is not shown"

[ $failures -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "all cases as expected"

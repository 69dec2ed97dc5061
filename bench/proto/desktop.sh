# Sourced by the scripts here: the pieces of a measuring session. The caller
# keeps pids=() and kills "${pids[@]}" when it ends.

# A display of its own: Xvfb, openbox and tint2 (an XEmbed tray); sets DISPLAY.
# Not in a subshell, so that every process started is the caller's to end.
qm_display() {
  local fd dnum
  exec {fd}< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null)
  pids+=($!)
  read -r dnum <&$fd
  export DISPLAY=:$dnum
  openbox --sm-disable >/dev/null 2>&1 & pids+=($!)
  tint2 >/dev/null 2>&1 & pids+=($!)
  sleep 2
}

# A session bus of the run's own; its address in bus_address.
qm_bus() {
  local info
  info=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile)
  bus_address=$(sed -n 1p <<<"$info")
  pids+=("$(sed -n 2p <<<"$info")")
}

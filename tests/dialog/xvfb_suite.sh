#!/usr/bin/env bash
# The program on a real X server under a real window manager, where the
# offscreen platform cannot go: minimise and restore through the window
# manager, maximise and its undoing by the window manager's key, and the
# close path (Alt+F4, which the window manager turns into a close request)
# ending the program with exit code 0. The dialog manager's trace on
# standard error (GLYPHMERE_TRACE_DIALOG) shows what the dialog procedure
# received.
#
#   xvfb_suite.sh PROGRAM
#
# Exits 77 (skipped) when Xvfb, openbox, xdotool or xprop is missing. Every
# wait is a poll with a time limit; every process started here is ended by
# its pid.
set -u

program=$(realpath "${1:?usage: xvfb_suite.sh PROGRAM}")
for tool in Xvfb openbox xdotool xprop; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- dialog trace"
  cat "$work/trace" 2>/dev/null
  exit 1
}

# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds.
wait_for() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.05
  done
}

# Lines of the trace after line $1 that match $2.
trace_after() { tail -n "+$(($1 + 1))" "$work/trace" | grep -e "$2"; }
has_after() { trace_after "$1" "$2" >/dev/null; }
trace_lines() { wc -l <"$work/trace"; }

# Waits until the trace has held still for a second (at most $1 seconds),
# so that everything a change causes has arrived.
wait_still() {
  local end=$((SECONDS + $1)) lines still_since
  lines=$(trace_lines)
  still_since=$SECONDS
  while [ $((SECONDS - still_since)) -lt 1 ]; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.05
    if [ "$(trace_lines)" -ne "$lines" ]; then
      lines=$(trace_lines)
      still_since=$SECONDS
    fi
  done
}

# An X server on a display of its own, and the window manager.
exec {display_fd}>"$work/display"
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp \
  >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec {display_fd}>&-
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
read -r display <"$work/display"
export DISPLAY=":$display"
# The system's configuration with no iconify animation and a key for
# maximising, which needs no pointer on a title bar.
mkdir -p "$work/config/openbox"
sed -e 's|<animateIconify>yes</animateIconify>|<animateIconify>no</animateIconify>|' \
  -e 's|<keyboard>|<keyboard><keybind key="W-F10"><action name="ToggleMaximize"/></keybind>|' \
  /etc/xdg/openbox/rc.xml >"$work/config/openbox/rc.xml"
XDG_CONFIG_HOME="$work/config" openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 20 xdotool get_desktop >/dev/null 2>&1 || fail "openbox did not start"

# The six fonts under the names the program opens.
mkdir "$work/fonts"
dejavu=/usr/share/fonts/truetype/dejavu
for source in win ros wine; do
  cp "$dejavu/DejaVuSans.ttf" "$work/fonts/$source-tahoma.ttf"
  cp "$dejavu/DejaVuSans-Bold.ttf" "$work/fonts/$source-tahomabd.ttf"
done

# Under the sanitizers, the X platform's system libraries keep allocations
# of their own to the end.
suppressions=$(cd "$(dirname "$0")" && pwd)/xvfb_lsan.supp
(cd "$work/fonts" && GLYPHMERE_TRACE_DIALOG=1 QT_QPA_PLATFORM=xcb \
  LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0" \
  exec "$program" >"$work/out" 2>"$work/trace") &
program_pid=$!
pids+=("$program_pid")

window=""
find_window() {
  window=$(xdotool search --onlyvisible --name '^Glyphmere$' 2>/dev/null | head -1)
  [ -n "$window" ]
}
wait_for 30 find_window || fail "no Glyphmere window"
wait_for 20 has_after 0 "dialog WM_PAINT" || fail "no first paint"
first_size=$(trace_after 0 "dialog WM_SIZE" | head -1 | awk '{print $4}')
first_text=$(trace_after 0 "id=1152 code=0x300" | tail -1 | sed 's/.*text=//')
echo "shown: client $first_size, size box $first_text"

# Minimise: SIZE_MINIMIZED with 0 x 0, so the size box holds -32, and no
# paint while minimised.
mark=$(trace_lines)
xdotool windowminimize "$window"
wait_for 20 has_after "$mark" "dialog WM_SIZE 1 0x0" || fail "no SIZE_MINIMIZED"
wait_for 20 has_after "$mark" "id=1152 code=0x300 text=-32" ||
  fail "the size box did not get -32"
wait_for 20 sh -c "xprop -id $window WM_STATE | grep -q Iconic" ||
  fail "the window manager did not iconify the window"

# Restore: SIZE_RESTORED with the old size, the fitted size again, one paint.
restore=$(trace_lines)
has_after "$mark" "dialog WM_PAINT" && fail "painted while minimised"
xdotool windowactivate "$window" 2>/dev/null
wait_for 20 has_after "$restore" "dialog WM_SIZE 0 $first_size" ||
  fail "no SIZE_RESTORED $first_size"
wait_for 20 has_after "$restore" "dialog WM_PAINT" || fail "no paint after restore"
has_after "$restore" "id=1152 code=0x300 text=$first_text" ||
  fail "the restored size box does not hold $first_text"
echo "minimise and restore: ok"

# Maximise and back (the window manager's key): one WM_SIZE each, with the
# new kind and size together, and one paint.
for kind in 2 0; do
  mark=$(trace_lines)
  xdotool key --clearmodifiers super+F10
  wait_for 20 has_after "$mark" "dialog WM_SIZE" || fail "no WM_SIZE $kind"
  wait_for 20 has_after "$mark" "dialog WM_PAINT" || fail "no paint after WM_SIZE $kind"
  wait_still 10 || fail "the dialog does not settle after WM_SIZE $kind"
  sizes=$(trace_after "$mark" "dialog WM_SIZE")
  [ "$(echo "$sizes" | wc -l)" -eq 1 ] || fail "WM_SIZE $kind came as: $sizes"
  echo "$sizes" | grep -q "dialog WM_SIZE $kind " || fail "WM_SIZE $kind came as: $sizes"
  [ "$(trace_after "$mark" "dialog WM_PAINT" | wc -l)" -eq 1 ] ||
    fail "not one paint after WM_SIZE $kind"
done
trace_after 0 "dialog WM_SIZE" | tail -1 | grep -q "dialog WM_SIZE 0 $first_size" ||
  fail "the window did not come back to $first_size"
echo "maximise and back: ok"

# Close: Alt+F4 reaches the window manager, whose close request becomes
# WM_CLOSE and then IDCANCEL; the program ends with exit code 0.
mark=$(trace_lines)
xdotool windowactivate "$window" 2>/dev/null
wait_for 20 sh -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = $window ]" ||
  fail "the window did not become active"
xdotool key --clearmodifiers alt+F4
# Ended: gone, or a zombie waiting for its status.
exited() {
  local state
  state=$(ps -o stat= -p "$program_pid" 2>/dev/null)
  [ -z "$state" ] || [[ $state == Z* ]]
}
wait_for 30 exited || fail "the program did not end"
wait "$program_pid"
status=$?
has_after "$mark" "dialog WM_CLOSE" || fail "no WM_CLOSE"
trace_after "$mark" "dialog WM_" | tail -1 | grep -q "dialog WM_COMMAND id=2 code=0x0" ||
  fail "WM_CLOSE was not followed by IDCANCEL"
[ "$status" -eq 0 ] || fail "exit code $status"
echo "close: ok, exit code 0"

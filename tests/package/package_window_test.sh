#!/usr/bin/env bash
# The installed window under Xvfb, run by a user who may not write the
# program folder: it starts, a setting changed in the options dialog is
# written to the user's settings folder at once, and after a restart the
# dialog shows it (clicking the check box again then writes the other value).
source "$(dirname "$0")/package_common.sh"
unpack
make_user
before=$(folder_state)

# A display of its own that any user may draw on.
exec 3>"$scratch/display"
Xvfb -displayfd 3 -ac -nolisten tcp -screen 0 1280x1024x24 >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
cleanup_steps+=("kill $xvfb")
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { cat "$scratch/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=:$(head -1 "$scratch/display")
EXTRA_ENV="DISPLAY=$DISPLAY SDL_AUDIODRIVER=dummy"

pid=
start() {
  as_user_command "$scratch/root/usr/bin/quintara"
  "${user_command[@]}" >>"$scratch/quintara.log" 2>&1 &
  pid=$!
  cleanup_steps+=("kill -9 $pid")
  # The main window (1000 x 650) shows once the splash has gone.
  main=
  for _ in $(seq 300); do
    for w in $(xdotool search --onlyvisible --name '^Quintara$' 2>/dev/null); do
      local X Y WIDTH HEIGHT WINDOW SCREEN
      eval "$(xdotool getwindowgeometry --shell "$w")"
      [ "$WIDTH" = 1000 ] && [ "$HEIGHT" = 650 ] && main=$w
    done
    [ -n "$main" ] && break
    sleep 0.1
  done
  [ -n "$main" ] || { cat "$scratch/quintara.log"; fail "no main window"; }
  sleep 0.5
}
stop() {
  kill -0 "$pid" 2>/dev/null || { wait "$pid" && status=0 || status=$?; fail "the program ended by itself ($status)"; }
  kill -TERM "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "still running 10 s after SIGTERM"
  wait "$pid" || true
}
# Clicks at (x, y) inside window $1.
click_in() {
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}
# Opens the options dialog, clicks "Play sound when the converting process
# finished." on its first page and OK.
toggle_sound_option() {
  click_in "$main" 817 14  # the title bar's option button
  local dialog
  dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^Option' | head -1) || fail "no options dialog"
  sleep 0.3
  click_in "$dialog" 148 177
  sleep 0.3
  click_in "$dialog" 343 380  # OK
  for _ in $(seq 50); do xdotool search --onlyvisible --name '^Option' >/dev/null || break; sleep 0.1; done
}
sound_setting() { tr -d '\r' <"$home/.config/Quintara/Se001.ini" | grep -i '^Sound=' | tail -1; }

start
for _ in $(seq 50); do [ -f "$home/.config/Quintara/Se001.ini" ] && break; sleep 0.1; done
grep -q '^Date=' "$home/.config/Quintara/Se001.ini" || fail "the first start wrote no settings into the user's folder"
toggle_sound_option
[ "$(sound_setting)" = "Sound=0" ] || { cat "$home/.config/Quintara/Se001.ini"; fail "the sound option was not saved"; }
stop

start
toggle_sound_option
[ "$(sound_setting)" = "Sound=1" ] ||
  { cat "$home/.config/Quintara/Se001.ini"; fail "after a restart the dialog did not show the saved setting"; }
stop
[ "$(folder_state)" = "$before" ] || { diff <(echo "$before") <(folder_state); fail "the program folder changed"; }
echo ok

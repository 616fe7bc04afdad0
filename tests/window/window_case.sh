#!/bin/bash
# One end-to-end window test: runs tixa on a guest program from show.c and
# looks at its window with the X tools (xwininfo, xprop, xwd, xset).
#
# usage: window_case.sh CASE TIXA BIOS CHECK EXE [ARGUMENTS...]
#   CHECK  the window_check tool; EXE a show.c program
#   show W H DX DY [TIXA-ARGS...]  the window is W x H, titled with its size and
#                                  frame rate, of class "tixa", "Tixa", and shows
#                                  VRAM from (DX, DY); SIGTERM ends tixa with 0.
#                                  Its image is in a shared memory segment when
#                                  the server offers MIT-SHM, in none with
#                                  TIXA_NO_SHM=1
#   show_other_ipc W H DX DY       the same with tixa in an IPC namespace of its
#                                  own (unshare -r -i), whose segments the server
#                                  cannot attach: the image goes through the
#                                  connection, with no X error and no segment left
#   keyboard on|off                with the server's auto-repeat on or off, its
#                                  keyboard settings as another client sees them
#                                  stay the same while tixa runs and after SIGKILL
#   same_mode W H                  a mode sent again keeps the window
#   one_window W H                 after a mode change one window is left, and one
#                                  shared image (none with TIXA_NO_SHM=1)
#   ends close|destroy V           the window manager's close (WM_DELETE_WINDOW) or
#                                  another client's XDestroyWindow, with frames of
#                                  V thousand instructions: tixa ends within 3 s
#                                  with status 0, "Window closed", no X error,
#                                  and --screenshot written
#   frames W H DX DY               --frames, --screenshot and --vram with a window
#   no_display W H DX DY           the same without a display
#   no_mode                        --screenshot without a display mode
#   help                           --help
#   flood_memory                   300000 key events to a program that never reads
#                                  the pad: its resident memory grows by less than 8 MB
#   picture W H DX DY WW WH PW PH X Y [resize] [TIXA-ARGS...]
#                                  the window of the W x H mode is WW x WH (with
#                                  resize: is resized to WW x WH first) and shows
#                                  the picture scaled to PW x PH at (X, Y), black
#                                  around it, pixel for pixel against --vram
#   fullscreen SW SH W H PW PH X Y [TIXA-ARGS...]
#                                  with --fullscreen and no window manager the
#                                  window is the SW x SH screen at 0, 0, the picture
#                                  PW x PH at (X, Y); F11 gives back the W x H
#                                  window where it was, F11 again the screen
#   wm_fullscreen SW SH W H [TIXA-ARGS...]
#                                  under a window manager (openbox) with EWMH: with
#                                  --fullscreen the window is SW x SH in the
#                                  _NET_WM_STATE_FULLSCREEN state; F11 leaves it for
#                                  W x H, F11 again takes it back
#   wm_fit W H                     under the window manager --scale=fit fills its
#                                  work area (_NET_WORKAREA): the window is W x H
#   paused                         P pauses: an exposure and a resize are drawn,
#                                  still paused; Escape then ends the run with 0
#   pause_end close|term           a paused run ends on the window's close or SIGTERM
# With EXE a show.c program built with FRAMES (one line a frame):
#   hotkeys                        P stops the frames without using the CPU (Pause
#                                  starts them again), N runs
#                                  exactly one, F12 writes numbered screenshots that
#                                  never overwrite, F1 says an empty slot is not
#                                  loaded, Shift+F2 saves slot 2 and F2 later goes
#                                  back to it, Tab runs frames faster
#                                  than --fps while held, none of them reaches the
#                                  pad (x does), Escape ends the run with status 0
#   later_mode W H kept|resize|fullscreen [TIXA-ARGS...]
#                                  the window is opened, then resized to 900x700
#                                  or made fullscreen (F11) or neither; x changes
#                                  the mode to 320x480: the new window is W x H,
#                                  with the picture at its largest whole size there
# With EXE a padkeys.c program (it prints the pad word when it changes):
#   pad X LEFT                     the window has the keyboard focus with nobody
#                                  giving it; real key presses and releases of x
#                                  and Left give the pad words X and LEFT, then ffffffff
#   pad_keys                       with the user's key file ($XDG_CONFIG_HOME/tixa/
#                                  keys.conf) moving cross from x to k and giving
#                                  left a second key, a: x plays nothing, k and a
#                                  play; a hotkey bound is said on standard error;
#                                  SIGINT ends tixa, with status 0, while the
#                                  controller library runs
#   pad_no_sdl                     with the controller library unreadable (an empty
#                                  file mounted over it, in a namespace of tixa's
#                                  own): one line on standard error, and the keys
#                                  play the pad
#   pad_order                      presses and releases sent at once reach the pad
#                                  one by one in their order
#   hold                           a key held past the repeat delay is one press
#                                  and one release on the pad
#   flood_pad                      100000 key events reach the pad; after them
#                                  every key is up, and presses and releases are
#                                  still seen in order
# The X cases expect DISPLAY to be a private server (with_xvfb.sh).
set -u
case=$1 tixa=$2 bios=$3 check=$4 exe=$5
shift 5
top=$(mktemp -d "${TMPDIR:-/tmp}/tixa-window.XXXXXX") || exit 2
run=$top/run
mkdir "$run"
cp "$exe" "$run/"
prog=$(basename "$exe")
pid=
failed=0
fail() {
  echo "FAILED ($case): $*"
  failed=1
}
finish() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
  fi
  if [ $failed -eq 0 ]; then
    rm -rf "$top"
    exit 0
  fi
  echo "--- standard output of tixa"
  head -c 4000 "$top/stdout" 2>/dev/null
  [ -s "$top/stderr" ] && { echo "--- standard error"; head -c 4000 "$top/stderr"; }
  echo "--- kept in $top"
  echo "reproduce: cd $run && $tixa --bios=$bios ${args[*]:-}"
  exit 1
}
trap finish EXIT

args=()
launcher=()  # what tixa is started under
start() {  # tixa in the background with these arguments
  args=("$@")
  (cd "$run" && exec "${launcher[@]}" "$tixa" --bios="$bios" "$@") >"$top/stdout" 2>"$top/stderr" &
  pid=$!
}
run_fg() {  # tixa to its end, at most 20 s; sets rc
  args=("$@")
  (cd "$run" && exec timeout -k 5 20 "$tixa" --bios="$bios" "$@") >"$top/stdout" 2>"$top/stderr"
  rc=$?
  [ $rc -eq 124 ] && fail "tixa did not end within 20 s"
  [ $rc -eq 0 ] || fail "exit status $rc, expected 0"
}
stop() {  # [SIGNAL]: SIGTERM or this one; tixa must end with status 0
  local sig=${1:-TERM}
  kill -"$sig" "$pid"
  wait "$pid"
  local rc=$?
  pid=
  [ $rc -eq 0 ] || fail "exit status $rc after SIG$sig, expected 0"
}

# The emulator window's id, once it exists and has shown a frame (its title
# has the frame rate), and the program has said "shown"; at most 15 s.
wid=
wait_window() {
  wid=
  for _ in $(seq 300); do
    if grep -q '^shown$' "$top/stdout" 2>/dev/null; then
      wid=$(xwininfo -root -children 2>/dev/null | awk '/"Tixa -- .* FPS"/ { print $1; exit }')
      [ -n "$wid" ] && return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  fail "no window with a frame rate in its title appeared (or tixa ended)"
  xwininfo -root -children 2>/dev/null | grep Tixa
  exit 1
}

# The emulator window, once it exists, before any frame was presented (a long
# frame): its title has no frame rate yet; at most 15 s.
wait_open() {
  wid=
  for _ in $(seq 300); do
    wid=$(xwininfo -root -children 2>/dev/null | awk '/"Tixa -- / { print $1; exit }')
    [ -n "$wid" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  fail "no window appeared (or tixa ended)"
  exit 1
}

# Waits at most N/20 s for tixa to end; sets rc, or fails with WHAT.
wait_end() {  # N WHAT
  for _ in $(seq "$1"); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "tixa still runs $(($1 / 20)) s after $2"
    return 1
  fi
  wait "$pid"
  rc=$?
  pid=
}

tixa_windows() { xwininfo -root -children 2>/dev/null | grep -c '"Tixa -- '; }

title() { xprop -id "$wid" WM_NAME 2>/dev/null | sed -n 's/^WM_NAME([A-Z_]*) = "\(.*\)"$/\1/p'; }

check_size() {  # W H
  local geo
  geo=$(xwininfo -id "$wid" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
  [ "$geo" = "$1x$2" ] || fail "window is $geo, expected $1x$2"
}

check_title() {  # W H
  local t
  t=$(title)
  [[ $t =~ ^Tixa\ --\ $1x$2\ --\ [0-9]+\.[0-9]\ FPS$ ]] || fail "title \"$t\", expected \"Tixa -- $1x$2 -- <rate> FPS\""
}

# The window's pixels; the first frames may not have reached the server yet,
# so a mismatch is looked at again a few times.
check_pixels() {  # DX DY W H
  local out
  for _ in $(seq 20); do
    xwd -id "$wid" -silent -out "$top/window.xwd" && out=$("$check" xwd "$top/window.xwd" "$@") && return 0
    sleep 0.1
  done
  fail "window pixels"
  echo "$out"
}

# The keyboard settings another client sees (auto-repeat, repeating keys,
# click, bell, LEDs, repeat delay and rate).
keyboard_settings() { xset q | sed -n '/^Keyboard Control:/,/^Pointer Control:/p'; }

resident_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null; }

expect_pad() {  # WORD: the program's last line is this pad word within 10 s
  for _ in $(seq 200); do
    tail -n 1 "$top/stdout" | grep -qxF "pad $1" && return 0
    sleep 0.05
  done
  fail "the program did not see the pad word $1 (last line: $(tail -n 1 "$top/stdout"))"
}

# The pad words the program printed on one line; with N, the last N of them.
pad_words() {  # [N]
  sed -n 's/^pad //p' "$top/stdout" | tail -n "${1:-+1}" | tr '\n' ' ' | sed 's/ $//'
}

# The pad words the program printed (with last: its last as many as WORDS
# has) are WORDS within 10 s, and still are 0.3 s later.
expect_pad_words() {  # WORDS [last]
  local n=() got
  [ "${2:-}" = last ] && n=("$(wc -w <<<"$1")")
  for _ in $(seq 200); do
    [ "$(pad_words "${n[@]}")" = "$1" ] && break
    sleep 0.05
  done
  sleep 0.3
  got=$(pad_words "${n[@]}")
  [ "$got" = "$1" ] || fail "pad words \"$got\", expected \"$1\""
}

# The window has the keyboard focus; nobody but tixa gave it.
expect_focus() {
  local out
  out=$("$check" focus "$wid") || fail "the window does not have the keyboard focus: $out"
}

# The System V shared memory segments tixa has attached (its frame image
# when shared with the server), as many as it should have: one when the
# server offers MIT-SHM, none with TIXA_NO_SHM=1 or in another IPC namespace.
check_image_segments() {
  local want=1 n
  [ "${TIXA_NO_SHM:-0}" = 0 ] || want=0
  [ ${#launcher[@]} -eq 0 ] || want=0
  xdpyinfo -queryExtensions | grep -q '^ *MIT-SHM ' || want=0
  n=$(grep -c ' /SYSV' "/proc/$pid/maps")
  [ "$n" -eq "$want" ] || fail "$n shared memory segments attached, expected $want (TIXA_NO_SHM ${TIXA_NO_SHM:-unset})"
}

check_pngs() {  # DX DY W H
  local out
  out=$("$check" png "$run/shot.png" "$@") || { fail "screenshot"; echo "$out"; }
  out=$("$check" vram "$run/vram.png") || { fail "VRAM picture"; echo "$out"; }
}

expect_line() {  # line count: stdout holds this exact line this many times
  local n
  n=$(grep -cxF -- "$1" "$top/stdout")
  [ "$n" -eq "$2" ] || fail "expected the line \"$1\" $2 time(s) in the output, found it $n time(s)"
}

# Hotkeys and their answers on standard error.
send_keys() { "$check" key "$wid" "$@" || fail "could not send the keys $*"; }
tap() { send_keys press "$1" release "$1"; }
expect_err() {  # TEXT [N]: standard error has the line TEXT (N times) within 10 s
  for _ in $(seq 200); do
    [ "$(grep -cxF -- "$1" "$top/stderr")" -ge "${2:-1}" ] && return 0
    sleep 0.05
  done
  fail "standard error does not have the line \"$1\" ${2:-1} time(s)"
  exit 1
}
frames() { grep -c '^frame ' "$top/stdout"; }
wait_frames() {  # N SECONDS: at least N frame lines within SECONDS
  for _ in $(seq $(($2 * 20))); do
    [ "$(frames)" -ge "$1" ] && return 0
    sleep 0.05
  done
  return 1
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
geometry() { "$check" geometry "$wid"; }
wait_size() {  # W H: the window is W x H within 5 s
  for _ in $(seq 100); do
    [ "$(xwininfo -id "$wid" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')" = "$1x$2" ] &&
      return 0
    sleep 0.05
  done
  check_size "$1" "$2"
}
# The window shows the scaled picture (window_check scaled) within 3 s.
reference_vram() {  # the VRAM the program leaves, from a short run of its own
  (cd "$run" && exec timeout -k 5 20 "$tixa" --bios="$bios" -v 2000 --frames=5 --vram=ref.png "$prog") >/dev/null 2>&1 ||
    fail "the reference run for the VRAM picture failed"
}
check_scaled() {  # DX DY W H PW PH X Y
  local out
  for _ in $(seq 30); do
    xwd -id "$wid" -silent -out "$top/window.xwd" && out=$("$check" scaled "$top/window.xwd" "$run/ref.png" "$@") && return 0
    sleep 0.1
  done
  fail "scaled window pixels"
  echo "$out"
}

# A window manager on the display, once it owns the screen.
start_wm() {
  if ! command -v openbox >/dev/null; then
    echo "openbox not found (Debian package openbox): skipped"
    exit 77
  fi
  openbox --sm-disable >"$top/wm.log" 2>&1 &
  wm=$!
  # ready once it says what it supports and has published its work area (--scale=fit reads it)
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN &&
      xprop -root _NET_WORKAREA 2>/dev/null | grep -q '=' && return 0
    sleep 0.05
  done
  fail "openbox did not start"
  exit 1
}
stop_wm() { kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null; }
# The emulator's window inside the window manager's frame.
wait_client() {
  wid=
  for _ in $(seq 300); do
    wid=$(xwininfo -root -tree 2>/dev/null | awk '/"Tixa -- .* FPS"/ { print $1; exit }')
    [ -n "$wid" ] && grep -q '^shown$' "$top/stdout" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  fail "no window with a frame rate in its title appeared under the window manager"
  exit 1
}
wm_state() { xprop -id "$wid" _NET_WM_STATE 2>/dev/null; }

fast=(--fps=0 -v 2000)
case $case in
  show | show_other_ipc)
    w=$1 h=$2 dx=$3 dy=$4
    shift 4
    if [ "$case" = show_other_ipc ]; then
      if ! unshare -r -i true 2>/dev/null; then
        echo "unshare -r -i is not permitted here: skipped"
        exit 77
      fi
      launcher=(unshare -r -i)
    fi
    start "${fast[@]}" "$@" "$prog"
    wait_window
    check_size "$w" "$h"
    check_title "$w" "$h"
    check_pixels "$dx" "$dy" "$w" "$h"
    check_image_segments
    grep -h "X error" "$top/stdout" "$top/stderr" && fail "an X error was reported"
    class=$(xprop -id "$wid" WM_CLASS)
    [ "$class" = 'WM_CLASS(STRING) = "tixa", "Tixa"' ] || fail "class \"$class\", expected \"tixa\", \"Tixa\""
    stop
    ;;
  keyboard)
    xset r "$1"
    before=$(keyboard_settings)
    [[ $before =~ "auto repeat:  $1 " ]] || fail "xset r $1 did not take: $before"
    start "${fast[@]}" "$prog"
    wait_window
    [ "$(keyboard_settings)" = "$before" ] ||
      fail "keyboard settings changed while the window is open:"$'\n'"$before"$'\n'"now:"$'\n'"$(keyboard_settings)"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    pid=
    [ "$(keyboard_settings)" = "$before" ] ||
      fail "keyboard settings changed after SIGKILL:"$'\n'"$before"$'\n'"now:"$'\n'"$(keyboard_settings)"
    ;;
  same_mode)
    start "${fast[@]}" "$prog"
    wait_window
    first=$wid
    # reopening would restart the title without a frame rate, under a new window
    for _ in $(seq 5); do
      sleep 0.1
      t=$(title)
      [[ $t =~ FPS$ ]] || fail "title \"$t\" lost its frame rate: the window was opened again"
      wid=$(xwininfo -root -children | awk '/"Tixa -- /{ print $1; exit }')
      [ "$wid" = "$first" ] || fail "window $first was replaced by $wid"
    done
    check_size "$1" "$2"
    stop
    ;;
  one_window)
    start "${fast[@]}" "$prog"
    wait_window
    check_size "$1" "$2"
    [ "$(tixa_windows)" -eq 1 ] || fail "$(tixa_windows) emulator windows, expected 1"
    check_image_segments
    stop
    ;;
  ends)
    how=$1 v=$2
    long=()  # the program's wait would be skipped: a frame this long has to run
    [ "$v" -gt 2000 ] && long=(--no-wait-skip)
    start --fps=0 -v "$v" "${long[@]}" --screenshot=shot.png "$prog"
    if [ "$v" -le 2000 ]; then
      wait_window
    else  # the close comes within the first frame
      wait_open
      [[ $(title) =~ FPS ]] && fail "title \"$(title)\": a frame of $v thousand instructions already ended"
    fi
    "$check" "$how" "$wid" || fail "window_check $how failed"
    if wait_end 60 "window_check $how on its window (frames of $v thousand instructions)"; then
      [ $rc -eq 0 ] || fail "exit status $rc after window_check $how, expected 0"
      expect_line "# Tixa # Window closed" 1
      grep -h "X error" "$top/stdout" "$top/stderr" && fail "an X error was reported"
      out=$("$check" png "$run/shot.png" 0 0 320 240) || { fail "screenshot"; echo "$out"; }
    fi
    ;;
  frames)
    run_fg -v 2000 --frames=40 --screenshot=shot.png --vram=vram.png "$prog"
    expect_line "# Tixa # Frame limit reached" 1
    check_pngs "$3" "$4" "$1" "$2"
    ;;
  no_display)
    unset DISPLAY
    run_fg -v 2000 --frames=8 --screenshot=shot.png --vram=vram.png "$prog"
    expect_line "# Tixa # No display: running without a window" 1
    expect_line "shown" 1
    expect_line "# Tixa # Frame limit reached" 1
    check_pngs "$3" "$4" "$1" "$2"
    ;;
  no_mode)
    unset DISPLAY
    run_fg -v 2000 --frames=8 --screenshot=shot.png --vram=vram.png "$prog"
    expect_line "# Tixa # No display mode was set: no screenshot written" 1
    [ -e "$run/shot.png" ] && fail "a screenshot was written without a display mode"
    out=$("$check" vram "$run/vram.png") || { fail "VRAM picture"; echo "$out"; }
    ;;
  flood_memory)
    # freed memory used again at once, as without AddressSanitizer, whose quarantine holds it back;
    # and no leak check at the end, whose scan of every library's memory (SDL's among them, once
    # the window has started it) would count as growth
    export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0:thread_local_quarantine_size_kb=0:detect_leaks=0
    start "${fast[@]}" "$prog"
    wait_window
    sleep 0.2
    rss0=$(resident_kb)
    "$check" flood "$wid" 300000 &
    fpid=$!
    max=$rss0
    # the close request comes after every key event: tixa ends once it has read them all
    while kill -0 "$fpid" 2>/dev/null; do
      r=$(resident_kb)
      [ -n "$r" ] && [ "$r" -gt "$max" ] && max=$r
      sleep 0.05
    done
    wait "$fpid" || fail "window_check flood failed"
    "$check" close "$wid"
    for _ in $(seq 200); do
      r=$(resident_kb)
      [ -n "$r" ] && [ "$r" -gt "$max" ] && max=$r
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
      fail "tixa still runs 10 s after its window was asked to close behind the key events"
    else
      wait "$pid"
      pid=
      expect_line "# Tixa # Window closed" 1
    fi
    [ $((max - rss0)) -lt 8192 ] || fail "resident memory grew from $rss0 kB to $max kB under the key flood"
    ;;
  pad)
    start "${fast[@]}" "$prog"
    wait_window
    expect_focus
    expect_pad ffffffff
    for k in "x $1" "Left $2"; do
      set -- $k
      "$check" key "$wid" press "$1" || fail "could not press $1"
      expect_pad "$2"
      "$check" key "$wid" release "$1" || fail "could not release $1"
      expect_pad ffffffff
    done
    stop
    ;;
  pad_keys)
    mkdir -p "$top/config/tixa"
    printf '# moved keys\ncross = k\nleft = Left a\nstart = space F2\n' >"$top/config/tixa/keys.conf"
    export XDG_CONFIG_HOME=$top/config
    start "${fast[@]}" "$prog"
    wait_window
    expect_pad ffffffff
    "$check" key "$wid" press x press k release k release x press a press Left release a release Left ||
      fail "could not press the keys"
    expect_pad_words "ffffffff bfffffff ffffffff ff7fffff ffffffff"
    grep -qxF "tixa: $top/config/tixa/keys.conf:4: key 'F2' is also a hotkey of the window; it plays start too" \
      "$top/stderr" || fail "the hotkey F2 bound to start was not said on standard error"
    stop INT
    ;;
  pad_no_sdl)
    lib=$(ldconfig -p | awk '$1 == "libSDL2-2.0.so.0" && /x86-64/ { print $NF; exit }')
    [ -n "$lib" ] || fail "libSDL2-2.0.so.0 is not installed"
    if ! unshare -r -m sh -c 'mount --bind /dev/null "$0"' "$lib" 2>/dev/null; then
      echo "unshare -r -m with a bind mount is not permitted here: skipped"
      exit 77
    fi
    launcher=(unshare -r -m sh -c 'mount --bind /dev/null "$0" && exec "$@"' "$lib")
    start "${fast[@]}" "$prog"
    wait_window
    expect_pad ffffffff
    "$check" key "$wid" press x || fail "could not press x"
    expect_pad bfffffff
    "$check" key "$wid" release x || fail "could not release x"
    expect_pad ffffffff
    n=$(grep -c . "$top/stderr")
    [ "$n" -eq 1 ] && grep -qE "^tixa: game controllers cannot be read \(.+\); the keyboard plays the pad$" \
      "$top/stderr" || fail "standard error is not the one line that controllers cannot be read"
    stop
    ;;
  pad_order)
    start "${fast[@]}" "$prog"
    wait_window
    expect_pad ffffffff
    "$check" key "$wid" press x press Left release x release Left || fail "could not press the keys"
    expect_pad_words "ffffffff bfffffff bf7fffff ff7fffff ffffffff"
    stop
    ;;
  hold)
    xset r rate 250 30  # repeats 250 ms after the press, 30 a second
    start "${fast[@]}" "$prog"
    wait_window
    expect_pad ffffffff
    out=$("$check" hold x 700) || fail "window_check hold: $out"
    expect_pad_words "ffffffff bfffffff ffffffff"
    stop
    ;;
  flood_pad)
    start --fps=0 -v 200 "$prog"
    wait_window
    expect_pad ffffffff
    "$check" flood "$wid" 100000 || fail "window_check flood failed"
    # the buffer has drained when the words stop changing; every key is up
    # then. A pause of a loaded machine also stops them for a while: until
    # 30 s have passed, only words that stopped at "all up" end the wait.
    n=0
    for i in $(seq 200); do
      m=$(wc -l <"$top/stdout")
      if [ "$m" -eq "$n" ]; then
        tail -n 1 "$top/stdout" | grep -qxF "pad ffffffff" && break
        [ "$i" -gt 60 ] && break
      fi
      n=$m
      sleep 0.5
    done
    tail -n 1 "$top/stdout" | grep -qxF "pad ffffffff" || fail "a key is still down after the flood: $(tail -n 1 "$top/stdout")"
    # How many words the flood leaves depends on how the frames fall between
    # its events (a look takes up to 4096 of them, the pad one a read), which
    # a loaded machine changes: the flood reached the pad when a key was seen
    # down.
    pad_words | tr ' ' '\n' | grep -vqxF ffffffff || fail "the flood never reached the pad: $(pad_words 20)"
    "$check" key "$wid" press x press Left release x release Left || fail "could not press the keys"
    expect_pad_words "bfffffff bf7fffff ff7fffff ffffffff" last
    stop
    ;;
  picture)
    w=$1 h=$2 dx=$3 dy=$4 ww=$5 wh=$6 pw=$7 ph=$8 x=$9 y=${10}
    shift 10
    resize=
    [ "${1:-}" = resize ] && { resize=1; shift; }
    reference_vram
    start "${fast[@]}" "$@" "$prog"
    wait_window
    if [ -n "$resize" ]; then
      "$check" resize "$wid" "$ww" "$wh" || fail "could not resize the window"
      wait_size "$ww" "$wh"
    fi
    check_size "$ww" "$wh"
    check_title "$w" "$h"
    check_scaled "$dx" "$dy" "$w" "$h" "$pw" "$ph" "$x" "$y"
    stop
    ;;
  fullscreen)
    sw=$1 sh=$2 w=$3 h=$4 pw=$5 ph=$6 x=$7 y=$8
    shift 8
    reference_vram
    start "${fast[@]}" --fullscreen "$@" "$prog"
    wait_window
    check_size "$sw" "$sh"
    [ "$(geometry)" = "0 0 $sw $sh" ] || fail "fullscreen window at $(geometry), expected 0 0 $sw $sh"
    check_scaled 0 0 320 240 "$pw" "$ph" "$x" "$y"
    tap F11
    expect_err "tixa: windowed"
    wait_size "$w" "$h"
    [ "$(geometry)" = "0 0 $w $h" ] || fail "window at $(geometry) after F11, expected 0 0 $w $h"
    check_scaled 0 0 320 240 "$w" "$h" 0 0
    tap F11
    expect_err "tixa: fullscreen"
    wait_size "$sw" "$sh"
    check_scaled 0 0 320 240 "$pw" "$ph" "$x" "$y"
    stop
    ;;
  wm_fullscreen)
    sw=$1 sh=$2 w=$3 h=$4
    shift 4
    start_wm
    start "${fast[@]}" --fullscreen "$@" "$prog"
    wait_client
    wait_size "$sw" "$sh"
    [[ $(wm_state) == *_NET_WM_STATE_FULLSCREEN* ]] || fail "not in the fullscreen state: $(wm_state)"
    tap F11
    expect_err "tixa: windowed"
    wait_size "$w" "$h"
    [[ $(wm_state) == *_NET_WM_STATE_FULLSCREEN* ]] && fail "still in the fullscreen state after F11: $(wm_state)"
    tap F11
    expect_err "tixa: fullscreen"
    wait_size "$sw" "$sh"
    stop
    stop_wm
    ;;
  wm_fit)
    start_wm
    start "${fast[@]}" --scale=fit "$prog"
    wait_client
    wait_size "$1" "$2"
    stop
    stop_wm
    ;;
  paused)
    reference_vram
    start "${fast[@]}" "$prog"
    wait_window
    tap p
    expect_err "tixa: paused"
    "$check" cover "$wid" || fail "could not cover the window"
    check_scaled 0 0 320 240 320 240 0 0
    "$check" resize "$wid" 700 500 || fail "could not resize the window"
    wait_size 700 500
    check_scaled 0 0 320 240 640 480 30 10
    tap Escape
    if wait_end 60 "Escape"; then
      [ $rc -eq 0 ] || fail "exit status $rc after Escape, expected 0"
      expect_err "tixa: quit"
    fi
    ;;
  pause_end)
    start "${fast[@]}" "$prog"
    wait_window
    tap p
    expect_err "tixa: paused"
    if [ "$1" = close ]; then "$check" close "$wid"; else kill -TERM "$pid"; fi
    if wait_end 60 "$1 while paused"; then
      [ $rc -eq 0 ] || fail "exit status $rc after $1 while paused, expected 0"
    fi
    ;;
  later_mode)
    w=$1 h=$2 how=$3
    shift 3
    reference_vram
    start --fps=0 -v 2000 "$@" "$prog"
    wait_window
    first=$wid
    case $how in
      resize) "$check" resize "$wid" 900 700 && wait_size 900 700 ;;
      fullscreen) tap F11 && expect_err "tixa: fullscreen" ;;
    esac
    send_keys press x
    for _ in $(seq 200); do
      wid=$(xwininfo -root -children 2>/dev/null | awk '/"Tixa -- 320x480 -- .* FPS"/ { print $1; exit }')
      [ -n "$wid" ] && break
      sleep 0.05
    done
    [ -n "$wid" ] || { fail "no 320x480 window after x"; exit 1; }
    send_keys release x
    check_size "$w" "$h"
    k=$((w / 320 < h / 480 ? w / 320 : h / 480))
    check_scaled 0 0 320 480 $((320 * k)) $((480 * k)) $(((w - 320 * k) / 2)) $(((h - 480 * k) / 2))
    stop
    ;;
  hotkeys)
    printf keep >"$run/show_frames-0001.png"
    export XDG_DATA_HOME=$top/data
    slots=$top/data/tixa/states
    start --fps=10 -v 2000 "$prog"
    wait_window
    wait_frames 3 10 || fail "no frames"
    tap p
    expect_err "tixa: paused"
    sleep 0.3  # the frame that was running when P came ends
    n=$(frames) t0=$(cpu_ticks)
    sleep 1
    [ "$(frames)" -eq "$n" ] || fail "$(($(frames) - n)) frames ran while paused"
    t1=$(cpu_ticks)
    [ $((t1 - t0)) -lt 20 ] || fail "a paused second used $((t1 - t0)) clock ticks of CPU"
    for step in 1 2; do
      tap n
      expect_err "tixa: frame advance" "$step"
      wait_frames $((n + step)) 5 || fail "N did not run a frame"
      sleep 0.3
      [ "$(frames)" -eq $((n + step)) ] || fail "N ran $(($(frames) - n - step + 1)) frames, expected 1"
    done
    tap F12
    expect_err "tixa: screenshot written to show_frames-0002.png"
    tap F12
    expect_err "tixa: screenshot written to show_frames-0003.png"
    [ "$(cat "$run/show_frames-0001.png")" = keep ] || fail "show_frames-0001.png was overwritten"
    grep -q 'show_frames-000' "$top/stdout" && fail "the screenshot hotkey wrote on standard output"
    for f in 0002 0003; do
      out=$("$check" png "$run/show_frames-$f.png" 0 0 320 240) || { fail "screenshot $f"; echo "$out"; }
    done
    tap F1
    expect_err "tixa: state not loaded from slot 1: $slots/show_frames.1.state: no such file"
    send_keys press Shift_L press F2 release F2 release Shift_L
    expect_err "tixa: state saved to slot 2: $slots/show_frames.2.state"
    saved=$(grep '^frame ' "$top/stdout" | tail -n 1 | cut -d' ' -f2)
    tap Pause  # the other pause key
    expect_err "tixa: resumed"
    wait_frames $((n + 5)) 10 || fail "the frames did not go on after P"
    # 200 frames take 20 s at 10 a second: Tab held has them sooner
    m=$(frames)
    send_keys press Tab
    expect_err "tixa: fast-forward"
    wait_frames $((m + 200)) 15 || fail "only $(($(frames) - m)) frames in 15 s with Tab held"
    send_keys release Tab
    expect_err "tixa: normal speed"
    # F2 goes back to the frame saved in slot 2: the program counts on from there
    tap F2
    expect_err "tixa: state loaded from slot 2: $slots/show_frames.2.state"
    for _ in $(seq 200); do
      [ "$(grep -c "^frame $((saved + 1)) " "$top/stdout")" -ge 2 ] && break
      sleep 0.05
    done
    [ "$(grep -c "^frame $((saved + 1)) " "$top/stdout")" -ge 2 ] ||
      fail "after F2 the program did not count on from frame $saved, where slot 2 was saved"
    bad=$(grep '^frame ' "$top/stdout" | grep -vc ' pad ffffffff$')
    [ "$bad" -eq 0 ] || fail "the pad word changed under the hotkeys: $(grep '^frame ' "$top/stdout" | grep -v ' pad ffffffff$' | head -n 3)"
    send_keys press x
    for _ in $(seq 200); do grep -q ' pad bfffffff$' "$top/stdout" && break; sleep 0.05; done
    grep -q ' pad bfffffff$' "$top/stdout" || fail "x did not reach the pad"
    send_keys release x
    tap Escape
    if wait_end 60 "Escape"; then
      [ $rc -eq 0 ] || fail "exit status $rc after Escape, expected 0"
      expect_err "tixa: quit"
    fi
    ;;
  help)
    run_fg --help
    for o in --bios=FILE --frames=N --fps=N --screenshot=FILE --vram=FILE --keys=FILE --scale=N --scale=fit \
      --aspect=4:3 --smooth --fullscreen --help; do
      grep -qF -- "  $o" "$top/stdout" || fail "--help does not describe $o"
    done
    for k in Escape P Pause N Tab F12 F11 F1-F4 Shift+F1-F4; do
      grep -qw -- "$k" "$top/stdout" || fail "--help does not name the key $k"
    done
    ;;
  *)
    echo "unknown case $case"
    exit 2
    ;;
esac

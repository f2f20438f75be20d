#!/bin/sh
# Runs a program on a virtual screen with a window manager, as a family's computer has one:
#   tests/on-desktop.sh [--panel PANEL HEIGHT] [--dpi DPI] WIDTHxHEIGHT PROGRAM [ARGUMENTS...]
# Starts Xvfb of that size and openbox, with --panel the panel program PANEL as a bar HEIGHT
# pixels high along the top, and with --dpi the desktop's density (Xft.dpi) as a desktop's scale
# setting gives it; runs PROGRAM on Qt's X11 platform, stops them all and exits with PROGRAM's
# code.
set -eu
panel=
dpi=
while :; do
    case $1 in
    --panel) panel=$2 panel_height=$3; shift 3 ;;
    --dpi) dpi=$2; shift 2 ;;
    *) break ;;
    esac
done
size=$1
shift

# The X server takes the first free display itself and names it: a number chosen here could be
# taken by a test starting beside this one before its server is up, and both would then run
# on that one's screen.
run=$(mktemp -d "${TMPDIR:-/tmp}/on-desktop.XXXXXX")
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$run/display" >/dev/null 2>&1 &
xvfb=$!
wm=
bar=
trap 'kill $bar $wm $xvfb 2>/dev/null || true; rm -rf "$run"' EXIT

until_true() { # SECONDS COMMAND...: until COMMAND succeeds; fails when it never does
    tries=$(($1 * 20))
    shift
    while ! "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ $tries -gt 0 ] || return 1
        sleep 0.05
    done
}
waitfor() { # SECONDS COMMAND...: until COMMAND succeeds
    until_true "$@" || { echo "on-desktop: gave up waiting for: $*" >&2; exit 1; }
}
waitfor 10 grep -q . "$run/display"
export DISPLAY=":$(cat "$run/display")"
waitfor 10 xprop -root
if [ -n "$dpi" ]; then
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi
"
fi
openbox >/dev/null 2>&1 &
wm=$!
# The window manager is ready once it names itself on the root window.
waitfor 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

# The panel is in place once the window manager has taken it out of the work area. openbox
# names itself a moment before it takes every new window in hand; a panel mapped in between
# stays unmanaged, so it is started again.
for attempt in 1 2 3 4 5; do
    [ -n "$panel" ] || break
    "$panel" "$panel_height" &
    bar=$!
    until_true 2 sh -c "xprop -root _NET_WORKAREA | grep -q '= 0, $panel_height,'" && break
    kill $bar
    wait $bar 2>/dev/null || true
    bar=
    [ $attempt -lt 5 ] || { echo "on-desktop: the window manager never took the panel" >&2; exit 1; }
done

QT_QPA_PLATFORM=xcb "$@"

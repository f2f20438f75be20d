#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# What keeps the launcher from starting the game, when it is started from the desktop's menu
# with no terminal to read it: said on standard error and in a window on the display, and with
# a terminal on the terminal only. Run under tests/on-desktop.sh.
#   tst_launchererror.sh LAUNCHER
set -eu
launcher=$1

work=$(mktemp -d)
chmod 755 "$work" # the player of the unwritable folder is another user
cleanup() {
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The error windows on the display: "id pid" lines.
error_windows() {
    xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Vovedad +": ("vovedad" .*/\1/p' \
        | while read -r id; do
            echo "$id $(xprop -id "$id" _NET_WM_PID | sed -n 's/.* = //p')"
        done
}

# Runs the launcher from the menu, as it were: no terminal, the environment only the display
# and what is given. $1 is what standard error must say.
from_menu() {
    said=$1
    shift
    status=0
    (cd "$work" && exec env -i PATH="$PATH" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb \
        SDL_AUDIODRIVER=dummy "$@" "$launcher") </dev/null >/dev/null 2>"$work/stderr" || status=$?
    [ "$status" -eq 1 ] || fail "the launcher ended with $status ($said)"
    grep -qF "vovedad: $said" "$work/stderr" || fail "standard error says '$(cat "$work/stderr")', not '$said'"
    found=
    for _ in $(seq 100); do
        found=$(error_windows)
        [ -n "$found" ] && break
        sleep 0.1
    done
    if [ -z "$found" ]; then
        fail "no window on the display says '$said'"
        return
    fi
    # The player's OK, as it were: the window's program ends.
    echo "$found" | while read -r id pid; do
        [ -n "$pid" ] && kill "$pid"
    done
    for _ in $(seq 50); do
        [ -z "$(error_windows)" ] && break
        sleep 0.1
    done
    [ -z "$(error_windows)" ] || fail "the error window stays after its program ended"
}

# No folder for the game at all.
from_menu "neither XDG_DATA_HOME nor HOME is set, so there is no game folder"

# XDG_DATA_HOME a file.
: >"$work/a-file"
from_menu "cannot make the game folder $work/a-file/vovedad" XDG_DATA_HOME="$work/a-file"

# Folders the player may not make or write in: the player is another user (root may write
# anywhere).
mkdir -p "$work/locked/vovedad"
chmod 555 "$work/locked" "$work/locked/vovedad"
as_player=
if [ "$(id -u)" -eq 0 ]; then
    as_player="setpriv --reuid=nobody --regid=nogroup --clear-groups --"
fi
from_menu "cannot make the game folder $work/locked/new/vovedad" $as_player env XDG_DATA_HOME="$work/locked/new"
from_menu "cannot write the sounds into the game folder $work/locked/vovedad" $as_player env XDG_DATA_HOME="$work/locked"

# With a terminal, the terminal says it, and nothing comes on the display.
status=0
script -qec "env -u HOME -u XDG_DATA_HOME QT_QPA_PLATFORM=xcb '$launcher'" "$work/typescript" \
    </dev/null >/dev/null 2>&1 || status=$?
grep -q "vovedad: neither XDG_DATA_HOME nor HOME is set" "$work/typescript" \
    || fail "the terminal does not say what is wrong: $(cat "$work/typescript")"
sleep 1
[ -z "$(error_windows)" ] || fail "a window came on the display though a terminal said it"

[ "$failures" -eq 0 ] || exit 1
echo "every launcher error is seen: on the display without a terminal, on the terminal with one"

#!/bin/sh
# Runs a program on GNOME's compositor, as a family's GNOME desktop on Wayland has it:
#   tests/on-mutter.sh WIDTHxHEIGHT PROGRAM [ARGUMENTS...]
# Starts mutter headless with a virtual monitor of that size on a session bus of its own;
# mutter starts XWayland and runs PROGRAM with WAYLAND_DISPLAY and DISPLAY set, and ends with
# it. PROGRAM finds the platform the way the game does: QT_QPA_PLATFORM is passed on only when
# the caller set it. Exits with PROGRAM's code.
set -eu
size=$1
shift

for tool in mutter Xwayland dbus-run-session; do
    command -v "$tool" >/dev/null 2>&1 || { echo "on-mutter: $tool is missing" >&2; exit 1; }
done
run=$(mktemp -d "${TMPDIR:-/tmp}/on-mutter.XXXXXX")
trap 'rm -rf "$run"' EXIT
chmod 700 "$run"
# A runtime folder of its own: the Wayland socket and mutter's state stay apart from any
# other compositor on the machine.
export XDG_RUNTIME_DIR="$run"
unset DISPLAY WAYLAND_DISPLAY
# The compositor of a desktop session, not a nested one.
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME

# mutter's own exit code does not say how PROGRAM ended, so PROGRAM writes it down; its
# standard error, which would go to mutter's, is kept apart and passed on.
cat >"$run/inner.sh" <<'INNER'
#!/bin/sh
run=$1
shift
code=0
"$@" 2>"$run/stderr" || code=$?
echo "$code" >"$run/code"
INNER
dbus-run-session -- mutter --wayland --headless --virtual-monitor "$size" --sm-disable \
    -- sh "$run/inner.sh" "$run" "$@" 2>"$run/mutter.log" || true
[ ! -s "$run/stderr" ] || cat "$run/stderr" >&2
if [ ! -f "$run/code" ]; then
    echo "on-mutter: mutter did not run the program; its log:" >&2
    cat "$run/mutter.log" >&2
    exit 1
fi
exit "$(cat "$run/code")"

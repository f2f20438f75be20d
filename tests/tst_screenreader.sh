#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs screenreader.py against the game on a session bus of its own with the AT-SPI bus, as a
# desktop with a screen reader has them; on-desktop.sh gives it the display:
#   tests/on-desktop.sh 1280x800 sh tests/tst_screenreader.sh GAME SOUNDS_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
launcher=/usr/libexec/at-spi-bus-launcher
for need in dbus-run-session "$launcher" /usr/bin/python3; do
    if ! command -v "$need" >/dev/null 2>&1; then
        echo "tst_screenreader: $need is missing (deps/test.txt names its package); skipped" >&2
        exit 77
    fi
done
if ! /usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null; then
    echo "tst_screenreader: python3-gi with gir1.2-atspi-2.0 is missing; skipped" >&2
    exit 77
fi
exec dbus-run-session -- sh -c '
    "$0" --launch-immediately </dev/null >/dev/null 2>&1 &
    bus=$!
    trap "kill $bus 2>/dev/null || true" EXIT
    /usr/bin/python3 "$@"
' "$launcher" "$here/screenreader.py" "$@"

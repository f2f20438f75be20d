#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix, checks the tree and its metadata with the
# desktop's own validators, then starts the installed launcher from another folder, with a
# home of its own, and sees the game come up in the player's game folder.
#   tst_install.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
id=org.example.vovedad

work=$(mktemp -d)
game_pid=
viewer_pid=
xvfb_pid=
shared_results=
cleanup() {
    [ -z "$game_pid" ] || kill "$game_pid" 2>/dev/null || true
    [ -z "$viewer_pid" ] || kill "$viewer_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
    [ -z "$shared_results" ] \
        || rm -f "$shared_results" "$(dirname "$shared_results")/.$(basename "$shared_results").lock"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

# --- the tree ---------------------------------------------------------------------------
for program in bin/vovedad libexec/vovedad/vovedad; do
    [ -f "$prefix/$program" ] && [ -x "$prefix/$program" ] || fail "$program is not an installed program"
done
for wav in "$source"/assets/sounds/*.wav; do
    cmp -s "$wav" "$prefix/share/vovedad/$(basename "$wav")" || fail "share/vovedad lacks $(basename "$wav")"
done
[ "$(ls "$prefix/share/vovedad" | wc -l)" -eq 7 ] || fail "share/vovedad holds other than the seven sounds"

# PNG keeps its width and height as 32-bit numbers at bytes 16 to 23.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'
}
icons="$prefix/share/icons/hicolor"
for size in 16 24 32 48 64 128 256; do
    icon="$icons/${size}x$size/apps/$id.png"
    if [ ! -f "$icon" ]; then
        fail "no ${size}px icon"
    elif [ "$(png_size "$icon")" != "${size}x$size" ]; then
        fail "the ${size}px icon is $(png_size "$icon")"
    fi
done
grep -q '<svg' "$icons/scalable/apps/$id.svg" 2>/dev/null || fail "no scalable icon"

gzip -t "$prefix/share/man/man6/vovedad.6.gz" 2>/dev/null || fail "no compressed manual page in man6"
zcat "$prefix/share/man/man6/vovedad.6.gz" 2>/dev/null | grep -q '^\.TH VOVEDAD 6' || fail "the manual page is not vovedad(6)"
cmp -s "$source/LICENSE" "$prefix/share/doc/vovedad/LICENSE" || fail "no licence in share/doc/vovedad"
grep -q '^License: GPL-3+' "$prefix/share/doc/vovedad/copyright" 2>/dev/null || fail "no copyright file"

# --- the metadata, as installed -----------------------------------------------------------
desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
desktop-file-validate "$desktop" | grep -v ': hint: ' || true
desktop-file-validate "$desktop" >/dev/null 2>&1 || fail "desktop-file-validate rejects the menu entry"
if ! appstreamcli validate --no-net "$metainfo" >"$work/appstream" 2>&1; then
    cat "$work/appstream"
    fail "appstreamcli rejects the metainfo"
fi
# The menu entry starts the launcher on the path and shows the installed icon, and the
# metadata names the menu entry.
grep -qx "Exec=vovedad" "$desktop" || fail "the menu entry does not start vovedad"
grep -qx "Icon=$id" "$desktop" || fail "the menu entry's icon is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metainfo does not name $id.desktop"

# --- the results view ------------------------------------------------------------------
[ -f "$prefix/bin/vovedad-resultat" ] && [ -x "$prefix/bin/vovedad-resultat" ] \
    || fail "bin/vovedad-resultat is not an installed program"
viewer_desktop="$prefix/share/applications/$id.resultat.desktop"
desktop-file-validate "$viewer_desktop" | grep -v ': hint: ' || true
desktop-file-validate "$viewer_desktop" >/dev/null 2>&1 \
    || fail "desktop-file-validate rejects the results view's menu entry"
grep -qx "Name=Vovedad + resultat" "$viewer_desktop" || fail "the results view's menu entry is not named Vovedad + resultat"
grep -qx "Exec=vovedad-resultat %f" "$viewer_desktop" || fail "the results view's menu entry does not start vovedad-resultat"
grep -qx "Icon=$id" "$viewer_desktop" || fail "the results view's menu entry does not show the game's icon"
grep -q "^Categories=\(.*;\)\?Education;" "$viewer_desktop" || fail "the results view is not under Education"
gzip -t "$prefix/share/man/man1/vovedad-resultat.1.gz" 2>/dev/null || fail "no compressed manual page in man1"
zcat "$prefix/share/man/man1/vovedad-resultat.1.gz" 2>/dev/null | grep -q '^\.TH VOVEDAD-RESULTAT 1' \
    || fail "the manual page is not vovedad-resultat(1)"
grep -q "<binary>vovedad-resultat</binary>" "$metainfo" || fail "the metainfo does not name vovedad-resultat"

# --- the launcher, started from another folder ------------------------------------------
mkdir -p "$work/elsewhere" "$work/home"
data="$work/data"
folder="$data/vovedad"
# The game's results file: the build's name in the game folder, or the build's absolute path,
# which is written only where no file is (see tests/GameResultsFile.h).
case "${VOVEDAD_RESULTS_FILE:-Res.zub}" in
/*)
    results=$VOVEDAD_RESULTS_FILE
    if [ -e "$results" ] || [ -L "$results" ]; then
        echo "FAIL: $results is there already; the test writes it only where none is"
        exit 1
    fi
    shared_results=$results
    ;;
*) results="$folder/${VOVEDAD_RESULTS_FILE:-Res.zub}" ;;
esac
results_name=$(basename "$results")

# Starts the installed launcher in the background from $work/elsewhere; extra arguments
# are environment settings.
start() {
    (cd "$work/elsewhere" && exec env -u WAYLAND_DISPLAY HOME="$work/home" XDG_DATA_HOME="$data" \
        SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=offscreen "$@" "$prefix/bin/vovedad") \
        >"$work/game.log" 2>&1 &
    game_pid=$!
}
# Ends the game as a logout or kill does, which writes its record; game_status is its exit status.
stop() {
    kill "$game_pid" 2>/dev/null || true
    game_status=0
    wait "$game_pid" 2>/dev/null || game_status=$?
    game_pid=
}
records() {
    grep -c '^Resultat f' "$1" 2>/dev/null || true
}
# The game is up when the launcher has become the installed program, in the game folder
# ($1), and still runs some seconds ($2) later.
expect_game_in() {
    program=$(readlink -f "$prefix/libexec/vovedad/vovedad")
    for _ in $(seq 100); do
        [ "$(readlink -f "/proc/$game_pid/exe" 2>/dev/null)" = "$program" ] && break
        sleep 0.1
    done
    # Up once it catches SIGTERM (bit 14 of SigCgt): its windows are built and a signal ends
    # it through its record, however slow the build (the sanitizers) made its start.
    for _ in $(seq 100); do
        caught=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$game_pid/status" 2>/dev/null)
        low=$(printf '%s' "$caught" | tail -c 4)
        [ -n "$low" ] && [ $((0x$low >> 14 & 1)) -eq 1 ] && break
        sleep 0.1
    done
    sleep "${2:-0.2}"
    if ! kill -0 "$game_pid" 2>/dev/null; then
        fail "the game stopped: $(cat "$work/game.log")"
        return
    fi
    [ "$(readlink -f "/proc/$game_pid/exe")" = "$program" ] \
        || fail "the launcher did not become the game program"
    [ "$(readlink -f "/proc/$game_pid/cwd")" = "$(readlink -f "$1")" ] \
        || fail "the game runs in $(readlink -f "/proc/$game_pid/cwd"), not in $1"
}
expect_sounds_in() {
    for wav in "$source"/assets/sounds/*.wav; do
        cmp -s "$wav" "$1/$(basename "$wav")" || fail "$(basename "$wav") is not laid out in $1"
    done
}

# First use: the folder is made with the sounds and an empty results file; the main window
# comes up on a real X server, and no start-up error instead.
if xvfb=$(command -v Xvfb) && command -v xwininfo >/dev/null; then
    "$xvfb" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    display=":$(cat "$work/display")"
    start QT_QPA_PLATFORM=xcb DISPLAY="$display"
    expect_game_in "$folder" 1
    for _ in $(seq 100); do
        windows=$(DISPLAY="$display" xwininfo -root -tree)
        echo "$windows" | grep -q '"VOVEDAD +": ("vovedad" ' && break
        sleep 0.1
    done
    echo "$windows" | grep -q '"VOVEDAD +": ("vovedad" ' || fail "no main window: $windows"
    echo "$windows" | grep -q '"Application Error"' && fail "start-up failed: $windows"
    # Looked at while the game runs: ending it (stop's SIGTERM) writes its record.
    [ -f "$results" ] && [ ! -s "$results" ] || fail "no empty Res.zub on first use"
    stop
    [ "$game_status" -eq 0 ] || fail "the game ended with $game_status: $(cat "$work/game.log")"
    [ "$(records "$results")" -eq 1 ] || fail "the game's record is not in the game folder"

    # The results view, from another folder, opens the game folder's file in a window.
    cp "$results" "$work/results"
    (cd "$work/elsewhere" && exec env -u WAYLAND_DISPLAY HOME="$work/home" XDG_DATA_HOME="$data" \
        QT_QPA_PLATFORM=xcb DISPLAY="$display" "$prefix/bin/vovedad-resultat") >"$work/viewer.log" 2>&1 &
    viewer_pid=$!
    for _ in $(seq 100); do
        windows=$(DISPLAY="$display" xwininfo -root -tree)
        echo "$windows" | grep -q "$results_name .* Vovedad + resultat\": (\"vovedad-resultat\" " && break
        sleep 0.1
    done
    echo "$windows" | grep -q "$results_name .* Vovedad + resultat\": (\"vovedad-resultat\" " \
        || fail "no results view window: $windows $(cat "$work/viewer.log")"
    kill "$viewer_pid" 2>/dev/null || true
    wait "$viewer_pid" 2>/dev/null || true
    viewer_pid=
    cmp -s "$work/results" "$results" || fail "the results view changed Res.zub"
else
    fail "Xvfb and xwininfo are needed (deps/test.txt)"
fi
expect_sounds_in "$folder"

# Later uses: results are kept as they are, a changed sound is put right.
printf '2026-12-22\r\nResultat f\366r: LISA\r\nAntal R\344tt: 18   Antal Fel: 2\r\n \r\n' >"$results"
cp "$results" "$work/results"
echo changed >"$folder/fel.wav"
start
expect_game_in "$folder"
cmp -s "$work/results" "$results" || fail "the launcher changed an existing Res.zub"
stop
cmp -s -n "$(wc -c <"$work/results")" "$work/results" "$results" \
    && [ "$(records "$results")" -eq 2 ] || fail "the record did not follow the earlier one"
expect_sounds_in "$folder"

# The installed results view exports the game folder's two games without a window.
cp "$results" "$work/results"
if env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_DATA_HOME="$data" \
    "$prefix/bin/vovedad-resultat" --csv "$work/resultat.csv" 2>"$work/csv.log"; then
    [ "$(wc -l <"$work/resultat.csv")" -eq 3 ] && grep -q '^2026-12-22;LISA;18;2' "$work/resultat.csv" \
        || fail "the CSV export is not the game folder's two games: $(cat "$work/resultat.csv")"
else
    fail "vovedad-resultat --csv failed: $(cat "$work/csv.log")"
fi
cmp -s "$work/results" "$results" || fail "the CSV export changed Res.zub"

# Without XDG_DATA_HOME, and with a relative one (which is not valid), the game folder is in
# the home folder.
for setting in XDG_DATA_HOME= XDG_DATA_HOME=relative; do
    start "$setting"
    expect_game_in "$work/home/.local/share/vovedad"
    stop
    expect_sounds_in "$work/home/.local/share/vovedad"
    [ ! -e "$work/elsewhere/relative" ] || fail "a relative XDG_DATA_HOME was used"
done

[ "$failures" -eq 0 ] || exit 1
echo "installed tree, metadata and launcher as expected"

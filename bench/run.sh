#!/bin/sh
# Builds the game and the benchmarks in Release and prints the benchmark table: the game beside
# a Qt window and beside the same window with the mixer open, on a virtual X server and
# through a PulseAudio (or, with --server pipewire, a PipeWire) server of its own.
# Options go to bench_table: --runs N (default 21), --idle-seconds S (default 30),
# --server-runs N (default 5) through the sound server, --summary-runs N (default 201) of the
# exit summary, --game PATH measures another build, --only viewer only the results view,
# --only load only the rows under load through the sound server.
set -eu
# --server pipewire (first) measures through PipeWire instead of PulseAudio.
server=pulseaudio
if [ "${1:-}" = --server ]; then
    server=${2:?--server pulseaudio or pipewire}
    shift 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" build game bench

build="$here/build/bench"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" \
    --target vovedad vovedad-resultat bench_table bench_bare bench_sound benchhook

# A server of our own on a free display, without a window manager, so that nothing but the
# programs measured draws or moves windows.
display=99
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
daemons="$xvfb"
trap 'kill $daemons 2>/dev/null || :' EXIT INT TERM
tries=0
until [ -e "/tmp/.X11-unix/X$display" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done

# A user's sound server of our own, with a null sink in the game's format whose monitor the
# benchmark records: its home, configuration and runtime folder are ours, never the user's.
# --server pipewire: PipeWire's native protocol through SDL's pipewire driver, and for the rows
# under load also PipeWire's PulseAudio service in the same server (not the pipewire-pulse
# package, which would replace PulseAudio), with wireplumber on a session bus of its own.
pulse="$build/bench-pulse"
rm -rf "$pulse"
mkdir -p "$pulse"
ours() {
    HOME="$pulse" XDG_RUNTIME_DIR="$pulse" XDG_CONFIG_HOME="$pulse" XDG_STATE_HOME="$pulse" \
        PIPEWIRE_RUNTIME_DIR="$pulse" exec "$@"
}
waitfor() {
    tries=0
    until "$@" >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ "$tries" -lt 100 ] || { echo "the sound server did not start: $pulse" >&2; exit 1; }
        sleep 0.05
    done
}
if [ "$server" = pipewire ]; then
    bus="unix:path=$pulse/bus"
    ours dbus-daemon --session --address="$bus" --nofork --nopidfile >"$pulse/bus.log" 2>&1 &
    daemons="$daemons $!"
    waitfor test -S "$pulse/bus"
    ours env DBUS_SESSION_BUS_ADDRESS="$bus" pipewire -c "$here/bench/pipewire.conf" \
        >"$pulse/server.log" 2>&1 &
    daemons="$daemons $!"
    waitfor test -S "$pulse/pipewire-0"
    ours env DBUS_SESSION_BUS_ADDRESS="$bus" wireplumber >"$pulse/wireplumber.log" 2>&1 &
    daemons="$daemons $!"
    waitfor sh -c "PIPEWIRE_RUNTIME_DIR='$pulse' pw-cli ls Node | grep -q bench-null"
    waitfor test -S "$pulse/pulse/native"
    serverOption="--pipewire $pulse --pipewire-pulse $pulse/pulse/native"
else
    ours env DBUS_SESSION_BUS_ADDRESS="unix:path=$pulse/no-bus" \
        pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        -L "module-null-sink sink_name=null rate=22050 channels=2 format=s16le" \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$pulse/native" \
        >"$pulse/server.log" 2>&1 &
    daemons="$daemons $!"
    waitfor env PULSE_SERVER="unix:$pulse/native" pactl info
    serverOption="--pulse $pulse/native"
fi

work="$build/bench-work"
rm -rf "$work"
DISPLAY=":$display" "$build/bench/bench_table" \
    --game "$build/vovedad" --bare "$build/bench/bench_bare" --sound "$build/bench/bench_sound" \
    --hook "$build/bench/libbenchhook.so" --sounds "$here/assets/sounds" --work "$work" \
    $serverOption --viewer "$build/viewer/vovedad-resultat" "$@"
rm -rf "$work"

#!/bin/sh
# Records the game's seven sounds into assets/sounds/: tones with sox, Swedish words with
# espeak-ng. Run from anywhere:  tools/make-sounds.sh
# Output: 22050 Hz mono 16-bit PCM WAV, each under 2 s, all equally loud where a small laptop
# speaker plays: every cue keeps most of its energy above 500 Hz, and the loudness is matched on
# that band.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out="$here/../assets/sounds"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

rate=22050
target_rms_db=-20   # every sound is brought to this loudness above 500 Hz...
peak_limit_db=-1    # ...unless its peak would pass this
voice=sv+f3         # a bright Swedish voice

# Intermediate files are 32-bit float, so mixing and sweeping never clip before the end.
raw() { sox -R -n -r $rate -c 1 -b 32 -e floating-point "$@"; }

# note FILE START LENGTH TYPE FREQUENCY [DECAY]: one note, starting START s into the mix.
# DECAY "bell" dies away over the whole note; otherwise the note holds and ends softly.
note() {
    file=$1 start=$2 length=$3 type=$4 frequency=$5 decay=${6:-hold}
    if [ "$decay" = bell ]; then
        raw "$file" synth "$length" "$type" "$frequency" fade q 0.005 fade l 0 "$length" "$length" \
            pad "$start" 0
    else
        tail=$(awk "BEGIN { print $length * 0.4 }")
        raw "$file" synth "$length" "$type" "$frequency" fade h 0.01 "$length" "$tail" pad "$start" 0
    fi
}

# say FILE START TEXT [PITCH]: a Swedish word, its silences trimmed, starting START s in.
say() {
    file=$1 start=$2 text=$3 pitch=${4:-70}
    espeak-ng -v "$voice" -p "$pitch" -s 140 -w "$work/voice.wav" "$text"
    sox -R "$work/voice.wav" -r $rate -c 1 -b 32 -e floating-point "$work/trimmed.wav" \
        silence 1 0.005 -45d reverse silence 1 0.005 -45d reverse
    # The trim leaves the length unknown to sox, so the fade goes in a second pass.
    sox -R "$work/trimmed.wav" "$file" fade q 0.005 -0 0.03 pad "$start" 0
}

# mix OUT IN...: sums the parts (they are padded to their starting points).
mix() {
    target=$1
    shift
    if [ $# -eq 1 ]; then
        cp "$1" "$target"
    else
        sox -R -m "$@" -b 32 -e floating-point "$target"
    fi
}

db() { awk -v a="$1" 'BEGIN { if (a <= 0) print -200; else printf "%.2f", 20 * log(a) / log(10) }'; }

# finish NAME MIXED: brings the sound to the common loudness and writes the final WAV. The
# loudness is measured above 500 Hz, where small speakers play, so a deep cue cannot pass for
# loud.
finish() {
    name=$1 mixed=$2
    rms=$(sox "$mixed" -n sinc 500 stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }')
    peak=$(sox "$mixed" -n stat 2>&1 | awk '/^Maximum amplitude/ { mx = $3 } /^Minimum amplitude/ { mn = -$3 }
                                END { print (mx > mn ? mx : mn) }')
    gain=$(awk -v r="$(db "$rms")" -v p="$(db "$peak")" -v t=$target_rms_db -v l=$peak_limit_db \
        'BEGIN { g = t - r; if (p + g > l) g = l - p; printf "%.2f", g }')
    sox -R "$mixed" -r $rate -c 1 -b 16 -e signed-integer "$out/$name" gain "$gain"
}

# rätt: a rising three-note ding, then "Bra!".
note "$work/r1.wav" 0.00 0.40 sine 1046.5 bell
note "$work/r2.wav" 0.09 0.40 sine 1318.5 bell
note "$work/r3.wav" 0.18 0.55 sine 1568.0 bell
note "$work/r4.wav" 0.18 0.55 sine 3136.0 bell
say "$work/r5.wav" 0.50 "Bra!"
mix "$work/ratt.wav" "$work/r1.wav" "$work/r2.wav" "$work/r3.wav" "$work/r4.wav" "$work/r5.wav"
finish "rätt.wav" "$work/ratt.wav"

# fel: two soft notes going down, the second one wobbling like a rubber "boing". They sit above
# 500 Hz with two overtones, so a laptop's small speaker still plays them.
boing() { # FILE START LENGTH FREQUENCY... (one sweep "F1-F2" or a fixed note per overtone)
    file=$1 start=$2 length=$3
    shift 3
    parts="" n=0 level=1
    for frequency in "$@"; do
        n=$((n + 1))
        raw "$work/part$n.wav" synth "$length" sine "$frequency" tremolo 7 35 \
            fade h 0.01 "$length" "$(awk "BEGIN { print $length * 0.5 }")" vol "$level" pad "$start" 0
        parts="$parts $work/part$n.wav"
        level=$(awk "BEGIN { print $level * 0.4 }")
    done
    mix "$file" $parts
}
boing "$work/f1.wav" 0.00 0.22 784 1568 2352
boing "$work/f2.wav" 0.20 0.50 622-523 1244-1046 1866-1569
mix "$work/fel.wav" "$work/f1.wav" "$work/f2.wav"
finish "fel.wav" "$work/fel.wav"

# vinner: a little brass fanfare, ta-ta-ta-taaa, ending on a C major chord.
brass() { # FILE START LENGTH FREQUENCY
    raw "$1" synth "$3" sawtooth "$4" lowpass 2200 fade h 0.015 "$3" "$(awk "BEGIN { print $3 * 0.35 }")" \
        pad "$2" 0
}
brass "$work/v1.wav" 0.00 0.13 392.0
brass "$work/v2.wav" 0.15 0.13 392.0
brass "$work/v3.wav" 0.30 0.13 392.0
brass "$work/v4.wav" 0.45 0.85 523.3
brass "$work/v5.wav" 0.45 0.85 659.3
brass "$work/v6.wav" 0.45 0.85 784.0
note "$work/v7.wav" 0.45 0.80 sine 2093.0 bell
mix "$work/vinner.wav" "$work/v1.wav" "$work/v2.wav" "$work/v3.wav" "$work/v4.wav" "$work/v5.wav" \
    "$work/v6.wav" "$work/v7.wav"
finish "vinner.wav" "$work/vinner.wav"

# g1: a quick plucked arpeggio going up, then "Grattis!".
note "$work/g1.wav" 0.00 0.30 pluck 523.3 bell
note "$work/g2.wav" 0.07 0.30 pluck 659.3 bell
note "$work/g3.wav" 0.14 0.30 pluck 784.0 bell
note "$work/g4.wav" 0.21 0.45 pluck 1046.5 bell
say "$work/g5.wav" 0.45 "Grattis!" 75
mix "$work/g.wav" "$work/g1.wav" "$work/g2.wav" "$work/g3.wav" "$work/g4.wav" "$work/g5.wav"
finish "g1.wav" "$work/g.wav"

# namvg: "Nam nam!"
say "$work/namvg.wav" 0.00 "Nam nam!" 75
finish "namvg.wav" "$work/namvg.wav"

# smack: a bite, a lip-like pop with a short click, then a softer crunch.
raw "$work/s1.wav" synth 0.05 sine 1000-400 fade q 0.002 fade l 0 0.05 0.045
raw "$work/s2.wav" synth 0.02 whitenoise lowpass 3500 lowpass 3500 fade q 0.001 fade l 0 0.02 0.018
raw "$work/s3.wav" synth 0.04 brownnoise highpass 600 fade q 0.002 fade l 0 0.04 0.035 pad 0.06 0
mix "$work/smack.wav" "$work/s1.wav" "$work/s2.wav" "$work/s3.wav"
finish "smack.wav" "$work/smack.wav"

# tack: "Tack!"
say "$work/tack.wav" 0.00 "Tack!" 75
finish "tack.wav" "$work/tack.wav"

for f in rätt fel vinner g1 namvg smack tack; do
    file="$out/$f.wav"
    printf '%-11s %5.2f s  RMS %6s dB  above 500 Hz %6s dB  peak %6s dB\n' "$f.wav" \
        "$(soxi -D "$file")" \
        "$(db "$(sox "$file" -n stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }')")" \
        "$(db "$(sox "$file" -n sinc 500 stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }')")" \
        "$(db "$(sox "$file" -n stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }')")"
done

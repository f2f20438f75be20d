#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/install-deps.sh against this machine's real package database: it asks apt for exactly
# the listed packages that are not installed, and for nothing when all are. Its apt-get (and
# sudo, for a run as an ordinary user) are stand-ins that write down what they were asked.
#   tst_installdeps.sh SOURCE_DIR
set -eu
source_dir=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/tree/deps" "$work/bin"
cp "$source_dir/scripts/install-deps.sh" "$work/tree/scripts/"
cat >"$work/bin/apt-get" <<EOF
#!/bin/sh
echo "\$*" >>"$work/asked"
EOF
cat >"$work/bin/sudo" <<'EOF'
#!/bin/sh
exec "$@"
EOF
chmod +x "$work/bin/apt-get" "$work/bin/sudo"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Runs install-deps.sh on the lists named; $work/asked then holds the packages apt was asked
# to install, its options left out.
run() {
    rm -f "$work/asked"
    PATH="$work/bin:$PATH" sh "$work/tree/scripts/install-deps.sh" "$@" >"$work/out" 2>&1 \
        || fail "install-deps.sh $* ended with $?: $(cat "$work/out")"
    asked=$( (cat "$work/asked" 2>/dev/null || true) | tr ' ' '\n' \
        | grep -v -e '^-' -e '::' -e '^install$' -e '^$' | tr '\n' ' ' | sed -e 's/ $//')
}

# dpkg and coreutils are on every Debian system; the other two names are in no archive, and
# one of them is the start of an installed package's name.
absent="vovedad-qa-no-such-package coreutil"
printf '# comment\ndpkg   # trailing comment\n\ncoreutils\n' >"$work/tree/deps/have.txt"
printf 'vovedad-qa-no-such-package\ndpkg\ncoreutil\n' >"$work/tree/deps/lack.txt"

run have
[ -z "$asked" ] || fail "all installed, yet apt was asked for '$asked'"
[ ! -s "$work/out" ] || fail "all installed, yet it said '$(cat "$work/out")'"

run have lack
[ "$asked" = "$absent" ] || fail "apt was asked for '$asked', not '$absent'"

run lack
[ "$asked" = "$absent" ] || fail "one list: apt was asked for '$asked', not '$absent'"

[ "$failures" -eq 0 ] || exit 1
echo "PASS"

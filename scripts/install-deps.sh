#!/bin/sh
# Installs the Debian packages named in the given deps/ lists that are not installed yet.
# Quiet and quick when everything is already there.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)

wanted=""
for list in "$@"; do
    wanted="$wanted $(sed -e 's/#.*//' "$here/deps/$list.txt")"
done

# One query for the lot: a query a package costs some 20 ms, which ./run.sh would pay before
# every start. Packages dpkg does not know are left out of its answer, and so are missing too.
installed=" $(dpkg-query -W -f='${Package} ${Status}\n' $wanted 2>/dev/null \
    | awk '$3 == "ok" && $4 == "installed" { printf "%s ", $1 }')"
missing=""
for pkg in $wanted; do
    case "$installed" in
    *" $pkg "*) ;;
    *) missing="$missing $pkg" ;;
    esac
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=""
elif command -v sudo >/dev/null 2>&1; then
    as_root="sudo"
else
    echo "Missing packages:$missing" >&2
    echo "Install them as root: apt-get install$missing" >&2
    exit 1
fi

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
# A fresh machine often has its package manager busy (automatic updates): wait for the lock
# rather than fail. Empty package lists are refreshed once when a package is unknown.
wait_lock="-o DPkg::Lock::Timeout=600"
if ! $as_root apt-get install $wait_lock -y -q --no-install-recommends $missing; then
    $as_root apt-get update $wait_lock -q
    $as_root apt-get install $wait_lock -y -q --no-install-recommends $missing
fi

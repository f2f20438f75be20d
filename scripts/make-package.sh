#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of Vovedad + into build/package/ and prints its name: installs
# what is missing, builds in Release with Debian's hardening flags, and lets CPack make the
# .deb. lintian checks it when it is installed.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" build game package

build="$here/build/package"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target vovedad vovedad-resultat compressed-docs
rm -f "$build"/vovedad_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/vovedad_*.deb)
if command -v lintian >/dev/null 2>&1; then
    lintian "$deb"
fi
echo "$deb"

# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package of the installed tree: cpack -G DEB in a build folder configured with
# CMAKE_INSTALL_PREFIX=/usr (scripts/make-package.sh does it all).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vovedad)
set(CPACK_PACKAGE_VENDOR "Vovedad-gruppen")
set(CPACK_PACKAGE_CONTACT "Vovedad-gruppen <spel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "addition game for young children, in Swedish")
set(CPACK_PACKAGE_DESCRIPTION
    "Vovedad + teaches addition to children of about four to eight. The child
types a name, then solves one problem after another: the two numbers are
shown as numerals and as coloured dots, and the answer's dots are already
there, so a child who cannot add yet can count. Eighteen right answers win
an ice cream, eaten bite by bite. The results of every game are kept in the
player's game folder, and vovedad-resultat shows them to parents and
teachers as a chart and a table per child, and exports them as CSV or PDF.
The game's texts are in Swedish.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Beside GCompris: an educational program, its launcher in /usr/bin on everyone's path.
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.example.org/vovedad")
# The libraries come from dpkg-shlibdeps; what the program loads by other means (fonts, Qt's
# platform plugins, Qt's Swedish texts) comes from deps/game.txt, the one list of what the
# game needs to run, less its libraries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
file(STRINGS ${PROJECT_SOURCE_DIR}/deps/game.txt game_packages)
list(TRANSFORM game_packages REPLACE "#.*" "")
list(TRANSFORM game_packages STRIP)
list(FILTER game_packages EXCLUDE REGEX "^(lib.*)?$")
list(JOIN game_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

include(CPack)

#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a results file of a made-up class to standard output, the same every time: four
# children over a school month, getting better, as the game writes it (Windows-1252, CR LF).
#   tools/demo-results.sh > Res.zub
set -eu
LC_ALL=C awk 'BEGIN {
    split("LISA OLLE \305SA \326RJAN", names, " ")
    seed = 7
    for (day = 1; day <= 30; day++) {
        for (k = 1; k <= 4; k++) {
            seed = (seed * 1103515245 + 12345) % 2147483648
            if (seed % 3 == 0) continue
            skill = 0.45 + 0.5 * day / 30 + (k - 2.5) * 0.04
            if (skill > 0.97) skill = 0.97
            right = 18
            if (seed % 5 == 0) right = 6 + seed % 12
            seed = (seed * 1103515245 + 12345) % 2147483648
            wrong = int(right * (1 - skill) / skill * (0.6 + (seed % 80) / 100))
            printf "2026-11-%02d\r\nResultat f\366r: %s\r\nAntal R\344tt: %d   Antal Fel: %d\r\n \r\n", day, names[k], right, wrong
        }
    }
}'

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct TServices;

/// The desktop's screen, SDL sound, message boxes, the system clock and date, and the results
/// file Res.zub in the working directory, saved through the disk, with records that could not
/// be written parked in the player's state folder.
TServices DesktopServices();

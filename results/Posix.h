// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// POSIX file steps that the save and its lock share; each keeps errno as the failing call set it.
namespace Posix {

/// Whether an unnamed file can be given a name later: through /proc, or by the capability
/// that lets linkat name a descriptor directly.
bool CanNameUnnamed();
/// Gives the unnamed file fd the name path; fails with EEXIST where path exists.
bool NameUnnamed(int fd, const QByteArray &path);
bool CloseKeepingErrno(int fd);
/// Reads up to size bytes into to, fewer only at the end of the file; -1 on an error.
qsizetype ReadUpTo(int fd, char *to, qsizetype size);
/// Writes all of bytes, or fails.
bool WriteAll(int fd, const char *bytes, qsizetype size);

} // namespace Posix

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <stdexcept>

// The errors of loading and saving a text list. The message is what the error box shows
// (with a full stop added); what() holds it in UTF-8.

class EStreamError : public std::runtime_error
{
public:
    explicit EStreamError(const QString &message)
        : std::runtime_error(message.toStdString())
    { }
    QString Message() const { return QString::fromStdString(what()); }
};

/// "Cannot open file <name>"
class EFOpenError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};

/// "Cannot create file <name>"
class EFCreateError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};

/// "Stream write error"
class EWriteError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};

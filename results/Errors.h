// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <stdexcept>

// The errors of loading and saving a text list. The message is what the error box shows
// (with a full stop added); what() holds it in UTF-8. The reason names the step that failed and
// the system's word for it, for standard error: the box keeps its short texts.

class EStreamError : public std::runtime_error
{
public:
    explicit EStreamError(const QString &message, QString reason = {})
        : std::runtime_error(message.toStdString())
        , m_reason(std::move(reason))
    { }
    QString Message() const { return QString::fromStdString(what()); }
    /// "<step> <file>: <system's reason>", or empty where no step of the system failed.
    const QString &Reason() const { return m_reason; }

private:
    QString m_reason;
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

#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <memory>

// Where failures are told to the user; tests put a recording reporter in its place.
class IReporter
{
public:
    virtual ~IReporter() = default;
    /// An error that escaped a handler; the text already ends in a full stop.
    virtual void ErrorBox(const QString &text) = 0;
    /// An error during start-up that ends the program.
    virtual void StartupReport(const QString &text) = 0;
};

IReporter &Reporter();
void SetReporter(std::shared_ptr<IReporter> reporter);

/// The error box's text: the error's message followed by a full stop.
QString ErrorBoxText(const std::exception &error);
/// "Exception <kind> in module <module> at <address>." and the message on its own line.
QString StartupReportText(const std::exception &error, const QString &module, const void *address);

/// Runs a handler; an error escaping it goes to the error box. Returns false when it failed.
bool Guard(const std::function<void()> &handler);

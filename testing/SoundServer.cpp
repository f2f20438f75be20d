// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/SoundServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <cstring>

TMonitorRecording::TMonitorRecording(const QString &program, const QStringList &arguments,
    const QProcessEnvironment &environment, const QString &file)
    : m_file(file)
{
    QFile::remove(m_file);
    // Into a file, so that no pipe fills while the test is busy elsewhere.
    m_recorder.setStandardOutputFile(m_file);
    m_recorder.setProcessEnvironment(environment);
    m_recorder.start(program, arguments);
    m_recorder.waitForStarted(5000);
    // An idle null sink may take a while to hand its monitor the first samples, and a busy
    // machine a while to link a fresh recorder to it.
    WaitForMore(1, 10000);
}

// Waits until the recording has grown by bytes, as it does in real time once it runs.
void TMonitorRecording::WaitForMore(qint64 bytes, int milliseconds)
{
    const qint64 start = QFileInfo(m_file).size();
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired() && QFileInfo(m_file).size() < start + bytes)
        QThread::msleep(10);
}

TMonitorRecording::~TMonitorRecording()
{
    if (m_recorder.state() != QProcess::NotRunning) {
        m_recorder.kill();
        m_recorder.waitForFinished(5000);
    }
}

std::vector<qint16> TMonitorRecording::Stop()
{
    // Everything up to now is in the file once 100 ms more have followed it.
    WaitForMore(22050 * 4 / 10, 5000);
    if (m_recorder.state() == QProcess::Running) {
        ::kill(pid_t(m_recorder.processId()), SIGINT);
        m_recorder.waitForFinished(5000);
    }
    return SoFar();
}

std::vector<qint16> TMonitorRecording::SoFar() const
{
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<qint16> samples(std::size_t(bytes.size()) / sizeof(qint16));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(qint16));
    return samples;
}

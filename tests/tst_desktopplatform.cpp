// SPDX-License-Identifier: GPL-3.0-or-later
// What the game asks of Qt before its application object exists: the platform, and no scaling
// of Qt's own.

#include "app/DesktopPlatform.h"

#include <QtTest>

namespace {

// Marks a variable that is absent, as distinct from one set to an empty value. A null QByteArray
// could not do this, since it compares equal to an empty one.
const QByteArray Unset = QByteArrayLiteral("(unset)");

void setOrUnset(const char *name, const QByteArray &value)
{
    if (value == Unset)
        qunsetenv(name);
    else
        qputenv(name, value);
}

QByteArray valueOf(const char *name)
{
    // qgetenv gives an empty array for an absent variable too, so presence is asked first.
    return qEnvironmentVariableIsSet(name) ? qgetenv(name) : Unset;
}

} // namespace

class TstDesktopPlatform : public QObject
{
    Q_OBJECT

private slots:
    // The first three columns are the environment before the call; the last is what
    // QT_QPA_PLATFORM must hold after it, with Unset meaning it must still be absent.
    void aWaylandSessionGetsXWaylandUnlessTheUserChose_data()
    {
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<QByteArray>("chosen");
        QTest::addColumn<QByteArray>("platform");
        // GNOME on Wayland with Qt's Wayland plugin installed: Qt would pick Wayland itself.
        QTest::newRow("GNOME on Wayland") << QByteArray("wayland-0") << QByteArray("wayland")
                                          << Unset << QByteArray("xcb;wayland");
        QTest::newRow("a compositor in an X11 session")
            << QByteArray("wayland-0") << QByteArray("x11") << Unset << QByteArray("xcb;wayland");
        QTest::newRow("a Wayland session type alone")
            << Unset << QByteArray("wayland") << Unset << QByteArray("xcb;wayland");
        // QByteArray() sets the variable to an empty string instead of removing it, and the result
        // must match the first row's.
        QTest::newRow("an empty choice is none") << QByteArray("wayland-0") << QByteArray("wayland")
                                                 << QByteArray() << QByteArray("xcb;wayland");
        QTest::newRow("the user's Wayland") << QByteArray("wayland-0") << QByteArray("wayland")
                                            << QByteArray("wayland") << QByteArray("wayland");
        QTest::newRow("the user's offscreen") << QByteArray("wayland-0") << Unset
                                              << QByteArray("offscreen") << QByteArray("offscreen");
        QTest::newRow("an X11 session is left to Qt")
            << Unset << QByteArray("x11") << Unset << Unset;
        QTest::newRow("an empty Wayland display is none")
            << QByteArray() << QByteArray("tty") << Unset << Unset;
    }
    void aWaylandSessionGetsXWaylandUnlessTheUserChose()
    {
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, sessionType);
        QFETCH(QByteArray, chosen);
        QFETCH(QByteArray, platform);
        // The environment belongs to the whole process, so each row writes all three variables;
        // otherwise values from the row before, including a platform set by the call under test,
        // would leak in.
        setOrUnset("WAYLAND_DISPLAY", waylandDisplay);
        setOrUnset("XDG_SESSION_TYPE", sessionType);
        setOrUnset("QT_QPA_PLATFORM", chosen);
        PrepareDesktopPlatform();
        QCOMPARE(valueOf("QT_QPA_PLATFORM"), platform);
    }

    // No column for the expected result: every row must end in the same state, even the one that
    // starts with nothing set.
    void qtsOwnScalingIsOffWhateverTheEnvironmentAsks_data()
    {
        QTest::addColumn<QByteArray>("enable");
        QTest::addColumn<QByteArray>("factor");
        QTest::addColumn<QByteArray>("screenFactors");
        QTest::newRow("nothing asked") << Unset << Unset << Unset;
        QTest::newRow("scaling asked for") << QByteArray("1") << Unset << Unset;
        QTest::newRow("a scale factor") << Unset << QByteArray("2") << Unset;
        QTest::newRow("screen scale factors")
            << Unset << Unset << QByteArray("Virtual-1=2;HDMI-1=1.5");
        QTest::newRow("everything") << QByteArray("1") << QByteArray("1.25") << QByteArray("2");
    }
    void qtsOwnScalingIsOffWhateverTheEnvironmentAsks()
    {
        QFETCH(QByteArray, enable);
        QFETCH(QByteArray, factor);
        QFETCH(QByteArray, screenFactors);
        setOrUnset("QT_ENABLE_HIGHDPI_SCALING", enable);
        setOrUnset("QT_SCALE_FACTOR", factor);
        setOrUnset("QT_SCREEN_SCALE_FACTORS", screenFactors);
        PrepareDesktopPlatform();
        // Scaling must be switched off by an explicit "0", while the two factors must be gone: one
        // left empty would read back as "" and fail against Unset.
        QCOMPARE(valueOf("QT_ENABLE_HIGHDPI_SCALING"), QByteArray("0"));
        QCOMPARE(valueOf("QT_SCALE_FACTOR"), Unset);
        QCOMPARE(valueOf("QT_SCREEN_SCALE_FACTORS"), Unset);
    }
};

// This main creates only a QCoreApplication, which loads no platform plugin, so the rows can name
// xcb or wayland without a display to connect to.
QTEST_GUILESS_MAIN(TstDesktopPlatform)
#include "tst_desktopplatform.moc"

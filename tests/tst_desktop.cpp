// SPDX-License-Identifier: GPL-3.0-or-later
// The windows on a real X11 desktop with a window manager, which frames, places and minimises
// them as families' computers do. Run through tests/on-desktop.sh on a screen of each size.

#include "app/DesktopPlatform.h"
#include "app/Operations.h"
#include "app/Screen.h"
#include "tests/UiFixture.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStyleHints>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

QSize frameOf(const QWidget *window)
{
    return window->frameGeometry().size() - window->geometry().size();
}

// The window manager frames a window a moment after it is mapped.
bool waitForFrame(const QWidget *window)
{
    return QTest::qWaitFor([window] { return !frameOf(window).isNull(); }, 5000);
}

QRect screenRect()
{
    return QGuiApplication::primaryScreen()->geometry();
}

// The screen less the panels, as the window manager says it (_NET_WORKAREA).
QRect workArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QRect onScreen(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

QString text(const QRect &r)
{
    return QStringLiteral("(%1, %2) %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// What the window manager says of a window: "Normal" or "Iconic".
QString wmState(const QWidget *window)
{
    const QString out = run("xprop", { "-id", QString::number(window->winId()), "WM_STATE" });
    const qsizetype at = out.indexOf(QLatin1String("window state: "));
    return at < 0 ? QString() : out.mid(at + 14).section(QLatin1Char('\n'), 0, 0).trimmed();
}

// The window ids the window manager lists under a root property, bottom first.
QList<WId> rootWindows(const char *property)
{
    const QString out = run("xprop", { "-root", property });
    QList<WId> ids;
    for (const QString &word : out.section(QLatin1Char('#'), 1).split(QLatin1Char(','))) {
        bool ok = false;
        const WId id = word.trimmed().toULongLong(&ok, 16);
        if (ok)
            ids << id;
    }
    return ids;
}

bool isPanel(WId id)
{
    return run("xprop", { "-id", QString::number(id), "_NET_WM_WINDOW_TYPE" })
        .contains(QLatin1String("_NET_WM_WINDOW_TYPE_DOCK"));
}

// How the window manager shows a window: its state, and whether it is active and on top (of all
// but the desktop's panels, which stay above every window).
QString shown(const QWidget *window)
{
    const QList<WId> stacking = rootWindows("_NET_CLIENT_LIST_STACKING");
    const bool active = rootWindows("_NET_ACTIVE_WINDOW") == QList<WId> { window->winId() };
    const qsizetype at = stacking.indexOf(window->winId());
    const bool top = at >= 0
        && std::all_of(
            stacking.begin() + at + 1, stacking.end(), [](WId above) { return isPanel(above); });
    return wmState(window) + (window->isMinimized() ? " minimised" : "")
        + (active ? " active" : " inactive") + (top ? " on top" : " below");
}
const QString NormalInFront = QStringLiteral("Normal active on top");

void minimiseAsTheChildWould(const QWidget *window)
{
    // Through the window manager, as its minimise button does; the program learns it from there.
    // A request the window manager takes while it is still busy with the window may go unheard,
    // so it is asked again until it has done it: for as long as a loaded machine may take, not
    // for a number of tries, each of which takes longer there.
    QElapsedTimer clock;
    clock.start();
    while (wmState(window) != QLatin1String("Iconic") && clock.elapsed() < 20000) {
        run("xdotool", { "windowminimize", QString::number(window->winId()) });
        QTest::qWait(100);
    }
    QCOMPARE(wmState(window), QStringLiteral("Iconic"));
}

// A click through the X server, as the child's mouse gives it; the window manager sees it too.
void clickOnScreen(const QWidget *widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    run("xdotool", { "mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1" });
}

// Eighteen right answers, the last one clicked with the mouse, then the hand-over.
void winARound()
{
    auto *e1 = Find<TEdit>(Form1, "e1");
    auto *e2 = Find<TEdit>(Form1, "e2");
    auto *e3 = Find<TEdit>(Form1, "e3");
    auto *knappkolla = Find<QPushButton>(Form1, "knappkolla");
    for (int i = 1; i <= 18; ++i) {
        QTest::mouseClick(Find<QPushButton>(Form1, "knappnytt"), Qt::LeftButton);
        e3->clear();
        QTest::keyClicks(e3, QString::number(e1->text().toInt() + e2->text().toInt()));
        if (i < 18) {
            QTest::mouseClick(knappkolla, Qt::LeftButton);
        } else {
            // A second click on the then disabled button changes nothing.
            for (int tries = 0; tries < 10 && knappkolla->isEnabled(); ++tries) {
                clickOnScreen(knappkolla);
                (void)QTest::qWaitFor([knappkolla] { return !knappkolla->isEnabled(); }, 1000);
            }
            QVERIFY(!knappkolla->isEnabled());
        }
    }
    for (int t = 0; t < 3 && !Form2->isVisible(); ++t)
        Form1->Timer()->Tick();
}

// Where the window manager draws a window's close box: at the right end of its title bar.
QPoint closeBoxOf(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const int titleBar = window->geometry().top() - frame.top();
    return { frame.right() - titleBar / 2, frame.top() + titleBar / 2 };
}

// Clicks of the child's mouse at a point of the screen, the event loop running meanwhile, so
// the game answers the first click before the second comes, as on a desktop.
void clickAt(QPoint at, int clicks = 1, int msApart = 120)
{
    QProcess xdotool;
    xdotool.start("xdotool",
        { "mousemove", QString::number(at.x()), QString::number(at.y()), "click", "--repeat",
            QString::number(clicks), "--delay", QString::number(msApart), "1" });
    QVERIFY(QTest::qWaitFor([&xdotool] { return xdotool.state() == QProcess::NotRunning; }, 5000));
}

bool onXWayland()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// What a window manager is asked when a pager or task bar closes a window (_NET_CLOSE_WINDOW):
// it closes it as its close box does.
void askToClose(const QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    QVERIFY(x11);
    xcb_connection_t *connection = x11->connection();
    const char name[] = "_NET_CLOSE_WINDOW";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    QVERIFY(atom);
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = atom->atom;
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2; // from a pager, as the user's own request
    std::free(atom);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root,
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
}

} // namespace

class TstDesktop : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<UiFixture> m_fixture;

    /// The game's readings of the clock, as it takes them.
    static std::vector<int> &clockReadings()
    {
        static std::vector<int> readings;
        return readings;
    }

    /// A new game on the real clock, won, and a double click on the reward window's close box;
    /// returns how far apart the game saw the two closes, in ms (-1 when it did not see both).
    int doubleClickTheRewardWindowsCloseBox()
    {
        // The real clock: what counts is the time between the window manager's two closes.
        // The last one goes first: it leaves the folder it went into, which the next enters.
        m_fixture.reset();
        m_fixture = std::make_unique<UiFixture>();
        m_fixture->writeResults(QByteArray());
        TServices services = m_fixture->services();
        services.screen = DesktopScreen();
        services.msOfDayUtc = [] {
            const int ms = SystemMsOfDayUtc();
            clockReadings().push_back(ms);
            return ms;
        };
        CreateForms(services);
        Show(Form1);
        [&] {
            QVERIFY(waitForFrame(Form1));
            QTRY_COMPARE(Form1->frameGeometry().topLeft(), workArea().topLeft());
            // Opened by a win, as in play: after the child's click. A window that opens with
            // no input since the main one took the focus may be kept behind it by a window
            // manager that prevents focus stealing, as mutter does.
            winARound();
            QVERIFY(Form2->isVisible());
            QVERIFY(waitForFrame(Form2));
            QTRY_COMPARE(Form2->frameGeometry().topLeft(), workArea().topLeft());
            QTRY_COMPARE_WITH_TIMEOUT(shown(Form2), NormalInFront, 5000);
            // Fitted to the screen once the window manager has answered.
            QTRY_VERIFY2(screenRect().contains(Form2->frameGeometry()),
                qPrintable(text(Form2->frameGeometry())));
            // The two close boxes lie one over the other (a box is some 16 px wide), so the
            // second click finds the main one.
            const QPoint box = closeBoxOf(Form1);
            QVERIFY2((closeBoxOf(Form2) - box).manhattanLength() <= 4,
                qPrintable(text(Form2->frameGeometry()) + " over " + text(Form1->frameGeometry())));

            clockReadings().clear();
            if (onXWayland()) {
                // The compositor takes its frames' clicks from its own input, which no X client
                // can feed: the two closes a double click gives, as the window manager sends
                // them.
                askToClose(Form2);
                QTest::qWait(120);
                askToClose(Form1);
            } else {
                clickAt(box, 2);
            }
            QTRY_VERIFY(!Form2->isVisible());
            QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 200);
        }();
        // The reward window's close, then the main window's.
        const std::vector<int> &readings = clockReadings();
        return readings.size() >= 2 ? readings[1] - readings[0] : -1;
    }

private slots:
    void init()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_fixture = std::make_unique<UiFixture>();
        m_fixture->writeResults(QByteArray());
        TServices services = m_fixture->services();
        services.screen = DesktopScreen();
        CreateForms(services);
        Show(Form1);
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QVERIFY(waitForFrame(Form1));
    }
    void cleanup() { m_fixture.reset(); }

    void largeWindowsStandInTheCornerWithTheControlsOnScreen()
    {
        for (TWindow *window : std::initializer_list<TWindow *> { Form1, Form2 }) {
            Show(window);
            QVERIFY(waitForFrame(window));
            // The window manager answers a move or a resize a moment later.
            QTRY_COMPARE(window->frameGeometry().topLeft(), workArea().topLeft());
            QTRY_VERIFY2(workArea().contains(window->frameGeometry()),
                qPrintable(text(window->frameGeometry()) + " in " + text(workArea())));
        }
        // Where no panel takes its share, the table's screens are filled.
        const QList<QSize> tableScreens { { 1024, 768 }, { 1152, 864 }, { 1280, 1024 },
            { 1600, 1200 } };
        if (workArea() == screenRect() && tableScreens.contains(screenRect().size())) {
            QTRY_COMPARE(Form1->frameGeometry(), screenRect());
            QTRY_COMPARE(Form2->frameGeometry(), screenRect());
        }
        // The reward window covers the main one.
        QTRY_VERIFY2(Form2->frameGeometry().contains(Form1->frameGeometry()),
            qPrintable(text(Form2->frameGeometry()) + " over " + text(Form1->frameGeometry())));
        Close(Form2);

        QStringList seen { "frame " + text(Form1->frameGeometry()) };
        for (const char *name : { "e3", "knappkolla", "knappnytt" }) {
            const QRect place = onScreen(Find<QWidget>(Form1, name));
            QVERIFY2(workArea().contains(place), qPrintable(name + (" " + text(place))));
            seen << name + (" " + text(place));
        }
        qInfo("%dx%d, work area %s: %s", screenRect().width(), screenRect().height(),
            qPrintable(text(workArea())), qPrintable(seen.join(QStringLiteral(", "))));
    }

    void smallWindowsAreCentredWithTheirFrame()
    {
        for (TWindow *window : std::initializer_list<TWindow *> { Form3, Form4 }) {
            Show(window);
            QVERIFY(waitForFrame(window));
            const QSize outer = window->frameGeometry().size();
            const QPoint centred = workArea().topLeft()
                + QPoint((workArea().width() - outer.width()) / 2,
                    (workArea().height() - outer.height()) / 2);
            QTRY_COMPARE(window->frameGeometry().topLeft(), centred);
            Close(window);
        }
    }

    void aDoubleClickOnTheRewardWindowsCloseBoxLeavesTheGamePlaying()
    {
        // A double click that a busy machine stretched past the interval on its way to the game
        // is told apart, by the game's own readings of the clock, from one that came in time
        // and still ended the game; it is tried again, a few times at most.
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        for (int attempt = 1;; ++attempt) {
            const int gap = doubleClickTheRewardWindowsCloseBox();
            if (QTest::currentTestFailed())
                return;
            if (m_fixture->readResults().isEmpty())
                break;
            QVERIFY2(gap >= interval,
                qPrintable(gap < 0 ? QStringLiteral("ended with no look at the clock")
                                   : QStringLiteral("ended by closes %1 ms apart").arg(gap)));
            QVERIFY2(attempt < 3,
                qPrintable(QStringLiteral("every double click came slower than %1 ms; the last "
                                          "one's closes %2 ms apart")
                               .arg(interval)
                               .arg(gap)));
        }
        QVERIFY(Form1->isVisible());
        QCOMPARE(m_fixture->reporter->errors, QStringList());

        // One click on the main window's close box, later, ends the game.
        if (onXWayland())
            askToClose(Form1);
        else
            clickAt(closeBoxOf(Form1));
        QTRY_COMPARE(m_fixture->readResults().count('\n'), 4);
    }

    void aMinimisedRewardWindowComesBackNormalAndInFront()
    {
        // Minimised while choosing, then the next win.
        winARound();
        QVERIFY(Form2->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(shown(Form2), NormalInFront, 5000);
        minimiseAsTheChildWould(Form2);
        winARound();
        QTRY_COMPARE_WITH_TIMEOUT(shown(Form2), NormalInFront, 5000);

        // Minimised while eating: the timeline closes the window, and the next win opens it.
        Form2->glass2litenClick();
        minimiseAsTheChildWould(Form2);
        for (int t = 0; t < 11 && Form2->isVisible(); ++t)
            Form2->Timer(2)->Tick();
        QVERIFY(!Form2->isVisible());
        winARound();
        QVERIFY(Form2->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(shown(Form2), NormalInFront, 5000);
        // Mapped again, the window stands where it was; Qt hears of it a moment later.
        QTRY_COMPARE(Form2->frameGeometry().topLeft(), workArea().topLeft());
    }
};

int main(int argc, char *argv[])
{
    PrepareDesktopPlatform();
    QApplication app(argc, argv);
    TstDesktop test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktop.moc"

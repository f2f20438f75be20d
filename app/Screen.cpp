#include "Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

class PrimaryScreen : public IScreen
{
public:
    // The width is read anew each time: the user may change the resolution while playing.
    int Width() const override { return geometry().width(); }
    int Height() const override { return geometry().height(); }
    int PixelsPerInch() const override
    {
        static const int ppi = [] {
            const QScreen *screen = QGuiApplication::primaryScreen();
            return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
        }();
        return ppi;
    }

private:
    static QRect geometry()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->geometry() : QRect(0, 0, 800, 600);
    }
};

std::shared_ptr<IScreen> &current()
{
    static std::shared_ptr<IScreen> screen = std::make_shared<PrimaryScreen>();
    return screen;
}

} // namespace

IScreen &Screen()
{
    return *current();
}

void SetScreen(std::shared_ptr<IScreen> screen)
{
    current() = std::move(screen);
}

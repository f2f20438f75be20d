#pragma once

#include <memory>

// The screen the windows are fitted to; tests set their own sizes and densities.
class IScreen
{
public:
    virtual ~IScreen() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int PixelsPerInch() const = 0;
};

/// The screen the windows are fitted to; the desktop's primary screen unless a test set another.
IScreen &Screen();
void SetScreen(std::shared_ptr<IScreen> screen);
/// The desktop's primary screen: its width read at each query, its density once.
std::shared_ptr<IScreen> DesktopScreen();

/// A screen of fixed metrics, for tests and tools.
class TFixedScreen : public IScreen
{
public:
    TFixedScreen(int width, int height, int ppi)
        : m_width(width)
        , m_height(height)
        , m_ppi(ppi)
    { }
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    int PixelsPerInch() const override { return m_ppi; }

private:
    int m_width, m_height, m_ppi;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// The floors the game is measured against: (a) a Qt window of the main window's size with what
// any such window pays, the game's menu bar "Info" and a line of text on a button, that ends
// when it is closed; and, built with BASELINE_SOUND, (b) the same window with SDL2_mixer open
// and the game's seven sounds decoded before it shows, playing one on every press of its button,
// and closing the mixer at the end as any SDL2_mixer program does. Argument (sound only): the
// mixing buffer in frames, the game's by default.

#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#ifdef BASELINE_SOUND
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <vector>
#endif

namespace {

class Window : public QWidget
{
public:
    Window()
    {
        auto *menus = new QMenuBar(this);
        QMenu *info = menus->addMenu(QStringLiteral("Info"));
        info->addAction(QStringLiteral("Information"));
        info->addAction(QStringLiteral("Visa tidigare resultat"));
        info->addAction(QStringLiteral("Avsluta"));
        auto *layout = new QVBoxLayout(this);
        layout->setMenuBar(menus);
        m_button = new QPushButton(QStringLiteral("Klicka här för att kontrollera svaret"), this);
        layout->addWidget(m_button);
        resize(792, 554 + menus->sizeHint().height());
    }
#ifdef BASELINE_SOUND
    void PlayOnPress(Mix_Chunk *sound)
    {
        QObject::connect(m_button, &QPushButton::pressed, [sound] {
            if (!Mix_Playing(0))
                Mix_PlayChannel(0, sound, 0);
        });
    }
#endif

private:
    QPushButton *m_button;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
#ifdef BASELINE_SOUND
    const int frames = argc > 1 ? std::atoi(argv[1]) : BASELINE_FRAMES;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0
        || Mix_OpenAudio(22050, AUDIO_S16SYS, 2, frames) != 0) {
        // As the game does without a sound device: silent, but keeping time.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0
            || Mix_OpenAudio(22050, AUDIO_S16SYS, 2, frames) != 0) {
            std::fprintf(stderr, "baseline: %s\n", SDL_GetError());
            return 1;
        }
    }
    std::vector<Mix_Chunk *> chunks;
    for (const char *name :
        { "rätt.wav", "fel.wav", "vinner.wav", "g1.wav", "namvg.wav", "smack.wav", "tack.wav" }) {
        Mix_Chunk *chunk = Mix_LoadWAV(name);
        if (!chunk) {
            std::fprintf(stderr, "baseline: %s: %s\n", name, SDL_GetError());
            return 1;
        }
        chunks.push_back(chunk);
    }
#endif
    Window window;
#ifdef BASELINE_SOUND
    window.PlayOnPress(chunks.at(1));
#endif
    window.show();
    const int code = QApplication::exec();
#ifdef BASELINE_SOUND
    Mix_HaltChannel(-1);
    for (Mix_Chunk *chunk : chunks)
        Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
#endif
    return code;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The floors the game is measured against: a bare Qt window of the main window's size (its
// menu bar included) that ends when it is closed, and, built with BASELINE_SOUND, the same
// window with SDL2_mixer open and the game's seven sounds decoded before it shows, playing one
// on every mouse press, and closing the mixer at the end as any SDL2_mixer program does.
// Argument (sound only): the mixing buffer in frames, the game's by default.

#include <QApplication>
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
    Window() { resize(792, 573); }
#ifdef BASELINE_SOUND
    Mix_Chunk *sound = nullptr;

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        if (!Mix_Playing(0))
            Mix_PlayChannel(0, sound, 0);
    }
#endif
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
        std::fprintf(stderr, "baseline: %s\n", SDL_GetError());
        return 1;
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
    window.sound = chunks.at(1);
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

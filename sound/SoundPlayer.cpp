/*
 * Holds one process-wide sound service in a function-local static and builds the SDL one on first
 * use, unless another was set before.
 */
#include "sound/SoundPlayer.h"

#include "sound/SdlSound.h"

namespace {

std::shared_ptr<ISoundService> &CurrentService()
{
    static std::shared_ptr<ISoundService> service;
    return service;
}

} // namespace

ISoundService &SoundService()
{
    auto &service = CurrentService();
    if (!service)
        service = std::make_shared<SdlSoundService>();
    return *service;
}

// A null service makes the next SoundService() build the SDL one.
void SetSoundService(std::shared_ptr<ISoundService> service)
{
    CurrentService() = std::move(service);
}

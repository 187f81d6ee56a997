#include "coreaudio/oc_AlsaBackend.h"

#include "coreaudio/oc_AudioHardware.h"
#include "coreaudio/oc_IOThread.h"

namespace oc::coreaudio
{

AlsaBackend& AlsaBackend::instance()
{
    static AlsaBackend* backend = new AlsaBackend();
    return *backend;
}

void AlsaBackend::show(AudioHardware& hardware)
{
}

void AlsaBackend::hide(AudioHardware& hardware)
{
}

} // namespace oc::coreaudio

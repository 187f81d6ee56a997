#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_ITrack.h"

#include <vector>

namespace oc
{

// The music library service, as far as the track export uses it.
class ILibrary : public ReferenceCountedObject
{
public:
    ~ILibrary() override = default;

    // Queued to the library's thread: sets or clears the exported flag of the tracks, stores it and tells
    // the library's listeners that the tracks changed.
    virtual void setAlreadyExported(std::vector<ReferenceCountedObjectPtr<ITrack>> tracks, bool exported) = 0;
};

} // namespace oc

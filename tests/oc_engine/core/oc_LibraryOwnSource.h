#pragma once

// Loading a stored source through the real library, as the transport tests among real parts do.

#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/library/oc_Library.h"
#include "oc_engine/library/oc_LibraryEventRecorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace oc::test
{

// The library's own object of a stored source, loaded by the library itself. Its track list is kept in
// heldLists, to be let go of at the end of the test, and goes to listOut when asked.
inline ReferenceCountedObjectPtr<OVTrackSource> libraryOwnSource(
    Library& library, LibraryEventRecorder& events, const ReferenceCountedObjectPtr<OVTrackSource>& stored,
    std::vector<ReferenceCountedObjectPtr<TrackList>>& heldLists, ReferenceCountedObjectPtr<TrackList>* listOut = nullptr)
{
    const size_t before = events.count("onLibraryTrackSourcePrepared");
    library.setActiveWithDefaultMode(stored->getID(), stored->getKind(), false, true);
    EXPECT_TRUE(events.waitForCount("onLibraryTrackSourcePrepared", before + 1));
    const auto event = events.named("onLibraryTrackSourcePrepared").at(before);
    ReferenceCountedObjectPtr<TrackList> list(dynamic_cast<TrackList*>(event.objects[2].get()));
    if (list != nullptr)
        heldLists.push_back(list);
    if (listOut != nullptr)
        *listOut = list;
    return ReferenceCountedObjectPtr<OVTrackSource>(dynamic_cast<OVTrackSource*>(event.objects[1].get()));
}

} // namespace oc::test

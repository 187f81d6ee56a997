#pragma once

#include "oc_data/general/oc_ITrackList.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_ITrackRef.h"

#include <stdexcept>
#include <string>

namespace oc::test
{

// A track reference that plays one media and belongs to no list. Header-only: it needs oc_data's headers.
class TestTrackRef : public ITrackRef
{
public:
    explicit TestTrackRef(ReferenceCountedObjectPtr<ITrackMedia> media) : media(std::move(media)) {}

    int64_t getTrackRefID() const override { return 0; }
    ReferenceCountedObjectPtr<ITrackMedia> getITrackMedia() const override { return media; }
    // The track type is not built yet (nothing of the audio engine asks for it); returning even an empty
    // pointer would need its definition.
    ReferenceCountedObjectPtr<ITrack> getITrack() const override { throw std::logic_error("no track"); }
    ReferenceCountedObjectPtr<ITrackList> getITrackList() const override { return {}; }
    int32_t getPos() const override { return 0; }
    bool getPinned() const override { return false; }
    bool getIsDuplicateInTrackList() const override { return false; }
    std::string getColumnString(TrackRefColumn::Id) const override { return {}; }

private:
    const ReferenceCountedObjectPtr<ITrackMedia> media;
};

} // namespace oc::test

#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_TrackRefColumn.h"

#include <cstdint>
#include <string>

namespace oc
{

class ITrack;
class ITrackList;
class ITrackMedia;

// A track and one of its media placed at a position of a track list. Each appearance in a list is its
// own reference; players compare references by object identity.
class ITrackRef : public ReferenceCountedObject
{
public:
    ~ITrackRef() override = default;

    virtual int64_t getTrackRefID() const = 0;
    // The media that the reference plays; empty when it has none.
    virtual ReferenceCountedObjectPtr<ITrackMedia> getITrackMedia() const = 0;
    virtual ReferenceCountedObjectPtr<ITrack> getITrack() const = 0;
    virtual ReferenceCountedObjectPtr<ITrackList> getITrackList() const = 0;
    virtual int32_t getPos() const = 0;
    virtual bool getPinned() const = 0;
    virtual bool getIsDuplicateInTrackList() const = 0;
    // The text of a column of the track tables.
    virtual std::string getColumnString(TrackRefColumn::Id column) const = 0;
};

} // namespace oc

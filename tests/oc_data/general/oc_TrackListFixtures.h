#pragma once

// Tracks, media of live streams (no file) and a recorder of track list notices, for the tests of track
// references, track lists and the "track" script module.

#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_data/general/oc_Album.h"
#include "oc_data/general/oc_Artist.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oc::test
{

inline ReferenceCountedObjectPtr<Track> trackOf(const std::string& title, const std::string& artistName = {},
                                                const std::string& albumName = {})
{
    ReferenceCountedObjectPtr<Track> track = new Track();
    track->setTitle(title);
    if (!artistName.empty())
    {
        ReferenceCountedObjectPtr<Artist> artist = new Artist();
        artist->Name(artistName);
        track->setArtist(artist);
    }
    if (!albumName.empty())
    {
        ReferenceCountedObjectPtr<Album> album = new Album();
        album->setName(albumName);
        track->setAlbum(album);
    }
    return track;
}

inline ReferenceCountedObjectPtr<TrackMedia> mediaOf(int64_t trackMediaID, const std::string& feedName = "Feed",
                                                     const std::string& feedHomepage = {})
{
    return TrackMedia::New(trackMediaID, nullptr, feedName, feedHomepage, "", "audio/mpeg");
}

// Every notice as a line "added <title> <index> <neighbour title or ->" or "removed <title> <index>".
class TrackListNotices : public TrackList::Listener
{
public:
    void onTrackRefAdded(ReferenceCountedObjectPtr<ITrackRef> ref, int32_t index,
                         ReferenceCountedObjectPtr<ITrackRef> neighbour) override
    {
        lines.push_back("added " + ref->getColumnString(TrackRefColumn::title) + " " + std::to_string(index) + " " +
                        (neighbour != nullptr ? neighbour->getColumnString(TrackRefColumn::title) : std::string("-")));
    }
    void onTrackRefRemoved(ReferenceCountedObjectPtr<ITrackRef> ref, int32_t index) override
    {
        lines.push_back("removed " + ref->getColumnString(TrackRefColumn::title) + " " + std::to_string(index));
    }

    // Delivers what is queued and hands out what arrived since the last call.
    std::vector<std::string> take()
    {
        queue.synchronize();
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }

    ManualCallQueue queue { "TrackListNotices" };

private:
    std::vector<std::string> lines;
};

// Lists made by a test are emptied at its end: their references hold them.
class TrackListTest : public ::testing::Test
{
protected:
    using ListPtr = ReferenceCountedObjectPtr<TrackList>;
    using RefPtr = TrackList::TrackRefPtr;

    // A current reference holds its list too, and clear() keeps it.
    ~TrackListTest() override
    {
        for (const ListPtr& list : lists)
        {
            list->setCurrentTrackRef(nullptr);
            list->clear();
        }
    }

    ListPtr newList()
    {
        lists.push_back(TrackList::New(nullptr));
        return lists.back();
    }

    // A list with one reference per title, each with a media of its own, positions 1, 2, 3, ...
    ListPtr listOf(const std::vector<std::string>& titles)
    {
        ListPtr list = newList();
        for (const std::string& title : titles)
            list->addTrack(trackOf(title), mediaOf(static_cast<int64_t>(list->getCount()) + 1));
        return list;
    }

    static std::vector<std::string> titlesOf(const TrackList& list)
    {
        std::vector<std::string> titles;
        TrackList::SharedState::ReadAccess state(list.getState());
        for (const TrackRef& ref : state->trackRefs)
            titles.push_back(ref.getColumnString(TrackRefColumn::title));
        return titles;
    }

    static std::vector<int32_t> positionsOf(const TrackList& list)
    {
        std::vector<int32_t> positions;
        TrackList::SharedState::ReadAccess state(list.getState());
        for (const TrackRef& ref : state->trackRefs)
            positions.push_back(ref.getPos());
        return positions;
    }

    static RefPtr refAt(const TrackList& list, size_t index)
    {
        TrackList::SharedState::ReadAccess state(list.getState());
        auto it = state->trackRefs.begin();
        for (size_t i = 0; i < index; ++i)
            ++it;
        return &*it;
    }

private:
    std::vector<ListPtr> lists;
};

} // namespace oc::test

/*
 * Gives tests real recordings to work on. The usual path is to add a station, ask the library for
 * its list, record files into that list, and open a view on it or read the database directly. The
 * library answers through queued notices, so the helpers note a count, make the request and pump
 * until the count has grown or the wait runs out. The fixture keeps one track view at a time and
 * closes it before it unregisters from the library.
 */
#pragma once

// Recordings stored through the real library: stations with homepages, MP3 files made by ffmpeg in the
// storage folder's "medias", each registered and finished as the recorder does, and a track view on a
// station's list.
#include "../library/oc_NavigationFixture.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "support/oc_Fixtures.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace oc::test
{

// Keeps the prepared lists in order of arrival. listOf() relies on this vector only growing,
// because it uses the old size as the index of its answer.
class PreparedSources : public ILibrary::Listener
{
public:
    void onLibraryTrackSourcePrepared(void*, ReferenceCountedObjectPtr<IOVNode>, ReferenceCountedObjectPtr<OVTrackSource>,
                                      ReferenceCountedObjectPtr<TrackList> trackList) override
    {
        lists.push_back(trackList);
    }
    void onLibraryTrackMediaUpdated(ReferenceCountedObjectPtr<ITrackMedia>) override { ++mediaUpdates; }
    std::vector<ReferenceCountedObjectPtr<TrackList>> lists;
    int mediaUpdates = 0;
};

// Takes the pending rows at once and counts the notices.
class TrackViewRows : public ITrackView::Listener
{
public:
    void onTrackViewRefresh(bool) override
    {
        // The rows are taken before the counter goes up, so a test waiting for a refresh finds the
        // entries already updated. The view is null while none is open.
        if (view != nullptr)
            view->refreshEntries();
        ++refreshes;
    }
    void onTrackViewUpdateRows(std::vector<int>) override {}
    void onTrackViewShowRow(int row) override { shown.push_back(row); }
    // Not owned. openTrackView() sets it and closeTrackView() clears it, so it does not outlive
    // the view.
    ITrackView* view = nullptr;
    int refreshes = 0;
    std::vector<int> shown;
};

class RecordingsFixture : public NavigationFixture
{
protected:
    // Matches the sample rate given to ffmpeg, so frame counts agree with the files: 3 seconds are
    // 132300 frames.
    static constexpr long recordingRate = 44100;

    // The row the list box shows for that row number, once it has made one (within ten seconds).
    template <typename Row> Row* rowOf(juce::ListBox& list, int row)
    {
        // Stays null when the time runs out or the row is of another type, so callers have to
        // check it. The list box owns the component and may reuse it for another row after
        // scrolling.
        Row* found = nullptr;
        pumpUntil(
            [&]
            {
                found = dynamic_cast<Row*>(list.getComponentForRowNumber(row));
                return found != nullptr;
            },
            std::chrono::seconds(10));
        return found;
    }

    // A press of the main mouse at (10, 10) of the component.
    static juce::MouseEvent eventOn(juce::Component& component)
    {
        const juce::Point<float> at(10.0f, 10.0f);
        const auto now = juce::Time::getCurrentTime();
        // The click count of 2 makes this a double click for handlers that ask for it. No modifier
        // or button is set, and the press position equals the current one, so it does not look
        // like a drag.
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                0.0f, &component, &component, now, at, now, 2, false);
    }

    // The core view serves as the queue for the notices, which therefore arrive while a test pumps
    // and not in the middle of its code.
    RecordingsFixture()
    {
        if (library != nullptr)
            library->addListener(&prepared, *coreView);
    }

    // This body runs before the base class is torn down, so library and core view can still be
    // used. The listener has to go here because it is a member and is destroyed straight
    // afterwards.
    ~RecordingsFixture() override
    {
        closeTrackView();
        if (library != nullptr)
            library->removeListener(&prepared);
    }

    ReferenceCountedObjectPtr<Radio> homepageStation(const std::string& name, const std::string& homepage)
    {
        auto station = Radio::New();
        station->setName(name);
        station->Homepage(homepage);
        // The size is taken before the request, so that a notice arriving quickly is not missed.
        const size_t before = addedData.added.size();
        library->addRadioStation(nullptr, nullptr, false, station, false, false);
        EXPECT_TRUE(pumpUntil([&] { return addedData.added.size() > before; }));
        return station;
    }

    // The library's own list of the source.
    ReferenceCountedObjectPtr<TrackList> listOf(const ReferenceCountedObjectPtr<OVTrackSource>& source)
    {
        const size_t before = prepared.lists.size();
        library->getTrackSource(nullptr, nullptr, source);
        if (!pumpUntil([&] { return prepared.lists.size() > before; }))
            return nullptr;
        // Takes the first list that arrived after the request, whatever source it belongs to. No
        // other request for a source should be under way at the same time.
        return prepared.lists[before];
    }

    // A recording of the station of that many seconds, stored under artist and title; unfinished ones stay
    // as the recorder leaves a media it still writes.
    ReferenceCountedObjectPtr<TrackMedia> record(const ReferenceCountedObjectPtr<Radio>& station,
                                                 const ReferenceCountedObjectPtr<TrackList>& list,
                                                 const std::string& artist, const std::string& title,
                                                 double seconds = 3.0, bool finished = true)
    {
        // The counter makes the name unique within a test: the first file is "medias/rec1.mp3".
        // The media stores this path relative to the storage folder, while ffmpeg gets the full
        // one.
        const std::string name = "medias/rec" + std::to_string(++recordings) + ".mp3";
        const std::filesystem::path file = home.home() / "storage" / name;
        ffmpeg({ "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds),
                 "-c:a", "libmp3lame", "-b:a", "128k", file.string() });
        auto media = TrackMedia::New(0, station, station->getName(), station->Homepage(), name, "audio/mpeg");
        media->setBegin(0, 0, 0, 2, recordingRate);
        // Short test recordings would fall under the length rule.
        media->setNoTrackLengthCheck(true);
        media->setNoPartialTrackCheck(true);
        // Seconds are rounded to the nearest frame, so 2.5 seconds become 110250. The same value
        // is used for the end and the length because the recording starts at frame 0.
        media->setOutSample(static_cast<int64_t>(std::llround(seconds * recordingRate)));
        media->setLengthInFrames(static_cast<int64_t>(std::llround(seconds * recordingRate)));
        // Needs the encoded file to exist, since file_size() throws otherwise. At 128 kbit/s,
        // three seconds come to roughly 48000 bytes.
        media->setFileSize(static_cast<int64_t>(std::filesystem::file_size(file)));
        const int32_t before = list->getCount();
        library->addTrackMedia(media, list, artist, title, true, false);
        EXPECT_TRUE(pumpUntil([&] { return list->getCount() > before; }));
        if (finished)
        {
            // The flag is set before the library is told to finish, and storedFinished() checks it
            // as well. What the wait really depends on is the media getting its ID.
            media->setWritingHasFinished(true);
            library->finishTrackMedia(media, list);
            EXPECT_TRUE(pumpUntil([&] { return storedFinished(media); }));
        }
        return media;
    }

    // An ID of 0 means the media has not been stored yet. A recording made with finished = false
    // does not pass, even once it has an ID.
    bool storedFinished(const ReferenceCountedObjectPtr<TrackMedia>& media)
    {
        return media->getTrackMediaID() != 0 && media->getWritingHasFinished();
    }

    std::vector<ReferenceCountedObjectPtr<ITrackRef>> refsOf(const ReferenceCountedObjectPtr<TrackList>& list)
    {
        std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs;
        // Read access is held until the function returns, so the list cannot change during the
        // loop. The results point at the list's own references, not at copies; the cast is needed
        // because read access gives them out as const.
        TrackList::SharedState::ReadAccess state(list->getState());
        for (const auto& ref : state->trackRefs)
            refs.emplace_back(const_cast<TrackRef*>(&ref));
        return refs;
    }

    // A view on the list whose rows are taken as they come.
    ReferenceCountedObjectPtr<ITrackView> openTrackView(const ReferenceCountedObjectPtr<TrackList>& list,
                                                        ITrackView::Listener* listener = nullptr,
                                                        ReferenceCountedObjectPtr<IAudioMixer> mixer = nullptr)
    {
        closeTrackView();
        trackView = library->createITrackView(*coreView, mixer != nullptr ? mixer : core().getIMixerPtr());
        // The pointer is set before the listener, and the listener before the list is selected, so
        // the first refresh notice finds everything ready. With a listener of the caller's own,
        // viewRows hears nothing, and the wait below takes the rows itself.
        viewRows.view = trackView.get();
        trackView->setListener(listener != nullptr ? listener : &viewRows);
        trackView->selectTrackList(ReferenceCountedObjectPtr<ITrackList>(list.get()));
        const int expected = list->getCount();
        EXPECT_TRUE(pumpUntil(
            [&]
            {
                if (listener != nullptr)
                    trackView->refreshEntries();
                return trackView->getEntryCount() == expected;
            }));
        return trackView;
    }

    // Can be called with no view open. The listener is removed first so that closing sends nothing
    // to it, and the flush runs what is still queued while the view exists. Only then are the view
    // and the plain pointer to it dropped.
    void closeTrackView()
    {
        if (trackView == nullptr)
            return;
        trackView->setListener(nullptr);
        trackView->aboutToClose();
        coreView->flush();
        trackView = nullptr;
        viewRows.view = nullptr;
    }

    // One text column of the main database.
    std::vector<std::string> column(const std::string& sql)
    {
        // A failed open or a faulty statement gives an empty result, just like a query without
        // rows. NULL values come back as empty strings.
        std::vector<std::string> values;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(Options::DatabaseFile().getFullPathName().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK)
        {
            // The library may be writing through its own connection, so a locked database is
            // retried for up to five seconds instead of failing at once.
            sqlite3_busy_timeout(db, 5000);
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
                while (sqlite3_step(statement) == SQLITE_ROW)
                {
                    // SQLite keeps this text only until the next step, so it is copied into a
                    // string right away.
                    const unsigned char* text = sqlite3_column_text(statement, 0);
                    values.push_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
                }
            sqlite3_finalize(statement);
        }
        // Runs even when opening failed, because SQLite usually hands out a handle in that case
        // too, and it has to be released.
        sqlite3_close(db);
        return values;
    }

    PreparedSources prepared;
    TrackViewRows viewRows;
    ReferenceCountedObjectPtr<ITrackView> trackView;
    int recordings = 0;
};

} // namespace oc::test

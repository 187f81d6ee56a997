/*
 * Answers the library interface with nothing: commands return without keeping their arguments, and
 * the getters and factories of reference-counted objects give a null pointer. The exception is
 * getSharedState(), which hands out a real state object owned by the instance. No method here
 * calls another, so there is no order to keep, and nothing arrives later through a listener, a
 * queue or a void* argument. The methods are marked override, so a signature changed in the
 * interface stops the build here.
 */
#pragma once

#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_IOVListView.h"
#include "oc_engine/library/oc_LibraryState.h"
#include "oc_engine/library/oc_IFeedView.h"
#include "oc_engine/library/oc_ISectionedTrackView.h"
#include "oc_engine/library/oc_ITrackView.h"

#include <map>
#include <string>
#include <vector>

namespace oc::test
{

// A library that does nothing: test doubles derive from it and override only what their test uses, so the
// interface can grow without touching every double. Header-only: it needs oc_engine.
class NullLibrary : public ILibrary
{
public:
    using ILibrary::storeProperty;

    // Neither the listener nor the queue is stored, so this class sends no notifications; a double
    // whose test waits for one has to keep both and call the listener itself.
    void addListener(Listener*, CallQueue&) override {}
    // The pointer is not looked at, so null, an unknown listener or a second removal all pass.
    void removeListener(Listener*) override {}

    // Code under test that dereferences one of the nodes in this group needs a double that returns
    // a real one.
    ReferenceCountedObjectPtr<OVNode> getFavoritesNode() override { return nullptr; }
    ReferenceCountedObjectPtr<OVNode> getYourRadioStationsNode() override { return nullptr; }
    ReferenceCountedObjectPtr<OVNode> getYourPersonalRadiosNode() override { return nullptr; }
    ReferenceCountedObjectPtr<OVNode> getPersonalRadioSelectionNode() override { return nullptr; }
    ReferenceCountedObjectPtr<OVNode> getYourPlaylistsNode() override { return nullptr; }
    ReferenceCountedObjectPtr<OVNode> getPlaylistSelectionNode() override { return nullptr; }
    ReferenceCountedObjectPtr<OVNode> getAllTracksNode() override { return nullptr; }

    // The counted pointers come by value: the call holds a reference while it runs and drops it on
    // return, so the library does not keep a media or a list alive.
    void addTrackMedia(ReferenceCountedObjectPtr<TrackMedia>, ReferenceCountedObjectPtr<TrackList>,
                       const std::string&, const std::string&, bool, bool) override
    {
    }
    void updateTrackMedia(ReferenceCountedObjectPtr<TrackMedia>) override {}
    // Takes eleven arguments where the overload above takes one. A double that overrides only one
    // of them hides the other for calls through its own type, unless it adds a using declaration;
    // calls through ILibrary still reach both.
    void updateTrackMedia(ReferenceCountedObjectPtr<OVTrackSource>, ReferenceCountedObjectPtr<TrackMedia>,
                          const std::string&, const std::string&, const std::string&, int, int, int, int,
                          const std::string&, bool) override
    {
    }
    void finishTrackMedia(ReferenceCountedObjectPtr<TrackMedia>, ReferenceCountedObjectPtr<TrackList>) override {}
    void updateTrackMediaPlayStatus(ReferenceCountedObjectPtr<ITrackMedia>, int32_t) override {}
    void trimTrackMedia(ReferenceCountedObjectPtr<ITrackMedia>, int64_t, int64_t) override {}
    void updateCurrentlyPlaying(ReferenceCountedObjectPtr<ITrackRef>, int64_t, ReferenceCountedObjectPtr<TrackList>) override {}
    void setAlreadyExported(std::vector<ReferenceCountedObjectPtr<ITrack>>, bool) override {}
    void trackActivity(int, ReferenceCountedObjectPtr<Radio>) override {}
    void updateRadioStationStreams(ReferenceCountedObjectPtr<Radio>) override {}
    void deleteTrackSourceFromLibrary(ReferenceCountedObjectPtr<OVTrackSource>) override {}
    void removeTrackRefsFromPlaylist(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string>) override {}
    // Keyed by number where the overload above is keyed by object. A bare {} fits both maps and
    // does not compile, so a call with an empty map has to name its type.
    void removeTrackRefsFromPlaylist(std::map<int64_t, std::string>) override {}
    void appendTracks(void*, std::vector<ReferenceCountedObjectPtr<ITrackRef>>, ReferenceCountedObjectPtr<OVTrackSource>,
                      bool, bool) override
    {
    }
    // No duplicates are looked for and no question appears, so a test of that exchange needs its
    // own override.
    void appendTracksAskOnDuplicates(void*, std::vector<ReferenceCountedObjectPtr<ITrackRef>>,
                                     ReferenceCountedObjectPtr<OVTrackSource>, bool) override
    {
    }
    // Six arguments select this overload and five the one that takes track objects.
    void appendTracks(void*, std::vector<int64_t>, int64_t, int, bool, bool) override {}
    void insertTracksAfterAskOnDuplicates(void*, std::vector<ReferenceCountedObjectPtr<ITrackRef>>,
                                          ReferenceCountedObjectPtr<ITrackRef>, bool) override
    {
    }
    void insertTracksAfter(void*, std::vector<ReferenceCountedObjectPtr<ITrackRef>>, ReferenceCountedObjectPtr<ITrackList>,
                           ReferenceCountedObjectPtr<ITrackRef>, bool, bool) override
    {
    }
    void deleteTrackRefsFromPlaylist(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string>) override {}
    void removeTrackRefsFromLibrary(std::vector<ReferenceCountedObjectPtr<ITrackRef>>) override {}

    // Track-list view models.
    ReferenceCountedObjectPtr<ITrackView> createITrackView(OCGuiCallQueue&, ReferenceCountedObjectPtr<IAudioMixer>) override
    {
        // The queue and the mixer stay untouched; code that uses the view at once needs a double
        // that returns one.
        return nullptr;
    }
    // The queue comes as a pointer here but as a reference in the other two view factories, so an
    // override that uses it has to allow for null.
    ReferenceCountedObjectPtr<ISectionedTrackView> createISectionedTrackView(OCGuiCallQueue*,
                                                                            ReferenceCountedObjectPtr<IAudioMixer>) override
    {
        return nullptr;
    }
    ReferenceCountedObjectPtr<IFeedView> createIFeedView(OCGuiCallQueue&) override { return nullptr; }

    // Among these four overloads a string literal as the value prefers bool, because pointer to
    // bool is a built-in conversion and std::string needs a constructor. A double that records
    // text should be given a std::string.
    void storeProperty(const std::string&, const std::string&) override {}
    void storeProperty(const std::string&, bool) override {}
    void storeProperty(const std::string&, int64_t) override {}
    void storeProperty(const std::string&, double) override {}
    void updateOptions() override {}
    void trackPageView(const std::string&, const std::string&) override {}
    // Node list views.
    ReferenceCountedObjectPtr<IOVListView> createIListView(CallQueue&, int, bool) override { return nullptr; }
    // Both overloads take three arguments, so the type of the second one decides: an int picks the
    // one above, a node pointer this one.
    ReferenceCountedObjectPtr<IOVListView> createIListView(CallQueue&, ReferenceCountedObjectPtr<IOVNode>,
                                                           bool) override
    {
        return nullptr;
    }

    // No timer starts, so a test on this double has no purging in the background to wait for or
    // stop.
    void startPurgingTimer() override {}
    // Builds nothing: getAllTracksNode() still gives null after this call.
    void prepareAllTracksTrackList() override {}
    // The reference points into this object: changes made through it are seen by later calls, and
    // it must not be used once the library is destroyed.
    SharedData<LibraryState>& getSharedState() override { return sharedState; }

    // The vector comes by non-const reference, so an override could change the caller's tracks;
    // this one leaves them as they were.
    ReferenceCountedObjectPtr<IOVNode> getTrackActions(std::vector<ReferenceCountedObjectPtr<ITrackRef>>&,
                                                       ReferenceCountedObjectPtr<OVTrackSource>) override
    {
        return nullptr;
    }
    // The browse and filter calls add nothing to the node passed in, so a test finds it just as it
    // was before.
    void getBrowseFavorites(void*, ReferenceCountedObjectPtr<IOVNode>) override {}
    void getBrowseRecentlyPlayed(void*, ReferenceCountedObjectPtr<IOVNode>) override {}
    void getBrowseRadioStations(void*, ReferenceCountedObjectPtr<IOVNode>) override {}
    void getFilterRadioStations(void*, ReferenceCountedObjectPtr<IOVNode>) override {}
    void getBrowseStationLists(void*, ReferenceCountedObjectPtr<IOVNode>) override {}
    void getFilterStationLists(void*, ReferenceCountedObjectPtr<IOVNode>) override {}
    void getBrowsePlaylists(void*, ReferenceCountedObjectPtr<IOVNode>) override {}
    void getBrowseAllTracks(void*, ReferenceCountedObjectPtr<IOVNode>) override {}
    void getBrowseLog(void*, ReferenceCountedObjectPtr<IOVNode>) override {}

    // Stays silent even after startRecordingTrackSources(), as no recording state is kept.
    void getRecordingTrackSources(void*) override {}
    void getTrackSource(void*, ReferenceCountedObjectPtr<IOVNode>, ReferenceCountedObjectPtr<OVTrackSource>) override {}
    void setActive(ReferenceCountedObjectPtr<IOVNode>, bool, bool, bool, bool) override {}
    // The setActive overloads take five, six and eight arguments, so the count tells them apart.
    // Here int and bool convert into each other without an error, so swapped arguments still
    // compile; check their order when overriding.
    void setActive(int64_t, int, bool, bool, bool, bool) override {}
    void setActiveByServerID(int64_t, int, bool, bool, bool, bool) override {}
    void setActive(ReferenceCountedObjectPtr<IOVNode>, ReferenceCountedObjectPtr<OVTrackSource>,
                   ReferenceCountedObjectPtr<ITrackRef>, int64_t, bool, bool, bool, bool) override
    {
    }
    void setActiveWithDefaultMode(int64_t, int, bool, bool) override {}
    void setLoadedTrackSourceActive(ReferenceCountedObjectPtr<IOVNode>, ReferenceCountedObjectPtr<OVTrackSource>,
                                    ReferenceCountedObjectPtr<TrackList>, ReferenceCountedObjectPtr<ITrackRef>, int64_t,
                                    bool, bool, bool, bool) override
    {
    }
    void resumeTrackSource(int64_t, int, bool) override {}
    void startRecordingTrackSources(std::vector<ReferenceCountedObjectPtr<OVTrackSource>>, bool, bool, bool) override {}
    void stopRecordingTrackSources(std::vector<ReferenceCountedObjectPtr<OVTrackSource>>, bool) override {}
    void removeTrackSourcesFromRecording(std::vector<ReferenceCountedObjectPtr<OVTrackSource>>) override {}

    void getFavorites(void*, ReferenceCountedObjectPtr<IOVNode>, int, bool, bool, bool) override {}
    void getPersonalRadioSelection(void*, ReferenceCountedObjectPtr<IOVNode>, bool) override {}
    void getPlaylistSelection(void*, ReferenceCountedObjectPtr<IOVNode>, bool) override {}
    // Keeps no set of feeds, so it can neither add nor remove; a double that checks the toggle has
    // to hold that set itself.
    void addOrRemoveFeed(ReferenceCountedObjectPtr<Radio>, ReferenceCountedObjectPtr<OVPersonalRadio>) override {}
    void addFeedIfNeeded(ReferenceCountedObjectPtr<Radio>, ReferenceCountedObjectPtr<OVPersonalRadio>) override {}
    void addFeed(ReferenceCountedObjectPtr<Radio>, ReferenceCountedObjectPtr<OVPersonalRadio>) override {}
    void removeFeed(ReferenceCountedObjectPtr<Radio>, ReferenceCountedObjectPtr<OVPersonalRadio>) override {}
    void updateTrackSource(ReferenceCountedObjectPtr<OVTrackSource>) override {}
    void deleteTrackSource(ReferenceCountedObjectPtr<OVTrackSource>) override {}
    void getYourRadioStations(void*, ReferenceCountedObjectPtr<IOVNode>, bool) override {}
    void addRadioStation(void*, ReferenceCountedObjectPtr<IOVNode>, bool, ReferenceCountedObjectPtr<Radio>, bool,
                         bool) override
    {
    }
    void updatePersonalRadio(ReferenceCountedObjectPtr<OVPersonalRadio>) override {}

    // Playlists and personal radios, and the track source behind a node.
    void getYourPlaylists(void*, ReferenceCountedObjectPtr<IOVNode>, bool) override {}
    void getPersonalRadios(void*, ReferenceCountedObjectPtr<IOVNode>, bool) override {}
    // Neither the name nor the tracks are examined, so an empty name or an empty list passes, and
    // getYourPlaylists() shows no trace of the call.
    void addPlaylist(void*, ReferenceCountedObjectPtr<IOVNode>, bool, const std::string&,
                     std::vector<ReferenceCountedObjectPtr<ITrackRef>>, bool, bool) override
    {
    }
    void addPlaylistInSelection(void*, ReferenceCountedObjectPtr<IOVNode>, const std::string&) override {}
    void addPersonalRadio(void*, ReferenceCountedObjectPtr<IOVNode>, bool, const std::string&,
                          std::vector<ReferenceCountedObjectPtr<Radio>>, bool, bool) override
    {
    }
    void addPersonalRadioInSelection(void*, ReferenceCountedObjectPtr<IOVNode>, const std::string&,
                                     ReferenceCountedObjectPtr<Radio>) override
    {
    }
    void getTrackSource(void*, ReferenceCountedObjectPtr<IOVNode>) override {}
    // Nothing flips: two calls in a row equal none.
    void toggleFavorite(ReferenceCountedObjectPtr<OVTrackSource>) override {}
    // Both positions are ignored, so ones out of range pass unnoticed; an override that moves
    // items in a real list has to check them.
    void moveFavorite(size_t, size_t) override {}
    void setPin(std::vector<int64_t>, bool) override {}
    void setPin(std::vector<ReferenceCountedObjectPtr<ITrackRef>>, bool) override {}

    // Recently played sources and server results.
    void getRecentlyPlayed(void*, ReferenceCountedObjectPtr<IOVNode>, const std::string&, bool, bool, bool) override {}
    void getInternetRadioFavorites(void*, ReferenceCountedObjectPtr<IOVNode>) override {}
    void getInternetRadioRecentlyPlayed(void*, ReferenceCountedObjectPtr<IOVNode>) override {}
    // Takes two nodes of the same type, so swapped arguments compile; an override has to keep the
    // interface's order.
    void syncRadioState(void*, ReferenceCountedObjectPtr<IOVNode>, ReferenceCountedObjectPtr<IOVNode>) override {}

private:
    // Default constructed with each double, so two doubles do not share this object. As a base
    // class member it is built before the members of a deriving class and destroyed after them.
    // Being private, it is reached from there through getSharedState().
    SharedData<LibraryState> sharedState;
};

} // namespace oc::test

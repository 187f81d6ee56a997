#pragma once

#include "oc_basics/threads/oc_SharedData.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_core/audio/oc_IAudioMixerListener.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_MixerListenerRelay.h"
#include "oc_engine/library/oc_TrackView.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace oc
{

class OCGuiCallQueue;

class TrackViewImp final : public TrackView,
                           public ILibrary::Listener,
                           public IAudioMixerListener,
                           public ThreadWithCallQueue::EntryPoints
{
public:
    class ItemImp final : public ITrackView::Item
    {
    public:
        ItemImp(ReferenceCountedObjectPtr<TrackRef> trackRef, bool playing)
            : trackRef(std::move(trackRef)), playing(playing)
        {
        }

        int getIndex() const override { return index; }
        bool getIsPlaying() const override { return playing; }
        ReferenceCountedObjectPtr<ITrack> getITrack() const override { return trackRef->getITrack(); }
        ReferenceCountedObjectPtr<ITrackRef> getITrackRef() const override { return trackRef; }
        const ReferenceCountedObjectPtr<TrackRef>& getTrackRef() const { return trackRef; }

    private:
        friend class TrackViewImp;

        int index = 0;
        const ReferenceCountedObjectPtr<TrackRef> trackRef;
        const bool playing;
    };

    // One finished set of rows; never changed once handed to the message thread.
    class Array final : public ReferenceCountedObject
    {
    public:
        explicit Array(const TrackList* trackList) : trackList(trackList) {}
        ~Array() override = default;
        Array(const Array&) = delete;
        Array& operator=(const Array&) = delete;

        const TrackList* getTrackList() const { return trackList; }
        const std::vector<ItemImp*>& getItems() const { return items; }
        int getCurrentIndex() const { return currentIndex; }
        // -1 when the reference has no row.
        int indexOf(const ITrackRef* ref) const;

    private:
        friend class TrackViewImp;

        const TrackList* const trackList; // compared for identity only
        // The rows in list order, made in one block; reserved once, so the pointers to them stay valid.
        std::vector<ItemImp> storage;
        std::vector<ItemImp*> items; // in row order, into storage
        // Sorted by reference, for lookups.
        std::vector<std::pair<const ITrackRef*, ItemImp*>> indexByTrackRef;
        int currentIndex = -1;
    };
    using ArrayPtr = ReferenceCountedObjectPtr<Array>;

    TrackViewImp(OCGuiCallQueue& guiQueue, ReferenceCountedObjectPtr<IAudioMixer> mixer,
                 ReferenceCountedObjectPtr<ILibrary> library);
    ~TrackViewImp() override;

    // Registers with the library and the mixer and starts the worker.
    void open();

    // The rows of the list: filtered, sorted and numbered. The playing reference is the one given, or
    // when that is null the list's own current one, except on a station's list.
    static ArrayPtr createArray(const ReferenceCountedObjectPtr<TrackList>& trackList, const std::string& filterBy,
                                bool pinnedOnly, int sortColumnId, bool ascending,
                                const ReferenceCountedObjectPtr<ITrackRef>& currentTrackRef);

    void aboutToClose() override;
    void setListener(ITrackView::Listener* listener) override;
    void selectTrackList(ReferenceCountedObjectPtr<ITrackList> trackList) override;
    ReferenceCountedObjectPtr<ITrackList> getTrackList() override;
    void insertTracksAfterAskOnDuplicates(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                          ReferenceCountedObjectPtr<ITrackRef> anchor, bool move) override;
    void appendTracksAskOnDuplicates(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                     ReferenceCountedObjectPtr<OVTrackSource> source, bool move) override;
    void removeTrackRefsFromPlaylist(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs) override;
    void setPin(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs, bool pinned) override;
    int getEntryCount() override;
    ITrackView::Item* getEntry(int index) override;
    ITrackView::Item* getEntry(unsigned long index) override;
    std::vector<ReferenceCountedObjectPtr<ITrackRef>> getTrackRefs(const std::vector<int>& indexes) override;
    int getIndexOf(ReferenceCountedObjectPtr<TrackRef> trackRef) override;
    int getCurrentEntryIndex() override;
    void filterAndSort(std::string filterBy, bool pinnedOnly, int sortColumnId, bool ascending) override;
    std::string getFilterBy() override { return filterBy; }
    bool getPinnedOnly() override { return pinnedOnly; }
    int getSortColumnId() override { return sortColumnId; }
    bool getSortAscending() override { return sortAscending; }
    void showEntry(ReferenceCountedObjectPtr<TrackRef> trackRef) override;
    void showCurrent() override;
    void refreshEntries() override;
    std::vector<ReferenceCountedObjectPtr<ITrackRef>> getAllTrackRefs() override;

    // Library events.
    void onLibraryAddTrackRef(ReferenceCountedObjectPtr<ITrackRef> ref) override;
    void onLibraryRemoveTrackRefs(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs) override;
    void onLibraryTrackUpdated(ReferenceCountedObjectPtr<ITrack> track) override;
    void onLibraryTrackMediaUpdated(ReferenceCountedObjectPtr<ITrackMedia> media) override;
    void onLibraryAlbumUpdated(ReferenceCountedObjectPtr<Artist> artist, ReferenceCountedObjectPtr<Album> album) override;
    void onLibraryWantRemoveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source) override;

    // Mixer event, passed on by the relay.
    void OnAudioMixerCurrentTrackRefChanged(ReferenceCountedObjectPtr<ITrackRef> trackRef) override;

private:
    struct SharedStateHolder
    {
        ArrayPtr current;
        ArrayPtr pending;
    };

    void rebuild(bool refresh);
    void doCreateArray(ReferenceCountedObjectPtr<TrackList> trackList, std::string filterBy, bool pinnedOnly,
                       int sortColumnId, bool ascending, bool refresh, ReferenceCountedObjectPtr<ITrackRef> playing);
    void setArray(ArrayPtr array, bool refresh);
    ArrayPtr currentArray() const;
    // The rows of the current array whose track matches, in row order; tells the listener when any.
    void performUpdateRows(const std::function<bool(const ITrack&)>& matches);
    void removeRegistrations();

    OCGuiCallQueue& guiQueue;
    const ReferenceCountedObjectPtr<IAudioMixer> mixer;
    const ReferenceCountedObjectPtr<ILibrary> library;
    ThreadWithCallQueue worker { "Track View" };
    ITrackView::Listener* listener = nullptr;
    ReferenceCountedObjectPtr<TrackList> trackList;
    ReferenceCountedObjectPtr<ITrackRef> currentTrackRef;
    std::string filterBy;
    bool pinnedOnly = false;
    int sortColumnId = TrackRefColumn::listOrder;
    bool sortAscending = true;
    bool registeredWithMixer = false;
    bool registeredWithLibrary = false;
    SharedData<SharedStateHolder> sharedState;
    ReferenceCountedObjectPtr<MixerListenerRelay> mixerRelay;
    // Hand-overs queued on the GUI queue check it, so a view released without aboutToClose is never called.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace oc

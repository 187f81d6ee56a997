/*
 * Holds a track list cut into titled sections, with an index from reference ID to section and row.
 * Sections are built on the worker from copied settings, handed over on the GUI queue into
 * sharedState, and shown when refreshSections moves them into sections and positions. Until then
 * the getters answer from the earlier pair, so section and row numbers in use keep their meaning.
 * Finished pairs are const behind shared pointers, so a hand-over copies no tracks.
 */
#pragma once

#include "oc_basics/threads/oc_SharedData.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_core/audio/oc_IAudioMixerListener.h"
#include "oc_data/general/oc_TrackColumn.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_MixerListenerRelay.h"
#include "oc_engine/library/oc_SectionedTrackView.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace oc
{

class OCGuiCallQueue;

class SectionedTrackViewImpl final : public SectionedTrackView,
                                     public ILibrary::Listener,
                                     public IAudioMixerListener,
                                     public ThreadWithCallQueue::EntryPoints
{
public:
    using Sections = std::vector<Section>;
    using Positions = std::unordered_map<int64_t, Position>;
    using SectionsPtr = std::shared_ptr<const Sections>;
    using PositionsPtr = std::shared_ptr<const Positions>;

    // The sort order of the references: the upper-cased, trimmed column text, then the text byte-wise,
    // so that each letter heads one section. Keys are computed once per reference.
    class Compare
    {
    public:
        // For the text "Abba" upper is "ABBA". It decides first, and text breaks the tie between
        // spellings that differ in case alone.
        struct Key
        {
            std::string upper;
            std::string text;
        };

        explicit Compare(bool ascending) : ascending(ascending) {}
        // Orders two keys strictly: equal keys give false both ways, in either direction, as
        // std::sort demands.
        bool operator()(const Key& a, const Key& b) const;

        // The trimmed column text of the reference's track.
        static std::string columnKey(const ITrackRef& ref, int sortColumnId);

    private:
        bool ascending;
    };

    // One build's result. The two belong together, since each position is an index into these very
    // sections.
    struct Built
    {
        SectionsPtr sections;
        PositionsPtr positions;
    };

    SectionedTrackViewImpl(OCGuiCallQueue* guiQueue, ReferenceCountedObjectPtr<IAudioMixer> mixer,
                           ReferenceCountedObjectPtr<ILibrary> library);
    ~SectionedTrackViewImpl() override;

    // The sections of the list's references that pass the filter.
    static Built buildSections(const ReferenceCountedObjectPtr<TrackList>& trackList, const std::string& filterBy,
                               bool pinnedOnly, int sortColumnId, bool ascending);

    void aboutToOpen() override;
    void aboutToClose(bool stopWorker) override;
    void setListener(ISectionedTrackView::Listener* listener) override;
    unsigned long getNumberOfSections() override;
    const Section& getSection(unsigned long index) override;
    unsigned long getNumberOfRows(unsigned long section) override;
    ReferenceCountedObjectPtr<ITrackRef> getItem(unsigned long section, unsigned long row) override;
    bool getPosition(ReferenceCountedObjectPtr<ITrackRef> trackRef, Position& position) override;
    void filterAndSort(std::string filterBy, bool pinnedOnly, int sortColumnId, bool ascending) override;
    // The four setting getters return what filterAndSort was last given. The shown sections can
    // lag behind until the rebuild is done and refreshSections has run.
    std::string getFilterBy() override { return filterBy; }
    bool getPinnedOnly() override { return pinnedOnly; }
    int getSortColumnId() override { return sortColumnId; }
    bool getSortAscending() override { return sortAscending; }
    void refreshSections() override;

    // Library events.
    void onLibraryTrackSourcePrepared(void* context, ReferenceCountedObjectPtr<IOVNode> node,
                                      ReferenceCountedObjectPtr<OVTrackSource> source,
                                      ReferenceCountedObjectPtr<TrackList> trackList) override;
    void onLibraryAddTrackRef(ReferenceCountedObjectPtr<ITrackRef> ref) override;
    void onLibraryRemoveTrackRefs(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs) override;
    void onLibraryTrackUpdated(ReferenceCountedObjectPtr<ITrack> track) override;
    void onLibraryTrackMediaUpdated(ReferenceCountedObjectPtr<ITrackMedia> media) override;
    void onLibraryAlbumUpdated(ReferenceCountedObjectPtr<Artist> artist, ReferenceCountedObjectPtr<Album> album) override;

    void OnAudioMixerCurrentTrackRefChanged(ReferenceCountedObjectPtr<ITrackRef> trackRef) override;

    bool threadIdle() override;

private:
    // The pair waiting for refreshSections. Null pendingSections means that nothing waits; both
    // pointers are set and cleared together under the write lock.
    struct SharedStateHolder
    {
        SectionsPtr pendingSections;
        PositionsPtr pendingPositions;
    };

    void rebuildSections();
    void doRebuildSections(ReferenceCountedObjectPtr<TrackList> trackList, std::string filterBy, bool pinnedOnly,
                           int sortColumnId, bool ascending);
    void setSections(SectionsPtr newSections, PositionsPtr newPositions);
    void removeRegistrations();

    // Not owned. The destructor still uses it, so the queue must outlive the view.
    OCGuiCallQueue* const guiQueue;
    const ReferenceCountedObjectPtr<IAudioMixer> mixer;
    const ReferenceCountedObjectPtr<ILibrary> library;
    ThreadWithCallQueue worker { "SectionedTrackView" };
    std::string filterBy;
    bool pinnedOnly = false;
    // With 0 the references keep the order of the track list; other values are passed to the track
    // as the column whose text is sorted and grouped.
    int sortColumnId = TrackColumn::title;
    bool sortAscending = true;
    // Each flag is set after registering and cleared after removal, which lets aboutToOpen and
    // removeRegistrations be repeated without registering or removing twice.
    bool registeredWithLibrary = false;
    bool registeredWithMixer = false;
    // Null until the library has answered the request made in aboutToOpen; up to then
    // rebuildSections does nothing.
    ReferenceCountedObjectPtr<TrackList> trackList;
    ReferenceCountedObjectPtr<ITrackRef> currentTrackRef;
    ISectionedTrackView::Listener* listener = nullptr;
    // Starts as an empty vector and is replaced by non-null pairs only, so the getters dereference
    // it without a check, even before the first build.
    SectionsPtr sections = std::make_shared<const Sections>();
    PositionsPtr positions = std::make_shared<const Positions>();
    SharedData<SharedStateHolder> sharedState;
    ReferenceCountedObjectPtr<MixerListenerRelay> mixerRelay;
    // Hand-overs queued on the GUI queue check it, so a view released without aboutToClose is never called.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace oc

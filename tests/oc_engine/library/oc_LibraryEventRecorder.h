/*
 * Turns the library's listener callbacks into a list of events that a test can wait for and
 * compare. Each callback describes its arguments as text and hands them to record(), directly or
 * through recordReasons() or recordRefs(), which appends the event under the lock and wakes the
 * waiters. A test usually waits with waitFor() or waitForCount() first and then reads copies
 * through events(), named() or names(). The events hold references to the library's objects until
 * forgetObjects() is called or the recorder goes.
 */
#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_Album.h"
#include "oc_data/general/oc_Artist.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/library/oc_ILibrary.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace oc::test
{

// A library listener that logs every event with its arguments, in the order delivered. Each event keeps
// the objects it carried (for identity checks) and a text of its arguments, for instance
// "onLibraryTrackSourceResumed(source 1/5 \"Name\", list, 1, 0, 1)"; a null object reads "null".
class LibraryEventRecorder : public ILibrary::Listener
{
public:
    using ObjectPtr = ReferenceCountedObjectPtr<ReferenceCountedObject>;

    // The text is fixed at delivery, whereas the objects are the live ones and may have changed by
    // the time a test looks at them. The context is only a pointer to compare; it is not owned.
    struct Event
    {
        std::string name;
        std::string text;
        void* context = nullptr;
        std::vector<ObjectPtr> objects;
    };

    // An event without arguments still gets its brackets and reads "onLibraryLoaded()".
    void onLibraryLoaded() override { record("onLibraryLoaded", nullptr, {}, {}); }
    void onLibraryNodePrepared(void* context, ReferenceCountedObjectPtr<IOVNode> requestNode,
                               ReferenceCountedObjectPtr<IOVNode> resultNode) override
    {
        // Null nodes are kept in the objects as well, so the result node is at index 1 even when
        // the request node is null.
        record("onLibraryNodePrepared", context, { requestNode, resultNode },
               { describeNode(requestNode), describeNode(resultNode) });
    }
    void onLibraryTrackSourcePrepared(void* context, ReferenceCountedObjectPtr<IOVNode> node,
                                      ReferenceCountedObjectPtr<OVTrackSource> source,
                                      ReferenceCountedObjectPtr<TrackList> trackList) override
    {
        record("onLibraryTrackSourcePrepared", context, { node, source, trackList },
               { describeNode(node), describeData(source), describeList(trackList) });
    }
    void onLibraryDataAdded(void* context, ReferenceCountedObjectPtr<IOVNode> requestNode,
                            ReferenceCountedObjectPtr<IOVNode> listNode, ReferenceCountedObjectPtr<IOVNode> newNode) override
    {
        record("onLibraryDataAdded", context, { requestNode, listNode, newNode },
               { describeNode(requestNode), describeNode(listNode), describeNode(newNode) });
    }
    void onLibraryDataChanged(ReferenceCountedObjectPtr<IOVNodeData> data) override
    {
        record("onLibraryDataChanged", nullptr, { data }, { describeData(data) });
    }
    void onLibraryAddFeed(ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio,
                          ReferenceCountedObjectPtr<Radio> radio) override
    {
        record("onLibraryAddFeed", nullptr, { personalRadio, radio }, { describeData(personalRadio), describeData(radio) });
    }
    void onLibraryRemoveFeed(ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio,
                             ReferenceCountedObjectPtr<Radio> radio) override
    {
        record("onLibraryRemoveFeed", nullptr, { personalRadio, radio }, { describeData(personalRadio), describeData(radio) });
    }
    void onLibraryTrackSourceActivated(ReferenceCountedObjectPtr<IOVNode> node,
                                       ReferenceCountedObjectPtr<OVTrackSource> source,
                                       ReferenceCountedObjectPtr<TrackList> trackList,
                                       ReferenceCountedObjectPtr<ITrackRef> ref, int64_t frame, bool play, bool tracksOnly,
                                       bool live, bool splitStream) override
    {
        // Only the first four arguments are objects; the frame and the flags are found in the text
        // alone. It ends, for instance, in "ref 7, 0, 1, 0, 0, 0)": frame 0, play on, the other
        // three flags off.
        record("onLibraryTrackSourceActivated", nullptr, { node, source, trackList, ref },
               { describeNode(node), describeData(source), describeList(trackList), describeRef(ref), std::to_string(frame), flag(play),
                 flag(tracksOnly), flag(live), flag(splitStream) });
    }
    void onLibraryTrackSourceResumed(ReferenceCountedObjectPtr<OVTrackSource> source,
                                     ReferenceCountedObjectPtr<TrackList> trackList, bool tracksOnly, bool live,
                                     bool splitStream) override
    {
        // The flags follow the parameter order, so an ending of "list, 1, 0, 1)" means tracksOnly
        // and splitStream without live.
        record("onLibraryTrackSourceResumed", nullptr, { source, trackList },
               { describeData(source), describeList(trackList), flag(tracksOnly), flag(live), flag(splitStream) });
    }
    void onLibraryAddTrackRef(ReferenceCountedObjectPtr<ITrackRef> ref) override
    {
        record("onLibraryAddTrackRef", nullptr, { ref }, { describeRef(ref) });
    }
    void onLibraryWantRemoveTrackRefs(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs) override
    {
        recordReasons("onLibraryWantRemoveTrackRefs", refs);
    }
    void onLibraryShouldRemoveTrackRefs(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs) override
    {
        recordReasons("onLibraryShouldRemoveTrackRefs", refs);
    }
    void onLibraryRemoveTrackRefs(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs) override
    {
        // The refs form one bracketed argument: two of them read "onLibraryRemoveTrackRefs([ref 3,
        // ref 4])", and none read "onLibraryRemoveTrackRefs([])".
        recordRefs("onLibraryRemoveTrackRefs", nullptr, refs, {});
    }
    void onLibraryMediaFolderUnreadable(std::string folder) override
    {
        // The path stands without quotes, unlike the names in other events, and the event carries
        // no objects.
        record("onLibraryMediaFolderUnreadable", nullptr, {}, { folder });
    }
    void onLibraryTrackUpdated(ReferenceCountedObjectPtr<ITrack> track) override
    {
        record("onLibraryTrackUpdated", nullptr, { track }, { describeTrack(track) });
    }
    void onLibraryTrackMediaUpdated(ReferenceCountedObjectPtr<ITrackMedia> media) override
    {
        record("onLibraryTrackMediaUpdated", nullptr, { media }, { describeMedia(media) });
    }
    void onLibraryAlbumUpdated(ReferenceCountedObjectPtr<Artist> artist, ReferenceCountedObjectPtr<Album> album) override
    {
        record("onLibraryAlbumUpdated", nullptr, { artist, album }, { describeArtist(artist), describeAlbum(album) });
    }
    void onLibraryWantRemoveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source) override
    {
        record("onLibraryWantRemoveTrackSource", nullptr, { source }, { describeData(source) });
    }
    void onLibraryRemoveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source) override
    {
        record("onLibraryRemoveTrackSource", nullptr, { source }, { describeData(source) });
    }
    void onLibraryAppendTracksShouldAddDuplicates(void* context, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                                  ReferenceCountedObjectPtr<OVTrackSource> source, bool move) override
    {
        // The source comes after the refs in the objects, so it is the last one however many refs
        // there are. In the text the list is followed by the source and the move flag.
        recordRefs("onLibraryAppendTracksShouldAddDuplicates", context, refs, { source },
                   { describeData(source), flag(move) });
    }
    void onLibraryAppendTracksFinished(void* context, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                       ReferenceCountedObjectPtr<OVTrackSource> source, bool move) override
    {
        recordRefs("onLibraryAppendTracksFinished", context, refs, { source }, { describeData(source), flag(move) });
    }
    void onLibraryInsertTracksAfterShouldAddDuplicates(void* context,
                                                       std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                                       ReferenceCountedObjectPtr<ITrackRef> anchor, bool move) override
    {
        // The anchor is itself a ref and lies behind the moved or copied ones in the objects; only
        // its position tells it apart there. The text keeps it outside the brackets.
        recordRefs("onLibraryInsertTracksAfterShouldAddDuplicates", context, refs, { anchor },
                   { describeRef(anchor), flag(move) });
    }
    void onLibraryInsertTracksAfterFinished(void* context, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                            ReferenceCountedObjectPtr<ITrackRef> anchor, bool move) override
    {
        recordRefs("onLibraryInsertTracksAfterFinished", context, refs, { anchor }, { describeRef(anchor), flag(move) });
    }
    void onLibraryRecordingTrackSourcesChanged() override
    {
        record("onLibraryRecordingTrackSourcesChanged", nullptr, {}, {});
    }
    void onLibraryGetRecordingTrackSourcesFinished(void* context,
                                                   std::vector<ReferenceCountedObjectPtr<OVTrackSource>> sources) override
    {
        // The range constructor converts each source pointer to the common base pointer. Unlike
        // refs, sources become separate arguments without square brackets, so an empty vector
        // reads as "()".
        std::vector<ObjectPtr> objects(sources.begin(), sources.end());
        std::vector<std::string> texts;
        for (const auto& source : sources)
            texts.push_back(describeData(source));
        record("onLibraryGetRecordingTrackSourcesFinished", context, objects, texts);
    }

    std::vector<Event> events() const
    {
        // The copy lets a test go through the events without the lock while further ones arrive.
        // It also holds references of its own to the objects, which forgetObjects() does not
        // reach.
        std::lock_guard<std::mutex> guard(lock);
        return recorded;
    }
    // The event names in delivery order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        // events() takes the lock, so this must not be called where the lock is already held, such
        // as in a predicate of waitFor(). The same goes for named() and count().
        for (const Event& event : events())
            result.push_back(event.name);
        return result;
    }
    // The events of that name, in delivery order.
    std::vector<Event> named(const std::string& name) const
    {
        std::vector<Event> result;
        for (const Event& event : events())
            if (event.name == name)
                result.push_back(event);
        return result;
    }
    // Counts from the start of the recording, as events are not taken out when read.
    size_t count(const std::string& name) const { return named(name).size(); }

    // Lets go of the objects the events carried (their names and texts stay), so that nothing here keeps
    // the library's entities alive after the library has gone.
    void forgetObjects()
    {
        // Dropping a reference may drop the last one, in which case the object is destroyed here,
        // with the lock held.
        std::lock_guard<std::mutex> guard(lock);
        for (Event& event : recorded)
            event.objects.clear();
    }

    // Waits (generously) until the predicate holds for the events so far.
    bool waitFor(const std::function<bool(const std::vector<Event>&)>& holds,
                 std::chrono::seconds timeout = std::chrono::seconds(60)) const
    {
        // The predicate is checked before the first wait, so events that came earlier count at
        // once. It runs with the lock held and must look only at the vector it is given, because
        // events() would lock the same mutex again. False means that the time ran out.
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, timeout, [&] { return holds(recorded); });
    }
    bool waitForCount(const std::string& name, size_t atLeast,
                      std::chrono::seconds timeout = std::chrono::seconds(60)) const
    {
        // The number is a total, not a number of new events: after two "onLibraryDataAdded",
        // waiting for one more takes atLeast = 3. The lambda may capture by reference because
        // waitFor() does not keep it after returning.
        return waitFor(
            [&](const std::vector<Event>& events)
            {
                size_t n = 0;
                for (const Event& event : events)
                    n += event.name == name ? 1 : 0;
                return n >= atLeast;
            },
            timeout);
    }

    static std::string flag(bool value) { return value ? "1" : "0"; }
    static std::string describeData(const ReferenceCountedObjectPtr<IOVNodeData>& data)
    {
        if (data == nullptr)
            return "null";
        // The general form, such as data 3 "Jazz", is replaced when the data is a track source,
        // whose ID is worth having too: kind 1 with ID 5 gives source 1/5 "Name".
        std::string text = "data " + std::to_string(data->getKind()) + " \"" + data->getName() + "\"";
        if (const auto* source = dynamic_cast<const OVTrackSource*>(data.get()))
            text = "source " + std::to_string(source->getKind()) + "/" + std::to_string(source->getID()) + " \"" +
                   source->getName() + "\"";
        return text;
    }
    static std::string describeNode(const ReferenceCountedObjectPtr<IOVNode>& node)
    {
        // Two kinds of null can be told apart: a missing node reads "null", a node without data
        // "node(null)".
        return node == nullptr ? "null" : "node(" + describeData(node->getData()) + ")";
    }
    // The text shows only whether there is a list; to tell which one, compare the pointer in the
    // event's objects.
    static std::string describeList(const ReferenceCountedObjectPtr<TrackList>& list) { return list == nullptr ? "null" : "list"; }
    static std::string describeRef(const ReferenceCountedObjectPtr<ITrackRef>& ref)
    {
        // Refs, tracks and media are described by ID alone, so the text does not depend on their
        // titles or files.
        return ref == nullptr ? "null" : "ref " + std::to_string(ref->getTrackRefID());
    }
    static std::string describeTrack(const ReferenceCountedObjectPtr<ITrack>& track)
    {
        return track == nullptr ? "null" : "track " + std::to_string(track->getTrackID());
    }
    static std::string describeMedia(const ReferenceCountedObjectPtr<ITrackMedia>& media)
    {
        return media == nullptr ? "null" : "media " + std::to_string(media->getTrackMediaID());
    }
    static std::string describeArtist(const ReferenceCountedObjectPtr<Artist>& artist)
    {
        return artist == nullptr ? "null" : "artist \"" + artist->Name() + "\"";
    }
    static std::string describeAlbum(const ReferenceCountedObjectPtr<Album>& album)
    {
        return album == nullptr ? "null" : "album \"" + album->getName() + "\"";
    }

private:
    // Every callback ends here. The event is put together before the lock is taken, so that
    // waiters and readers are held up only for the append.
    void record(const std::string& name, void* context, std::vector<ObjectPtr> objects,
                const std::vector<std::string>& arguments)
    {
        Event event;
        event.name = name;
        event.context = context;
        event.objects = std::move(objects);
        event.text = name + "(";
        // The separator goes before each argument but the first: "a" and "b" give "name(a, b)".
        for (size_t i = 0; i < arguments.size(); ++i)
            event.text += (i > 0 ? ", " : "") + arguments[i];
        event.text += ")";
        // Notified under the lock: a waiter that wakes may destroy the recorder as soon as it can lock.
        std::lock_guard<std::mutex> guard(lock);
        // Events enter the vector only here, so its order is the order in which the callbacks got
        // the lock.
        recorded.push_back(std::move(event));
        changed.notify_all();
    }
    void recordReasons(const std::string& name, const std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string>& refs)
    {
        std::vector<ObjectPtr> objects;
        std::vector<std::string> texts;
        // Each ref gets an argument of its own with its reason, such as "ref 3: reason". They come
        // in the key order of the map, so a test with several refs should not expect the order in
        // which it named them.
        for (const auto& entry : refs)
        {
            objects.push_back(entry.first);
            texts.push_back(describeRef(entry.first) + ": " + entry.second);
        }
        record(name, nullptr, objects, texts);
    }
    void recordRefs(const std::string& name, void* context, const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs,
                    std::vector<ObjectPtr> more, std::vector<std::string> moreTexts = {})
    {
        // Objects are the refs first and then the extra ones, which is why an index below the
        // number of refs is always a ref.
        std::vector<ObjectPtr> objects(refs.begin(), refs.end());
        objects.insert(objects.end(), more.begin(), more.end());
        std::string list = "[";
        for (size_t i = 0; i < refs.size(); ++i)
            list += (i > 0 ? ", " : "") + describeRef(refs[i]);
        list += "]";
        // The list is put in front of the other texts. Refs 3 and 4 with the texts "ref 9" and "1"
        // give "name([ref 3, ref 4], ref 9, 1)".
        moreTexts.insert(moreTexts.begin(), list);
        record(name, context, objects, moreTexts);
    }

    // Guards the recorded events between the thread that delivers them and the test's thread. It
    // is mutable, like the condition, because the const readers and waiters need it as well. It is
    // not recursive.
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    // Only grows: forgetObjects() empties the objects of the entries but leaves the entries, so
    // counts stay valid after it.
    std::vector<Event> recorded;
};

} // namespace oc::test

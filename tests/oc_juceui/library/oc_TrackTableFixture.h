/*
 * Puts a live TrackListBox into a desktop window and gives it a CoreView of its own, whose core is
 * the PlaybackCore double the tests can inspect. A test fills a list by recording songs or storing
 * a playlist, opens the table on it, then reads rows, cells or stored references, or sends it
 * drops and mouse events. Calls queued on that second CoreView run when it is flushed, so the
 * waiting helpers here hide the inherited ones and flush it on each round. The table refers to the
 * CoreView and has to be closed before it is destroyed.
 */
#pragma once

// A track table over the real library's lists of ffmpeg-made recordings, in a window that can be dragged
// into, with a transport that records what it is asked to play.
#include "../nowplaying/oc_PlaybackDoubles.h"
#include "../nowplaying/oc_RecordingsFixture.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/library/oc_TrackListBox.h"
#include "oc_juceui/library/oc_InternetRadioPanel.h"
#include "oc_juceui/library/oc_TrackListCell.h"

#include <memory>
#include <string>
#include <vector>

namespace oc::test
{

// Writes down the references each track editor was opened for.
class EditorScreens : public ShellScreens
{
public:
    void launchTrackInfoEditPanel(CoreView&, ReferenceCountedObjectPtr<ILibrary>,
                                  const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs, juce::Colour) override
    {
        // One entry per call, holding a copy of the references, so the size of the outer list
        // tells how often an editor was asked for. No panel is opened.
        edited.push_back(refs);
    }
    std::vector<std::vector<ReferenceCountedObjectPtr<ITrackRef>>> edited;
};

class TrackTableHost : public juce::Component, public juce::DragAndDropContainer
{
public:
    void paint(juce::Graphics& g) override { g.fillAll(OVLookAndFeelBase::of(*this).getBackgroundColor()); }
    void resized() override
    {
        // Each child covers the whole window, so the table keeps the window's size and rows can be
        // worked out in window coordinates.
        for (auto* child : getChildren())
            child->setBounds(getLocalBounds());
    }
};

class TrackTableFixture : public RecordingsFixture
{
protected:
    using Refs = std::vector<ReferenceCountedObjectPtr<ITrackRef>>;

    TrackTableFixture()
    {
        // Only a pointer to the member is handed over, so the destructor has to install null
        // before editors is destroyed.
        ShellScreens::install(&editors);
        // The factory ignores what it is offered and hands out the one playback object, so the
        // test and the table look at the same core.
        tableCoreView = std::make_unique<CoreView>(
            nullptr, [this](OCGuiCallQueue&, ReferenceCountedObjectPtr<BufferPoolHolder>,
                            ReferenceCountedObjectPtr<LogProvider>, ReferenceCountedObjectPtr<VoteProvider>,
                            ReferenceCountedObjectPtr<IAudioMixer>)
            { return ReferenceCountedObjectPtr<IOVCore>(playback.get()); });
        host.setOpaque(true);
        host.setBounds(60, 40, 720, 400);
        host.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        host.setVisible(true);
        station = homepageStation("Table FM", "http://table.example/");
        stationList = listOf(station);
    }

    ~TrackTableFixture() override
    {
        // The order matters: the table goes while its CoreView still exists, the calls left in the
        // queue run next, and only then is the view destroyed.
        closeTable();
        tableCoreView->flush();
        tableCoreView.reset();
        ShellScreens::install(nullptr);
    }

    // Replaces the table that is open, so a reference from an earlier call is dead afterwards. The
    // expected row count is read once before the wait, so the list should have its final size by
    // then.
    TrackListBox& openTable(const ReferenceCountedObjectPtr<TrackList>& list, bool allowDragAndDrop = true)
    {
        closeTable();
        table = std::make_unique<TrackListBox>(*tableCoreView, library, list, allowDragAndDrop);
        host.addAndMakeVisible(*table);
        table->setBounds(host.getLocalBounds());
        table->setCurrent(list->getOwner(), library->createITrackView(*tableCoreView, mixer));
        const int expected = list->getCount();
        EXPECT_TRUE(pumpUntil([&] { return table->getNumRows() == expected; }));
        pumpBriefly();
        return *table;
    }

    void closeTable()
    {
        if (table == nullptr)
            return;
        // The table is told of the closing while it is still whole, and the flush afterwards runs
        // what the closing queued. The null check lets openTable and the destructor call this
        // whether or not a table is open.
        table->aboutToClose();
        table.reset();
        tableCoreView->flush();
    }

    // Flushes the table's CoreView before each look at the condition. Without that, a condition
    // that depends on a call queued there could wait until the timeout.
    bool pumpUntil(const std::function<bool()>& holds, std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        return RecordingsFixture::pumpUntil(
            [&]
            {
                tableCoreView->flush();
                return holds();
            },
            timeout);
    }

    void pumpBriefly()
    {
        // Several rounds are needed because a call run in one round can queue the next.
        for (int i = 0; i < 10; ++i)
        {
            tableCoreView->flush();
            RecordingsFixture::pumpBriefly();
        }
    }

    // A playlist stored by the library with these references, in this order.
    ReferenceCountedObjectPtr<TrackList> playlistOf(const Refs& refs, const std::string& name = "Mix")
    {
        // Earlier playlists stay in addedData.added, so the new one is recognised by growth: with
        // two entries before, the wait ends at three and back() is the new playlist.
        const size_t before = addedData.added.size();
        library->addPlaylist(nullptr, nullptr, false, name, refs, false, false);
        EXPECT_TRUE(pumpUntil([&] { return addedData.added.size() > before; }));
        auto source = ReferenceCountedObjectPtr<OVTrackSource>(
            dynamic_cast<OVTrackSource*>(addedData.added.back()->getData().get()));
        auto list = listOf(source);
        // The node is reported separately from its list's content, so the list is awaited until it
        // holds as many entries as were passed in.
        EXPECT_TRUE(pumpUntil([&] { return list->getCount() == static_cast<int32_t>(refs.size()); }));
        return list;
    }

    void recordSongs(const std::string& prefix, int count)
    {
        // A prefix of "A" and a count of 3 record the titles A0, A1 and A2 under "Artist A".
        for (int i = 0; i < count; ++i)
            record(station, stationList, "Artist " + prefix, prefix + std::to_string(i), 0.3);
    }

    // The titles of the table's rows, top to bottom.
    std::vector<std::string> rowTitles()
    {
        std::vector<std::string> titles;
        auto view = table->getTrackView();
        for (int i = 0; i < table->getNumRows(); ++i)
            titles.push_back(view->getEntry(i)->getITrack()->getTitle());
        return titles;
    }

    // The titles of the list's references in their stored order.
    std::vector<std::string> storedTitles(const ReferenceCountedObjectPtr<TrackList>& list)
    {
        std::vector<std::string> titles;
        for (const auto& ref : refsOf(list))
            titles.push_back(ref->getITrack()->getTitle());
        return titles;
    }

    static std::vector<std::string> names(std::initializer_list<const char*> values)
    {
        return std::vector<std::string>(values.begin(), values.end());
    }

    // Takes the row first, while getCellComponent takes the column first. Cell components may be
    // made late, so it waits up to ten seconds and returns null if no TrackListCell turned up;
    // callers have to check.
    TrackListCell* cell(int row, int columnId)
    {
        TrackListCell* found = nullptr;
        pumpUntil(
            [&]
            {
                found = dynamic_cast<TrackListCell*>(table->getCellComponent(columnId, row));
                return found != nullptr;
            },
            std::chrono::seconds(10));
        return found;
    }

    // The cast is dereferenced unchecked, so the reference must carry a TrackMedia.
    static TrackMedia& mediaOf(const ReferenceCountedObjectPtr<ITrackRef>& ref)
    {
        return *dynamic_cast<TrackMedia*>(ref->getITrackMedia().get());
    }

    // With a header of 30 and rows of 20, row 2 gives 30 + 40 + 10 = 80. Scrolling is not counted,
    // so the result fits a table that stands at its top.
    static int rowCentre(TrackListBox& table, int row)
    {
        return table.getHeaderHeight() + row * table.getRowHeight() + table.getRowHeight() / 2;
    }

    static juce::var payload(const Refs& refs)
    {
        auto* data = new juce::DragAndDropData();
        data->add(refs);
        return juce::var(data);
    }

    void drop(const Refs& refs, int y)
    {
        // Calls the drop target directly, with no mouse involved, entering before dropping as a
        // real drag does. Only y varies, so a value from rowCentre picks the row.
        const juce::DragAndDropTarget::SourceDetails details(payload(refs), &host, { 60, y });
        table->itemDragEnter(details);
        table->itemDropped(details);
    }

    static juce::MouseEvent eventOn(juce::Component& component, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        // Position and time are the same for the press and the event itself, so it reads as a
        // click and not as a drag. Passing 2 for clicks makes it a double click.
        const juce::Point<float> at(10.0f, 10.0f);
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                &component, &component, now, at, now, clicks, false);
    }

    EditorScreens editors;
    ReferenceCountedObjectPtr<PlaybackCore> playback { new PlaybackCore() };
    ReferenceCountedObjectPtr<FakeAudioMixer> mixer { new FakeAudioMixer() };
    // Members are destroyed in reverse order, so the playback core declared above outlives this
    // view, and the host below outlives the table it shows.
    std::unique_ptr<CoreView> tableCoreView;
    TrackTableHost host;
    std::unique_ptr<TrackListBox> table;
    ReferenceCountedObjectPtr<Radio> station;
    ReferenceCountedObjectPtr<TrackList> stationList;
};

} // namespace oc::test

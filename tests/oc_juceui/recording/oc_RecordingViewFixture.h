/*
 * Builds a recording page on recording doubles so that a test decides what the page sees and can
 * read back what it asked for. The constructor hands the real library to the engine root double
 * and creates a CoreView whose factory returns that root; openPage then puts the page on a desktop
 * host. From there a test posts a snapshot or reports a transport change, drains the GUI queue,
 * and inspects cells or the logged calls. Draining matters: posted news reaches the page through
 * pageView's queue, so post flushes itself, while changes reported on the transport need an
 * explicit flush or pump.
 */
#pragma once

// The recording page among real parts: the real library (rows) of the engine root on a temporary
// "Orvane.db", and a second GUI root whose engine root hands out that library with a transport and a
// stream manager that record what is asked of them and post what the test tells them to.
#include "../nowplaying/oc_PlaybackDoubles.h"
#include "../nowplaying/oc_RecordingsFixture.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/recording/oc_RecordingListCell.h"
#include "oc_juceui/recording/oc_RecordingPanel.h"
#include "support/oc_FakeStreamManager.h"

#include <memory>
#include <string>
#include <vector>

namespace oc::test
{

class RecordingViewTransport : public PostingTransport
{
public:
    // The call is logged as one line of text that tests compare literally: a null source becomes
    // "-", the ref is reduced to present or absent, and booleans become 1 or 0. Starting Alpha
    // from no ref reads "setCurrentTrackSource(Alpha, no ref, -1, 1)".
    void setCurrentTrackSource(SourcePtr source, RefPtr ref, int64_t frame, bool play) override
    {
        calls.add("setCurrentTrackSource(" + std::string(source != nullptr ? source->getName() : "-") + ", " +
                  (ref != nullptr ? "ref" : "no ref") + ", " + std::to_string(frame) + ", " + (play ? "1" : "0") + ")");
    }
    bool getPlaybackOnPlay() override { return playbackOn; }
    // Names are joined in the order received, so the log also shows the order of the sources.
    // Every pointer must be non-null, since getName is called on it directly.
    void stopRecordingTrackSources(std::vector<SourcePtr> sources, bool keep) override
    {
        std::string names;
        for (const auto& source : sources)
            names += (names.empty() ? "" : ", ") + source->getName();
        calls.add("stopRecordingTrackSources([" + names + "], " + (keep ? "1" : "0") + ")");
    }
    // Written directly by tests; changing it posts nothing to listeners.
    bool playbackOn = false;
};

class RecordingViewCore : public FakeOVCore
{
public:
    ITransport* getTransport() override { return transport.get(); }
    ReferenceCountedObjectPtr<ITransport> getTransportPtr() override
    {
        return ReferenceCountedObjectPtr<ITransport>(transport.get());
    }
    IStreamManager* getIStreamManager() override { return streamManager.get(); }
    ReferenceCountedObjectPtr<IStreamManager> getIStreamManagerPtr() override
    {
        return ReferenceCountedObjectPtr<IStreamManager>(streamManager.get());
    }
    ReferenceCountedObjectPtr<ILibrary> getLibrary() override { return library; }

    ReferenceCountedObjectPtr<RecordingViewTransport> transport { new RecordingViewTransport() };
    ReferenceCountedObjectPtr<FakeStreamManager> streamManager { new FakeStreamManager() };
    // Null until the fixture assigns it, and set back to null before the view is destroyed.
    ReferenceCountedObjectPtr<ILibrary> library;
};

// The main panel's place: the theme's background under the page.
class PageHost : public juce::Component
{
public:
    void paint(juce::Graphics& g) override { g.fillAll(OVLookAndFeelBase::of(*this).getBackgroundColor()); }
};

class RecordingViewFixture : public RecordingsFixture
{
protected:
    using SourcePtr = ReferenceCountedObjectPtr<OVTrackSource>;
    using Record = IStreamManager::ActiveTrackSource;

    RecordingViewFixture()
    {
        // Assigned before the CoreView is built, so the root already has its library when the
        // factory hands it out.
        doubles->library = library;
        // The factory ignores the parts offered to it and returns the one shared root, so the page
        // and the test talk to the same transport and stream manager.
        pageView = std::make_unique<CoreView>(
            &commands, [this](OCGuiCallQueue&, ReferenceCountedObjectPtr<BufferPoolHolder>, ReferenceCountedObjectPtr<LogProvider>,
                              ReferenceCountedObjectPtr<VoteProvider>, ReferenceCountedObjectPtr<IAudioMixer>)
            { return ReferenceCountedObjectPtr<IOVCore>(doubles.get()); });
        host.setBounds(60, 60, 900, 320);
        host.setOpaque(true);
        host.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        host.setVisible(true);
    }

    // The page goes first, while its view still exists; the flush then runs what closing left in
    // the queue, and the library is let go before the view.
    ~RecordingViewFixture() override
    {
        closePage();
        pageView->flush();
        doubles->library = nullptr;
        pageView.reset();
    }

    // Both GUI queues are drained while the loop runs.
    bool pump(const std::function<bool()>& holds, std::chrono::seconds timeout = std::chrono::seconds(30))
    {
        return pumpUntil(
            [&]
            {
                // Flushed before every check, so the condition sees the news that has already been
                // queued.
                pageView->flush();
                return holds();
            },
            timeout);
    }

    // Marks the sources for recording in the library, without leaving them recorded by its stream manager.
    void markForRecording(const std::vector<SourcePtr>& sources)
    {
        library->startRecordingTrackSources(sources, false, true, false);
        library->stopRecordingTrackSources(sources, false);
        pumpBriefly();
    }

    // The source is taken from the last entry of addedData, so no other addition may be reported
    // between the call and the read.
    SourcePtr personalRadio(const std::string& name, std::vector<ReferenceCountedObjectPtr<Radio>> stations)
    {
        addPersonalRadio(name, std::move(stations));
        return SourcePtr(dynamic_cast<OVTrackSource*>(addedData.added.back()->getData().get()));
    }

    // Waits for the row count and then for the first cell, because rows can be known before the
    // table has made their components. With 0 expected rows the second wait ends at once.
    RecordingPanel& openPage(size_t expectedRows)
    {
        page = std::make_unique<RecordingPanel>(*pageView, library);
        page->setBounds(0, 0, host.getWidth(), host.getHeight());
        host.addAndMakeVisible(*page);
        EXPECT_TRUE(pump([&] { return page->getRecordingSources().size() == expectedRows; }))
            << page->getRecordingSources().size();
        pump([&] { return cell(0, RecordingListBox::nameColumn) != nullptr || expectedRows == 0; });
        return *page;
    }

    // Does nothing without a page, so the destructor may call it in tests that never opened one.
    // The page is told to close before it leaves its host and is deleted.
    void closePage()
    {
        if (page == nullptr)
            return;
        page->aboutToClose();
        host.removeChildComponent(page.get());
        page.reset();
    }

    SourcePtr rowSource(int row) { return page->getListBox().getTrackSource(row); }

    // Null when the table has no component for that cell or the component is of another type. Note
    // that the table takes the column before the row.
    RecordingListCell* cell(int row, int column)
    {
        return dynamic_cast<RecordingListCell*>(page->getListBox().getCellComponent(column, row));
    }

    // The marker text keeps a missing cell apart from a cell with empty text in a failed
    // comparison.
    juce::String cellText(int row, int column)
    {
        auto* found = cell(row, column);
        return found != nullptr ? found->getText().getButtonText() : juce::String("<no cell>");
    }

    // A snapshot in which each source has the record given, keyed by the page's own row objects.
    void post(const std::vector<Record>& records)
    {
        // The map is keyed by pointer, so a second record for the same source replaces the first,
        // and an empty vector leaves every row unknown to the manager.
        IStreamManager::StreamManagerState state;
        for (const Record& record : records)
            state.activeTrackSources[record.trackSource.get()] = record;
        // The double queues onto the page's GUI queue: draining it delivers the snapshot.
        doubles->streamManager->postState(state);
        pageView->flush();
    }

    // The paused argument fills the field called stopped, independently of state, so a paused
    // recording passes both: record(lower, Paused, false, true, true) is a paused continuous
    // recording in the background.
    static Record record(const SourcePtr& source, IStreamManager::State state, bool split, bool paused,
                         bool background = false, bool live = false, bool tracksOnly = false,
                         const std::string& titles = {})
    {
        Record made;
        made.trackSource = source;
        made.state = state;
        made.splitStream = split;
        made.stopped = paused;
        made.background = background;
        made.live = live;
        made.tracksOnly = tracksOnly;
        made.streamingTitle = titles;
        return made;
    }

    ReferenceCountedObjectPtr<RecordingViewCore> doubles { new RecordingViewCore() };
    std::unique_ptr<CoreView> pageView;
    PageHost host;
    std::unique_ptr<RecordingPanel> page;
};

} // namespace oc::test

/*
 * Gives tests of the all-tracks screen a filled library, an open screen and helpers to read and
 * work it. The constructor makes four recordings; openScreen then prepares the page, wraps the
 * real track view in a WatchedTrackView and hosts the panel, after which titles, stations and the
 * row helpers look at what is shown. Pages, lists and row components arrive later through the
 * message loop, so the helpers pump it until a condition holds. A derived test may show the panel
 * in another way, but must set allTracks before it uses column or table.
 */
#pragma once

// The "Tracks" screen among real parts: the real library on a temporary home holding ffmpeg-made recordings
// of two stations, the all-tracks page and lookup as the library fills them, and a track view made and
// sorted as the shell makes it, watched through a pass-through that writes down every filter and sort asked.
#include "oc_juceui/library/oc_BrowseFixture.h"
#include "oc_juceui/nowplaying/oc_RecordingsFixture.h"

#include "oc_data/general/oc_OVBrowseNodeData.h"
#include "oc_juceui/library/BrowseAllTracks/oc_BrowseAllTracksDetailsPanel.h"
#include "oc_juceui/library/BrowseAllTracks/oc_BrowseAllTracksEntries.h"
#include "oc_juceui/library/BrowseAllTracks/oc_BrowseAllTracksNavigationPanel.h"
#include "oc_juceui/library/BrowseAllTracks/oc_BrowseAllTracksPanel.h"
#include "oc_services/serverlookup/oc_AllTracksLookup.h"

#include <string>
#include <tuple>
#include <vector>

namespace oc::test
{

// A track view that passes everything on to the real one and writes down each filterAndSort.
class WatchedTrackView : public ITrackView
{
public:
    using Request = std::tuple<std::string, bool, int, bool>;

    // Takes a share in the real view, which therefore lives at least as long as this wrapper.
    explicit WatchedTrackView(ReferenceCountedObjectPtr<ITrackView> real) : real(std::move(real)) {}

    void aboutToClose() override
    {
        // Noted before the call is passed on, so the flag is already set while the real view
        // closes.
        closed = true;
        real->aboutToClose();
    }
    // The listener is registered with the real view, so its callbacks come straight from there and
    // are not seen or written down here.
    void setListener(Listener* listener) override { real->setListener(listener); }
    void selectTrackList(ReferenceCountedObjectPtr<ITrackList> list) override { real->selectTrackList(std::move(list)); }
    ReferenceCountedObjectPtr<ITrackList> getTrackList() override { return real->getTrackList(); }
    void insertTracksAfterAskOnDuplicates(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                          ReferenceCountedObjectPtr<ITrackRef> anchor, bool move) override
    {
        real->insertTracksAfterAskOnDuplicates(std::move(refs), std::move(anchor), move);
    }
    void appendTracksAskOnDuplicates(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                     ReferenceCountedObjectPtr<OVTrackSource> source, bool move) override
    {
        real->appendTracksAskOnDuplicates(std::move(refs), std::move(source), move);
    }
    void removeTrackRefsFromPlaylist(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs) override
    {
        real->removeTrackRefsFromPlaylist(std::move(refs));
    }
    void setPin(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs, bool pinned) override
    {
        real->setPin(std::move(refs), pinned);
    }
    int getEntryCount() override { return real->getEntryCount(); }
    Item* getEntry(int index) override { return real->getEntry(index); }
    Item* getEntry(unsigned long index) override { return real->getEntry(index); }
    std::vector<ReferenceCountedObjectPtr<ITrackRef>> getTrackRefs(const std::vector<int>& indexes) override
    {
        return real->getTrackRefs(indexes);
    }
    int getIndexOf(ReferenceCountedObjectPtr<TrackRef> ref) override { return real->getIndexOf(std::move(ref)); }
    int getCurrentEntryIndex() override { return real->getCurrentEntryIndex(); }
    void filterAndSort(std::string filterBy, bool pinnedOnly, int sortColumnId, bool ascending) override
    {
        // Written down before the call is passed on, because the next line moves filterBy away.
        // The order in the tuple is filter text, pinned only, column id, ascending.
        requests.emplace_back(filterBy, pinnedOnly, sortColumnId, ascending);
        real->filterAndSort(std::move(filterBy), pinnedOnly, sortColumnId, ascending);
    }
    std::string getFilterBy() override { return real->getFilterBy(); }
    bool getPinnedOnly() override { return real->getPinnedOnly(); }
    int getSortColumnId() override { return real->getSortColumnId(); }
    bool getSortAscending() override { return real->getSortAscending(); }
    void showEntry(ReferenceCountedObjectPtr<TrackRef> ref) override { real->showEntry(std::move(ref)); }
    void showCurrent() override { real->showCurrent(); }
    void refreshEntries() override { real->refreshEntries(); }
    std::vector<ReferenceCountedObjectPtr<ITrackRef>> getAllTrackRefs() override { return real->getAllTrackRefs(); }

    ReferenceCountedObjectPtr<ITrackView> real;
    // Starts empty even though the view is already sorted: openScreen sorts the real view before
    // wrapping it, so only later requests are found here.
    std::vector<Request> requests;
    bool closed = false;
};

class AllTracksFixture : public RecordingsFixture
{
protected:
    // Each way of sorting the four gives its own order. By title, Afternoon comes first and
    // Night_Drive last; by artist, Night_Drive (Alpha) comes first and Morning 100% (Delta) last.
    struct Recording
    {
        const char* station;
        const char* artist;
        const char* title;
    };

    // Titles, artists and stations ordered differently, with the two characters SQL's LIKE would treat
    // as wildcards in two titles.
    static constexpr Recording recordingsOfTwoStations[] = {
        { "Alpha FM", "Delta", "Morning 100%" },
        { "Alpha FM", "Alpha", "Night_Drive" },
        { "Bravo FM", "Charlie", "Afternoon" },
        { "Bravo FM", "Bravo", "Evening Night" },
    };

    AllTracksFixture()
    {
        // Registered before anything asks for a page, since pages are handed over through this
        // listener; the destructor takes it off again.
        library->addListener(&preparedPages, *coreView);
        auto alpha = homepageStation("Alpha FM", "http://alpha.example/");
        auto bravo = homepageStation("Bravo FM", "http://bravo.example/");
        auto alphaList = listOf(alpha);
        auto bravoList = listOf(bravo);
        for (const Recording& recording : recordingsOfTwoStations)
        {
            // Made into a std::string so that the text is compared and not the pointers. A station
            // with another name would be recorded as Bravo FM.
            const bool onAlpha = std::string(recording.station) == "Alpha FM";
            record(onAlpha ? alpha : bravo, onAlpha ? alphaList : bravoList, recording.artist, recording.title, 1.0);
        }
    }

    ~AllTracksFixture() override
    {
        // The screen goes first, while the library and the core view of the base fixture are still
        // there; the listener is removed before preparedPages is destroyed.
        closeHost();
        library->removeListener(&preparedPages);
    }

    // The all-tracks entry's lookup and page as the library prepares them for the main menu's entry.
    void prepareAllTracksPage()
    {
        // Made anew on each call, so a filter or sort left in an earlier lookup does not carry
        // over.
        params = AllTracksLookup::New("Tracks", "", "", "");
        params->initDefaults();
        menuNode = OVNode::New(OVBrowseNodeData::New(NodeKind::browseAllTracks,
                                                     ReferenceCountedObjectPtr<OVNodeData>(params.get()), "Tracks",
                                                     "", "", ""));
        // Counts the pages already received, so the wait below ends only with a new page and not
        // with one from an earlier call.
        const size_t before = preparedPages.pages.size();
        library->getBrowseAllTracks(&preparedPages, NodePtr(menuNode.get()));
        ASSERT_TRUE(pumpUntil([&] { return preparedPages.pages.size() > before; }));
        page = preparedPages.pages.back();
        ASSERT_NE(params->getTrackList(), nullptr);
        // The track list can still be filling when the page arrives, so its four recordings are
        // waited for separately.
        ASSERT_TRUE(pumpUntil([&] { return params->getTrackList()->getCount() == 4; }));
    }

    // The screen as the shell makes it: a list view on the page and a new track view sorted by title.
    BrowseAllTracksPanel& openScreen(int width = 1000, int height = 700)
    {
        prepareAllTracksPage();
        auto real = library->createITrackView(*coreView, core().getIMixerPtr());
        // Sorted through the real view and not the wrapper, which keeps this first request out of
        // watched->requests.
        real->filterAndSort("", false, TrackRefColumn::title, true);
        watched = new WatchedTrackView(real);
        // The panel's pointer is built from the raw one and shares the count kept in the object,
        // so panel and fixture own the wrapper together.
        auto made = ShellScreens::get().createBrowseAllTracksPanel(*coreView, library,
                                                                   library->createIListView(*coreView, page, false),
                                                                   ReferenceCountedObjectPtr<ITrackView>(watched.get()),
                                                                   params);
        // Taken while made still owns the panel. Moving made into screen below changes the owner
        // but not the address, so this pointer and the host's reference stay valid.
        allTracks = dynamic_cast<BrowseAllTracksPanel*>(made.get());
        EXPECT_NE(allTracks, nullptr);
        host = std::make_unique<BrowseHostWindow>(width, height);
        host->show(*made);
        screen = std::move(made);
        // Rows alone are not enough: requests may still be open when the table is filled, and they
        // could change the screen under a test that has begun.
        EXPECT_TRUE(pumpUntil([&] { return table().getNumRows() == 4 && allTracks->getOpenRequests() == 0; }));
        EXPECT_NE(column().getRootItem(), nullptr);
        return *allTracks;
    }

    // The screen is told first and the queue flushed, then the host goes before the screen it
    // shows. Does nothing harmful when no screen was opened or when called twice, as both pointers
    // are then null.
    void closeHost()
    {
        if (screen != nullptr)
            screen->aboutToClose();
        coreView->flush();
        host.reset();
        screen.reset();
        allTracks = nullptr;
        coreView->flush();
    }

    // Needs allTracks to be set, by openScreen or by a derived test; neither this nor table checks
    // it for null.
    BrowseAllTracksNavigationPanel& column() { return allTracks->getNavigationColumn(); }
    TrackListBox& table() { return allTracks->getDetailsPanel().getTable(); }

    // The titles of the table's rows, top to bottom.
    std::vector<std::string> titles()
    {
        // Stays empty when the table has no view yet, so a poll can call this at any time. The
        // local pointer keeps the view alive during the loop.
        std::vector<std::string> shown;
        auto view = table().getTrackView();
        for (int i = 0; view != nullptr && i < view->getEntryCount(); ++i)
            shown.push_back(view->getEntry(i)->getITrackRef()->getColumnString(TrackRefColumn::title));
        return shown;
    }

    // Walks the rows in the same order as titles, so equal indexes in both results mean the same
    // row while the table does not change.
    std::vector<std::string> stations()
    {
        std::vector<std::string> shown;
        auto view = table().getTrackView();
        for (int i = 0; view != nullptr && i < view->getEntryCount(); ++i)
            shown.push_back(view->getEntry(i)->getITrackRef()->getColumnString(TrackRefColumn::station));
        return shown;
    }

    // Waits until the table shows these titles in this order.
    bool showsTitles(const std::vector<std::string>& expected)
    {
        // Reads the table afresh on each poll and compares the whole list, so a missing, extra or
        // misplaced row keeps it waiting; gives false after 20 seconds.
        return pumpUntil([&] { return titles() == expected; }, std::chrono::seconds(20));
    }

    // Finds the first entry whose name equals the translated key, then uses its index in the list
    // view as the index in the tree. Returns null when no entry matches or when the row's
    // component is not a Row.
    template <typename Row = BrowseAllTracksSortByEntry> Row* rowNamed(const std::string& key)
    {
        auto view = column().getListView();
        for (size_t i = 0; view != nullptr && i < view->getEntryCount(); ++i)
            if (view->getEntry(i)->getName() == Resources::Translate(key))
                return treeRow<Row>(column(), static_cast<int>(i));
        return nullptr;
    }

    // The row type has to be named: with the default one the cast in treeRow would not match, and
    // the wait would run out with null.
    BrowseAllTracksSearchEntry* searchRow() { return rowNamed<BrowseAllTracksSearchEntry>("Search"); }

    // The row component of a tree's entry, once made and laid out.
    template <typename Row> Row* treeRow(juce::TreeView& tree, int index)
    {
        Row* found = nullptr;
        // The item is looked up again on each poll, because the tree may be rebuilt while waiting.
        // A negative index gives no item, so the wait runs out and null is returned.
        pumpUntil(
            [&]
            {
                juce::TreeViewItem* root = tree.getRootItem();
                juce::TreeViewItem* item = root != nullptr && index >= 0 ? root->getSubItem(index) : nullptr;
                // JUCE makes row components only for items in or near the visible part of the
                // tree, so a row further down has to be scrolled to first.
                if (item != nullptr)
                    tree.scrollToKeepItemVisible(item);
                juce::Component* wrapper = item != nullptr ? tree.getItemComponent(item) : nullptr;
                found = wrapper != nullptr && wrapper->getNumChildComponents() > 0
                            ? dynamic_cast<Row*>(wrapper->getChildComponent(0))
                            : nullptr;
                // A width of zero means that the row exists but has not been laid out yet.
                return found != nullptr && found->getWidth() > 0;
            },
            std::chrono::seconds(20));
        return found;
    }

    // The text is set without a change message, so the Return key is what starts the search. The
    // key goes straight to the field, which therefore needs no keyboard focus.
    void pressReturn(BrowseSearchEntry& search, const juce::String& text)
    {
        search.getTextField().setText(text, false);
        search.getTextField().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        pumpBriefly();
    }

    PreparedPages preparedPages;
    ReferenceCountedObjectPtr<AllTracksLookup> params;
    ReferenceCountedObjectPtr<OVNode> menuNode;
    NodePtr page;
    // Kept after closeHost, so a test can still read requests and closed once the screen is gone.
    ReferenceCountedObjectPtr<WatchedTrackView> watched;
    std::unique_ptr<BrowseHostWindow> host;
    std::unique_ptr<ListeningComponent> screen;
    // Not owning: it points into screen, or into a panel held elsewhere when a derived test sets
    // it.
    BrowseAllTracksPanel* allTracks = nullptr;
    ModalAnswerer answerer;
};

} // namespace oc::test

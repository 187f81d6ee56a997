/*
 * Checks what a track source's record, more, play and favorite actions do, by comparing menu
 * contents and by watching the effects on transport, library, log and dialogs. A test builds a
 * source with the fixture, makes a handler for it or opens its page, then performs an item or
 * clicks a button. Where a dialog or menu will open, a ModalReply is set up first to supply the
 * answer. Many effects arrive later through the message loop, so positive checks wait with
 * pumpUntil or waitForRecording, while negative checks pump briefly before asserting that nothing
 * happened.
 */
#include "oc_TrackSourceFixture.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/library/oc_FeedSelectionPanel.h"
#include "oc_juceui/library/oc_PersonalRadioFeedListBox.h"
#include "oc_juceui/library/oc_PersonalRadioSelectionPanel.h"

namespace oc::test
{
namespace
{

using Handler = TrackSourceActionHandler;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class TrackSourceActionHandlerTest : public TrackSourceFixture
{
};

TEST_F(TrackSourceActionHandlerTest, StationRecordMenuFollowsTheRealRecording)
{
    auto station = streamingStation("Loopback One");
    SourcePtr source(station.get());
    Handler handler(*coreView, source);

    // Nothing records: everything but "Stop recording".
    EXPECT_EQ(itemsOf(handler.createRecordMenu()),
              (std::vector<std::pair<int, bool>> { { 1, true }, { 2, true }, { 3, true }, { 4, true }, { 5, false } }));

    // The three flags passed to waitForRecording are recording, split and background, in that
    // order. Record and split in the foreground therefore waits for true, true, false, and a
    // stopped source for three times false. The menu is built from the live state, so it may only
    // be compared once this wait has succeeded.
    handler.performRecordItem(Handler::recordAndSplit);
    ASSERT_TRUE(waitForRecording(source, true, true, false));
    // Split in the foreground: only "Record and split" is off.
    EXPECT_EQ(itemsOf(handler.createRecordMenu()),
              (std::vector<std::pair<int, bool>> { { 1, false }, { 2, true }, { 3, true }, { 4, true }, { 5, true } }));

    handler.performRecordItem(Handler::stopRecording);
    EXPECT_TRUE(waitForRecording(source, false, false, false));
}

TEST_F(TrackSourceActionHandlerTest, ContinuousBackgroundRecordingDisablesTheContinuousItems)
{
    auto station = streamingStation("Loopback Two");
    SourcePtr source(station.get());
    Handler handler(*coreView, source);
    handler.performRecordItem(Handler::recordContinuouslyInBackground);
    ASSERT_TRUE(waitForRecording(source, true, false, true));
    // Items 2 and 4 are both off although only the background variant was started. This differs
    // from splitting in the foreground, where the background split item stays enabled and just
    // item 1 is off.
    EXPECT_EQ(itemsOf(handler.createRecordMenu()),
              (std::vector<std::pair<int, bool>> { { 1, true }, { 2, false }, { 3, true }, { 4, false }, { 5, true } }));
    handler.performRecordItem(Handler::stopRecording);
    EXPECT_TRUE(waitForRecording(source, false, false, false));
}

TEST_F(TrackSourceActionHandlerTest, PersonalRadioIsNeverRecordedContinuouslyAndAPlaylistHasNoRecordMenu)
{
    auto personalRadio = storedPersonalRadio("Evening Mix");
    auto playlist = storedPlaylist("Keepers");
    ASSERT_NE(personalRadio, nullptr);
    ASSERT_NE(playlist, nullptr);

    // For a personal radio, items 2 and 4 are absent rather than greyed out, so the list has three
    // entries instead of five. Item 5 is still present but disabled, because nothing is recording.
    EXPECT_EQ(itemsOf(Handler(*coreView, personalRadio).createRecordMenu()),
              (std::vector<std::pair<int, bool>> { { 1, true }, { 3, true }, { 5, false } }));
    EXPECT_EQ(Handler(*coreView, playlist).createRecordMenu().getNumItems(), 0);

    // A click shows nothing that would have to be answered.
    ModalReply reply(0);
    // The pump gives a menu opened asynchronously time to appear. Without it the count would be
    // zero even if a menu were on its way.
    Handler(*coreView, playlist).handleRecord(nullptr);
    pumpBriefly();
    EXPECT_EQ(reply.seen, 0);
}

TEST_F(TrackSourceActionHandlerTest, MoreMenuItemsByKind)
{
    auto station = streamingStation("Loopback Three");
    // The order of the ids matters as well, since the vectors are compared element by element. Ids
    // 4 and 7 occur for all three kinds, 1 and 5 just for the station, 2 and 3 just for the
    // personal radio.
    const struct
    {
        SourcePtr source;
        std::vector<int> ids;
    } cases[] = {
        { SourcePtr(station.get()), { 1, 4, 5, 7 } },
        { storedPersonalRadio("Mix"), { 2, 3, 4, 6, 7 } },
        { storedPlaylist("List"), { 4, 6, 7 } },
    };
    for (const auto& c : cases)
    {
        ASSERT_NE(c.source, nullptr);
        EXPECT_EQ(idsOf(Handler(*coreView, c.source).createMoreMenu()), c.ids) << c.source->getName();
    }
    // A handler without a source is a valid state: its menu is empty and handleMore reports false
    // instead of failing.
    Handler none(*coreView, nullptr);
    EXPECT_EQ(none.createMoreMenu().getNumItems(), 0);
    EXPECT_FALSE(none.handleMore(*theme, nullptr, nullptr));
}

TEST_F(TrackSourceActionHandlerTest, RecordClickRunsTheChosenItemOfTheMenuAtTheButton)
{
    auto station = streamingStation("Loopback Four");
    SourcePtr source(station.get());
    auto& page = openPage(source);
    // The reply has to exist before the click, because it answers the menu that the click opens.
    // It picks the background split item, hence the three true flags awaited below.
    ModalReply reply(Handler::recordAndSplitInBackground);
    button(page, "Record Button").triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return reply.seen == 1; }));
    EXPECT_TRUE(waitForRecording(source, true, true, true));
    transport().stopRecordingTrackSources({ source }, false);
    EXPECT_TRUE(waitForRecording(source, false, false, false));
}

TEST_F(TrackSourceActionHandlerTest, RenameKeepsTheNameOnBlanksAndStoresANewOne)
{
    auto playlist = storedPlaylist("Morning");
    auto& page = openPage(playlist);
    auto& more = button(page, "More Button");
    Handler handler(*coreView, playlist);

    // The editor starts with the source's name as it is then.
    const auto typeInto = [&](const juce::String& text)
    {
        // The inner lambda copies text and playlist, since the text parameter is gone by the time
        // the alert opens. It returns nothing, which the ASSERT macros require of the function
        // they stand in. The name is read when the alert shows, so the third round expects
        // "Evening" and not "Morning".
        return [text, playlist](juce::Component& modal)
        {
            auto* window = dynamic_cast<juce::AlertWindow*>(&modal);
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->getName(), "Rename");
            auto* editor = window->getTextEditor("Name");
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->getText(), juce::String(playlist->getName()));
            // The field keeps its 30 pixels: the buttons added after it lay the alert out again.
            EXPECT_EQ(editor->getHeight(), 30);
            editor->setText(text);
        };
    };
    const int changesBefore = addedData.changes;
    {
        // Each reply lives in its own block, so it is gone before the next one is created.
        // Confirming three blanks leaves the name as it was, yet the call still returns true: the
        // result does not tell whether a rename took place.
        ModalReply reply(1, typeInto("   "));
        EXPECT_TRUE(handler.performMoreItem(Handler::renameSource, *theme, &more, nullptr));
        // No pumping is needed here: the rename dialog has been answered by the time
        // performMoreItem returns.
        EXPECT_EQ(reply.seen, 1);
    }
    EXPECT_EQ(playlist->getName(), "Morning");
    pumpBriefly();
    EXPECT_EQ(addedData.changes, changesBefore);
    {
        ModalReply reply(1, typeInto("Evening"));
        EXPECT_TRUE(handler.performMoreItem(Handler::renameSource, *theme, &more, nullptr));
    }
    EXPECT_EQ(playlist->getName(), "Evening");
    EXPECT_TRUE(playlist->getUserStarted());
    // Compares with "greater than" because the test relies on a notification arriving, not on how
    // many there are.
    EXPECT_TRUE(pumpUntil([&] { return addedData.changes > changesBefore; }));
    {
        // Answer 0 cancels, so the typed "Night" is dropped and "Evening" from the previous round
        // stays.
        ModalReply reply(0, typeInto("Night"));
        EXPECT_TRUE(handler.performMoreItem(Handler::renameSource, *theme, &more, nullptr));
    }
    EXPECT_EQ(playlist->getName(), "Evening");
}

TEST_F(TrackSourceActionHandlerTest, DeleteAsksTheLibraryOnlyAfterYes)
{
    auto playlist = storedPlaylist("Gone Soon");
    auto& page = openPage(playlist);
    auto& more = button(page, "More Button");
    Handler handler(*coreView, playlist);
    juce::String title;
    {
        ModalReply reply(0, [&](juce::Component& modal) { title = modal.getName(); });
        // Deleting returns false for both answers, so the outcome has to be read from the removal
        // requests and not from this result.
        EXPECT_FALSE(handler.performMoreItem(Handler::deleteSource, *theme, &more, nullptr));
    }
    EXPECT_EQ(title, "Delete Gone Soon");
    pumpBriefly();
    EXPECT_TRUE(removeRequests.removed.empty());
    {
        ModalReply reply(1);
        EXPECT_FALSE(handler.performMoreItem(Handler::deleteSource, *theme, &more, nullptr));
    }
    // Compares the whole list, so an earlier request left over from the refused attempt would keep
    // this from matching.
    EXPECT_TRUE(pumpUntil([&] { return removeRequests.removed == std::vector<std::string> { "Gone Soon" }; }));
}

TEST_F(TrackSourceActionHandlerTest, DeleteMessageByKind)
{
    // Expected texts go through the same translation lookup at run time, so the cases do not
    // depend on the wording or language. Kinds that have no message of their own yield an empty
    // string.
    const struct
    {
        int32_t kind;
        juce::String message;
    } cases[] = {
        { NodeKind::radioStation, Resources::JuceTranslate("Delete Confirm Internet Radio") },
        { NodeKind::personalRadio, Resources::JuceTranslate("Delete Confirm Personal Radio") },
        { NodeKind::playlist, Resources::JuceTranslate("Delete Confirm Playlist") },
        { TrackSourceKind::allTracks, "" },
        { NodeKind::plain, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Handler::deleteMessageFor(c.kind), c.message) << c.kind;
}

TEST_F(TrackSourceActionHandlerTest, AddStationToPersonalRadioOpensThePickerWhenTheAnswerIsThisPagesOwn)
{
    auto station = streamingStation("Loopback Five");
    SourcePtr source(station.get());
    auto& page = openPage(source);
    // The page hands out its handler as const, but performing an item needs a mutable one. A
    // freshly made handler would not do, because the page reacts only to answers requested by its
    // own.
    auto* handler = const_cast<Handler*>(&page.getActionHandler());
    // Returns false even though a picker follows: the call merely asks for the node, and the
    // call-out opens once the answer reaches the page.
    EXPECT_FALSE(handler->performMoreItem(Handler::addStationToPersonalRadio, *theme, &button(page, "More Button"), nullptr));
    ASSERT_TRUE(pumpUntil([] { return openCallOut() != nullptr; }));
    auto* box = openCallOut();
    ASSERT_EQ(box->getNumChildComponents() > 0, true);
    // The first picker must be closed here, otherwise the null checks below would find it still
    // open.
    closeModals();

    // Another handler's answer of the same kind is not this page's.
    Handler other(*coreView, source);
    // The other handler has the same source and the node has the right kind, so the requester is
    // the one thing that differs from the accepted answer.
    auto node = OVNode::New(OVNodeData::New(NodeKind::addToPersonalRadio, "", "", "", ""));
    page.onLibraryNodePrepared(&other, nullptr, NodePtr(node.get()));
    pumpBriefly();
    EXPECT_EQ(openCallOut(), nullptr);
    // Nor is an answer of another kind.
    auto plain = OVNode::New(OVNodeData::New(NodeKind::plain, "", "", "", ""));
    page.onLibraryNodePrepared(handler, nullptr, NodePtr(plain.get()));
    pumpBriefly();
    EXPECT_EQ(openCallOut(), nullptr);
}

TEST_F(TrackSourceActionHandlerTest, PickersOpenInCallOutsOfTheirSizes)
{
    auto personalRadio = storedPersonalRadio("Picker Mix");
    auto station = streamingStation("Picker Radio");
    auto& page = openPage(personalRadio);
    auto& more = button(page, "More Button");
    Handler forPersonalRadio(*coreView, personalRadio);
    Handler forStation(*coreView, SourcePtr(station.get()));
    // The lambdas capture the handlers, the button and the library by reference, so those must
    // outlive the loop.
    const struct
    {
        std::function<void()> open;
        std::function<bool(juce::Component*)> isPicker;
        int width, height;
    } cases[] = {
        { [&] { forPersonalRadio.showAddFeedsDialog(&more); },
          [](juce::Component* c) { return dynamic_cast<FeedSelectionPanel*>(c) != nullptr; }, 400, 400 },
        { [&] { forPersonalRadio.showFeedsDialog(&more); },
          [](juce::Component* c) { return dynamic_cast<PersonalRadioFeedListBox*>(c) != nullptr; }, 400, 400 },
        { [&] { forStation.showAddToPersonalRadioDialog(&more, NodePtr(library->getPersonalRadioSelectionNode().get())); },
          [](juce::Component* c) { return dynamic_cast<PersonalRadioSelectionPanel*>(c) != nullptr; }, 320, 320 },
    };
    for (const auto& c : cases)
    {
        c.open();
        ASSERT_TRUE(pumpUntil([] { return openCallOut() != nullptr; }));
        // Type and size are checked on the call-out's first child, the picker itself, rather than
        // on the box around it.
        auto* content = openCallOut()->getChildComponent(0);
        ASSERT_NE(content, nullptr);
        EXPECT_TRUE(c.isPicker(content));
        EXPECT_EQ(content->getWidth(), c.width);
        EXPECT_EQ(content->getHeight(), c.height);
        // Closing after each case keeps the next wait from being satisfied by the previous
        // call-out.
        closeModals();
    }
    Handler none(*coreView, nullptr);
    none.showAddFeedsDialog(&more);
    pumpBriefly();
    EXPECT_EQ(openCallOut(), nullptr);
}

TEST_F(TrackSourceActionHandlerTest, ExportWithoutTrackViewDoesNothingAndStationEditGoesToTheEditor)
{
    auto station = streamingStation("Loopback Six");
    SourcePtr source(station.get());
    Handler handler(*coreView, source);
    EXPECT_FALSE(handler.performMoreItem(Handler::exportAllTracks, *theme, nullptr, nullptr));
    // The result is false here as well, so the log entry is what shows that the request reached
    // the editor.
    EXPECT_FALSE(handler.performMoreItem(Handler::editRadioStation, *theme, nullptr, nullptr));
    EXPECT_TRUE(logHas(log, "edit station Loopback Six"));
}

TEST_F(TrackSourceActionHandlerTest, APageDeletedDuringItsMenuIsNotTouchedAfterwards)
{
    auto playlist = storedPlaylist("Short Lived");
    auto& page = openPage(playlist);
    // The page is closed while its menu is still open, and only then is the delete item delivered
    // as the answer. From that moment the page reference dangles, so nothing below may use it; the
    // local playlist pointer keeps the source itself alive.
    ModalReply reply(Handler::deleteSource, [&](juce::Component&) { closePage(); });
    button(page, "More Button").triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return reply.seen == 1; }));
    pumpBriefly();
    // The confirmation never opened and nothing was asked.
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE(removeRequests.removed.empty());
}

TEST_F(TrackSourceActionHandlerTest, PlayStartsAndStopsTheSource)
{
    auto station = streamingStation("Loopback Seven");
    SourcePtr source(station.get());
    Handler handler(*coreView, source);
    handler.handlePlay(nullptr);
    // The null test comes first because there may be no current source yet. Sources are compared
    // by value, not by pointer.
    ASSERT_TRUE(pumpUntil([&] { auto c = transport().getCurrentTrackSource(); return c != nullptr && *c == *source && !transport().getIsStopped(); }));
    handler.handlePlay(nullptr);
    EXPECT_TRUE(pumpUntil([&] { return transport().getIsStopped(); }));
    // Current but stopped: Play starts it again.
    handler.handlePlay(nullptr);
    EXPECT_TRUE(pumpUntil([&] { return !transport().getIsStopped(); }));
    // Leaves the shared transport idle, so the stream does not play or record on past the test.
    transport().stop();
    transport().stopRecordingAllTrackSources();
}

TEST_F(TrackSourceActionHandlerTest, FavoriteTogglesThroughTheLibrary)
{
    auto playlist = storedPlaylist("Liked");
    const bool before = playlist->getFavorite();
    const int changes = addedData.changes;
    // The temporary handler is destroyed at the end of this statement, before the loop is pumped,
    // so the change has to complete without it.
    Handler(*coreView, playlist).handleFavorite(nullptr);
    EXPECT_TRUE(pumpUntil([&] { return addedData.changes > changes; }));
    // Compared with the value read beforehand, so the test holds whichever state a new playlist
    // starts in. It is read after the change notification, since the toggle may not be visible
    // right after the call.
    EXPECT_NE(playlist->getFavorite(), before);
}

} // namespace
} // namespace oc::test

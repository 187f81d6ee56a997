/*
 * Drives the favourites screen's row and cell for a personal radio through their buttons and
 * menus, and checks the outcome in the library, the transport and the components. A test stores
 * its favourites first, because openFavorites() waits for an exact number of entries, and then
 * looks the row or cell up by name. Menus and alerts are answered by helpers that must exist
 * before buttonClicked() opens anything. Rows and cells can be remade when entries change, so they
 * are fetched again rather than kept across such steps.
 */
#include "oc_juceui/library/oc_BrowseRowsFixture.h"

#include "oc_juceui/library/BrowseStationLists/oc_BrowseStationListsDetailsEntry.h"
#include "oc_juceui/library/BrowseStationLists/oc_BrowseStationListsDetailsGridItem.h"

namespace oc::test
{
namespace
{

using PersonalRadioRow = BrowseStationListsDetailsEntry;
using PersonalRadioCell = BrowseStationListsDetailsGridItem;

class BrowsePersonalRadioRowTest : public BrowseRowsFixture
{
};

TEST_F(BrowsePersonalRadioRowTest, RowLayoutSplitIconFromTheStartAndMenus)
{
    favoritePersonalRadio("Evening Mix");
    for (const bool logos : { true, false })
    {
        // Set before the screen opens, so that the row is built with the layout under test.
        Options::DontShowLogoInListViews(!logos);
        openFavorites(true, 1);
        auto* row = rowOf<PersonalRadioRow>("Evening Mix");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->getHeight(), logos ? 245 : 126);
        EXPECT_EQ(row->name.getX(), logos ? 276 : 20);
        // Without a logo the button follows the text: 12 pixels below the combined height of name
        // and description.
        EXPECT_EQ(row->play.getY(), logos ? 155 : row->name.getHeight() + row->description.getHeight() + 12);
        EXPECT_EQ(childNames(*row), (std::vector<juce::String> { "Name", "Play Button", "Record Button", "Favorite Button",
                                                                  "More Button" }));
        // Drawn on the first update, in the idle colours.
        EXPECT_FALSE(row->isRecordNeverDrawn());
        EXPECT_EQ(row->record.label.findColour(juce::Label::textColourId), theme->getSecondaryButtonTextColour());
        EXPECT_EQ(row->record.label.getText(), "Record");
        // The next round opens a new window and screen, so the old screen has to be told to close
        // and be destroyed first.
        closeHost();
    }
    EXPECT_EQ(textsOf(PersonalRadioRow::createMoreMenu()),
              (std::vector<std::string> { "Add radio stations to station list", "Rename", "Delete" }));
}

TEST_F(BrowsePersonalRadioRowTest, RecordMenuRecordsSplitInTheBackgroundAndStops)
{
    auto station = addStreamingFavorite("Member FM", "/member");
    // The helper has already made the station a favourite, so this second toggle takes it out
    // again. Only "Members" is then left, which matches the single entry openFavorites() waits
    // for.
    library->toggleFavorite(SourcePtr(station.get()));
    addPersonalRadio("Members", { station });
    auto personalRadio = favoriteOfLastAdded();
    openFavorites(true, 1);
    auto* row = rowOf<PersonalRadioRow>("Members");
    ASSERT_NE(row, nullptr);
    // Each pair is an item id and whether it is enabled. While idle the two record items can be
    // chosen and stop cannot; once recording runs, the same check further down expects the
    // reverse.
    EXPECT_EQ(itemsOf(BrowseSourceActions::createRecordMenu(&transport(), personalRadio)),
              (std::vector<std::pair<int, bool>> { { 1, true }, { 2, true }, { 3, false } }));
    EXPECT_EQ(textsOf(BrowseSourceActions::createRecordMenu(&transport(), personalRadio)),
              (std::vector<std::string> { "Record & split", "Record & split in the background", "Stop recording" }));
    {
        // The reply lives only for this block, so it is gone before the waits below begin.
        ModalReply reply(BrowseSourceActions::personalRadioRecordAndSplitInBackground);
        row->buttonClicked(&row->record);
    }
    ASSERT_TRUE(waitForRecording(personalRadio, true, true, true));
    // Recording in the background must not make the personal radio the current source of the
    // player.
    EXPECT_EQ(transport().getCurrentTrackSource(), nullptr);
    EXPECT_EQ(itemsOf(BrowseSourceActions::createRecordMenu(&transport(), personalRadio)),
              (std::vector<std::pair<int, bool>> { { 1, false }, { 2, false }, { 3, true } }));
    // The row is looked up on every pass, since the change of state may replace it, and the null
    // check guards the moment when there is none.
    ASSERT_TRUE(pumpUntil([&] { row = rowOf<PersonalRadioRow>("Members"); return row != nullptr && row->getShownRecording(); }));
    EXPECT_EQ(row->record.label.findColour(juce::Label::textColourId), theme->getRecordingNormalFillColour());
    {
        ModalReply reply(BrowseSourceActions::personalRadioStopRecording);
        row->buttonClicked(&row->record);
    }
    EXPECT_TRUE(waitForRecording(personalRadio, false, false, false));
    EXPECT_TRUE(barIdle());
}

TEST_F(BrowsePersonalRadioRowTest, RenameTrimsKeepsInnerBlanksAndIgnoresABlankName)
{
    auto personalRadio = favoritePersonalRadio("Old Name");
    openFavorites(true, 1);
    // The order matters: the blank name is refused, so the radio is still "Old Name" when the
    // second case starts. That case loses its outer blanks but keeps the two between the words,
    // giving "Night  Mix".
    const struct
    {
        const char* typed;
        const char* stored;
    } cases[] = { { "   ", "Old Name" }, { "  Night  Mix  ", "Night  Mix" } };
    for (const auto& c : cases)
    {
        auto* row = rowOf<PersonalRadioRow>(personalRadio->getName());
        ASSERT_NE(row, nullptr);
        // The first step picks Rename from the More menu. The second only types and presses
        // Return; its -1 leaves closing the alert to the alert itself.
        ModalSteps steps({ { PersonalRadioRow::renamePersonalRadio, {} }, { -1, typeAndReturn(c.typed) } });
        row->buttonClicked(&row->more);
        EXPECT_EQ(steps.done(), 2u);
        EXPECT_EQ(personalRadio->getName(), c.stored) << "Return confirms";
    }
    // The list catches up with the new name later than the radio does, hence the wait; as the only
    // favourite it has index 0.
    EXPECT_TRUE(pumpUntil([&] { return entryIndex("Night  Mix") == 0; }));
}

TEST_F(BrowsePersonalRadioRowTest, ARenameBoxOutlivedByItsRowChangesNothing)
{
    auto personalRadio = favoritePersonalRadio("Kept Name");
    openFavorites(true, 1);
    auto* row = rowOf<PersonalRadioRow>("Kept Name");
    ASSERT_NE(row, nullptr);
    ModalSteps steps({ { PersonalRadioRow::renamePersonalRadio, {} },
                       { -1, [&](juce::Component& modal)
                         {
                             // Refreshing while the alert is open takes away the row that opened
                             // it, before the new name is confirmed. The order is the point of the
                             // test: the confirmation then arrives with no row left to act for.
                             listPanel()->refreshEntries();
                             typeAndReturn("Changed")(modal);
                         } } });
    row->buttonClicked(&row->more);
    EXPECT_EQ(steps.done(), 2u);
    // Gives a late callback the chance to run, so that an unwanted rename would show in the check
    // below.
    pumpBriefly();
    EXPECT_EQ(personalRadio->getName(), "Kept Name");
    EXPECT_TRUE(barIdle());
}

class BrowsePersonalRadioCellTest : public BrowseRowsFixture
{
};

TEST_F(BrowsePersonalRadioCellTest, OverlayAndMoreMenuWithTheStationPickers)
{
    favoritePersonalRadio("Cell Mix");
    openFavorites(false, 1);
    auto* cell = cellOf<PersonalRadioCell>("Cell Mix");
    ASSERT_NE(cell, nullptr);
    // Called before the overlay's children are read, so that the buttons are in place.
    cell->prepareOverlayMenu();
    std::vector<juce::String> overlay;
    for (auto* child : cell->getOverlay().getChildren())
        overlay.push_back(child->getName());
    EXPECT_EQ(overlay, (std::vector<juce::String> { "Play Button", "Record Button", "Favorite Button", "More Button" }));
    EXPECT_EQ(textsOf(PersonalRadioCell::createMoreMenu()),
              (std::vector<std::string> { "Add radio stations to station list", "Show / remove stations", "Rename", "Delete" }));

    // Pairs each menu item with the width its picker should have; both pickers are 400 high.
    const struct
    {
        int item;
        int width;
    } pickers[] = { { PersonalRadioCell::addStations, 320 }, { PersonalRadioCell::showRemoveStations, 400 } };
    for (const auto& picker : pickers)
    {
        cell = cellOf<PersonalRadioCell>("Cell Mix");
        cell->prepareOverlayMenu();
        {
            ModalReply reply(picker.item);
            cell->buttonClicked(&cell->getMoreButton());
        }
        EXPECT_FALSE(cell->isMenuShowing());
        juce::CallOutBox* box = nullptr;
        ASSERT_TRUE(pumpUntil(
            [&]
            {
                // The call-out box is a desktop window of its own and not a child of the cell, so
                // it is searched for among the desktop's components.
                for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                    if ((box = dynamic_cast<juce::CallOutBox*>(juce::Desktop::getInstance().getComponent(i))) != nullptr)
                        return true;
                return false;
            }));
        ASSERT_GT(box->getNumChildComponents(), 0);
        EXPECT_EQ(box->getChildComponent(0)->getWidth(), picker.width);
        EXPECT_EQ(box->getChildComponent(0)->getHeight(), 400);
        // Becomes null when the box is deleted. Waiting for that keeps the next round from finding
        // this box instead of its own.
        const juce::Component::SafePointer<juce::Component> shownBox(box);
        box->dismiss();
        EXPECT_TRUE(pumpUntil([&] { return shownBox == nullptr; }));
    }
}

} // namespace
} // namespace oc::test

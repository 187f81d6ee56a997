#include "oc_juceui/library/oc_BrowseRowsFixture.h"

#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsDetailsEntry.h"
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsDetailsGridItem.h"

namespace oc::test
{
namespace
{

using StationRow = BrowseRadioStationsDetailsEntry;
using StationCell = BrowseRadioStationsDetailsGridItem;

class BrowseStationRowTest : public BrowseRowsFixture
{
protected:
    StationRow* openRow(const std::string& name, size_t entries = 1)
    {
        openFavorites(true, entries);
        return rowOf<StationRow>(name);
    }
};

TEST_F(BrowseStationRowTest, LayoutFollowsTheLogoSetting)
{
    addFavoriteStation("Layout FM");
    const struct
    {
        bool logos;
        int height;
        int nameX;
        int lineY;
    } cases[] = { { true, 244, 276, 204 }, { false, 126, 20, 106 } };
    for (const auto& c : cases)
    {
        Options::DontShowLogoInListViews(!c.logos);
        StationRow* row = openRow("Layout FM");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->getHeight(), c.height);
        EXPECT_EQ(row->logo.isVisible(), c.logos);
        if (c.logos)
            EXPECT_EQ(row->logo.getBounds(), juce::Rectangle<int>(20, 0, 240, 135));
        EXPECT_EQ(row->name.getX(), c.nameX);
        const int nh = row->name.getHeight();
        const int dh = row->description1.getHeight();
        EXPECT_EQ(row->description1.getY(), nh + 4);
        EXPECT_EQ(row->play.getY(), c.logos ? 155 : nh + dh + 12);
        // One strip from x 20 without gaps.
        EXPECT_EQ(row->play.getX(), 20);
        EXPECT_EQ(row->record.getX(), row->play.getRight());
        EXPECT_EQ(row->favorite.getX(), row->record.getRight());
        EXPECT_EQ(row->addToPersonalRadio.getX(), row->favorite.getRight());
        EXPECT_EQ(row->more.getX(), row->addToPersonalRadio.getRight());
        EXPECT_EQ(row->record.label.getText(), "Record");
        EXPECT_EQ(row->addToPersonalRadio.label.getText(), "Add to station list");
        // The bottom line, in the separator colour.
        const juce::Image picture = row->createComponentSnapshot(row->getLocalBounds(), true, 1.0f);
        EXPECT_EQ(picture.getPixelAt(100, c.lineY).withAlpha(1.0f), theme->getSeparatorColour().withAlpha(1.0f));
        EXPECT_NE(picture.getPixelAt(100, c.lineY - 2), picture.getPixelAt(100, c.lineY));
        closeHost();
    }
}

TEST_F(BrowseStationRowTest, ALongFirstDescriptionIsShortenedSoTheSecondStillFits)
{
    addFavoriteStation("Narrow FM");
    StationRow* row = openRow("Narrow FM");
    ASSERT_NE(row, nullptr);
    row->description1.setText(juce::String::repeatedString("long text ", 200), juce::dontSendNotification);
    row->description2.setText("short", juce::dontSendNotification);
    row->resized();
    EXPECT_LE(row->description2.getRight(), row->getWidth());
    EXPECT_EQ(row->separator.getX(), row->description1.getRight());
    EXPECT_EQ(row->description2.getX(), row->description1.getRight() + 10);
}

TEST_F(BrowseStationRowTest, PlayStartsTheStationStopsItWhenPlayingAndStartsItAgain)
{
    auto station = addStreamingFavorite("Play FM", "/play");
    SourcePtr source(station.get());
    StationRow* row = openRow("Play FM");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->play.label.getText(), "Play");

    row->buttonClicked(&row->play);
    ASSERT_TRUE(pumpUntil([&] { return isCurrentAndPlaying(source); }));
    ASSERT_TRUE(pumpUntil([&] { row = rowOf<StationRow>("Play FM"); return row != nullptr && row->play.label.getText() == "Stop"; }));
    row->buttonClicked(&row->play);
    ASSERT_TRUE(pumpUntil([&] { return transport().getIsStopped(); }));
    row = rowOf<StationRow>("Play FM");
    row->buttonClicked(&row->play);
    EXPECT_TRUE(pumpUntil([&] { return isCurrentAndPlaying(source); }));
    EXPECT_TRUE(requestsBalanced());
    transport().stop();
    transport().stopRecordingAllTrackSources();
}

TEST_F(BrowseStationRowTest, RecordMenuItemsAndTheirActions)
{
    auto other = addStreamingFavorite("Other FM", "/other");
    auto station = addStreamingFavorite("Record FM", "/record");
    SourcePtr source(station.get());
    SourcePtr otherSource(other.get());
    StationRow* row = openRow("Record FM", 2);
    ASSERT_NE(row, nullptr);
    const auto menu = [&] { return itemsOf(BrowseSourceActions::createRecordMenu(&transport(), source)); };
    EXPECT_EQ(menu(), (std::vector<std::pair<int, bool>> { { 1, true }, { 2, true }, { 3, true }, { 4, true }, { 5, false } }));
    EXPECT_EQ(textsOf(BrowseSourceActions::createRecordMenu(&transport(), source)),
              (std::vector<std::string> { "Record & split", "Record continuously", "Record & split in the background",
                                          "Record continuously in the background", "Stop recording" }));
    const juce::Colour idle = row->record.label.findColour(juce::Label::textColourId);
    EXPECT_EQ(idle, theme->getSecondaryButtonTextColour());
    EXPECT_EQ(row->getShownContinuous(), 1);

    // "Record continuously" on a station that is not current makes it current, continuous.
    {
        ModalReply reply(BrowseSourceActions::stationRecordContinuously);
        row->buttonClicked(&row->record);
        EXPECT_EQ(reply.seen, 1);
    }
    ASSERT_TRUE(waitForRecording(source, true, false, false));
    EXPECT_TRUE(pumpUntil([&] { return isCurrentAndPlaying(source); }));
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            row = rowOf<StationRow>("Record FM");
            return row != nullptr && row->getShownRecording() && row->getShownContinuous() == 1;
        }));
    EXPECT_EQ(row->record.label.findColour(juce::Label::textColourId), theme->getRecordingNormalFillColour());
    EXPECT_EQ(row->record.label.getText(), "Record");
    EXPECT_EQ(menu(), (std::vector<std::pair<int, bool>> { { 1, true }, { 2, false }, { 3, true }, { 4, true }, { 5, true } }));
    transport().stop();
    transport().stopRecordingAllTrackSources();
    ASSERT_TRUE(waitForRecording(source, false, false, false));

    // "Record & split in background" on the other station records it, and the current source stays.
    StationRow* otherRow = rowOf<StationRow>("Other FM");
    ASSERT_NE(otherRow, nullptr);
    {
        ModalReply reply(BrowseSourceActions::stationRecordAndSplitInBackground);
        otherRow->buttonClicked(&otherRow->record);
    }
    ASSERT_TRUE(waitForRecording(otherSource, true, true, true));
    EXPECT_EQ(*transport().getCurrentTrackSource(), *source);
    EXPECT_EQ(itemsOf(BrowseSourceActions::createRecordMenu(&transport(), otherSource)),
              (std::vector<std::pair<int, bool>> { { 1, false }, { 2, true }, { 3, false }, { 4, true }, { 5, true } }));
    ASSERT_TRUE(pumpUntil([&] { otherRow = rowOf<StationRow>("Other FM"); return otherRow != nullptr && otherRow->getShownContinuous() == 0; }));
    EXPECT_TRUE(otherRow->getShownRecording());

    // "Stop recording" stops it; a dismissed menu does nothing.
    {
        ModalReply reply(0);
        otherRow->buttonClicked(&otherRow->record);
    }
    pumpBriefly();
    EXPECT_TRUE(waitForRecording(otherSource, true, true, true));
    otherRow = rowOf<StationRow>("Other FM");
    {
        ModalReply reply(BrowseSourceActions::stationStopRecording);
        otherRow->buttonClicked(&otherRow->record);
    }
    EXPECT_TRUE(waitForRecording(otherSource, false, false, false));
    EXPECT_TRUE(barIdle());
}

TEST_F(BrowseStationRowTest, MoreEditsThroughTheShellAndDeleteAsksFirst)
{
    addFavoriteStation("Keep FM");
    auto station = addFavoriteStation("Gone FM");
    StationRow* row = openRow("Gone FM", 2);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(textsOf(StationRow::createMoreMenu()), (std::vector<std::string> { "Edit radio station", "Delete" }));
    {
        ModalReply reply(StationRow::editRadioStation);
        row->buttonClicked(&row->more);
    }
    EXPECT_TRUE(pumpUntil([&] { return logHas("edit station Gone FM"); }));

    // "No" keeps it.
    row = rowOf<StationRow>("Gone FM");
    ModalAnswerer answers;
    answers.answerNext(StationRow::deleteRadioStation);
    answers.pressNext("No");
    row->buttonClicked(&row->more);
    ASSERT_TRUE(answers.waitForCount(2));
    EXPECT_EQ(answers.shown()[1].title, "Delete Gone FM");
    pumpBriefly();
    EXPECT_EQ(listPanel()->getListView()->getEntryCount(), 2u);

    // "Yes" deletes it and its row goes.
    row = rowOf<StationRow>("Gone FM");
    answers.answerNext(StationRow::deleteRadioStation);
    answers.pressNext("Yes");
    row->buttonClicked(&row->more);
    ASSERT_TRUE(answers.waitForCount(4));
    EXPECT_TRUE(pumpUntil([&] { return entryIndex("Gone FM") < 0 && entryIndex("Keep FM") >= 0; }));
}

TEST_F(BrowseStationRowTest, ARowRebuiltDuringItsMenuIgnoresTheLaterChoice)
{
    auto station = addStreamingFavorite("Rebuilt FM", "/rebuilt");
    SourcePtr source(station.get());
    StationRow* row = openRow("Rebuilt FM");
    ASSERT_NE(row, nullptr);
    const juce::Component::SafePointer<juce::Component> first(row);
    const auto rebuild = [&](juce::Component&) { listPanel()->refreshEntries(); };
    {
        ModalReply reply(BrowseSourceActions::stationRecordAndSplit, rebuild);
        row->buttonClicked(&row->record);
        EXPECT_EQ(reply.seen, 1);
    }
    EXPECT_EQ(first, nullptr) << "the rebuild deleted the row";
    row = rowOf<StationRow>("Rebuilt FM");
    {
        ModalReply reply(StationRow::deleteRadioStation, rebuild);
        row->buttonClicked(&row->more);
    }
    pumpBriefly();
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "no confirmation opened";
    EXPECT_FALSE(transport().getIsRecording(source));
    EXPECT_EQ(entryIndex("Rebuilt FM"), 0);
    EXPECT_TRUE(requestsBalanced());
}

TEST_F(BrowseStationRowTest, ARowDeletedWhileItsPlayRequestRunsFinishesItOnce)
{
    auto station = addStreamingFavorite("Busy FM", "/busy");
    SourcePtr source(station.get());
    StationRow* row = openRow("Busy FM");
    ASSERT_NE(row, nullptr);
    row->buttonClicked(&row->play);
    EXPECT_TRUE(row->hasOpenRequest());
    listPanel()->refreshEntries();
    ASSERT_TRUE(pumpUntil([&] { return isCurrentAndPlaying(source); }));
    EXPECT_TRUE(requestsBalanced());
    EXPECT_EQ(requests.started, requests.finished);
    transport().stop();
    transport().stopRecordingAllTrackSources();
}

class BrowseStationCellTest : public BrowseRowsFixture
{
protected:
    StationCell* openCell(const std::string& name, size_t entries = 1)
    {
        openFavorites(false, entries);
        return cellOf<StationCell>(name);
    }
};

TEST_F(BrowseStationCellTest, OverlayMenusAndTextColumn)
{
    auto station = addFavoriteStation("Cell FM");
    StationCell* cell = openCell("Cell FM");
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->stationDescription.isVisible()) << "an empty own description is hidden";
    const int withoutDescription = cell->getItemHeight(300.0f);
    cell->prepareOverlayMenu();
    std::vector<juce::String> overlay;
    for (auto* child : cell->getOverlay().getChildren())
        overlay.push_back(child->getName());
    EXPECT_EQ(overlay, (std::vector<juce::String> { "Play Button", "Record Button", "Favorite Button", "More Button" }));
    EXPECT_EQ(textsOf(StationCell::createMoreMenu()),
              (std::vector<std::string> { "Add to station list", "Edit radio station", "Delete" }));
    EXPECT_EQ(cell->name.getX(), 20);
    EXPECT_EQ(cell->name.getY(), cell->getLogo().getBottom() + 20);

    // A description of its own adds its height and a 4-pixel gap.
    station->Description("Late night jazz");
    cell->update(cell->getEntry());
    EXPECT_TRUE(cell->stationDescription.isVisible());
    int w = 0, h = 0;
    theme->getDimensionsToFit(cell->stationDescription, 260, w, h);
    EXPECT_EQ(cell->getItemHeight(300.0f), withoutDescription + h + 4);
}

TEST_F(BrowseStationCellTest, RecordAndMoreHoldTheOverlayAndCellsRebuiltMeanwhileDoNothing)
{
    auto station = addStreamingFavorite("Menu FM", "/menu");
    SourcePtr source(station.get());
    StationCell* cell = openCell("Menu FM");
    ASSERT_NE(cell, nullptr);
    cell->prepareOverlayMenu();
    bool heldDuringMenu = false;
    {
        ModalReply reply(BrowseSourceActions::stationRecordAndSplitInBackground,
                         [&](juce::Component&) { heldDuringMenu = cell->isMenuShowing(); });
        cell->buttonClicked(&cell->getRecordButton());
    }
    EXPECT_TRUE(heldDuringMenu);
    EXPECT_FALSE(cell->isMenuShowing());
    ASSERT_TRUE(waitForRecording(source, true, true, true));
    EXPECT_EQ(transport().getCurrentTrackSource(), nullptr) << "the background item leaves the current source";

    // Rebuilt during the menu: the later choice does nothing.
    cell = cellOf<StationCell>("Menu FM");
    ASSERT_NE(cell, nullptr);
    cell->prepareOverlayMenu();
    const juce::Component::SafePointer<juce::Component> first(cell);
    {
        ModalReply reply(BrowseSourceActions::stationStopRecording, [&](juce::Component&) { gridPanel()->refreshEntries(); });
        cell->buttonClicked(&cell->getRecordButton());
    }
    EXPECT_EQ(first, nullptr);
    pumpBriefly();
    EXPECT_TRUE(transport().getIsRecording(source));

    cell = cellOf<StationCell>("Menu FM");
    cell->prepareOverlayMenu();
    {
        ModalReply reply(StationCell::deleteRadioStation, [&](juce::Component&) { gridPanel()->refreshEntries(); });
        cell->buttonClicked(&cell->getMoreButton());
    }
    pumpBriefly();
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_GE(entryIndex("Menu FM"), 0);
    transport().stopRecordingAllTrackSources();
    EXPECT_TRUE(waitForRecording(source, false, false, false));
}

TEST_F(BrowseStationCellTest, PlayUsesTheSourceAloneAndStopsWhenPlaying)
{
    auto station = addStreamingFavorite("Cell Play FM", "/cellplay");
    SourcePtr source(station.get());
    StationCell* cell = openCell("Cell Play FM");
    ASSERT_NE(cell, nullptr);
    cell->prepareOverlayMenu();
    ASSERT_TRUE(barIdle());
    const int started = requests.started;
    cell->buttonClicked(&cell->getPlayButton());
    ASSERT_TRUE(pumpUntil([&] { return isCurrentAndPlaying(source); }));
    EXPECT_EQ(requests.started, started) << "no navigation notice from a cell";
    cell = cellOf<StationCell>("Cell Play FM");
    cell->prepareOverlayMenu();
    cell->buttonClicked(&cell->getPlayButton());
    EXPECT_TRUE(pumpUntil([&] { return transport().getIsStopped(); }));
    transport().stopRecordingAllTrackSources();
}

} // namespace
} // namespace oc::test

/*
 * Tests the list of stations that a personal radio holds, and its row component both inside the
 * list and standing alone. Stations are first stored in the library, a personal radio is built
 * from them, and the list is opened on that radio. What the list shows follows the library through
 * the message loop, so most checks pump until the expected names appear instead of reading at
 * once. The last suite runs once per theme and saves a picture of the filled list.
 */
#include "oc_PickerFixture.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/library/oc_PersonalRadioFeedListBox.h"
#include "oc_juceui/library/oc_PersonalRadioFeedListBoxEntry.h"

#include <gtest/gtest.h>

namespace oc::test
{
namespace
{

// Takes the list's place as a row's listener, so that a row can be tried on its own. A null
// station would be recorded too, so an empty vector proves that no call came at all.
class RemovedStations : public PersonalRadioFeedListBoxEntry::Listener
{
public:
    void onFeedRemoved(ReferenceCountedObjectPtr<Radio> station) override { removed.push_back(station); }
    std::vector<ReferenceCountedObjectPtr<Radio>> removed;
};

class PersonalRadioFeedListBoxTest : public PickerFixture
{
protected:
    // The theme is handed down through the constructors because the base fixture is built before
    // any derived body runs. Plain tests take the dark default.
    explicit PersonalRadioFeedListBoxTest(bool light = false) : PickerFixture(light) {}

    PersonalRadioFeedListBox* open(const ReferenceCountedObjectPtr<OVPersonalRadio>& personalRadio)
    {
        return launch(std::make_unique<PersonalRadioFeedListBox>(*coreView, personalRadio), 400, 400);
    }

    static PersonalRadioFeedListBoxEntry* rowAt(PersonalRadioFeedListBox& list, int row)
    {
        // ListBox gives null for a row that is out of range or has no component on screen, and the
        // cast passes that null on. Callers must therefore check the result.
        return dynamic_cast<PersonalRadioFeedListBoxEntry*>(list.getComponentForRowNumber(row));
    }

    static std::vector<std::string> shownNames(PersonalRadioFeedListBox& list)
    {
        std::vector<std::string> names;
        // Rows without a component are skipped, so the result can be shorter than getNumRows().
        // With two rows of which one is built, it holds one name, which is why tests wait on these
        // names and not on the row count.
        for (int i = 0; i < list.getNumRows(); ++i)
            if (auto* entry = rowAt(list, i))
                names.push_back(entry->getNameLabel().getText().toStdString());
        return names;
    }

    // A stored MP3 station of that bit rate, so that its detail line reads format and rate.
    ReferenceCountedObjectPtr<Radio> addStation(const std::string& name, int bitrate)
    {
        auto station = Radio::New();
        station->setName(name);
        station->Format(FeedFormat::MP3);
        station->Bitrate(bitrate);
        // The count is taken before the request so that the wait ends on this station's report and
        // not on an earlier one: with one station already reported, it waits for the second.
        // EXPECT is used since ASSERT cannot stand in a function that returns a value.
        const size_t before = addedData.added.size();
        library->addRadioStation(nullptr, nullptr, false, station, false, false);
        EXPECT_TRUE(pumpUntil([&] { return addedData.added.size() > before; }));
        return station;
    }
};

TEST_F(PersonalRadioFeedListBoxTest, APersonalRadioWithoutStationsShowsNoRows)
{
    auto* list = open(makePersonalRadio("Empty", {}));
    // Gives a late update time to arrive; without it, the zero rows below could be read before
    // anything had a chance to add one.
    pumpBriefly();
    EXPECT_EQ(list->getName(), "PersonalRadioFeedListBox");
    EXPECT_EQ(list->getNumRows(), 0);
    EXPECT_EQ(list->getComponentForRowNumber(0), nullptr);
    EXPECT_EQ(list->getRowHeight(), 80);
    EXPECT_EQ(list->getVerticalScrollBar().findColour(juce::ScrollBar::thumbColourId),
              theme->getTitlebarButtonNormalFillColour().withAlpha(0.15f));
}

TEST_F(PersonalRadioFeedListBoxTest, RowsListTheStationsByNameAndRemoveTakesOneOutOnlyAfterTheLibrarysReport)
{
    // Bravo is stored first and also passed first, so the order expected below can only come from
    // sorting by name.
    const auto bravo = addStation("Bravo Beats", 128);
    const auto alpha = addStation("Alpha Waves", 64);
    const auto personalRadio = makePersonalRadio("Evening", { bravo, alpha });
    auto* list = open(personalRadio);
    ASSERT_TRUE(pumpUntil([&] { return shownNames(*list).size() == 2; }));
    EXPECT_EQ(shownNames(*list), (std::vector<std::string> { "Alpha Waves", "Bravo Beats" }));
    PersonalRadioFeedListBoxEntry* first = rowAt(*list, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getStation(), alpha);
    EXPECT_EQ(first->getDetailLabel().getText(), juce::String(alpha->getColumnString(RadioColumn::formatAndBitRate)));
    // The line above compares two texts from the same source and would pass if both lacked the
    // rate, so the number itself is looked for as well.
    EXPECT_TRUE(first->getDetailLabel().getText().contains("64")) << first->getDetailLabel().getText();
    EXPECT_EQ(first->getNameLabel().findColour(juce::Label::textColourId), theme->getPrimaryTextColor());
    EXPECT_EQ(first->getDetailLabel().findColour(juce::Label::textColourId), theme->getSecondaryTextColor());
    EXPECT_EQ(first->getRemoveButton().getName(), "Remove Button");
    EXPECT_EQ(first->getRemoveButton().label.getText(), Resources::JuceTranslate("Remove"));

    // The handler is called directly and returns before the message loop runs again. Both rows
    // must still be there at that point, because a row goes only when the library has reported the
    // removal.
    first->buttonClicked(&first->getRemoveButton());
    EXPECT_EQ(list->getNumRows(), 2);
    EXPECT_EQ(shownNames(*list).size(), 2u);
    ASSERT_TRUE(pumpUntil([&] { return shownNames(*list) == std::vector<std::string> { "Bravo Beats" }; }));
    EXPECT_FALSE(personalRadio->containsFeed(alpha));
    EXPECT_TRUE(pumpUntil([&] { return membershipRows(*personalRadio, *alpha) == 0; }));
    EXPECT_EQ(membershipRows(*personalRadio, *bravo), 1);
    EXPECT_EQ(list->getComponentForRowNumber(1), nullptr);
}

TEST_F(PersonalRadioFeedListBoxTest, AStationAddedElsewhereArrivesInTheOpenList)
{
    const auto alpha = addStation("Alpha Waves", 64);
    const auto charlie = addStation("Charlie FM", 192);
    const auto personalRadio = makePersonalRadio("Evening", { alpha });
    auto* list = open(personalRadio);
    ASSERT_TRUE(pumpUntil([&] { return shownNames(*list).size() == 1; }));
    // The station goes in through the library and not through the list, so the new row shows that
    // the open list follows changes made elsewhere.
    library->addFeedIfNeeded(charlie, personalRadio);
    EXPECT_TRUE(pumpUntil([&] { return shownNames(*list) == std::vector<std::string> { "Alpha Waves", "Charlie FM" }; }));
}

TEST_F(PersonalRadioFeedListBoxTest, TheLabelsSitOneBelowTheOtherAndEndTwentyPixelsBeforeRemove)
{
    // The text is longer than the label, so the bounds checked below must come from the row's
    // width and not from the text.
    const auto alpha = addStation("Alpha Waves With A Name Long Enough To Be Cut Short", 64);
    auto* list = open(makePersonalRadio("Evening", { alpha }));
    PersonalRadioFeedListBoxEntry* entry = nullptr;
    // The assignment inside the condition keeps the row that ended the wait, so it need not be
    // looked up again.
    ASSERT_TRUE(pumpUntil([&] { return (entry = rowAt(*list, 0)) != nullptr; }));
    EXPECT_EQ(entry->getHeight(), 80);
    const auto& remove = entry->getRemoveButton();
    const auto& name = entry->getNameLabel();
    const auto& detail = entry->getDetailLabel();
    const int lineHeight = theme->getHeightToFitText(name);
    EXPECT_EQ(remove.getRight(), entry->getWidth() - 20);
    EXPECT_EQ(remove.getY(), (entry->getHeight() - remove.getHeight()) / 2);
    // Both labels start at 20 and stop 20 before the button. With the button at x 300, the width
    // is 300 - 40 = 260 and the right edge 20 + 260 = 280.
    EXPECT_EQ(name.getBounds(), juce::Rectangle<int>(20, 20, remove.getX() - 40, lineHeight));
    EXPECT_EQ(detail.getBounds(), juce::Rectangle<int>(20, 20 + lineHeight, remove.getX() - 40, lineHeight));
    EXPECT_EQ(name.getRight(), remove.getX() - 20);
    EXPECT_EQ(detail.getRight(), remove.getX() - 20);
}

TEST_F(PersonalRadioFeedListBoxTest, RemoveOnARowNotYetFilledPassesNothingOn)
{
    // Declared before the row so that it is destroyed after it, as the row is given its address.
    RemovedStations spy;
    PersonalRadioFeedListBoxEntry entry(&spy);
    entry.setSize(400, 80);
    entry.buttonClicked(&entry.getRemoveButton());
    EXPECT_TRUE(spy.removed.empty());

    const auto alpha = addStation("Alpha Waves", 64);
    entry.setStation(alpha);
    // The same click now gets through, which shows that the silence before was due to the missing
    // station and not to a dead button.
    entry.buttonClicked(&entry.getRemoveButton());
    ASSERT_EQ(spy.removed.size(), 1u);
    EXPECT_EQ(spy.removed[0], alpha);

    // The list itself ignores a missing station too.
    const auto personalRadio = makePersonalRadio("Evening", { alpha });
    auto* list = open(personalRadio);
    list->onFeedRemoved(nullptr);
    pumpBriefly();
    EXPECT_TRUE(personalRadio->containsFeed(alpha));
    EXPECT_EQ(membershipRows(*personalRadio, *alpha), 1);
}

class PersonalRadioFeedListBoxPicturesTest : public PersonalRadioFeedListBoxTest, public ::testing::WithParamInterface<bool>
{
protected:
    // GetParam() can be used this early because GoogleTest sets the parameter before it constructs
    // the test object.
    PersonalRadioFeedListBoxPicturesTest() : PersonalRadioFeedListBoxTest(GetParam()) {}
};

TEST_P(PersonalRadioFeedListBoxPicturesTest, TheStationListIsPictured)
{
    const auto personalRadio = makePersonalRadio(
        "Evening", { addStation("Alpha Waves", 64), addStation("Bravo Beats", 128), addStation("Coastline FM", 192) });
    auto* list = open(personalRadio);
    // All three rows must be built before the snapshot, or the picture could lack some of them.
    ASSERT_TRUE(pumpUntil([&] { return shownNames(*list).size() == 3; }));
    const juce::Image image = snapshotCallOut();
    ASSERT_TRUE(image.isValid());
    save(image, juce::String("picker-station-list-") + (GetParam() ? "light" : "dark") + ".png");
}

INSTANTIATE_TEST_SUITE_P(Themes, PersonalRadioFeedListBoxPicturesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Light" : "Dark"; });

} // namespace
} // namespace oc::test

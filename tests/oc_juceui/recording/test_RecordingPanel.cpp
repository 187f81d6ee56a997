// The Recording page with the real library's rows, a transport and a stream manager that record their calls:
// rows and columns, the indicators and status texts by snapshot, the menus and what their items ask.
#include "oc_RecordingViewFixture.h"

#include "../general/oc_UiTestImages.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "support/oc_ModalAnswerer.h"

#include <tuple>

namespace oc::test
{
namespace
{

// Expected texts go through the same translation table as the page, so the checks hold for
// whichever language is loaded.
juce::String tr(const char* key)
{
    return juce::String::fromUTF8(Resources::Translate(key).c_str());
}

// A menu entry reduced to what the tests compare, so that whole menus can be checked as vectors,
// order included.
struct MenuItem
{
    int id;
    juce::String text;
    bool enabled;
    bool operator==(const MenuItem& other) const
    {
        return id == other.id && text == other.text && enabled == other.enabled;
    }
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a mismatch, so it has to
// stay in the namespace of MenuItem.
void PrintTo(const MenuItem& item, std::ostream* out)
{
    *out << item.id << " \"" << item.text << "\" " << (item.enabled ? "on" : "off");
}

// Separators as id 0.
std::vector<MenuItem> itemsOf(const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    // Walks the top level alone; entries of a submenu would not be visited.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        // A separator is given no text and counts as enabled, so it equals the separator constant
        // the menu tests build.
        items.push_back(item.isSeparator ? MenuItem { 0, {}, true } : MenuItem { item.itemID, item.text, item.isEnabled });
    }
    return items;
}

// A state indicator's picture with that icon.
juce::Image indicatorPicture(juce::Drawable* made)
{
    // Takes ownership of the new drawable. DrawableButton copies the images it is given, so the
    // icon may be freed when this function returns.
    std::unique_ptr<juce::Drawable> icon(made);
    juce::DrawableButton button("Streaming State", juce::DrawableButton::ImageFitted);
    // Without an indent the icon fills the button; it must be drawn like the cell's indicator for
    // the pixels to match.
    button.setEdgeIndent(0);
    button.setImages(icon.get());
    // The size of the indicator in a cell, as its bounds are checked further down.
    button.setSize(16, 16);
    return renderComponent(button);
}

// Adds three known rows, selection and menu helpers, and a view of the transport's log that starts
// at a mark. Tests call threeSources first, since the source members are null before it.
class RecordingPanelTest : public RecordingViewFixture
{
protected:
    // Two stations and a personal radio marked for recording, in the order the page lists them.
    void threeSources()
    {
        // Added in another order than the page shows, so the listing has to come from sorting. By
        // bytes capitals precede small letters: "Alpha", "Zulu Mix", "beta".
        const auto beta = addStation("beta");
        const auto alpha = addStation("Alpha");
        const auto mix = personalRadio("Zulu Mix", { beta });
        markForRecording({ beta, alpha, mix });
        openPage(3);
        // Taken from the page and not from the library calls above, because snapshots are keyed by
        // the page's own row objects.
        station = rowSource(0);
        mixSource = rowSource(1);
        lower = rowSource(2);
    }

    void select(std::initializer_list<int> rows)
    {
        // Cleared first, since selectRow is told here to keep the other rows selected; that is how
        // rows 0 and 2 can be selected together.
        page->getListBox().deselectAllRows();
        for (int row : rows)
            page->getListBox().selectRow(row, false, false);
    }

    std::vector<MenuItem> menuFor(std::vector<SourcePtr> sources)
    {
        return itemsOf(page->getListBox().createPopupMenu(sources));
    }

    // The calls since the last clearTransportCalls, listener registrations left out.
    std::vector<std::string> transportCalls()
    {
        // Reads from the mark onward. With 5 calls logged at the mark and 7 now, entries 5 and 6
        // are looked at.
        const auto all = doubles->transport->calls.snapshot();
        std::vector<std::string> calls;
        for (size_t i = callsMark; i < all.size(); ++i)
            if (all[i].find("TransportListener") == std::string::npos)
                calls.push_back(all[i]);
        return calls;
    }
    // Moves the mark to the end of the log; the log itself keeps its entries.
    void clearTransportCalls() { callsMark = doubles->transport->calls.snapshot().size(); }
    size_t callsMark = 0;

    SourcePtr station, mixSource, lower;
};

TEST_F(RecordingPanelTest, ListsMarkedSourcesInByteOrderUnderThreeColumnsAsStoppedWhenTheManagerDoesNotKnowThem)
{
    threeSources();
    EXPECT_EQ(cellText(0, 1), "Alpha");
    EXPECT_EQ(cellText(1, 1), "Zulu Mix");
    EXPECT_EQ(cellText(2, 1), "beta");
    EXPECT_EQ(page->getTitle().getText(), tr("Recording"));
    // The layout in numbers: the title at (10, 15), the list 10 below it and 10 from the left, and
    // 20 left free on the right. On the 900 wide host the list is 870 wide.
    EXPECT_EQ(page->getTitle().getPosition(), juce::Point<int>(10, 15));
    const auto& list = page->getListBox();
    EXPECT_EQ(list.getX(), 10);
    EXPECT_EQ(list.getY(), page->getTitle().getBottom() + 10);
    EXPECT_EQ(list.getWidth(), page->getWidth() - 30);
    EXPECT_EQ(list.getName(), "RecordingListBox");

    auto& header = page->getListBox().getHeader();
    ASSERT_EQ(header.getNumColumns(true), 3);
    // The theme decides whether captions are in capitals, so the expectation asks it instead of
    // fixing one form.
    const bool capitals = OVLookAndFeelBase::of(*page).getCapitalizeTableHeaders();
    const char* keys[] = { "Name", "Tracks", "Status" };
    for (int id = 1; id <= 3; ++id)
    {
        const juce::String caption = tr(keys[id - 1]);
        EXPECT_EQ(header.getColumnName(id), capitals ? caption.toUpperCase() : caption);
    }
    // Stretched to the table's width from 320, 320 and 160.
    EXPECT_NEAR(header.getColumnWidth(1), header.getColumnWidth(2), 1);
    // Name was requested twice as wide as Status. After stretching it must still be wider, yet
    // less than twice as wide, so the extra space is not shared out strictly in proportion.
    EXPECT_GT(header.getColumnWidth(1), header.getColumnWidth(3));
    EXPECT_GT(2 * header.getColumnWidth(3), header.getColumnWidth(1));

    for (int row = 0; row < 3; ++row)
    {
        // No snapshot has been posted yet; a source without a record is shown as stopped and has
        // neither indicator.
        EXPECT_EQ(cellText(row, 3), tr("Streaming Stopped")) << row;
        ASSERT_NE(cell(row, 2), nullptr);
        EXPECT_FALSE(cell(row, 2)->getStateIndicator().isVisible()) << row;
        EXPECT_FALSE(cell(row, 2)->getPlayIndicator().isVisible()) << row;
        EXPECT_EQ(cell(row, 1)->getName(), "RecordingListCell");
    }
    EXPECT_EQ(page->getListBox().getNumRows(), 3);
    // Row 3 is one past the end and gives null instead of reading beyond the rows.
    EXPECT_EQ(page->getListBox().getTrackSource(3), nullptr);
}

// Runs one row through the kinds of record and checks its text, status, icon, tooltip and
// indicator position. The icon is compared as pixels with a button drawn here from the expected
// icon and colour.
TEST_F(RecordingPanelTest, StateIndicatorAndStatusFollowTheSnapshot)
{
    threeSources();
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*page);
    const OVIcons& icons = OVLookAndFeel::getIcons();
    const juce::Colour recordingColour = theme.getRecordingNormalFillColour();
    const juce::Colour secondary = theme.getSecondaryTextColor();
    const juce::Colour none = juce::Colours::transparentBlack;
    using S = IStreamManager::State;
    // Fixed at the start, so the outcome does not depend on what an earlier test left in this
    // option.
    Options::WifiRecordingOnly(false);
    // One record and what the row must show for it. The title key serves twice, as status text and
    // as first part of the tooltip; cases without an icon have no description, because they have
    // no tooltip to check.
    struct Case
    {
        const char* what;
        S state;
        bool split, paused, background, live, tracksOnly;
        std::function<juce::Drawable*(juce::Colour)> icon; // none: no indicator
        // True expects the theme's recording colour and false its secondary text colour; the live
        // case is the one that uses false.
        bool recordingColour;
        const char* titleKey;
        const char* descriptionKey;
    };
    // The first three show that a blocked state has an icon of its own whatever the split flag
    // says. A live stream is shown as streaming although it is split. Background changes the
    // status text but not the description, and ActiveReserved reads as active.
    const std::vector<Case> cases = {
        { "no network", S::NoNetwork, true, false, false, false, false,
          [&](juce::Colour c) { return icons.createNoInternetIcon(c); }, true, "No Network", "No Network Desc" },
        { "storage low", S::StorageLow, false, false, false, false, false,
          [&](juce::Colour c) { return icons.createStorageLowIcon(c); }, true, "Storage Low", "Storage Low Desc" },
        { "disabled", S::RecordingDisabled, false, false, false, false, false,
          [&](juce::Colour c) { return icons.createRecordingDisabledIcon(c); }, true, "Recording Disabled",
          "Recording Disabled Desc" },
        { "live", S::Active, true, false, false, true, false,
          [&](juce::Colour c) { return icons.createStreamingIcon(c); }, false, "Streaming Active", "Streaming Active Desc" },
        { "split paused", S::Paused, true, true, false, false, false,
          [&](juce::Colour c) { return icons.createRecordAndSplitPausedIcon(c, none); }, true, "Recording Paused",
          "Recording Paused Desc" },
        { "split", S::Active, true, false, false, false, false,
          [&](juce::Colour c) { return icons.createRecordAndSplitIcon(c, none); }, true, "Recording Active",
          "Recording Active Desc" },
        { "continuous paused in background", S::Paused, false, true, true, false, false,
          [&](juce::Colour c) { return icons.createRecordContinuouslyPausedIcon(c, none); }, true,
          "Background Recording Paused", "Recording Paused Desc" },
        { "continuous in background", S::ActiveReserved, false, false, true, false, false,
          [&](juce::Colour c) { return icons.createRecordContinuouslyIcon(c, none); }, true,
          "Background Recording Active", "Recording Active Desc" },
        { "tracks only", S::Active, false, false, false, false, true, nullptr, true, "Recording Active", nullptr },
        { "stopped", S::Stopped, false, true, false, false, false, nullptr, true, "Streaming Stopped", nullptr },
    };
    for (const Case& c : cases)
    {
        // Posts a snapshot holding this one record, which replaces the one before, so nothing
        // carries over between cases.
        post({ record(station, c.state, c.split, c.paused, c.background, c.live, c.tracksOnly, "Artist - Song") });
        // Looked up again after the snapshot instead of being kept from the previous case.
        RecordingListCell* tracks = cell(0, 2);
        ASSERT_NE(tracks, nullptr) << c.what;
        EXPECT_EQ(tracks->getText().getButtonText(), "Artist - Song") << c.what;
        EXPECT_EQ(cellText(0, 3), tr(c.titleKey)) << c.what;
        auto& indicator = tracks->getStateIndicator();
        EXPECT_EQ(indicator.isVisible(), c.icon != nullptr) << c.what;
        if (c.icon == nullptr)
            continue;
        // Only cases with an icon get here; the two without one have already shown that the
        // indicator is hidden.
        const juce::Colour colour = c.recordingColour ? recordingColour : secondary;
        // Drawn exactly as a state indicator with the expected icon in the expected colour.
        EXPECT_TRUE(samePixels(renderComponent(indicator), indicatorPicture(c.icon(colour)))) << c.what;
        // The other icons are drawn in this case's colour, so a difference must come from the
        // shape. Comparing the what pointers is enough to skip the case itself, as each case has
        // its own literal.
        for (const Case& other : cases)
            if (other.icon != nullptr && other.what != c.what)
                EXPECT_FALSE(samePixels(renderComponent(indicator), indicatorPicture(other.icon(colour))))
                    << c.what << " looks like " << other.what;
        EXPECT_EQ(indicator.getTooltip(), tr(c.titleKey) + "\n\n" + tr(c.descriptionKey)) << c.what;
        // A 16 pixel square starting 20 from the right edge, so 4 pixels stay free beside it,
        // centred in the height.
        EXPECT_EQ(indicator.getBounds(), juce::Rectangle<int>(tracks->getWidth() - 20, (tracks->getHeight() - 16) / 2, 16, 16))
            << c.what;
        // The other rows are unknown to this snapshot.
        EXPECT_EQ(cellText(1, 3), tr("Streaming Stopped")) << c.what;
    }
}

// The indicator needs both facts, the current source and that it plays. They are reported one at a
// time to show that neither the source alone nor a recording record is enough.
TEST_F(RecordingPanelTest, PlayIndicatorMarksTheCurrentSourceWhilePlayingWithItsKindsTooltip)
{
    threeSources();
    post({ record(station, IStreamManager::Active, true, false), record(mixSource, IStreamManager::Active, false, false) });
    // Reported changes wait in the GUI queue, so each is followed by a flush before the cells are
    // read.
    doubles->transport->reportSource(station, nullptr);
    pageView->flush();
    EXPECT_FALSE(cell(0, 2)->getPlayIndicator().isVisible()) << "not playing yet";
    doubles->transport->reportPlay(true);
    pageView->flush();
    RecordingListCell* tracks = cell(0, 2);
    ASSERT_TRUE(tracks->getPlayIndicator().isVisible());
    EXPECT_EQ(tracks->getPlayIndicator().getTooltip(), tr("Radio is playing"));
    // It starts 40 from the right and is 18 wide, so it ends 22 from the right, 2 pixels before
    // the state indicator.
    EXPECT_EQ(tracks->getPlayIndicator().getBounds(),
              juce::Rectangle<int>(tracks->getWidth() - 40, (tracks->getHeight() - 18) / 2, 18, 18));
    EXPECT_FALSE(cell(1, 2)->getPlayIndicator().isVisible());

    // Play is not reported again: the indicator has to move to the other row on the change of
    // source alone.
    doubles->transport->reportSource(mixSource, nullptr);
    pageView->flush();
    EXPECT_FALSE(cell(0, 2)->getPlayIndicator().isVisible());
    ASSERT_TRUE(cell(1, 2)->getPlayIndicator().isVisible());
    EXPECT_EQ(cell(1, 2)->getPlayIndicator().getTooltip(), tr("Station list is playing"));
    doubles->transport->reportPlay(false);
    pageView->flush();
    EXPECT_FALSE(cell(1, 2)->getPlayIndicator().isVisible());
}

// Covers the text colour of a selected row against an unselected one, and the tooltip that stands
// in for text too long for its column.
TEST_F(RecordingPanelTest, SelectedRowsTakeTheHighlightColourAndACutOffCellShowsItsTextAsTooltip)
{
    threeSources();
    // 400 characters cannot fit the Tracks column, while "Short - One" in the last row does and
    // must give an empty tooltip.
    const std::string longTitles(400, 'x');
    post({ record(station, IStreamManager::Active, true, false, false, false, false, longTitles),
           record(lower, IStreamManager::Active, true, false, false, false, false, "Short - One") });
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*page);
    select({ 0 });
    pageView->flush();
    // Waits for the cell to exist, since the next lines use it without a null check.
    pump([&] { return cell(0, 1) != nullptr; });
    EXPECT_EQ(cell(0, 1)->getText().findColour(LabelButton::textColourId), theme.getHighlightTextColour());
    EXPECT_EQ(cell(1, 1)->getText().findColour(LabelButton::textColourId), theme.getPrimaryTextColor());

    EXPECT_EQ(page->getListBox().getCellTooltip(0, 2), juce::String(longTitles));
    EXPECT_EQ(page->getListBox().getCellTooltip(2, 2), juce::String());
    // Long text must end before the state indicator begins, or the two would overlap.
    EXPECT_LE(cell(0, 2)->getText().getRight(), cell(0, 2)->getStateIndicator().getX());
}

// Checks the whole menu for one source: ids, texts, order, separators and which items are enabled.
TEST_F(RecordingPanelTest, OneRowMenusFollowTheRecordAndKind)
{
    threeSources();
    // The snapshot holds just this record, so the other two rows are unknown to the manager
    // meanwhile.
    const auto onlyRecordingStation = [&](const Record& r) { post({ r }); };
    using S = IStreamManager::State;
    const MenuItem separator { 0, {}, true };
    struct Case
    {
        const char* what;
        Record record;
        bool playing;
        std::vector<MenuItem> items;
    };
    // The mode being recorded in the foreground is offered again as its background form; once in
    // the background its item is disabled, while the other mode stays available. Stopping playback
    // and recording needs both to be going on. Removal is disabled while the source records, and a
    // live stream counts as not recording, so it can be removed.
    const std::vector<Case> stationCases = {
        { "split in the foreground", record(station, S::Active, true, false), false,
          { { 1, tr("Display2"), true }, separator, { 2, tr("Start playback"), true }, { 3, tr("Pause playback"), false },
            { 4, tr("Stop playback and recording"), false }, separator,
            { 5, tr("Record & split in background"), true }, { 6, tr("Record continuously"), true },
            { 7, tr("Stop recording"), true }, separator, { 8, tr("Remove from \"Recording\""), false } } },
        { "split in the background, playing", record(station, S::Active, true, false, true), true,
          { { 1, tr("Display2"), true }, separator, { 2, tr("Start playback"), false }, { 3, tr("Pause playback"), true },
            { 4, tr("Stop playback and recording"), true }, separator, { 5, tr("Record and split"), false },
            { 6, tr("Record continuously"), true }, { 7, tr("Stop recording"), true }, separator,
            { 8, tr("Remove from \"Recording\""), false } } },
        { "continuous in the foreground", record(station, S::Paused, false, true), false,
          { { 1, tr("Display2"), true }, separator, { 2, tr("Start playback"), true }, { 3, tr("Pause playback"), false },
            { 4, tr("Stop playback and recording"), false }, separator, { 5, tr("Record and split"), true },
            { 6, tr("Record continuously in background"), true }, { 7, tr("Stop recording"), true }, separator,
            { 8, tr("Remove from \"Recording\""), false } } },
        { "continuous in the background", record(station, S::Active, false, false, true), false,
          { { 1, tr("Display2"), true }, separator, { 2, tr("Start playback"), true }, { 3, tr("Pause playback"), false },
            { 4, tr("Stop playback and recording"), false }, separator, { 5, tr("Record and split"), true },
            { 6, tr("Record continuously"), false }, { 7, tr("Stop recording"), true }, separator,
            { 8, tr("Remove from \"Recording\""), false } } },
        { "live, playing: not recording", record(station, S::Active, true, false, false, true), true,
          { { 1, tr("Display2"), true }, separator, { 2, tr("Start playback"), false }, { 3, tr("Pause playback"), true },
            { 4, tr("Stop playback and recording"), false }, separator, { 5, tr("Record and split"), true },
            { 6, tr("Record continuously"), true }, { 7, tr("Stop recording"), false }, separator,
            { 8, tr("Remove from \"Recording\""), true } } },
    };
    for (const Case& c : stationCases)
    {
        onlyRecordingStation(c.record);
        // The station is current in all cases, so the play flag alone decides between the start
        // and pause items.
        doubles->transport->reportSource(station, nullptr);
        doubles->transport->reportPlay(c.playing);
        pageView->flush();
        EXPECT_EQ(menuFor({ station }), c.items) << c.what;
    }

    // A personal radio has no item 6; unknown to the manager it counts as not recording.
    doubles->transport->reportPlay(false);
    // Split in the foreground like the first station case, so item 5 again offers the background
    // form; the difference is the absent item 6.
    post({ record(mixSource, S::Active, true, false) });
    EXPECT_EQ(menuFor({ mixSource }),
              (std::vector<MenuItem> { { 1, tr("Display2"), true }, separator, { 2, tr("Start playback"), true },
                                       { 3, tr("Pause playback"), false }, { 4, tr("Stop playback and recording"), false },
                                       separator, { 5, tr("Record & split in background"), true },
                                       { 7, tr("Stop recording"), true }, separator,
                                       { 8, tr("Remove from \"Recording\""), false } }));
    // The last snapshot does not contain this row, so nothing records and item 8 is enabled.
    EXPECT_EQ(menuFor({ lower }).back(), (MenuItem { 8, tr("Remove from \"Recording\""), true }));
    // Without a source there is nothing to offer, not even disabled items.
    EXPECT_TRUE(menuFor({}).empty());
}

// A selection of several has a shorter menu: no display or playback items, fixed texts for both
// modes, and removal enabled even while sources record.
TEST_F(RecordingPanelTest, MultipleSelectionMenusOfferItemSixForEveryKindAndRemoveAlways)
{
    threeSources();
    using S = IStreamManager::State;
    const MenuItem separator { 0, {}, true };
    // A mode is disabled when all selected sources already record that way, and stopping is
    // enabled as soon as one records. With one split source among three, both modes and stopping
    // are therefore on.
    const auto menu = [&](bool split, bool continuous, bool stop)
    {
        return std::vector<MenuItem> { { 5, tr("Record and split"), split }, { 6, tr("Record continuously"), continuous },
                                       { 7, tr("Stop recording"), stop }, separator,
                                       { 8, tr("Remove from \"Recording\""), true } };
    };
    post({ record(station, S::Active, true, false), record(mixSource, S::Paused, true, true) });
    EXPECT_EQ(menuFor({ station, mixSource }), menu(false, true, true)) << "all split";
    // One is in the foreground and one in the background; for this menu both count as continuous.
    post({ record(station, S::Active, false, false), record(mixSource, S::Active, false, false, true) });
    EXPECT_EQ(menuFor({ station, mixSource }), menu(true, false, true)) << "all continuous";
    post({ record(station, S::Active, true, false) });
    EXPECT_EQ(menuFor({ station, mixSource, lower }), menu(true, true, true)) << "one recording";
    post({});
    EXPECT_EQ(menuFor({ mixSource, lower }), menu(true, true, false)) << "none recording";

    // Rows are selected out of order and the number of sources is what gets checked.
    select({ 2, 0 });
    const auto selected = page->getListBox().getSelectedTrackSources();
    ASSERT_EQ(selected.size(), 2u);
}

TEST_F(RecordingPanelTest, APopUpClickOpensTheMenuOfTheSelectionAndRunsTheChosenItem)
{
    threeSources();
    post({ record(station, IStreamManager::Active, true, false), record(lower, IStreamManager::Active, false, false) });
    ModalAnswerer answers;
    select({ 0, 2 });
    // The answer is queued before the menu opens, since the menu is answered while it is being
    // shown.
    answers.answerNext(RecordingListBox::stopRecording);
    page->getListBox().handlePopupMenu(0);
    ASSERT_EQ(answers.count(), 1u);
    EXPECT_EQ(answers.shown()[0].kind, "menu");
    // Both selected rows go into a single call, in row order although the click names row 0 alone.
    // The final 0 is the keep flag, which is off.
    EXPECT_EQ(transportCalls(), (std::vector<std::string> { "stopRecordingTrackSources([Alpha, beta], 0)" }));

    // A dismissed menu does nothing.
    answers.answerNext(0);
    page->getListBox().handlePopupMenu(2);
    ASSERT_EQ(answers.count(), 2u);
    // Still the one call from the first menu.
    EXPECT_EQ(transportCalls().size(), 1u);

    // A right-click on a state indicator selects its row first.
    select({ 0 });
    answers.answerNext(RecordingListBox::recordAndSplit);
    // The last row has a record, a continuous one, so its indicator is visible and can be clicked.
    auto& indicator = cell(2, 2)->getStateIndicator();
    ASSERT_TRUE(indicator.isVisible());
    // The button's own handlers, as the peer calls them for a right-click.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // The middle of the 16 by 16 button, so the release counts as being over it.
    const juce::Point<float> at(8.0f, 8.0f);
    const auto event = [&](juce::ModifierKeys mods)
    {
        return juce::MouseEvent(source, at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &indicator, &indicator,
                                juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
    };
    // Button declares its mouse handlers protected, but they are public in Component, so the
    // events go in through the base reference.
    juce::Component& asComponent = indicator;
    asComponent.mouseDown(event(juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    asComponent.mouseUp(event(juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    // This menu is waited for instead of being expected at once, as the click need not open it
    // within the call.
    ASSERT_TRUE(answers.waitForCount(3));
    // The earlier selection of row 0 must have been replaced, not extended, or the recording would
    // start for two sources.
    EXPECT_EQ(page->getListBox().getSelectedRows().size(), 1);
    EXPECT_TRUE(page->getListBox().isRowSelected(2));
    // One source, and the digits 11 for splitting; recording continuously is logged as 01, as the
    // table of actions below shows.
    EXPECT_EQ(transportCalls().back(), "startRecordingTrackSources(1, 11)");
}

// Opens the page with nothing marked for recording; the click then names a row that does not
// exist.
TEST_F(RecordingPanelTest, AnEmptyListShowsNoMenu)
{
    openPage(0);
    ModalAnswerer answers;
    page->getListBox().handlePopupMenu(0);
    // Gives a menu opened with a delay the time to appear, so that the count of 0 means something.
    pumpBriefly();
    EXPECT_EQ(answers.count(), 0u);
    EXPECT_EQ(page->getListBox().getNumRows(), 0);
}

// Runs the actions directly, without a menu, and compares the exact calls that reach the
// transport. Displaying a source is the exception, since it goes to the library and is recognised
// by a newly prepared list.
TEST_F(RecordingPanelTest, ItemsAskTheTransportAndTheLibrary)
{
    threeSources();
    auto& list = page->getListBox();
    auto& transport = *doubles->transport;
    using A = RecordingListBox::RecordingAction;
    // The transport's situation before the action, the action with its sources, and the calls
    // expected in order. An empty list of calls means that the transport must not be asked for
    // anything.
    struct Case
    {
        const char* what;
        SourcePtr current;
        bool stopped, playbackOn;
        A action;
        std::vector<SourcePtr> sources;
        std::vector<std::string> calls;
    };
    // Starting depends on the current source. Another source, or the current one when stopped, is
    // set anew with frame -1 and play on; a paused current source just gets setPlay(true, false);
    // one already playing needs no call. The recording actions pass on all their sources, in the
    // order given.
    const std::vector<Case> cases = {
        { "start: another source becomes current", lower, false, true, A::startPlayback, { station },
          { "setCurrentTrackSource(Alpha, no ref, -1, 1)" } },
        { "start: the current source stopped", station, true, false, A::startPlayback, { station },
          { "setCurrentTrackSource(Alpha, no ref, -1, 1)" } },
        { "start: the current source plays", station, false, true, A::startPlayback, { station }, {} },
        { "start: the current source paused", station, false, false, A::startPlayback, { station },
          { "setPlay(true, false)" } },
        { "pause", station, false, true, A::pausePlayback, { station }, { "setPlay(false, false)" } },
        { "stop", station, false, true, A::stopPlaybackAndRecording, { station }, { "stop()" } },
        { "split", nullptr, true, false, A::recordAndSplit, { station, lower }, { "startRecordingTrackSources(2, 11)" } },
        { "continuous", nullptr, true, false, A::recordContinuously, { mixSource },
          { "startRecordingTrackSources(1, 01)" } },
        { "stop recording", nullptr, true, false, A::stopRecording, { lower, station },
          { "stopRecordingTrackSources([beta, Alpha], 0)" } },
    };
    for (const Case& c : cases)
    {
        // Marks the log first, so each case sees its own calls and not those of the cases before.
        clearTransportCalls();
        // Written straight into the double without posting, so the action has to read the
        // transport at the moment it runs.
        transport.currentSource = c.current;
        transport.flags.stopped = c.stopped;
        transport.playbackOn = c.playbackOn;
        list.performAction(c.action, c.sources);
        EXPECT_EQ(transportCalls(), c.calls) << c.what;
    }

    // Counted before the action, as the library answers later and earlier lists may already be
    // there.
    const size_t before = prepared.lists.size();
    list.performAction(A::display, { mixSource });
    EXPECT_TRUE(pump([&] { return prepared.lists.size() > before; })) << "the library prepares the source";
}

// Stopping comes before removal, and goes just to the sources that record. A paused background
// recording still counts as recording.
TEST_F(RecordingPanelTest, RemovingStopsTheSelectedSourcesThatRecordThenRemovesThemAll)
{
    threeSources();
    post({ record(station, IStreamManager::Active, true, false), record(lower, IStreamManager::Paused, false, true, true),
           record(mixSource, IStreamManager::Active, true, false, false, true) });
    clearTransportCalls();
    page->getListBox().performAction(RecordingListBox::removeFromRecording, { station, mixSource, lower });
    // The live one is not recorded: it only leaves the list.
    EXPECT_EQ(transportCalls(), (std::vector<std::string> { "stopRecordingTrackSources([Alpha, beta], 0)" }));
    EXPECT_TRUE(pump([&] { return page->getRecordingSources().empty(); })) << page->getRecordingSources().size();

    // Nothing recording: nothing to stop.
    const auto other = addStation("Other");
    // The new source has no record in the snapshot, so its removal must reach the library without
    // a call to the transport.
    markForRecording({ other });
    ASSERT_TRUE(pump([&] { return page->getRecordingSources().size() == 1; }));
    clearTransportCalls();
    page->getListBox().performAction(RecordingListBox::removeFromRecording, page->getRecordingSources());
    EXPECT_TRUE(pump([&] { return page->getRecordingSources().empty(); }));
    EXPECT_TRUE(transportCalls().empty());
}

TEST_F(RecordingPanelTest, ClosingDetachesOnceAndALateAnswerForAnotherRequesterIsIgnored)
{
    threeSources();
    // The answer is empty and names the host as requester. Had the page accepted it, its three
    // rows would be gone.
    page->onLibraryGetRecordingTrackSourcesFinished(&host, {});
    EXPECT_EQ(page->getRecordingSources().size(), 3u);
    page->aboutToClose();
    // A repeated close must do nothing, because the fixture closes the page once more when the
    // test ends.
    page->aboutToClose();
    const auto managerCalls = doubles->streamManager->calls.snapshot();
    // One removal for two closes shows that the second call did not detach again.
    EXPECT_EQ(std::count(managerCalls.begin(), managerCalls.end(), "removeListener"), 1);
    // Once closed, a change in the library reaches it no more.
    markForRecording({ addStation("Late") });
    pumpBriefly();
    pageView->flush();
    // The library now has a fourth marked source, so a page still listening would show 4 rows.
    EXPECT_EQ(page->getRecordingSources().size(), 3u);
}

// The shell returns a general component, so the cast proves that the recording entry leads to this
// page.
TEST_F(RecordingPanelTest, TheShellBuildsThePageForTheRecordingEntry)
{
    auto made = ShellScreens::get().createRecordingPanel(*pageView, library);
    auto* recordingPage = dynamic_cast<RecordingPanel*>(made.get());
    ASSERT_NE(recordingPage, nullptr);
    // This page is owned by the test and not by the fixture, so it has to be closed here before it
    // is deleted.
    recordingPage->aboutToClose();
}

// Sets up a playing row, a selected row and a stopped one, checks their texts, and saves a picture
// of them.
TEST_F(RecordingPanelTest, Picture)
{
    threeSources();
    post({ record(station, IStreamManager::Active, true, false, false, false, false, "Night Owls - Blue Hour"),
           record(mixSource, IStreamManager::Paused, false, true, true, false, false, "Quiet Band - Slow Song") });
    doubles->transport->reportSource(station, nullptr);
    doubles->transport->reportPlay(true);
    pageView->flush();
    // The second row is selected, so the picture shows the highlight on a row other than the
    // playing one.
    select({ 1 });
    pumpBriefly();
    // Flushed again, because the message loop may have queued more work for the page after the
    // first flush.
    pageView->flush();
    EXPECT_EQ(cellText(0, 3), tr("Recording Active"));
    EXPECT_EQ(cellText(1, 3), tr("Background Recording Paused"));
    EXPECT_EQ(cellText(2, 3), tr("Streaming Stopped"));
    // The host is rendered and not the page, so that the theme's background is in the picture.
    savePng(renderComponent(host), "recording-view-dark.png");
}

} // namespace
} // namespace oc::test

#include "oc_LogScreenFixture.h"

#include <regex>

namespace oc::test
{
namespace
{

using Messages = std::vector<std::string>;

const Messages logBeforeStart { "Version 0.9.1 started", "Started recording", "\"Old Song\" renamed to \"New Song\"" };
const Messages logAfterStart { "Version 1.0.7 started", "Stopped streaming. Sleep timer", "\"Ping_100%\" renamed to \"Pong\"" };

Messages joined(Messages a, const Messages& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class BrowseLogScreenTest : public LogScreenFixture
{
protected:
    juce::Label* cell(int row, int column) { return dynamic_cast<juce::Label*>(table().getCellComponent(column, row)); }
};

TEST_F(BrowseLogScreenTest, AFreshScreenShowsTheEntriesSinceTheStartOfEveryCategoryOldestFirst)
{
    writeEntriesAroundTheStart();
    openScreen();
    EXPECT_EQ(logScreen->getTitle().getText(), Resources::JuceTranslate("Log"));
    EXPECT_EQ(shownMessages(), logAfterStart);
    EXPECT_TRUE(rowNamed("All")->getToggleState());
    EXPECT_TRUE(rowNamed("Application Start")->getToggleState());
    for (const char* key : { "General", "Streaming & Recording", "Library", "Everything" })
        EXPECT_FALSE(rowNamed(key)->getToggleState()) << key;
    EXPECT_EQ(rowNamed("All")->getName(), "Browse Log Button");
    EXPECT_EQ(searchRow()->getTextField().getText(), "");
}

TEST_F(BrowseLogScreenTest, ColumnsCaptionsWidthsAndCellTexts)
{
    writeEntriesAroundTheStart();
    openScreen(BrowseAllTracksPanel::columnWidth + 840, 700);
    ASSERT_EQ(shownMessages().size(), 3u);
    EXPECT_EQ(column().getBounds(), juce::Rectangle<int>(0, 60, 220, 640));
    EXPECT_EQ(table().getBounds(), juce::Rectangle<int>(220, 60, 840, 640));
    EXPECT_EQ(table().getName(), "BrowseLogDetailsPanel");

    juce::TableHeaderComponent& header = table().getHeader();
    struct Column
    {
        int id;
        const char* caption;
        int width;
    };
    ASSERT_EQ(header.getNumColumns(true), 4);
    ASSERT_TRUE(theme.getCapitalizeTableHeaders());
    for (const Column& c : { Column { 1, "TIME", 160 }, Column { 2, "CATEGORY", 120 }, Column { 3, "SOURCE", 160 },
                             Column { 4, "TEXT", 400 } })
    {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(header.getColumnName(c.id), c.caption);
        EXPECT_EQ(header.getColumnWidth(c.id), c.width);
    }

    const Log& stopped = table().getRows()[1];
    const juce::String time = cell(1, 1)->getText();
    EXPECT_TRUE(std::regex_match(time.toStdString(), std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)"))) << time;
    EXPECT_EQ(time, juce::String(stopped.getTimestamp().formatted("%d.%m.%Y %H:%M:%S")));
    EXPECT_EQ(cell(1, 2)->getText(), Resources::JuceTranslate("Streaming & Recording"));
    EXPECT_EQ(cell(1, 3)->getText(), "Bravo FM");
    EXPECT_EQ(cell(1, 4)->getText(), "Stopped streaming. Sleep timer");
    EXPECT_EQ(cell(0, 3)->getText(), "Orvane");
    EXPECT_EQ(cell(2, 2)->getText(), Resources::JuceTranslate("Library"));
    bool clicks = true, childClicks = true;
    cell(0, 4)->getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks);
}

TEST_F(BrowseLogScreenTest, CategoryPeriodAndSearchFilterTheLog)
{
    writeEntriesAroundTheStart();
    openScreen();
    ASSERT_EQ(shownMessages(), logAfterStart);

    rowNamed("Everything")->triggerClick();
    EXPECT_EQ(shownMessages(), joined(logBeforeStart, logAfterStart));
    EXPECT_TRUE(rowNamed("Everything")->getToggleState());
    EXPECT_FALSE(rowNamed("Application Start")->getToggleState());

    struct Case
    {
        const char* category;
        Messages shown;
    };
    for (const Case& c : { Case { "Library", { logBeforeStart[2], logAfterStart[2] } },
                           Case { "General", { logBeforeStart[0], logAfterStart[0] } },
                           Case { "Streaming & Recording", { logBeforeStart[1], logAfterStart[1] } },
                           Case { "All", joined(logBeforeStart, logAfterStart) } })
    {
        SCOPED_TRACE(c.category);
        rowNamed(c.category)->triggerClick();
        EXPECT_EQ(shownMessages(), c.shown);
        EXPECT_TRUE(rowNamed(c.category)->getToggleState());
    }

    // Source or message, in any letter case; the wildcards of SQL's LIKE are plain characters here.
    struct Search
    {
        const char* text;
        Messages shown;
    };
    auto* search = searchRow();
    ASSERT_NE(search, nullptr);
    for (const Search& s : { Search { "bravo", { logAfterStart[1], logAfterStart[2] } },
                             Search { "SLEEP", { logAfterStart[1] } }, Search { "%", { logAfterStart[2] } },
                             Search { "_", { logAfterStart[2] } },
                             Search { "", joined(logBeforeStart, logAfterStart) } })
    {
        SCOPED_TRACE(s.text);
        search->getTextField().setText(s.text, false);
        search->getTextField().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        EXPECT_TRUE(pumpUntil([&] { return params->getFilterText() == s.text; }));
        EXPECT_EQ(shownMessages(), s.shown);
    }

    // Leaving the field only stores the text.
    const int sent = logScreen->getQueriesSent();
    search->getTextField().setText("alpha", false);
    search->getTextField().focusLost(juce::Component::focusChangedDirectly);
    pumpBriefly();
    EXPECT_EQ(params->getFilterText(), "alpha");
    EXPECT_EQ(logScreen->getQueriesSent(), sent);
    rowNamed("Application Start")->triggerClick();
    EXPECT_EQ(shownMessages(), Messages {});
    rowNamed("Everything")->triggerClick();
    EXPECT_EQ(shownMessages(), (Messages { logBeforeStart[1], logBeforeStart[2] }));
}

TEST_F(BrowseLogScreenTest, ANewEntryShowsWithoutAnyAction)
{
    writeEntriesAroundTheStart();
    openScreen();
    ASSERT_EQ(shownMessages(), logAfterStart);
    logProvider->logTrackSourcePausedRecording(station("Charlie FM"), "Storage low");
    EXPECT_TRUE(pumpUntil([&] { return table().getNumRows() == 4; }));
    EXPECT_EQ(shownMessages(), joined(logAfterStart, { "Paused recording. Storage low" }));
}

TEST_F(BrowseLogScreenTest, AStreamAddressShowsWithoutItsPassword)
{
    writeEntriesAroundTheStart();
    openScreen();
    logProvider->logStreamConnecting(station("Locked FM"), station("Locked FM"),
                                     "http://listener:s3cret-pw@127.0.0.1:8000/live");
    EXPECT_TRUE(pumpUntil([&] { return table().getNumRows() == 4; }));
    EXPECT_EQ(shownMessages(), joined(logAfterStart, { "Connecting to \"http://127.0.0.1:8000/live\"" }));
}

TEST_F(BrowseLogScreenTest, ChangesWhileAQueryIsOnItsWayCoalesceIntoOneMoreQueryAndTheTableEndsCurrent)
{
    writeEntriesAroundTheStart();
    openScreen();
    ASSERT_EQ(shownMessages(), logAfterStart);
    const int sent = logScreen->getQueriesSent();

    // Three changes before any answer (clicked at once, where triggerClick would post each click): the first
    // query goes out, the other two wait for one more.
    auto* everything = rowNamed("Everything");
    auto* libraryRow = rowNamed("Library");
    everything->buttonClicked(everything);
    libraryRow->buttonClicked(libraryRow);
    params->setFilterText("song");
    params->paramsChanged();
    EXPECT_EQ(logScreen->getQueriesSent(), sent + 1);
    EXPECT_EQ(shownMessages(), Messages { logBeforeStart[2] });
    EXPECT_EQ(logScreen->getQueriesSent(), sent + 2);

    // Entries written in a burst: however their notices and the answers interleave, the last state shows.
    clock.set(startup + RelativeTime::minutes(5));
    for (int i = 0; i < 5; ++i)
    {
        logProvider->logTrackRenamed(station("Delta FM"), "Song " + std::to_string(i), "Tune " + std::to_string(i));
        clock.advanceSeconds(1);
    }
    EXPECT_TRUE(pumpUntil([&] { return table().getNumRows() == 6; }));
    settleLog();
    const Messages shown = shownMessages();
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown.back(), "\"Song 4\" renamed to \"Tune 4\"");
    EXPECT_LE(logScreen->getQueriesSent(), sent + 2 + 5);
}

TEST_F(BrowseLogScreenTest, AnswersForAnotherRequesterAreIgnored)
{
    writeEntriesAroundTheStart();
    openScreen();
    ASSERT_EQ(shownMessages(), logAfterStart);
    const size_t before = logAnswers.answers.size();
    logProvider->getLog(&logAnswers, "", 0, Time(0), Time(0), 0, false);
    ASSERT_TRUE(pumpUntil([&] { return logAnswers.answers.size() > before; }));
    pumpBriefly();
    EXPECT_EQ(logAnswers.answers.back().rows.size(), 6u);
    EXPECT_EQ(shownMessages(), logAfterStart);
}

TEST_F(BrowseLogScreenTest, OnlyACutOffCellShowsATooltip)
{
    writeEntriesAroundTheStart();
    const std::string longReason(300, 'x');
    clock.set(startup + RelativeTime::minutes(2));
    logProvider->logTrackSourcePausedRecording(station("Echo FM"), longReason);
    settleLog();
    openScreen();
    ASSERT_EQ(table().getNumRows(), 4);
    EXPECT_EQ(table().getCellTooltip(3, 4), juce::String("Paused recording. " + longReason));
    for (int column : { 1, 3 })
        EXPECT_EQ(table().getCellTooltip(3, column), "") << column;
    for (int column = 1; column <= 4; ++column)
        EXPECT_EQ(table().getCellTooltip(0, column), "") << column;
}

TEST_F(BrowseLogScreenTest, APrepareErrorShowsTheReceivedMessage)
{
    openScreen();
    answerer.pressNext("OK");
    column().onOVListViewPrepareError(
        ReferenceCountedObjectPtr<IOVNode>(OVNode::New(ReferenceCountedObjectPtr<OVNodeData>(params.get())).get()),
        "The log page broke");
    ASSERT_TRUE(answerer.waitForCount(1));
    const auto shown = answerer.shown()[0];
    EXPECT_EQ(shown.title, Resources::Translate("Error"));
    EXPECT_EQ(shown.message, "The log page broke");
    EXPECT_EQ(shown.buttons, (std::vector<std::string> { "OK" }));
}

TEST_F(BrowseLogScreenTest, ClosingRemovesTheScreenFromTheLogAndTheColumn)
{
    writeEntriesAroundTheStart();
    openScreen();
    ASSERT_EQ(shownMessages(), logAfterStart);
    const int sent = logScreen->getQueriesSent();
    screen->aboutToClose();
    EXPECT_FALSE(logScreen->isListening());
    logProvider->logStartup("2.0.0");
    settleLog();
    params->paramsChanged();
    pumpBriefly();
    EXPECT_EQ(logScreen->getQueriesSent(), sent);
    EXPECT_EQ(table().getNumRows(), 3);
}

} // namespace
} // namespace oc::test

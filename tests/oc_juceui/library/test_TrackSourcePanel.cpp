/*
 * Runs track source pages against the fixture's library and transport and checks that titles,
 * buttons and the track table follow them. Tests change the source or the transport, pump the
 * message loop until the page has caught up, and compare texts, colours, bounds or icons. Icons
 * are compared in two ways: by image pointer to learn whether a button was restyled, and by pixels
 * to learn whether it looks different. Tests that start a stream stop both the transport and its
 * recordings before they end. Two further fixtures save pictures of the pages in each theme.
 */
#include "oc_TrackSourceFixture.h"
#include "oc_juceui/library/oc_TrackSourceButtons.h"

#include "../general/oc_UiTestImages.h"

#include <cstdlib>

namespace oc::test
{
namespace
{

// Exact comparison without tolerance. The bounds are compared first because the loops take their
// limits from the first image and would otherwise read outside a smaller second one.
bool imagesEqual(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly), db(b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour(x, y) != db.getPixelColour(x, y))
                return false;
    return true;
}

class TrackSourcePanelTest : public TrackSourceFixture
{
protected:
    // Edits the title as the user does: the editor opens, takes the text and closes.
    static void editTitle(juce::Label& title, const juce::String& text)
    {
        // Label only has a text editor while it is being edited, so it must be shown before the
        // text can be set. A failed assertion leaves this helper alone, not the calling test.
        title.showEditor();
        ASSERT_NE(title.getCurrentTextEditor(), nullptr);
        title.getCurrentTextEditor()->setText(text, false);
        // False means that the editor's contents are kept, so closing commits the text as the
        // Return key would. With true the edit would be dropped and the tests would see no change.
        title.hideEditor(false);
    }

    // Finds the title by type among the direct children. When there is none, the test is marked as
    // failed and gets an empty static label, so that the caller still has a valid reference to
    // work with.
    juce::Label& titleOf(juce::Component& page)
    {
        for (auto* c : page.getChildren())
            if (auto* label = dynamic_cast<PrimaryTitleLabel*>(c))
                return *label;
        ADD_FAILURE() << "no title";
        static juce::Label none;
        return none;
    }

    // Builds the expected tooltip from the transport's present state: title, blank line,
    // description, or nothing when the source is stopped. The state can move on while a stream
    // runs, so call it right where the button is compared.
    static juce::String tooltipFor(ITransport& transport, const SourcePtr& source)
    {
        const auto state = transport.getStreamingState(source);
        if (state.state == IStreamManager::Stopped)
            return {};
        std::string title, description;
        IStreamManager::getInfoForState(state.state, state.live, state.background, false, title, description);
        return juce::String::fromUTF8(title.c_str()) + "\n\n" + juce::String::fromUTF8(description.c_str());
    }
};

TEST_F(TrackSourcePanelTest, ConstructionHandsTheTableItsViewAndClosingClosesIt)
{
    auto playlist = storedPlaylist("Table List");
    auto& page = openPage(playlist);
    EXPECT_TRUE(logHas(log, "table made"));
    EXPECT_TRUE(logHas(log, "table setCurrent Table List"));
    ASSERT_NE(page.getTrackTable(), nullptr);
    EXPECT_NE(page.getTrackTable()->getCurrentTrackView(), nullptr);
    EXPECT_TRUE(page.getTrackTable()->isVisible());
    closePage();
    // The page has to tell the table about the closing while the table still exists, hence the
    // order of the two log entries.
    EXPECT_LT(logIndex(log, "table aboutToClose"), logIndex(log, "table deleted"));
}

TEST_F(TrackSourcePanelTest, StationTitleIsFixedAndAnEmptyEditPutsThePersonalRadiosNameBack)
{
    auto station = streamingStation("Fixed Name");
    auto& stationPage = openPage(SourcePtr(station.get()));
    EXPECT_FALSE(titleOf(stationPage).isEditableOnSingleClick());
    EXPECT_EQ(titleOf(stationPage).getText(), "Fixed Name");

    auto personalRadio = storedPersonalRadio("Own Mix");
    auto& page = openPage(personalRadio);
    auto& title = titleOf(page);
    EXPECT_TRUE(title.isEditableOnSingleClick());
    EXPECT_FALSE(title.isEditableOnDoubleClick());
    // Taken before the empty edit, so that both the absence of a change notice and the later
    // arrival of one are measured from the same count.
    const int changes = addedData.changes;
    editTitle(title, "");
    EXPECT_EQ(title.getText(), "Own Mix");
    EXPECT_EQ(personalRadio->getName(), "Own Mix");
    // A change notice may arrive through the message loop, so it gets time to do so before the
    // count is found unchanged.
    pumpBriefly();
    EXPECT_EQ(addedData.changes, changes);

    editTitle(title, "Late Mix");
    EXPECT_EQ(personalRadio->getName(), "Late Mix");
    EXPECT_TRUE(pumpUntil([&] { return addedData.changes > changes; }));
}

TEST_F(TrackSourcePanelTest, PlaylistPageHasNoRecordButtonAndFavoriteFollowsPlay)
{
    auto playlist = storedPlaylist("No Record");
    auto& page = openPage(playlist);
    auto& play = button(page, "Play Button");
    EXPECT_FALSE(button(page, "Record Button").isVisible());
    // The hidden record button leaves no gap: favorite begins exactly where play ends. On the
    // station page below, record sits between the two.
    EXPECT_EQ(button(page, "Favorite Button").getX(), play.getRight());
    EXPECT_EQ(button(page, "More Button").getX(), button(page, "Favorite Button").getRight());

    auto station = streamingStation("With Record");
    auto& stationPage = openPage(SourcePtr(station.get()));
    auto& record = button(stationPage, "Record Button");
    EXPECT_TRUE(record.isVisible());
    EXPECT_EQ(record.getX(), button(stationPage, "Play Button").getRight());
    EXPECT_EQ(button(stationPage, "Favorite Button").getX(), record.getRight());
}

TEST_F(TrackSourcePanelTest, LayoutPlacesLogoTitleButtonsAndTable)
{
    auto playlist = storedPlaylist("Layout");
    auto& page = openPage(playlist);
    page.setSize(700, 500);
    // For a width of 700 this is 661 / 2 = 330, capped to 320, and the height comes to 180. The
    // logo thus ends at y 195, and the table below starts at 215 with a height of 285.
    const int logoWidth = std::min(320, (700 - 40 + 1) / 2);
    auto* logo = child<HttpImageComponent>(page, "Logo Image");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->getBounds(), juce::Rectangle<int>(10, 15, logoWidth, (logoWidth * 9 + 15) / 16));
    EXPECT_EQ(titleOf(page).getPosition(), juce::Point<int>(logoWidth + 30, 15));
    EXPECT_EQ(button(page, "Play Button").getBottom(), logo->getBottom());
    EXPECT_EQ(button(page, "Play Button").getX(), logoWidth + 30);
    EXPECT_EQ(page.getTrackTable()->getBounds(),
              juce::Rectangle<int>(7, logo->getBottom() + 20, 670, 500 - logo->getBottom() - 20));
}

TEST_F(TrackSourcePanelTest, PlayShowsTheStoppedStateWhileAnotherSourcePlays)
{
    auto playing = streamingStation("Playing One", "/one");
    auto other = streamingStation("Other One", "/two");
    transport().setCurrentTrackSource(SourcePtr(playing.get()), nullptr, -1, true);
    // The other page must open while something really plays. With a stopped transport its button
    // would read Play in any case and the check would show nothing.
    ASSERT_TRUE(pumpUntil([&] { return !transport().getIsStopped(); }));
    auto& page = openPage(SourcePtr(other.get()));
    pumpBriefly();
    EXPECT_EQ(button(page, "Play Button").label.getText(), "Play");
    auto& playingPage = openPage(SourcePtr(playing.get()));
    // The same transport state gives the opposite text on the page of the playing source, so the
    // button depends on the source and not just on whether anything plays.
    EXPECT_TRUE(pumpUntil([&] { return button(playingPage, "Play Button").label.getText() == "Stop"; }));
    // Playback and recordings are stopped by separate calls, and both are needed so that no stream
    // runs on after the test.
    transport().stop();
    transport().stopRecordingAllTrackSources();
}

TEST_F(TrackSourcePanelTest, RecordButtonFollowsTheRecordingWithItsTooltip)
{
    auto station = streamingStation("Tooltip Radio");
    SourcePtr source(station.get());
    auto& page = openPage(source);
    auto& record = button(page, "Record Button");
    EXPECT_EQ(record.getTooltip(), "");
    // Kept from before the recording, to compare with the recording colour and to check at the end
    // that the button returns to exactly this one.
    const juce::Colour idle = record.label.findColour(juce::Label::textColourId);

    transport().setCurrentTrackSource(source, nullptr, -1, true, false, false, true);
    ASSERT_TRUE(waitForRecording(source, true, true, false));
    // The transport reports the recording before the button need have heard of it, so the test
    // waits for the button as well.
    EXPECT_TRUE(pumpUntil([&] { return record.getTooltip().isNotEmpty(); }));
    EXPECT_EQ(record.getTooltip(), tooltipFor(transport(), source));
    EXPECT_TRUE(record.getTooltip().contains("\n\n"));
    EXPECT_EQ(record.label.findColour(juce::Label::textColourId), theme->getRecordingNormalFillColour());
    // Shows that the colour check above means something: if the idle and recording colours were
    // equal, it would pass without any change of style.
    EXPECT_NE(idle, theme->getRecordingNormalFillColour());

    transport().stop();
    transport().stopRecordingAllTrackSources();
    EXPECT_TRUE(waitForRecording(source, false, false, false));
    EXPECT_TRUE(pumpUntil([&] { return record.getTooltip().isEmpty(); }));
    EXPECT_EQ(record.label.findColour(juce::Label::textColourId), idle);
}

TEST_F(TrackSourcePanelTest, RecordIconCodeFollowsSplitAndPaused)
{
    // The code is made of two parts: paused adds 1 and continuous, the opposite of split, adds 2.
    // A paused continuous recording therefore gives 1 + 2 = 3.
    const struct
    {
        bool paused, split;
        int32_t code;
    } cases[] = { { false, true, 0 }, { true, true, 1 }, { false, false, 2 }, { true, false, 3 } };
    for (const auto& c : cases)
        EXPECT_EQ(TrackSourceButtons::recordIconCode(c.paused, c.split), c.code) << c.paused << c.split;
}

TEST_F(TrackSourcePanelTest, ContinuousRecordingDrawsAnotherIconThanSplit)
{
    auto station = streamingStation("Icon Radio");
    SourcePtr source(station.get());
    auto& page = openPage(source);
    auto& record = button(page, "Record Button");
    // Draws the icon the button has at the moment of the call. Comparing pixels matters here,
    // because a restyled button can hold a new image object that looks the same as the old one.
    const auto picture = [&]
    {
        juce::Image image(juce::Image::ARGB, 24, 24, true);
        juce::Graphics g(image);
        record.icon.getNormalImage()->drawWithin(g, { 0, 0, 24, 24 }, juce::RectanglePlacement::centred, 1.0f);
        return image;
    };
    const juce::Image idle = picture();
    // A blank first picture would make the comparisons below say little about the icons, so the
    // idle icon must draw something.
    EXPECT_GT(countVisiblePixels(idle), 0);
    // The last argument selects the recording mode: false gives a continuous recording, true
    // further down gives a split one. The following waits expect the matching flag.
    transport().setCurrentTrackSource(source, nullptr, -1, true, false, false, false);
    ASSERT_TRUE(waitForRecording(source, true, false, false));
    EXPECT_TRUE(pumpUntil([&] { return !imagesEqual(picture(), idle); }));
    const juce::Image continuous = picture();
    // Starts the source that is already current once more, which changes only the mode. The wait
    // covers the transport alone, so the button is then updated by hand.
    transport().setCurrentTrackSource(source, nullptr, -1, true, false, false, true);
    ASSERT_TRUE(waitForRecording(source, true, true, false));
    // The mode switch of the current source is read at the next update.
    page.updateRecordButton(false);
    EXPECT_FALSE(imagesEqual(picture(), continuous));
    EXPECT_FALSE(imagesEqual(picture(), idle));
    transport().stop();
    transport().stopRecordingAllTrackSources();
}

TEST_F(TrackSourcePanelTest, NoticesThatChangeNothingRestyleNothingAndAThemeChangeRestylesAll)
{
    auto station = streamingStation("Style Radio");
    auto& page = openPage(SourcePtr(station.get()));
    auto& play = button(page, "Play Button");
    auto& record = button(page, "Record Button");
    auto& favorite = button(page, "Favorite Button");
    // The image pointers serve as identity marks: an unchanged pointer means that the button was
    // not styled again, which equal pixels could not prove.
    const auto* playImage = normalImage(play);
    const auto* recordImage = normalImage(record);
    const auto* favoriteImage = normalImage(favorite);

    // The notices are delivered by direct calls, so their effect can be checked at once without
    // pumping the message loop.
    page.onTransportStreamingStateChanged();
    page.onLibraryDataChanged(ReferenceCountedObjectPtr<IOVNodeData>(station.get()));
    EXPECT_EQ(normalImage(play), playImage);
    EXPECT_EQ(normalImage(record), recordImage);
    EXPECT_EQ(normalImage(favorite), favoriteImage);

    // Another source's change leaves the page alone even when it would differ.
    OVLookAndFeelLight light;
    const juce::Colour darkText = theme->getSecondaryButtonTextColour();
    page.setLookAndFeel(&light);
    EXPECT_NE(normalImage(play), playImage);
    EXPECT_NE(normalImage(record), recordImage);
    EXPECT_NE(normalImage(favorite), favoriteImage);
    // Where both themes share this text colour, the check could not tell a restyled label from an
    // old one, so it is left out.
    if (darkText != light.getSecondaryButtonTextColour())
        EXPECT_EQ(record.label.findColour(juce::Label::textColourId), light.getSecondaryButtonTextColour());
    // The light theme is destroyed before the page, being declared later, and JUCE requires that
    // no component still uses a look and feel when it goes.
    page.setLookAndFeel(nullptr);
}

TEST_F(TrackSourcePanelTest, AnotherSourcesDataChangeLeavesThePageUntouched)
{
    auto playlist = storedPlaylist("Mine");
    auto other = storedPlaylist("Not Mine");
    auto& page = openPage(playlist);
    auto& favorite = button(page, "Favorite Button");
    const auto* image = normalImage(favorite);
    other->setFavorite(!other->getFavorite());
    // The page's own playlist changes as well, before any notice is given. If the page reacted to
    // the other source's notice, it would have a new state to draw and the image would differ.
    playlist->setFavorite(!playlist->getFavorite());
    page.onLibraryDataChanged(ReferenceCountedObjectPtr<IOVNodeData>(other.get()));
    EXPECT_EQ(normalImage(favorite), image);
    page.onLibraryDataChanged(ReferenceCountedObjectPtr<IOVNodeData>(playlist.get()));
    EXPECT_NE(normalImage(favorite), image);
}

TEST_F(TrackSourcePanelTest, FavoriteClickRedrawsTheButtonFromTheLibrarysNotice)
{
    auto playlist = storedPlaylist("Star");
    auto& page = openPage(playlist);
    auto& favorite = button(page, "Favorite Button");
    const auto* image = normalImage(favorite);
    // No notice is given by hand here: the click has to travel through the library and back to the
    // page, which is why the result is awaited.
    favorite.triggerClick();
    EXPECT_TRUE(pumpUntil([&] { return normalImage(favorite) != image; }));
}

// Saves a picture of a station page and a playlist page for viewing. The checks are slight: the
// file must exist and the image must have visible pixels, so a changed look does not fail the
// test.
class TrackSourcePanelPictures : public TrackSourceFixture
{
protected:
    // The test home of the whole run, before a fixture points HOME at its own temporary one.
    static void SetUpTestSuite()
    {
        TrackSourceFixture::SetUpTestSuite();
        runHome() = juce::String(std::getenv("HOME"));
    }
    // A static inside a function needs no definition outside the class. Both picture suites share
    // the value and set it again when each begins.
    static juce::String& runHome()
    {
        static juce::String home;
        return home;
    }

    explicit TrackSourcePanelPictures(bool light = false) : TrackSourceFixture(light) {}

    void savePictures(const std::string& themeName)
    {
        auto station = streamingStation("Loopback Radio");
        openPage(SourcePtr(station.get()));
        save(themeName + "_station");
        openPage(storedPlaylist("Evening Favourites"));
        save(themeName + "_playlist");
    }

    void save(const std::string& name)
    {
        pumpBriefly();
        const juce::Image image = host.createComponentSnapshot(host.getLocalBounds());
        // The folder lies beside the run's home and not in it: a home of /tmp/run/home gives
        // /tmp/run/ui-snapshots. HOME itself cannot be read here, since the fixture has changed it
        // by now.
        const juce::File folder = juce::File(runHome()).getSiblingFile("ui-snapshots");
        folder.createDirectory();
        const juce::File file = folder.getChildFile("track_source_page_" + name + ".png");
        // FileOutputStream appends to an existing file, so without this the new picture would land
        // behind the old one and viewers would go on showing the old.
        file.deleteFile();
        {
            // The stream ends with this block, which flushes and closes the file before it is
            // checked.
            juce::FileOutputStream out(file);
            juce::PNGImageFormat().writeImageToStream(image, out);
        }
        EXPECT_TRUE(file.existsAsFile()) << file.getFullPathName();
        EXPECT_GT(countVisiblePixels(image), 0);
    }
};

// GoogleTest creates fixtures through their default constructor, so the light theme cannot be
// passed as an argument from a test and needs its own class.
class TrackSourcePanelLightPictures : public TrackSourcePanelPictures
{
protected:
    TrackSourcePanelLightPictures() : TrackSourcePanelPictures(true) {}
};

TEST_F(TrackSourcePanelPictures, StationAndPlaylistPagesInTheDarkTheme)
{
    savePictures("dark");
}

TEST_F(TrackSourcePanelLightPictures, StationAndPlaylistPagesInTheLightTheme)
{
    savePictures("light");
}

} // namespace
} // namespace oc::test

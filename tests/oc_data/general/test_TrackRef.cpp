/*
 * Checks the reference that ties a track and its media to a place in a list: its plain fields, the
 * text it gives for a column, and how pinning or replacing its parts acts. References come either
 * straight from the constructor, which leaves the list untouched, or from addTrack, which links
 * them in. The tests then change the media or track behind the reference and ask for the column
 * text again, so the text has to follow the current state of those objects.
 */
#include "oc_TrackListFixtures.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/time/oc_Time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace oc
{

namespace
{
using TrackRefTest = test::TrackListTest;

// 205 s of audio at 44100 Hz, finished writing.
void finish205Seconds(TrackMedia& media)
{
    media.setBegin(0, 0, 0, 2, 44100);
    // 205 * 44100 is 9,040,500 samples from a begin of 0; divided by the rate that is 205 s, shown
    // as 03:25.
    media.setOutSample(205 * 44100);
    media.setWritingHasFinished(true);
}
} // namespace

TEST_F(TrackRefTest, NewReferenceHasNoIDPosOrFlags)
{
    ListPtr list = newList();
    const auto track = test::trackOf("A");
    const auto media = test::mediaOf(3);
    const RefPtr ref = new TrackRef(list, track, media);

    EXPECT_EQ(ref->getTrackRefID(), 0);
    EXPECT_EQ(ref->getPos(), 0);
    EXPECT_FALSE(ref->getPinned());
    EXPECT_FALSE(ref->getIsDuplicateInTrackList());
    EXPECT_EQ(ref->getITrackList().get(), list.get());
    EXPECT_EQ(ref->getITrack().get(), track.get());
    EXPECT_EQ(ref->getITrackMedia().get(), media.get());
    EXPECT_EQ(list->getCount(), 0) << "made for the list, not linked into it";

    ref->setTrackRefID(17);
    ref->setPos(4);
    ref->setIsDuplicateInTrackList(true);
    // Null is an allowed state: a reference can stand without media.
    ref->setTrackMedia(nullptr);
    EXPECT_EQ(ref->getTrackRefID(), 17);
    EXPECT_EQ(ref->getPos(), 4);
    EXPECT_TRUE(ref->getIsDuplicateInTrackList());
    EXPECT_EQ(ref->getITrackMedia(), nullptr);
}

TEST_F(TrackRefTest, PinningPassesTheFlagToTheMedia)
{
    ListPtr list = newList();
    const auto media = test::mediaOf(3);
    // Marked before the media joins the list, and asserted again afterwards, so that the clearing
    // seen below can only come from setPinned.
    media->setDeleted(true, "by the user");
    const RefPtr ref = list->addTrack(test::trackOf("A"), media);
    ASSERT_TRUE(media->markedForDeletion());

    ref->setPinned(true);
    EXPECT_TRUE(ref->getPinned());
    EXPECT_FALSE(media->getDeleted()) << "pinning clears the deleted state";
    EXPECT_FALSE(media->markedForDeletion());

    ref->setPinned(false);
    EXPECT_FALSE(ref->getPinned());
    // Pinning reaches through to the media, so it has to cope with there being none.
    ref->setTrackMedia(nullptr);
    ref->setPinned(true);
    EXPECT_TRUE(ref->getPinned()) << "also without media";
}

TEST_F(TrackRefTest, ColumnsOfTrackAndMedia)
{
    ListPtr list = newList();
    const auto media = test::mediaOf(3, "Radio One", "http://radio.example");
    media->setCreated(Time(2024, 2, 9, 14, 5, 6));
    const RefPtr ref = list->addTrack(test::trackOf("Title", "Artist", "Album"), media);
    // Has neither album nor media; the columns fed by them must come out empty instead of failing.
    const RefPtr bare = list->addTrack(test::trackOf("Title", "Artist"), nullptr);

    struct Case
    {
        TrackRefColumn::Id column;
        std::string text;
        std::string withoutMedia;
    };
    // The date text is computed with the language of the running process, so the row holds on a
    // machine set to any language. Ids 9 and -1 lie outside the named columns and must give an
    // empty text.
    const Case cases[] = {
        { TrackRefColumn::title, "Title", "Title" },
        { TrackRefColumn::duration, "", "" },
        { TrackRefColumn::artist, "Artist", "Artist" },
        { TrackRefColumn::album, "Album", "" },
        { TrackRefColumn::station, "Radio One", "" },
        { TrackRefColumn::titleAndArtist, "Title - Artist", "Title - Artist" },
        { TrackRefColumn::stationHomepage, "http://radio.example", "" },
        { TrackRefColumn::created, StringUtils::GetDateTimeString(media->getCreated(), SystemInfo::getLanguage()), "" },
        { TrackRefColumn::listOrder, "", "" },
        { TrackRefColumn::Id(9), "", "" },
        { TrackRefColumn::Id(-1), "", "" },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ref->getColumnString(c.column), c.text) << c.column;
        EXPECT_EQ(bare->getColumnString(c.column), c.withoutMedia) << c.column;
        // The sorts gather the texts of many rows in one string.
        std::string gathered = "before|";
        // Appending must keep what the string already holds: for the title it grows from "before|"
        // to "before|TitleTitle".
        ref->appendColumnString(c.column, gathered);
        bare->appendColumnString(c.column, gathered);
        EXPECT_EQ(gathered, "before|" + c.text + c.withoutMedia) << c.column;
    }
    // Without this, a formatter that returned nothing would satisfy the created row of the table.
    EXPECT_FALSE(ref->getColumnString(TrackRefColumn::created).empty());
}

TEST_F(TrackRefTest, DurationOnlyOnceTheMediaIsWritten)
{
    ListPtr list = newList();
    const auto media = test::mediaOf(3);
    const RefPtr ref = list->addTrack(test::trackOf("A"), media);
    media->setBegin(0, 0, 0, 2, 44100);
    media->setOutSample(205 * 44100);
    EXPECT_EQ(ref->getColumnString(TrackRefColumn::duration), "") << "while it is written";

    finish205Seconds(*media);
    EXPECT_EQ(ref->getColumnString(TrackRefColumn::duration), "03:25");
    // 3725 s is 1 h, 2 min and 5 s; from one hour on, the hours lead without padding.
    media->setOutSample(3725 * 44100);
    EXPECT_EQ(ref->getColumnString(TrackRefColumn::duration), "1:02:05");
}

// The language is read once per process: the German form is checked in a fresh copy of this program.
TEST_F(TrackRefTest, DateColumnUsesTheGermanFormInGerman)
{
    // A plain fork would inherit a language that an earlier test had already made the process
    // read; this style starts the program anew for the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code alone, 0 when every comparison held. Month 2 is
    // expected as 03, since Time counts months from zero. _Exit skips static destructors and exit
    // handlers, so none of them can change the code.
    EXPECT_EXIT(
        {
            setenv("LANGUAGE", "de", 1);
            ListPtr list = newList();
            const auto media = test::mediaOf(3);
            const Time created(2024, 2, 9, 14, 5, 6);
            media->setCreated(created);
            const RefPtr ref = list->addTrack(test::trackOf("A"), media);
            const bool german =
                SystemInfo::getLanguage() == "de" &&
                ref->getColumnString(TrackRefColumn::created) == StringUtils::GetDateTimeString(created, "de") &&
                ref->getColumnString(TrackRefColumn::created).rfind("09.03.2024 ", 0) == 0;
            list->clear();
            std::_Exit(german ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(TrackRefTest, TrackAndMediaCanBeReplacedWhileHeld)
{
    ListPtr list = newList();
    const RefPtr ref = list->addTrack(test::trackOf("old"), test::mediaOf(1));
    // Taken before the swap: setTrack exchanges the pointer inside the reference and leaves the
    // old track as it was.
    const auto held = ref->getTrack();
    ref->setTrack(test::trackOf("new"));
    ref->setTrackMedia(test::mediaOf(2));
    EXPECT_EQ(held->getTitle(), "old") << "a reader's copy stays valid";
    EXPECT_EQ(ref->getColumnString(TrackRefColumn::title), "new");
    EXPECT_EQ(ref->getTrackMedia()->getTrackMediaID(), 2);
}

} // namespace oc

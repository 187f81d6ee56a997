/*
 * Checks a track list through its public calls: adding, moving, copying, sorting and removing
 * references, and finding them again. Most tests build a list with listOf or newList, change it,
 * and then compare titles and positions in list order. Where it matters, a TrackListNotices
 * listener records what the list announced; take returns those lines and starts afresh. A
 * reference's place in the list and its pos are separate values, so many tests check both.
 * References and their list can hold each other, which is why several tests end by setting the
 * current reference to null.
 */
#include "oc_TrackListFixtures.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackSourceKind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oc
{

namespace
{
using Lines = std::vector<std::string>;
using Titles = std::vector<std::string>;
using Positions = std::vector<int32_t>;

// A plain source to own a list. The empty override leaves the caller's three flags as they are.
class Playlist : public OVTrackSource
{
public:
    Playlist() : OVTrackSource(TrackSourceKind::playlist, "Mix", "", "") {}
    void getResumePlayModeFlags(bool&, bool&, bool&) const override {}
};

using TrackListTest = test::TrackListTest;
} // namespace

TEST_F(TrackListTest, NewListIsEmptyAndBelongsToItsSource)
{
    ReferenceCountedObjectPtr<OVTrackSource> owner = new Playlist();
    ListPtr list = TrackList::New(owner);
    EXPECT_EQ(list->getOwner().get(), owner.get());
    EXPECT_EQ(list->getTrackListID(), 0);
    EXPECT_EQ(list->getCurrentFrame(), 0);
    EXPECT_EQ(list->getCurrentITrackRef(), nullptr);
    EXPECT_EQ(list->getCount(), 0);
    // The first position is 1, not 0.
    EXPECT_EQ(list->getNextPos(), 1);
    // The count in brackets appears only once the list has references.
    EXPECT_EQ(list->getDescription(), "TRACKS");

    list->setTrackListID(42);
    list->setCurrentFrame(44100);
    EXPECT_EQ(list->getTrackListID(), 42);
    EXPECT_EQ(list->getCurrentFrame(), 44100);
}

TEST_F(TrackListTest, AddTrackTakesThePosAfterTheLastReference)
{
    ListPtr list = newList();
    const RefPtr first = list->addTrack(test::trackOf("A"), test::mediaOf(1));
    EXPECT_EQ(first->getPos(), 1);
    EXPECT_EQ(first->getTrackList().get(), list.get());
    EXPECT_EQ(first->getTrackRefID(), 0);

    // An explicit pos is stored as given and need not rise: the positions are now 1, 9, 7. The
    // next automatic pos is one more than that of the last reference, 7 + 1 = 8, although 9 is in
    // use.
    list->addTrack(test::trackOf("B"), test::mediaOf(2), 9);
    list->addTrack(test::trackOf("C"), test::mediaOf(3), 7);
    const RefPtr next = list->addTrack(test::trackOf("D"), test::mediaOf(4));
    EXPECT_EQ(next->getPos(), 8) << "the last reference counts, not the highest pos";
    EXPECT_EQ(titlesOf(*list), (Titles { "A", "B", "C", "D" })) << "the pos does not choose the place";
    EXPECT_EQ(list->getCount(), 4);
}

TEST_F(TrackListTest, InsertAfterNullPutsACopyInFrontAndRenumbers)
{
    ListPtr list = listOf({ "A", "B", "C" });
    test::TrackListNotices notices;
    // The listener joins after the list is filled, so the notices hold only what the test itself
    // does.
    list->addListener(&notices, notices.queue);
    const RefPtr original = refAt(*list, 1);
    // The ID and the pinning are set to show that a copy takes over only the track and the media:
    // it starts with ID 0 and unpinned.
    original->setTrackRefID(5);
    original->setPinned(true);

    const RefPtr copy = list->insertTrackRefAfter(original, nullptr, false);
    EXPECT_NE(copy.get(), original.get());
    EXPECT_EQ(copy->getTrack(), original->getTrack());
    EXPECT_EQ(copy->getTrackMedia(), original->getTrackMedia());
    EXPECT_EQ(copy->getTrackRefID(), 0);
    EXPECT_FALSE(copy->getPinned());
    EXPECT_EQ(titlesOf(*list), (Titles { "B", "A", "B", "C" }));
    // The copy takes pos 1 from the reference it displaces, and the old 1, 2, 3 become 2, 3, 4.
    EXPECT_EQ(positionsOf(*list), (Positions { 1, 2, 3, 4 }));
    // A notice names the reference, its index and its neighbour; "-" means there is none. Here the
    // neighbour is the one in front.
    EXPECT_EQ(notices.take(), (Lines { "added B 0 -" }));
    // The notices object is declared after the list and so is destroyed first; the list must not
    // be left with a listener that is gone.
    list->removeListener(&notices);
}

// The inserted reference takes the pos of the one that follows it, and those from there on go up
// by one. At the end it takes the last pos plus one.
TEST_F(TrackListTest, InsertAfterAReferenceTakesThePosOfTheFollowingOne)
{
    struct Case
    {
        const char* name;
        size_t moved;
        int after; // index of the anchor in the list before the call; -1 for null
        bool move;
        Titles titles;
        Positions positions;
        Lines notices;
    };
    // A move takes the reference out first and does not close the gap it leaves. For the middle to
    // the front, A 1 and C 3 remain; B takes 1 and the others rise to 2 and 4. For the first after
    // the last, B 2 and C 3 remain and A gets 4.
    const Case cases[] = {
        { "move the last after the first",
          2,
          0,
          true,
          { "A", "C", "B" },
          { 1, 2, 3 },
          { "removed C 2", "added C 1 A" } },
        { "copy the first after the last", 0, 2, false, { "A", "B", "C", "A" }, { 1, 2, 3, 4 }, { "added A 3 C" } },
        { "move the first after the last",
          0,
          2,
          true,
          { "B", "C", "A" },
          { 2, 3, 4 },
          { "removed A 0", "added A 2 C" } },
        { "move the middle to the front",
          1,
          -1,
          true,
          { "B", "A", "C" },
          { 1, 2, 4 },
          { "removed B 1", "added B 0 -" } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ListPtr list = listOf({ "A", "B", "C" });
        test::TrackListNotices notices;
        list->addListener(&notices, notices.queue);
        const RefPtr moved = refAt(*list, c.moved);
        const RefPtr after = c.after < 0 ? nullptr : refAt(*list, static_cast<size_t>(c.after));

        const RefPtr inserted = list->insertTrackRefAfter(moved, after, c.move);
        // A move returns the very reference that was passed in, a copy returns a new one.
        EXPECT_EQ(inserted.get() == moved.get(), c.move);
        EXPECT_EQ(titlesOf(*list), c.titles);
        EXPECT_EQ(positionsOf(*list), c.positions);
        EXPECT_EQ(notices.take(), c.notices);
        list->removeListener(&notices);
    }
}

TEST_F(TrackListTest, InsertAfterAForeignOrMovedAnchorAppends)
{
    ListPtr list = listOf({ "A", "B", "C" });
    ListPtr other = listOf({ "X" });
    test::TrackListNotices notices;
    list->addListener(&notices, notices.queue);

    // An anchor of another list is not found here, so the copy goes to the end with pos 4, and the
    // other list is untouched.
    const RefPtr foreign = refAt(*other, 0);
    list->insertTrackRefAfter(refAt(*list, 0), foreign, false);
    EXPECT_EQ(titlesOf(*list), (Titles { "A", "B", "C", "A" }));
    EXPECT_EQ(positionsOf(*list), (Positions { 1, 2, 3, 4 }));
    EXPECT_EQ(titlesOf(*other), (Titles { "X" }));

    // As its own anchor the reference is already taken out when the anchor is looked up, so it
    // lands at the end. The gap at pos 2 stays, and it gets 4 + 1 = 5.
    const RefPtr self = refAt(*list, 1);
    EXPECT_EQ(list->insertTrackRefAfter(self, self, true).get(), self.get());
    EXPECT_EQ(titlesOf(*list), (Titles { "A", "C", "A", "B" }));
    EXPECT_EQ(positionsOf(*list), (Positions { 1, 3, 4, 5 }));

    // A reference that was once in the list but has been removed counts as foreign too.
    const RefPtr removed = refAt(*list, 0);
    list->removeTrackRef(removed);
    list->insertTrackRefAfter(refAt(*list, 0), removed, false);
    EXPECT_EQ(titlesOf(*list), (Titles { "C", "A", "B", "C" }));
    EXPECT_EQ(notices.take(), (Lines { "added A 3 C", "removed B 1", "added B 3 A", "removed A 0", "added C 3 B" }));
    list->removeListener(&notices);
}

TEST_F(TrackListTest, AddTrackRefMovesItsOwnReferenceAndCopiesAnyOther)
{
    ListPtr list = listOf({ "A", "B", "C" });
    test::TrackListNotices notices;
    list->addListener(&notices, notices.queue);
    const RefPtr first = refAt(*list, 0);

    EXPECT_EQ(list->addTrackRef(first, true).get(), first.get());
    EXPECT_EQ(titlesOf(*list), (Titles { "B", "C", "A" }));
    // Two references with pos 2 and 3 remain after the removal, so the moved one gets 4.
    EXPECT_EQ(first->getPos(), 4);
    EXPECT_EQ(notices.take(), (Lines { "removed A 0", "added A 2 C" }));

    ListPtr other = listOf({ "X" });
    const RefPtr foreign = refAt(*other, 0);
    // For a reference of another list the move flag makes no difference: it is copied both times
    // and stays where it was.
    for (bool move : { false, true })
    {
        SCOPED_TRACE(move ? "move" : "copy");
        const RefPtr copy = list->addTrackRef(foreign, move);
        EXPECT_NE(copy.get(), foreign.get());
        EXPECT_EQ(copy->getTrackList().get(), list.get());
        EXPECT_EQ(copy->getTrack(), foreign->getTrack());
        EXPECT_EQ(foreign->getTrackList().get(), other.get());
        EXPECT_EQ(other->getCount(), 1);
    }
    // The list starts at 2 because moving A away left a gap; the two copies continue with 5 and 6.
    EXPECT_EQ(positionsOf(*list), (Positions { 2, 3, 4, 5, 6 }));
    EXPECT_EQ(notices.take(), (Lines { "added X 3 A", "added X 4 X" }));

    // Without the move flag even a reference of this list is copied, so the list grows from 5 to
    // 6.
    const RefPtr copyOfOwn = list->addTrackRef(first, false);
    EXPECT_NE(copyOfOwn.get(), first.get());
    EXPECT_EQ(list->getCount(), 6);
    list->removeListener(&notices);
}

TEST_F(TrackListTest, OrderedInsertionComparesColumnTextsByteByByte)
{
    ListPtr list = listOf({ "B", "D" });
    test::TrackListNotices notices;
    list->addListener(&notices, notices.queue);

    const RefPtr c = list->addTrackByColumnID(test::trackOf("C"), test::mediaOf(3), TrackRefColumn::title);
    EXPECT_EQ(list->getIndexOf(c.get()), 1);
    // Ordered insertion gives the new reference pos 0 and does not renumber the others, unlike
    // insertion after an anchor.
    EXPECT_EQ(positionsOf(*list), (Positions { 1, 0, 2 })) << "positions stay";

    // The new reference goes in front of the first text that is not smaller, so an equal text ends
    // up behind it.
    const RefPtr b = list->addTrackByColumnID(test::trackOf("B"), test::mediaOf(4), TrackRefColumn::title);
    EXPECT_EQ(list->getIndexOf(b.get()), 0) << "equal texts go in front";

    struct Case
    {
        const char* title;
        int32_t index;
    };
    // "Ä" starts with the byte 0xC3, above every ASCII letter; a prefix is the smaller text.
    const Case cases[] = { { "\xC3\x84rger", 4 }, { "Zebra", 4 }, { "", 0 }, { "Da", 5 }, { "D", 4 } };
    for (const Case& k : cases)
    {
        const RefPtr ref = list->addTrackByColumnID(test::trackOf(k.title), test::mediaOf(5), TrackRefColumn::title);
        EXPECT_EQ(list->getIndexOf(ref.get()), k.index) << k.title;
    }
    EXPECT_EQ(titlesOf(*list), (Titles { "", "B", "B", "C", "D", "D", "Da", "Zebra", "\xC3\x84rger" }));

    // In these notices the neighbour is the reference that follows, not the one in front: C went
    // in before D. The first of the umlaut entries has "-" because nothing follows it.
    const Lines expected {
        "added C 1 D",      "added B 0 B", "added \xC3\x84rger 4 -", "added Zebra 4 \xC3\x84rger", "added  0 B",
        "added Da 5 Zebra", "added D 4 D"
    };
    EXPECT_EQ(notices.take(), expected);
    list->removeListener(&notices);
}

TEST_F(TrackListTest, OrderedInsertionSortsByAnyColumnAndLeavesLinkedReferencesAlone)
{
    ListPtr list = newList();
    list->addTrackByColumnID(test::trackOf("One", "Zed"), test::mediaOf(1), TrackRefColumn::artist);
    list->addTrackByColumnID(test::trackOf("Two", "Abba"), test::mediaOf(2), TrackRefColumn::artist);
    EXPECT_EQ(titlesOf(*list), (Titles { "Two", "One" }));

    // This reference is already in the list, so the call hands it back without a second entry and
    // without a new place.
    const RefPtr linked = refAt(*list, 1);
    EXPECT_EQ(list->insertTrackRefByColumnID(linked, TrackRefColumn::artist).get(), linked.get());
    EXPECT_EQ(list->getCount(), 2);
    EXPECT_EQ(titlesOf(*list), (Titles { "Two", "One" }));

    ListPtr sorted = newList();
    // Constructing a reference with a list does not put it in; it only names its list. The call
    // then inserts this very object instead of a copy.
    const RefPtr made = new TrackRef(sorted, test::trackOf("Own"), test::mediaOf(3));
    EXPECT_EQ(sorted->insertTrackRefByColumnID(made, TrackRefColumn::title).get(), made.get());
    EXPECT_EQ(sorted->getIndexOf(made.get()), 0);
}

// The titles of a column order, read under the list's lock.
Titles titlesInColumnOrder(const TrackList& list, TrackRefColumn::Id column)
{
    TrackList::SharedState::ReadAccess state(list.getState());
    Titles titles;
    // The order consists of plain pointers that hold no count, so they are read while the read
    // access is in force and only the texts leave the function.
    for (const TrackRef* ref : *list.getTrackRefsInColumnOrder(state, column))
        titles.push_back(ref->getColumnString(TrackRefColumn::title));
    return titles;
}

TEST_F(TrackListTest, ColumnOrderSortsByteByByteAndKeepsListOrderForEqualTexts)
{
    ListPtr list = newList();
    // The literal is split after \x84 because a hex escape runs on through every hex digit, and
    // the b and a that follow are hex digits.
    const char* rows[][2] = { { "One", "Zed" }, { "Two", "\xC3\x84" "bba" }, { "Three", "Abba" }, { "Four", "" },
                              { "Five", "Abba" }, { "Six", "Ab" } };
    for (const auto& row : rows)
        list->addTrack(test::trackOf(row[0], row[1]), test::mediaOf(list->getCount() + 1));
    // The artists in byte order are the empty text, "Ab", "Abba" twice, "Zed" and the umlaut.
    // Three comes before Five because it stands earlier in the list.
    EXPECT_EQ(titlesInColumnOrder(*list, TrackRefColumn::artist),
              (Titles { "Four", "Six", "Three", "Five", "One", "Two" }));
    EXPECT_EQ(titlesInColumnOrder(*list, TrackRefColumn::title),
              (Titles { "Five", "Four", "One", "Six", "Three", "Two" }));
    EXPECT_EQ(titlesOf(*list), (Titles { "One", "Two", "Three", "Four", "Five", "Six" })) << "the list stays";

    struct Case
    {
        size_t start;
        size_t count;
        Titles titles;
    };
    // A page is cut to what exists: start 4 with count 5 gives the last two of six. A start at the
    // end or beyond it gives an empty page.
    const Case pages[] = { { 0, 2, { "Four", "Six" } }, { 4, 5, { "One", "Two" } }, { 6, 3, {} }, { 9, 1, {} } };
    for (const Case& page : pages)
    {
        Titles titles;
        for (const RefPtr& ref : list->getColumnOrderPage(TrackRefColumn::artist, page.start, page.count))
            titles.push_back(ref->getColumnString(TrackRefColumn::title));
        EXPECT_EQ(titles, page.titles) << page.start << "+" << page.count;
    }
}

TEST_F(TrackListTest, KeptColumnOrderIsMadeAgainAfterTheListOrATextChanges)
{
    ListPtr list = newList();
    const auto beta = test::trackOf("Beta", "B");
    list->addTrack(test::trackOf("Alpha", "C"), test::mediaOf(1));
    list->addTrack(beta, test::mediaOf(2));
    TrackList::ColumnOrder first;
    {
        TrackList::SharedState::ReadAccess state(list->getState());
        first = list->getTrackRefsInColumnOrder(state, TrackRefColumn::artist);
        // The second call under the same access compares equal to the first, so the order is kept
        // rather than sorted anew.
        EXPECT_EQ(list->getTrackRefsInColumnOrder(state, TrackRefColumn::artist), first) << "kept";
    }
    EXPECT_EQ(titlesInColumnOrder(*list, TrackRefColumn::artist), (Titles { "Beta", "Alpha" }));

    // The list itself is not touched here; the change is made to the artist of one of its tracks.
    // The kept order must notice it all the same, as C now sorts before D.
    beta->getArtist()->Name("D");
    EXPECT_EQ(titlesInColumnOrder(*list, TrackRefColumn::artist), (Titles { "Alpha", "Beta" })) << "an artist renamed";
    beta->setTitle("Aardvark");
    EXPECT_EQ(titlesInColumnOrder(*list, TrackRefColumn::title), (Titles { "Aardvark", "Alpha" })) << "a title changed";

    const RefPtr added = list->addTrack(test::trackOf("Gamma", "A"), test::mediaOf(3));
    EXPECT_EQ(titlesInColumnOrder(*list, TrackRefColumn::artist), (Titles { "Gamma", "Alpha", "Aardvark" }))
        << "a reference added";
    list->removeTrackRef(added);
    EXPECT_EQ(titlesInColumnOrder(*list, TrackRefColumn::artist), (Titles { "Alpha", "Aardvark" }))
        << "a reference removed";
    // Pointing an existing reference at another track changes neither count nor place, but its
    // artist goes from C to Z, so it moves behind D.
    refAt(*list, 0)->setTrack(test::trackOf("Zulu", "Z"));
    EXPECT_EQ(titlesInColumnOrder(*list, TrackRefColumn::artist), (Titles { "Aardvark", "Zulu" }))
        << "a reference repointed";
}

TEST_F(TrackListTest, RemovingTheCurrentReferenceMakesTheNextOneCurrent)
{
    ListPtr list = listOf({ "A", "B", "C" });
    ListPtr other = listOf({ "X" });
    test::TrackListNotices notices;
    list->addListener(&notices, notices.queue);
    const RefPtr b = refAt(*list, 1);
    const RefPtr c = refAt(*list, 2);
    list->setCurrentTrackRef(b);

    EXPECT_TRUE(list->removeTrackRef(b));
    // The successor is the reference that followed the removed one.
    EXPECT_EQ(list->getCurrentTrackRef(), c);
    EXPECT_FALSE(list->removeTrackRef(b)) << "no longer in the list";
    EXPECT_FALSE(list->removeTrackRef(refAt(*other, 0)));
    EXPECT_FALSE(list->removeTrackRef(nullptr));

    // C moved up to index 1 when B went, which is why both notices below carry the index 1.
    EXPECT_TRUE(list->removeTrackRef(c));
    EXPECT_EQ(list->getCurrentTrackRef(), nullptr) << "the last one has no successor";
    EXPECT_EQ(titlesOf(*list), (Titles { "A" }));
    EXPECT_EQ(notices.take(), (Lines { "removed B 1", "removed C 1" }));

    const RefPtr a = refAt(*list, 0);
    // The list accepts a current reference that is not among its entries; b still names this list
    // as its own.
    list->setCurrentTrackRef(b);
    EXPECT_TRUE(list->removeTrackRef(a));
    EXPECT_EQ(list->getCurrentTrackRef(), b) << "a current reference outside the list stays";
    EXPECT_EQ(b->getTrackList().get(), list.get());
    EXPECT_EQ(notices.take(), (Lines { "removed A 0" }));
    // The list counts its current reference and the reference keeps the list alive, so they would
    // hold each other if this were not set to null.
    list->setCurrentTrackRef(nullptr);
    list->removeListener(&notices);
}

TEST_F(TrackListTest, ReferencesAreFoundAndRemovedByTheirMedia)
{
    ListPtr list = newList();
    const auto media = test::mediaOf(7);
    // A reference without media stands at the front, so each search by media ID has to step over
    // it.
    list->addTrack(test::trackOf("none"), nullptr);
    const RefPtr first = list->addTrack(test::trackOf("A"), media);
    list->addTrack(test::trackOf("B"), test::mediaOf(8));
    const RefPtr second = list->addTrack(test::trackOf("C"), media);
    first->setTrackRefID(11);
    second->setTrackRefID(12);

    EXPECT_EQ(list->getTrackRefsByTrackMediaID(7), (std::vector<RefPtr> { first, second }));
    EXPECT_TRUE(list->getTrackRefsByTrackMediaID(9).empty());
    EXPECT_EQ(list->getTrackRefByID(12), second);
    EXPECT_EQ(list->getTrackRefByID(13), nullptr);

    list->setCurrentTrackRef(first);
    // Only the first reference with the media is removed; C has the same media and stays. As the
    // removed one was current, the next in the list, B, takes over.
    EXPECT_TRUE(list->removeTrackRefByTrackMediaID(7));
    EXPECT_EQ(titlesOf(*list), (Titles { "none", "B", "C" }));
    EXPECT_EQ(list->getCurrentTrackRef()->getColumnString(TrackRefColumn::title), "B");
    EXPECT_FALSE(list->removeTrackRefByTrackMediaID(9));
    EXPECT_FALSE(list->removeTrackRefByTrackMediaID(0)) << "a reference without media has no ID";
}

TEST_F(TrackListTest, UpdateWithTrackRepointsEveryReferenceOfTheMedia)
{
    ListPtr list = newList();
    const auto media = test::mediaOf(7);
    const RefPtr a = list->addTrack(test::trackOf("old"), media);
    const RefPtr b = list->addTrack(test::trackOf("other"), test::mediaOf(8));
    const RefPtr c = list->addTrack(test::trackOf("old"), media);
    const auto renamed = test::trackOf("new");

    // References are chosen by their media and not by their old track; the one with media 8 keeps
    // its own.
    list->updateTrackRefsWithTrack(renamed, media);
    EXPECT_EQ(a->getTrack(), renamed);
    EXPECT_EQ(c->getTrack(), renamed);
    EXPECT_EQ(titlesOf(*list), (Titles { "new", "other", "new" }));
}

TEST_F(TrackListTest, UnplayedCountIsWhatFollowsTheReference)
{
    ListPtr list = listOf({ "A", "B", "C" });
    ListPtr other = listOf({ "X" });
    struct Case
    {
        const char* name;
        RefPtr ref;
        int32_t unplayed;
    };
    // The count is the list size minus the index minus one, so the first of three leaves 2. A null
    // reference gives 0, while one that is not in this list gives -1, which keeps it apart from
    // the last one's 0.
    const Case cases[] = {
        { "first", refAt(*list, 0), 2 },
        { "last", refAt(*list, 2), 0 },
        { "null", nullptr, 0 },
        { "of another list", refAt(*other, 0), -1 },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(list->getUnplayedCount(c.ref), c.unplayed) << c.name;
        // The call without argument must agree with the call that names the reference, including
        // null and a foreign one.
        list->setCurrentTrackRef(c.ref);
        EXPECT_EQ(list->getUnplayedCount(), c.unplayed) << c.name << " as the current reference";
    }
    list->setCurrentTrackRef(nullptr);
}

TEST_F(TrackListTest, ContainsTrackOnlyWithAMediaThatIsKept)
{
    ListPtr list = newList();
    const auto track = test::trackOf("A");
    const auto media = test::mediaOf(1);
    // The media is marked before it is added, so the track has nothing that will be kept until the
    // reference is pinned.
    media->setDeleted(true, "user");
    const RefPtr ref = list->addTrack(track, media);
    EXPECT_FALSE(list->getContainsTrack(track.get())) << "its only media is marked for deletion";

    ref->setPinned(true);
    EXPECT_TRUE(list->getContainsTrack(track.get())) << "pinning keeps the media";
    EXPECT_FALSE(list->getContainsTrack(test::trackOf("A").get())) << "the same object, not the same title";

    ListPtr withoutMedia = newList();
    withoutMedia->addTrack(track, nullptr);
    EXPECT_FALSE(withoutMedia->getContainsTrack(track.get())) << "nothing to play";
    // The same track is now in the list twice, and one reference with media is enough even though
    // the first has none.
    withoutMedia->addTrack(track, test::mediaOf(2));
    EXPECT_TRUE(withoutMedia->getContainsTrack(track.get()));
}

TEST_F(TrackListTest, FindsIndicesDuplicatesAndTheFirstReference)
{
    ListPtr list = newList();
    const auto a = test::trackOf("A");
    const auto b = test::trackOf("B");
    const RefPtr first = list->addTrack(a, test::mediaOf(1));
    const RefPtr second = list->addTrack(b, test::mediaOf(2));
    EXPECT_FALSE(list->getTrackIsDuplicate(b.get()));
    const RefPtr third = list->addTrack(b, test::mediaOf(3));

    // A duplicate is the same track object in more than one reference; the media may differ, as 2
    // and 3 do here.
    EXPECT_TRUE(list->getTrackIsDuplicate(b.get()));
    EXPECT_FALSE(list->getTrackIsDuplicate(a.get()));
    // The track stands at 1 and 2, and the first place counts.
    EXPECT_EQ(list->getIndexOf(b.get()), 1);
    // getIndexOf takes a track or a reference, so a bare nullptr would be ambiguous and the cast
    // picks the overload.
    EXPECT_EQ(list->getIndexOf(static_cast<const ITrack*>(nullptr)), -1);
    EXPECT_EQ(list->getIndexOf(test::trackOf("A").get()), -1);
    EXPECT_EQ(list->getIndexOf(third.get()), 2);
    EXPECT_EQ(list->getIndexOf(static_cast<const TrackRef*>(nullptr)), -1);
    EXPECT_TRUE(list->getIsFirstTrackRef(first));
    EXPECT_FALSE(list->getIsFirstTrackRef(second));
    // An empty list has no first reference, and null must not be taken for it.
    EXPECT_FALSE(newList()->getIsFirstTrackRef(nullptr));
}

TEST_F(TrackListTest, DescriptionCountsTheReferencesAndPlacesTheCurrentOne)
{
    std::vector<std::string> twelve(12, "T");
    ListPtr list = listOf(twelve);
    ListPtr other = listOf({ "X" });
    struct Case
    {
        const char* name;
        RefPtr current;
        const char* description;
    };
    // The place is shown counting from 1, so index 2 of twelve reads "3 / 12". A current reference
    // from another list has no place here and is left out, as if there were none.
    const Case cases[] = {
        { "no current reference", nullptr, "TRACKS (12)" },
        { "current of another list", refAt(*other, 0), "TRACKS (12)" },
        { "third", refAt(*list, 2), "TRACKS (3 / 12)" },
    };
    for (const Case& c : cases)
    {
        list->setCurrentTrackRef(c.current);
        EXPECT_EQ(list->getDescription(), c.description) << c.name;
    }
    list->setCurrentTrackRef(nullptr);
}

TEST_F(TrackListTest, ClearReleasesEveryReferenceAndKeepsTheCurrentOne)
{
    ListPtr list = listOf({ "A", "B" });
    test::TrackListNotices notices;
    list->addListener(&notices, notices.queue);
    const RefPtr a = refAt(*list, 0);
    list->setCurrentTrackRef(a);
    EXPECT_EQ(a->getReferenceCount(), 3) << "the test, the list's hold and the current reference";

    list->clear();
    EXPECT_EQ(list->getCount(), 0);
    EXPECT_EQ(list->getCurrentTrackRef(), a);
    // Clearing gives back only the list's own hold; the test and the current reference still count
    // it.
    EXPECT_EQ(a->getReferenceCount(), 2);
    EXPECT_EQ(list->getIndexOf(a.get()), -1);
    // Unlike removal, clearing sends no notice for the single references.
    EXPECT_TRUE(notices.take().empty());
    EXPECT_TRUE(list->removeTrackRef(a) == false);
    list->setCurrentTrackRef(nullptr);
    list->removeListener(&notices);
}

TEST_F(TrackListTest, AListLivesAsLongAsAReferenceHoldsIt)
{
    RefPtr survivor;
    {
        // The list has no owner, and the local pointer is the only one the test takes to it.
        ListPtr list = TrackList::New(nullptr);
        survivor = list->addTrack(test::trackOf("A"), test::mediaOf(1));
        // With the reference out of the list, the list no longer holds it, while the reference
        // still holds the list. That hold alone keeps the list usable after the block ends.
        list->removeTrackRef(survivor);
    }
    EXPECT_EQ(survivor->getTrackList()->getCount(), 0);
    EXPECT_EQ(survivor->getITrackList()->getTrackListID(), 0);
}

} // namespace oc

/*
 * Gives a track its display text, its genre list and its database row, and looks after the media
 * it owns. Column text is built by appending to a caller's string, with missing artists and albums
 * read as empty text. The MBID and shop URL share one record that exists once either has been set
 * to something; until then both getters answer with an empty string. Removing a media or
 * destroying the track also clears the media's pointer back, provided it still names this track.
 */
#include "oc_data/general/oc_Track.h"

#include "oc_basics/database/oc_Database.h"

#include <algorithm>

namespace oc
{

namespace
{

// The ID3v1 genre list (genres 0 to 79 of the ID3v1 tag definition, id3.org "ID3v1", Appendix A) with
// Winamp's extensions 80 to 125, in number order; stored genre numbers depend on this order. Our names
// differ from the standard's in the blanks around the joining sign (7, 14, 25, 27, 29, 51, 53, 62, 71,
// 81, 124) and in 123 "A cappella"; its own spellings such as "Psychadelic" and "Bebob" stay.
const char* const kGenreNames[] = {
    "Blues",
    "Classic Rock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "Hip - Hop",
    "Jazz",
    "Metal",
    "New Age",
    "Oldies",
    "Other",
    "Pop",
    "R & B",
    "Rap",
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    "Alternative",
    "Ska",
    "Death Metal",
    "Pranks",
    "Soundtrack",
    "Euro - Techno",
    "Ambient",
    "Trip - Hop",
    "Vocal",
    "Jazz + Funk",
    "Fusion",
    "Trance",
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "Sound Clip",
    "Gospel",
    "Noise",
    "AlternRock",
    "Bass",
    "Soul",
    "Punk",
    "Space",
    "Meditative",
    "Instrumental Pop",
    "Instrumental Rock",
    "Ethnic",
    "Gothic",
    "Darkwave",
    "Techno - Industrial",
    "Electronic",
    "Pop - Folk",
    "Eurodance",
    "Dream",
    "Southern Rock",
    "Comedy",
    "Cult",
    "Gangsta",
    "Top 40",
    "Christian Rap",
    "Pop / Funk",
    "Jungle",
    "Native American",
    "Cabaret",
    "New Wave",
    "Psychadelic",
    "Rave",
    "Showtunes",
    "Trailer",
    "Lo - Fi",
    "Tribal",
    "Acid Punk",
    "Acid Jazz",
    "Polka",
    "Retro",
    "Musical",
    "Rock & Roll",
    "Hard Rock",
    // Winamp's extensions.
    "Folk",
    "Folk - Rock",
    "National Folk",
    "Swing",
    "Fast Fusion",
    "Bebob",
    "Latin",
    "Revival",
    "Celtic",
    "Bluegrass",
    "Avantgarde",
    "Gothic Rock",
    "Progressive Rock",
    "Psychedelic Rock",
    "Symphonic Rock",
    "Slow Rock",
    "Big Band",
    "Chorus",
    "Easy Listening",
    "Acoustic",
    "Humour",
    "Speech",
    "Chanson",
    "Opera",
    "Chamber Music",
    "Sonata",
    "Symphony",
    "Booty Bass",
    "Primus",
    "Porn Groove",
    "Satire",
    "Slow Jam",
    "Club",
    "Tango",
    "Samba",
    "Folklore",
    "Ballad",
    "Power Ballad",
    "Rhythmic Soul",
    "Freestyle",
    "Duet",
    "Punk Rock",
    "Drum Solo",
    "A cappella",
    "Euro - House",
    "Dance Hall",
};

// Each name is paired with its place in the table: "Blues" gets 0, "Hard Rock" 79 and "Dance Hall"
// 125.
ITrack::GenreList buildGenreList()
{
    ITrack::GenreList list;
    int32_t number = 0;
    for (const char* name : kGenreNames)
        list.emplace(name, number++);
    return list;
}

} // namespace

Track::Track() = default;

// A media whose back pointer already names another track is left as it is, so destroying this
// track does not cut that newer link.
Track::~Track()
{
    // The media may outlive the track (a list still refers to them): leave them no dangling pointer.
    for (const TrackMediaPtr& entry : media)
        if (entry != nullptr && entry->getTrack() == this)
            entry->setTrack(nullptr);
}

const ITrack::GenreList& Track::getGenreList() const
{
    // Built on first use; the language guarantees one thread builds it while others wait.
    static const GenreList genres = buildGenreList();
    return genres;
}

std::string Track::getColumnString(TrackColumn::Id column) const
{
    std::string text;
    appendColumnString(column, text);
    return text;
}

// Adds behind whatever text already holds, so a caller can build several columns in one buffer. A
// column without a case adds nothing.
void Track::appendColumnString(TrackColumn::Id column, std::string& text) const
{
    // The shared empty string lets a missing artist go through the same code as an artist with an
    // empty name, so the cases below need no null test for it.
    static const std::string none;
    const std::string& artistName = artist != nullptr ? artist->Name() : none;
    switch (column)
    {
    case TrackColumn::album:
        text += album != nullptr ? album->getName() : none;
        break;
    case TrackColumn::artist:
        text += artistName;
        break;
    case TrackColumn::title:
        text += title;
        break;
    case TrackColumn::titleAndArtist:
        text += title;
        // The test looks at title and not at text, which may hold earlier content. "Song" and
        // "Band" give "Song - Band"; if either is empty, the other stands alone.
        if (!title.empty() && !artistName.empty())
            text += " - ";
        text += artistName;
        break;
    default:
        break;
    }
}

// Leaves the media's own track pointer untouched. A null pointer is stored too, which is why the
// loops over the list test each entry.
void Track::addTrackMedia(const TrackMediaPtr& newMedia)
{
    media.push_back(newMedia);
}

void Track::removeTrackMedia(const TrackMediaPtr& oldMedia)
{
    // The back pointer is cleared even if the media is not in the list, as long as it names this
    // track.
    if (oldMedia != nullptr && oldMedia->getTrack() == this)
        oldMedia->setTrack(nullptr);
    media.erase(std::remove(media.begin(), media.end(), oldMedia), media.end());
}

// The reference points into the looked-up record or at a shared empty string. One taken before the
// record exists stays on the empty string and does not show a value set later.
const std::string& Track::getMBID() const
{
    static const std::string none;
    return lookedUp != nullptr ? lookedUp->mbid : none;
}

const std::string& Track::getShopUrl() const
{
    static const std::string none;
    return lookedUp != nullptr ? lookedUp->shopUrl : none;
}

// Empty text creates no record, but it does clear the MBID in one that is already there.
void Track::setMBID(const std::string& text)
{
    if (lookedUp != nullptr || !text.empty())
        lookedUpForWriting().mbid = text;
}

void Track::setShopUrl(const std::string& url)
{
    if (lookedUp != nullptr || !url.empty())
        lookedUpForWriting().shopUrl = url;
}

// Makes the record on first use, with both strings empty, so setting one value leaves the other
// readable as empty.
Track::LookedUp& Track::lookedUpForWriting()
{
    if (lookedUp == nullptr)
        lookedUp = std::make_unique<LookedUp>();
    return *lookedUp;
}

Track::TrackMediaPtr Track::getTrackMediaByID(int64_t trackMediaID) const
{
    for (const TrackMediaPtr& entry : media)
        if (entry != nullptr && entry->getTrackMediaID() == trackMediaID)
            return entry;
    return nullptr;
}

// Vector's at() checks the range: an index equal to or above the count throws std::out_of_range.
Track::TrackMediaPtr Track::getTrackMediaByIndex(size_t index) const
{
    return media.at(index);
}

// The order of the calls must match the order of the statement's parameters. Ten values are bound:
// starting at 1 they take 1 to 10 and leave index at 11 for whatever the caller binds next. The
// track's own ID is not among them.
void Track::toDB(Database& database, sqlite3_stmt** statement, int& index) const
{
    database.BindText(statement, index++, title);
    database.BindInt(statement, index++, trackNumber);
    database.BindText(statement, index++, getMBID());
    database.BindInt64(statement, index++, artist != nullptr ? artist->ArtistID() : 0);
    database.BindInt64(statement, index++, album != nullptr ? album->getAlbumID() : 0);
    database.BindInt(statement, index++, genre);
    database.BindInt(statement, index++, rating);
    database.BindText(statement, index++, getShopUrl());
    database.BindBool(statement, index++, alreadyExported);
    database.BindBool(statement, index++, metadataSearchPerformed);
}

} // namespace oc

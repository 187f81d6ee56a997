/*
 * Turns the XML replies to artist, recording and release searches into MusicBrainzMetadata
 * records. Each parser owns a character buffer and an XML document, gets the root element through
 * the shared helpers and walks down by element name. A missing element becomes a null node, which
 * child, text and attribute accept, so a reply that cannot be parsed adds nothing to the result.
 * The data builds up in steps: an artist candidate is the base of the recording parse, and the
 * albumMBID found there selects the release that is read for asin and year.
 */
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/string/oc_ReplyLimits.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_services/webservices/musicbrainz/oc_MusicBrainzProvider.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <vector>

namespace oc
{

namespace
{
using XmlNode = rapidxml::xml_node<char>;

// Names match exactly, case included.
XmlNode* child(XmlNode* parent, const char* name)
{
    // A null parent gives null, so lookups can be chained without a test after each one; path and
    // forEach rely on this.
    return parent == nullptr ? nullptr : parent->first_node(name);
}

XmlNode* nextElement(XmlNode* node, const char* name)
{
    // The node must not be null here; forEach tests it before stepping on. Siblings with other
    // names are skipped.
    return node->next_sibling(name);
}

std::string text(XmlNode* node)
{
    // A missing element and an empty one both give an empty string.
    return node == nullptr ? std::string() : std::string(node->value(), node->value_size());
}

std::string attribute(XmlNode* node, const char* name)
{
    // Absent and empty attributes look the same to the caller; where the difference matters,
    // readRelease asks first_attribute beforehand.
    auto* found = node == nullptr ? nullptr : node->first_attribute(name);
    return found == nullptr ? std::string() : std::string(found->value(), found->value_size());
}

// Every element named name among the children of parent, from the first of them on.
template <typename Visit> void forEach(XmlNode* parent, const char* name, Visit visit)
{
    for (XmlNode* node = child(parent, name); node != nullptr; node = nextElement(node, name))
        visit(node);
}

// The root element of the reply, or null after a traced parse error or a refused reply.
XmlNode* parse(const std::string& body, std::vector<char>& buffer, rapidxml::xml_document<char>& document,
               const char* errorFormat)
{
    // Tested before the body is copied, so a refused reply does not reach the parser.
    const std::string refusal = ReplyLimits::xmlRefusal(body);
    if (!refusal.empty())
    {
        CTracer::Instance()->Write(CTracer::ERROR, errorFormat, refusal.c_str());
        return nullptr;
    }
    // rapidxml parses in place: it needs writable, zero-terminated text, and the names and values
    // of its nodes point into that text. The caller therefore owns buffer and document and must
    // keep both, unchanged, for as long as it uses a node.
    buffer.assign(body.begin(), body.end());
    buffer.push_back('\0');
    try
    {
        document.parse<0>(buffer.data());
    }
    catch (const rapidxml::parse_error& error)
    {
        CTracer::Instance()->Write(CTracer::ERROR, errorFormat, error.what());
        return nullptr;
    }
    return document.first_node();
}

XmlNode* path(XmlNode* node, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        node = child(node, name);
    return node;
}

int16_t shortValue(const std::string& text)
{
    return static_cast<int16_t>(StringUtils::StringToInt(text));
}

// Takes, in list order, what the test accepts; a taken candidate is disabled for later passes.
template <typename Accept>
void takePass(std::vector<MusicBrainzMetadata>& sorted, std::vector<MusicBrainzMetadata>& result, Accept accept)
{
    for (MusicBrainzMetadata& candidate : sorted)
    {
        if (!accept(candidate))
            continue;
        result.push_back(candidate);
        // The placeholder name and the score of 0 make the score tests of the later passes (90 and
        // 100) fail, so an artist taken by name is not added twice. The copy in result was made
        // before and keeps the real values.
        candidate.artistName = "Already added";
        candidate.artistScore = 0;
    }
}

// A release of the recording, or false when the release is skipped.
bool readRelease(XmlNode* release, const MusicBrainzMetadata& base, MusicBrainzMetadata& rel)
{
    // The caller passes a copy of the recording's record as rel. It is changed while tests are
    // still to come, so it must be dropped when false is returned.
    const std::string id = attribute(release, "id");
    if (id.empty())
        return false;
    XmlNode* releaseArtist = path(release, { "artist-credit", "name-credit", "artist" });
    // Only the first credited artist is compared. A credit without an id attribute passes.
    if (releaseArtist != nullptr && releaseArtist->first_attribute("id") != nullptr &&
        attribute(releaseArtist, "id") != base.artistMBID)
        return false;
    XmlNode* group = child(release, "release-group");
    if (group == nullptr || group->first_attribute("type") == nullptr)
        return false;
    // One secondary type, such as a live album or a compilation, is enough to rule the release
    // out.
    if (child(child(group, "secondary-type-list"), "secondary-type") != nullptr)
        return false;
    // The bonus is added to the recording's own score, so the kind of release usually decides and
    // the country settles near ties. With a recording score of 90, an album from the US gets 191
    // and a single from France 100.
    const std::string type = attribute(group, "type");
    if (type == "Album")
        rel.score += 100;
    else if (type == "Single")
        rel.score += 10;
    else
        return false;
    rel.albumMBID = id;
    const std::string country = text(child(release, "country"));
    if (country == "US" || country == "DE" || country == "GB")
        rel.score += 1;
    std::string title = text(child(release, "title"));
    if (title.empty())
        return false;
    // The parser has resolved entities once already; this catches an ampersand that was escaped
    // twice in the reply.
    StringUtils::ReplaceAllCi("&amp;", "&", title);
    rel.albumName = title;
    if (XmlNode* date = child(release, "date"))
        rel.releaseDate = MusicBrainzProvider::DateFromString(text(date));
    // Offset and count come from the first medium. Without a track list or its attributes, rel
    // keeps the values it came with.
    XmlNode* medium = path(release, { "medium-list", "medium" });
    if (medium == nullptr)
        return false;
    if (XmlNode* trackList = child(medium, "track-list"))
    {
        if (trackList->first_attribute("offset") != nullptr)
            rel.trackOffset = shortValue(attribute(trackList, "offset"));
        if (trackList->first_attribute("count") != nullptr)
            rel.trackCount = shortValue(attribute(trackList, "count"));
    }
    rel.searchFinished = true;
    return true;
}
} // namespace

bool MusicBrainzProvider::SortByArtistScoreDescending(const MusicBrainzMetadata& a, const MusicBrainzMetadata& b)
{
    // Strictly greater, because equal elements must compare false both ways for the sort to be
    // valid.
    return a.artistScore > b.artistScore;
}

void MusicBrainzProvider::ParseArtistListImpl(const std::string& artist, const std::string& body,
                                              std::vector<MusicBrainzMetadata>& result)
{
    std::vector<char> buffer;
    rapidxml::xml_document<char> document;
    XmlNode* root = parse(body, buffer, document, "Parsing MusicBrainz artist list failed: %s");
    std::vector<MusicBrainzMetadata> candidates;
    forEach(root, "artist-list", [&](XmlNode* list) {
        forEach(list, "artist", [&](XmlNode* node) {
            XmlNode* name = child(node, "name");
            if (name == nullptr)
                return;
            MusicBrainzMetadata candidate;
            // Without a score the candidate stays at 0 and can be taken by the name pass alone.
            const std::string score = attribute(node, "ns2:score");
            if (!score.empty())
                candidate.artistScore = StringUtils::StringToInt(score);
            candidate.artistMBID = attribute(node, "id");
            candidate.artistName = StringUtils::CleanedArtistTitleString(text(name));
            candidates.push_back(candidate);
        });
    });
    // Stable, so artists with equal scores stay in the order of the reply.
    std::stable_sort(candidates.begin(), candidates.end(), SortByArtistScoreDescending);
    // The order of the passes is the order of preference, because the provider tries the
    // candidates from the front. For "Alpha", the entries "Beta" 100, "Alpha Trio" 92, "Alphabet"
    // 70 and "Alpha" 60 give "Alpha", "Alpha Trio", "Beta"; "Alphabet" is dropped.
    takePass(candidates, result, [&](const MusicBrainzMetadata& c) { return StringUtils::EqualsCi(c.artistName, artist); });
    takePass(candidates, result, [&](const MusicBrainzMetadata& c) {
        return StringUtils::ContainsCi(c.artistName, artist) && c.artistScore >= 90;
    });
    takePass(candidates, result, [](const MusicBrainzMetadata& c) { return c.artistScore == 100; });
}

bool MusicBrainzProvider::TitlesMatch(const std::string& recordingTitle, const std::string& trackTitle)
{
    if (StringUtils::CompareCleanedStrings(recordingTitle, trackTitle, false))
        return true;
    // Second try without a suffix: "Song - Live" is compared as "Song". The cut is at the first
    // separator, and trackTitle is not cut.
    const size_t suffix = recordingTitle.find(" - ");
    return suffix != std::string::npos &&
           StringUtils::CompareCleanedStrings(recordingTitle.substr(0, suffix), trackTitle, false);
}

void MusicBrainzProvider::ParseRecordingListImpl(const std::string& body, const MusicBrainzMetadata& base,
                                                 std::vector<MusicBrainzMetadata>& result)
{
    std::vector<char> buffer;
    rapidxml::xml_document<char> document;
    XmlNode* root = parse(body, buffer, document, "Parsing MusicBrainz recording list failed: %s");
    forEach(root, "recording-list", [&](XmlNode* list) {
        forEach(list, "recording", [&](XmlNode* recording) {
            // Until it is replaced below, rec.title is the title that was searched for, which is
            // what TitlesMatch needs.
            MusicBrainzMetadata rec = base;
            const std::string id = attribute(recording, "id");
            const std::string score = attribute(recording, "ns2:score");
            XmlNode* titleNode = child(recording, "title");
            if (id.empty() || score.empty() || titleNode == nullptr)
                return;
            rec.trackMBID = id;
            rec.score = StringUtils::StringToInt(score);
            const std::string t = StringUtils::CleanedArtistTitleString(text(titleNode));
            if (!TitlesMatch(t, rec.title))
                return;
            if (t != rec.title)
                rec.title = t;
            XmlNode* artistName = path(recording, { "artist-credit", "name-credit", "artist", "name" });
            if (artistName == nullptr)
                return;
            if (!text(artistName).empty())
                rec.artistName = text(artistName);
            // One result for each accepted release: a recording on three albums gives three
            // candidates with the same trackMBID but their own album, date and score.
            forEach(child(recording, "release-list"), "release", [&](XmlNode* release) {
                MusicBrainzMetadata rel = rec;
                if (readRelease(release, base, rel))
                    result.push_back(rel);
            });
        });
    });
}

void MusicBrainzProvider::ParseReleaseList(const std::string& body, MusicBrainzMetadata& m)
{
    std::vector<char> buffer;
    rapidxml::xml_document<char> document;
    XmlNode* root = parse(body, buffer, document, "Parsing MusicBrainz release list failed: %s");
    XmlNode* release = path(root, { "release-list", "release" });
    if (release == nullptr)
        return;
    // Fields of m are overwritten only by usable values, so a release without asin or date leaves
    // them as they were.
    const std::string asin = text(child(release, "asin"));
    if (!asin.empty())
        m.asin = asin;
    const std::string date = text(child(release, "date"));
    const Time when = date.empty() ? Time() : DateFromString(date);
    if (when != Time())
        m.year = static_cast<int16_t>(when.getYear());
}

Time MusicBrainzProvider::DateFromString(const std::string& text)
{
    // Months count from 0, and a bare year becomes 1 January: "1999" gives (1999, 0, 1) and
    // "1999-05-17" gives (1999, 4, 17).
    if (text.size() == 4)
        return Time(StringUtils::StringToInt(text), 0, 1, 0, 0);
    if (text.size() == 10)
    {
        std::vector<std::string> parts;
        StringUtils::Split(text, "-", parts);
        if (parts.size() == 3)
            return Time(StringUtils::StringToInt(parts[0]), StringUtils::StringToInt(parts[1]) - 1,
                        StringUtils::StringToInt(parts[2]), 0, 0);
    }
    // Other lengths, such as "1999-05", give the default Time, which the callers read as no date.
    return Time();
}

} // namespace oc

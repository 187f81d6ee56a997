/*
 * Extracts stream addresses from the text of M3U, PLS, XSPF, ASX and RAM playlists. The line
 * formats are split and trimmed; the XML formats are escaped, copied into a writable buffer,
 * checked for depth and then parsed. Each address found goes through StringUtils::CleanUrl and
 * addCandidate, which appends it to the caller's list unless it is empty or already there. Text
 * that cannot be parsed adds nothing, and no error is returned.
 */
#include "oc_data/general/oc_PlaylistParsers.h"

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/string/oc_ReplyLimits.h"
#include "oc_basics/string/oc_StringUtils.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>

namespace oc
{

namespace PlaylistParsers
{

namespace
{
using XmlNode = rapidxml::xml_node<char>;

bool limitReached(size_t limit, const std::vector<std::string>& addresses)
{
    // Zero means no limit. Addresses the caller already had in the list count too: with limit 3
    // and two present, one more is taken.
    return limit != 0 && addresses.size() >= limit;
}

void addCandidate(const std::string& candidate, std::vector<std::string>& addresses)
{
    // The comparison is exact, so addresses that differ only in case are both kept. The first
    // occurrence decides the position.
    if (candidate.empty() || std::find(addresses.begin(), addresses.end(), candidate) != addresses.end())
        return;
    addresses.push_back(candidate);
}

// Bare ampersands become entities so that the XML parser accepts them.
std::string withEscapedAmpersands(const std::string& body)
{
    std::string text = body;
    // Existing entities are undone first, or they would be escaped twice. "a&amp;b&c" becomes
    // "a&b&c" and then "a&amp;b&amp;c"; without this step it would end as "a&amp;amp;b&amp;c".
    StringUtils::ReplaceAllCi("&amp;", "&", text);
    StringUtils::ReplaceAllCi("&", "&amp;", text);
    return text;
}

// Parses the text into the document; a failure is traced with the format's message and gives false.
bool parseXml(std::vector<char>& buffer, rapidxml::xml_document<char>& document, const char* errorFormat)
{
    const std::string text(buffer.data());
    // Checked before parsing, because RapidXML descends into nested elements recursively and very
    // deep text could exhaust the stack.
    if (!ReplyLimits::xmlNestingWithinLimit(text, maximumXmlDepth))
    {
        CTracer::Instance()->Write(CTracer::ERROR, errorFormat, "elements nested too deeply");
        return false;
    }
    try
    {
        // Parses in place: the buffer is modified, and the nodes point into it. The buffer must
        // therefore end in a zero, outlive the document and not be resized while nodes are in use.
        document.parse<0>(buffer.data());
        return true;
    }
    catch (const rapidxml::parse_error& error)
    {
        CTracer::Instance()->Write(CTracer::ERROR, errorFormat, error.what());
        return false;
    }
}

std::vector<char> terminatedCopy(const std::string& text)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return buffer;
}

// Element and attribute names of playlists match ignoring case.
XmlNode* firstChild(XmlNode* parent, const char* name)
{
    // Passing null through lets lookups be chained with one check at the end. The length 0 makes
    // RapidXML measure the name itself, and false turns off case sensitivity.
    return parent == nullptr ? nullptr : parent->first_node(name, 0, false);
}

XmlNode* nextSibling(XmlNode* node, const char* name)
{
    return node->next_sibling(name, 0, false);
}

std::string nodeText(const XmlNode& node)
{
    return std::string(node.value(), node.value_size());
}

void addAsxEntry(XmlNode& entry, std::vector<std::string>& addresses)
{
    // Only the first ref of an entry counts; further ones are not looked at.
    XmlNode* ref = firstChild(&entry, "ref");
    if (ref == nullptr)
        return;
    const rapidxml::xml_attribute<char>* href = ref->first_attribute("href", 0, false);
    if (href == nullptr)
        return;
    addCandidate(StringUtils::CleanUrl(std::string(href->value(), href->value_size())), addresses);
}
} // namespace

void ParseM3uPls(const std::string& body, size_t limit, std::vector<std::string>& addresses)
{
    std::vector<std::string> lines;
    StringUtils::SplitIntoLines(body, lines);
    for (std::string& line : lines)
    {
        if (limitReached(limit, addresses))
            return;
        StringUtils::Trim(line);
        // A line that is an address by itself is taken whole. Otherwise a PLS entry is cut after
        // its first equals sign, so "File1=a?b=c" yields "a?b=c".
        if (const std::string address = StringUtils::CleanUrl(line); !address.empty())
            addCandidate(address, addresses);
        else if (StringUtils::StartsWithCi(line, "file") && line.find('=') != std::string::npos)
            addCandidate(StringUtils::CleanUrl(line.substr(line.find('=') + 1)), addresses); // PLS "FileN="
    }
}

void ParseXspf(const std::string& body, size_t limit, std::vector<std::string>& addresses)
{
    // Declared before the document, so that it is destroyed after the nodes that point into it.
    std::vector<char> buffer = terminatedCopy(withEscapedAmpersands(body));
    rapidxml::xml_document<char> document;
    if (!parseXml(buffer, document, "Exception parsing Xspf playlist: \n%s"))
        return;
    // A missing playlist element gives null, which firstChild passes on, so one check covers both
    // levels.
    XmlNode* trackList = firstChild(firstChild(&document, "playlist"), "trackList");
    if (trackList == nullptr)
        return;
    for (XmlNode* track = firstChild(trackList, "track"); track != nullptr; track = nextSibling(track, "track"))
    {
        if (limitReached(limit, addresses))
            return;
        if (XmlNode* location = firstChild(track, "location"))
            addCandidate(StringUtils::CleanUrl(nodeText(*location)), addresses);
    }
}

void ParseAsx(const std::string& body, std::vector<std::string>& addresses)
{
    // The text must begin with the tag itself; even a leading blank makes it add nothing.
    if (!StringUtils::StartsWithCi(body, "<asx"))
        return;
    std::vector<char> buffer = terminatedCopy(withEscapedAmpersands(body));
    rapidxml::xml_document<char> document;
    if (!parseXml(buffer, document, "Exception parsing ASF playlist: \n%s"))
        return;
    XmlNode* root = firstChild(&document, "asx");
    if (root == nullptr)
        return;
    // Entries inside repeat elements come before those directly under the root, whatever their
    // order in the text: an entry A followed by a repeat holding B gives B, A. Each is added once,
    // as repeat counts are not read.
    for (XmlNode* repeat = firstChild(root, "repeat"); repeat != nullptr; repeat = nextSibling(repeat, "repeat"))
        for (XmlNode* entry = firstChild(repeat, "entry"); entry != nullptr; entry = nextSibling(entry, "entry"))
            addAsxEntry(*entry, addresses);
    for (XmlNode* entry = firstChild(root, "entry"); entry != nullptr; entry = nextSibling(entry, "entry"))
        addAsxEntry(*entry, addresses);
}

void ParseRam(const std::string& body, std::vector<std::string>& addresses)
{
    std::vector<std::string> lines;
    StringUtils::SplitIntoLines(body, lines);
    // Every line is a candidate, and there is no limit; lines that CleanUrl turns into empty text
    // are dropped by addCandidate.
    for (std::string& line : lines)
        addCandidate(StringUtils::CleanUrl(StringUtils::Trim(line)), addresses);
}

} // namespace PlaylistParsers

} // namespace oc

/*
 * Lays out and draws text with the theme's typeface, handing characters it lacks to installed
 * fonts. Layout asks faceFor for an index into faces, lets that typeface position the run, and
 * packs the index into the glyph numbers; the drawing calls unpack it again, so a glyph number
 * alone tells which font to use. Faces are only ever appended, because cached indices and glyph
 * numbers already handed out refer to positions in that list.
 */
#include "oc_juceui/general/oc_FallbackTypeface.h"

#include "oc_juceui/general/oc_FallbackFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace oc
{

namespace
{
// Glyph numbers of JUCE's FreeType typefaces are the characters themselves (below 2^21); the face that draws a
// glyph goes in the bits above.
constexpr int faceShift = 24;
// Face 2 drawing character 0x4E2D gives 0x02004E2D: the mask returns 0x4E2D and the shift returns
// 2. Glyph numbers of face 0 stay unchanged.
constexpr int glyphMask = (1 << faceShift) - 1;

FT_Library freeType()
{
    // Initialised once, even when threads arrive together; a failed start is remembered as null
    // and not tried again.
    static FT_Library library = []
    {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return library;
}
} // namespace

struct FallbackTypeface::Face
{
    FT_Face face = nullptr;
    ~Face()
    {
        if (face != nullptr)
            FT_Done_Face(face);
    }
};

FallbackTypeface::FallbackTypeface(juce::Typeface::Ptr primary, const void* fontData, size_t fontSize, bool bold)
    : juce::Typeface(primary->getName(), primary->getStyle()), bold(bold), primaryFace(std::make_unique<Face>())
{
    // The primary must be first: the metrics come from the front, and index 0 also means that no
    // fallback was found.
    faces.push_back(primary);
    // FreeType reads from this memory without copying it. If the library did not start, the handle
    // stays null and primaryHas answers yes for every character.
    if (FT_Library library = freeType())
        FT_New_Memory_Face(library, static_cast<const FT_Byte*>(fontData), static_cast<FT_Long>(fontSize), 0,
                           &primaryFace->face);
}

// Defaulted here, where Face is complete, because the unique_ptr has to delete it.
FallbackTypeface::~FallbackTypeface() = default;

float FallbackTypeface::getAscent() const
{
    return faces.front()->getAscent();
}

float FallbackTypeface::getDescent() const
{
    return faces.front()->getDescent();
}

float FallbackTypeface::getHeightToPointsFactor() const
{
    return faces.front()->getHeightToPointsFactor();
}

bool FallbackTypeface::primaryHas(juce::juce_wchar character)
{
    // FreeType does not allow two threads to use one FT_Face at the same time.
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Without FreeType every character stays with the primary typeface, as before.
    return primaryFace->face == nullptr || FT_Get_Char_Index(primaryFace->face, static_cast<FT_ULong>(character)) != 0;
}

int FallbackTypeface::faceForFile(const std::string& file)
{
    if (const auto found = facesByFile.find(file); found != facesByFile.end())
        return found->second;
    int face = 0;
    juce::MemoryBlock data;
    if (juce::File(juce::String::fromUTF8(file.c_str())).loadFileAsData(data))
        if (juce::Typeface::Ptr loaded = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize()))
        {
            faces.push_back(loaded);
            face = static_cast<int>(faces.size()) - 1;
        }
    // A file that failed to load is stored as 0, so it is not read again for the next character.
    facesByFile[file] = face;
    return face;
}

int FallbackTypeface::faceFor(juce::juce_wchar character)
{
    // Controls, spaces and everything the primary typeface has stay with it.
    if (character < 0x80 || primaryHas(character))
        return 0;
    // Held through the search and faceForFile, which changes faces and facesByFile without locking
    // by itself.
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (const auto found = facesByCharacter.find(character); found != facesByCharacter.end())
        return found->second;
    const std::string file = FallbackFonts::fileCovering(static_cast<char32_t>(character), bold);
    const int face = file.empty() ? 0 : faceForFile(file);
    // A 0 is stored too, so a character no font has costs one search only.
    facesByCharacter[character] = face;
    return face;
}

juce::Typeface::Ptr FallbackTypeface::typefaceAt(int face)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // An index outside the list falls back to the primary.
    return face >= 0 && face < static_cast<int>(faces.size()) ? faces[static_cast<size_t>(face)] : faces.front();
}

float FallbackTypeface::getStringWidth(const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    getGlyphPositions(text, glyphs, offsets);
    // The last offset is where the last glyph ends, which is the width of the whole text.
    return offsets.isEmpty() ? 0.0f : offsets.getLast();
}

void FallbackTypeface::getGlyphPositions(const juce::String& text, juce::Array<int>& glyphs,
                                         juce::Array<float>& xOffsets)
{
    // Runs of characters drawn by one typeface keep that typeface's own spacing and kerning.
    xOffsets.add(0.0f);
    float x = 0.0f;
    auto flush = [&](const juce::String& run, int face)
    {
        // Happens when the text starts with a fallback character, since runFace begins at 0.
        if (run.isEmpty())
            return;
        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        typefaceAt(face)->getGlyphPositions(run, runGlyphs, runOffsets);
        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            glyphs.add((runGlyphs.getUnchecked(i) & glyphMask) | (face << faceShift));
            // A run's first offset is its own start, so it is skipped. With x at 20 and run
            // offsets 0, 8, 15 this adds 28 and 35, and x then moves to 35.
            xOffsets.add(x + runOffsets[i + 1]);
        }
        x += runOffsets.isEmpty() ? 0.0f : runOffsets.getLast();
    };
    juce::String run;
    int runFace = 0;
    for (auto t = text.getCharPointer(); !t.isEmpty();)
    {
        const juce::juce_wchar c = t.getAndAdvance();
        const int face = faceFor(c);
        if (face != runFace)
        {
            flush(run, runFace);
            run.clear();
            runFace = face;
        }
        run += juce::String::charToString(c);
    }
    // The loop flushes only when the face changes, so the last run is still waiting here.
    flush(run, runFace);
}

bool FallbackTypeface::getOutlineForGlyph(int glyphNumber, juce::Path& path)
{
    return typefaceAt(glyphNumber >> faceShift)->getOutlineForGlyph(glyphNumber & glyphMask, path);
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph(int glyphNumber, const juce::AffineTransform& transform,
                                                        float fontHeight)
{
    return typefaceAt(glyphNumber >> faceShift)->getEdgeTableForGlyph(glyphNumber & glyphMask, transform, fontHeight);
}

} // namespace oc

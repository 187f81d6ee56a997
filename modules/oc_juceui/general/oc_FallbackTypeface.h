#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace oc
{

// The theme's typeface with fallbacks: characters it has no glyph for (its missing-glyph box otherwise) are
// drawn with an installed font that has them, found through fontconfig. Metrics are the theme typeface's.
class FallbackTypeface : public juce::Typeface
{
public:
    // The font data is the primary typeface's file in memory, kept alive by the caller.
    FallbackTypeface(juce::Typeface::Ptr primary, const void* fontData, size_t fontSize, bool bold);
    ~FallbackTypeface() override;

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth(const juce::String& text) override;
    void getGlyphPositions(const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph(int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph(int glyphNumber, const juce::AffineTransform& transform,
                                          float fontHeight) override;

    // Whether the theme typeface itself has a glyph for the character.
    bool primaryHas(juce::juce_wchar character);

private:
    struct Face;

    // The typeface that draws the character: 0 the primary, else a fallback.
    int faceFor(juce::juce_wchar character);
    int faceForFile(const std::string& file);
    juce::Typeface::Ptr typefaceAt(int face);

    const bool bold;
    std::unique_ptr<Face> primaryFace;
    std::recursive_mutex lock;
    std::vector<juce::Typeface::Ptr> faces;
    std::map<std::string, int> facesByFile;
    std::map<juce::juce_wchar, int> facesByCharacter;
};

} // namespace oc

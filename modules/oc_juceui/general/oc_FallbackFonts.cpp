/*
 * Asks fontconfig for a scalable font, preferably sans-serif and of the wanted weight, that
 * contains a given character. The result is the font's file path, or an empty string if none fits
 * or fontconfig fails.
 */
#include "oc_juceui/general/oc_FallbackFonts.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <mutex>

namespace oc
{

namespace
{
struct PatternDeleter
{
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct CharSetDeleter
{
    void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
};
struct FontSetDeleter
{
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

std::mutex fontconfigLock;
} // namespace

// The guard is declared first and so released last: the patterns and sets are freed while the lock
// is still held.
std::string FallbackFonts::fileCovering(char32_t character, bool bold)
{
    // fontconfig's configuration is shared by the whole process.
    std::lock_guard<std::mutex> guard(fontconfigLock);
    if (FcInit() != FcTrue)
        return {};
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    std::unique_ptr<FcCharSet, CharSetDeleter> wanted(FcCharSetCreate());
    if (pattern == nullptr || wanted == nullptr)
        return {};
    FcCharSetAddChar(wanted.get(), static_cast<FcChar32>(character));
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_DEMIBOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontSort, which expects a pattern completed with the
    // configuration's rules and the defaults.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
    if (fonts == nullptr)
        return {};
    for (int i = 0; i < fonts->nfont; ++i)
    {
        FcPattern* font = fonts->fonts[i];
        FcCharSet* covered = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        // The sort ranks fonts by closeness and does not promise coverage, so each one is checked
        // for the character.
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &covered) != FcResultMatch ||
            FcCharSetHasChar(covered, static_cast<FcChar32>(character)) != FcTrue)
            continue;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
            continue;
        // The returned path cannot say which face of a collection is meant, so a font with an
        // index other than 0 is passed over.
        if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch && index != 0)
            continue;
        // Copied into the result before fonts, which owns the string, is destroyed.
        return reinterpret_cast<const char*>(file);
    }
    return {};
}

} // namespace oc

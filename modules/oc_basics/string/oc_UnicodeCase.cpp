/*
 * Maps the case of a text one character at a time through a C.UTF-8 locale that both functions
 * share, and leaves the work to JUCE when that locale could not be created.
 */
#include "oc_basics/string/oc_UnicodeCase.h"

#include <juce_core/juce_core.h>

#include <locale.h>
#include <wctype.h>

namespace oc
{

namespace
{

locale_t utf8CaseLocale()
{
    // Created on the first call and kept until the process ends; a failed creation is kept as null
    // too, so it is not tried again.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

template <typename Mapping> juce::String mapCharacters(const juce::String& text, Mapping mapping)
{
    juce::String result;
    result.preallocateBytes(text.getNumBytesAsUTF8());
    // One character in gives one character out, so a mapping that needs two letters cannot be
    // expressed here.
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        result += static_cast<juce::juce_wchar>(mapping(static_cast<wint_t>(*p)));
    return result;
}

} // namespace

juce::String toUnicodeLowerCase(const juce::String& text)
{
    const locale_t locale = utf8CaseLocale();
    if (locale == static_cast<locale_t>(nullptr))
        return text.toLowerCase();
    return mapCharacters(text, [locale](wint_t c) { return towlower_l(c, locale); });
}

juce::String toUnicodeUpperCase(const juce::String& text)
{
    const locale_t locale = utf8CaseLocale();
    if (locale == static_cast<locale_t>(nullptr))
        return text.toUpperCase();
    return mapCharacters(text, [locale](wint_t c) { return towupper_l(c, locale); });
}

} // namespace oc

#pragma once

namespace juce
{
class String;
}

namespace oc
{

// Full Unicode case mapping of JUCE texts with the fixed C.UTF-8 tables, so that the result does not depend on
// the process locale (JUCE's own mapping goes through towlower/towupper of the current locale). Falls back to
// JUCE's mapping where the C library has no C.UTF-8 locale.
juce::String toUnicodeLowerCase(const juce::String& text);
juce::String toUnicodeUpperCase(const juce::String& text);

} // namespace oc

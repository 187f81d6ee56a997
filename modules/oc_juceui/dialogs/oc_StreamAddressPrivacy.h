#pragma once

#include <juce_core/juce_core.h>

namespace oc::StreamAddressPrivacy
{

// The address without its "user:password@" part.
juce::String withoutUserInfo(const juce::String& address);

// The host of the address, lower-cased, without port, brackets or a final dot; the address may lack a scheme.
juce::String hostOf(const juce::String& address);

// True when the address names this machine or the user's own network: loopback, private, link-local and
// unique-local ranges, "localhost", ".local" names and names without a dot. Such addresses never leave the
// machine without the user's consent.
bool isPrivate(const juce::String& address);

} // namespace oc::StreamAddressPrivacy

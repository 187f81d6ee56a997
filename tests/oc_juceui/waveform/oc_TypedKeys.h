#pragma once

namespace oc::test
{

enum class TypedKey
{
    space,
    returnKey,
    escape
};

// Presses and lets go of the key on the X server of $DISPLAY through its test extension, as a user types it;
// false when there is no display.
bool typeKey(TypedKey key);

} // namespace oc::test

#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace oc::SettingsChoice
{

// The list position of a combo box's 1-based item id; none outside the list.
inline std::optional<size_t> positionOfItemId(int itemId, size_t count)
{
    if (itemId < 1 || static_cast<size_t>(itemId) > count)
        return std::nullopt;
    return static_cast<size_t>(itemId - 1);
}

// The position of the value among the choices; none when it is none of them.
template <typename Value>
std::optional<size_t> positionOf(const std::vector<Value>& choices, Value value)
{
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i] == value)
            return i;
    return std::nullopt;
}

// The position of the choice nearest to the value, the lower one on a tie.
template <typename Value>
size_t nearestPosition(const std::vector<Value>& choices, Value value)
{
    size_t best = 0;
    for (size_t i = 1; i < choices.size(); ++i)
    {
        const auto distance = [value](Value choice) { return choice > value ? choice - value : value - choice; };
        if (distance(choices[i]) < distance(choices[best]) ||
            (distance(choices[i]) == distance(choices[best]) && choices[i] < choices[best]))
            best = i;
    }
    return best;
}

// A positive whole number at the start of the text ("45s" is 45); none for text without digits, zero,
// negative numbers and numbers that do not fit in an int.
std::optional<int> positiveLeadingNumber(const std::string& text);

} // namespace oc::SettingsChoice

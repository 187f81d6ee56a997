/*
 * Reads a positive int from the start of typed text, ignoring whatever follows the digits.
 */
#include "oc_juceui/dialogs/oc_SettingsChoice.h"

#include <cctype>
#include <climits>

namespace oc::SettingsChoice
{

std::optional<int> positiveLeadingNumber(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    long long value = 0;
    size_t digits = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at, ++digits)
    {
        value = value * 10 + (text[at] - '0');
        // Tested after each digit, so value stays far below the limit of long long; with a 32-bit
        // int, "2147483648" ends here with none.
        if (value > INT_MAX)
            return std::nullopt;
    }
    if (digits == 0 || negative || value <= 0)
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace oc::SettingsChoice

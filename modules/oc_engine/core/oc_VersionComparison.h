#pragma once

#include <string>

namespace oc
{

// Compares version texts token by token: runs of digits (by value, of any length), single "." and runs
// of other characters; digits rank above "." above other text. An extra trailing part makes a version
// newer when it starts with a digit or "." (2.1.3 > 2.1) and older otherwise (2.1b < 2.1).
// Negative, 0 or positive as a is older than, equal to or newer than b.
int compareVersions(const std::string& a, const std::string& b);

} // namespace oc

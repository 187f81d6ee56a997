#pragma once

#include <string_view>

namespace oc::Binaries
{

// The user-interface string tables, embedded at build time (UTF-8; a NUL follows the last byte).
// Functions rather than variables, so that they can be used during static initialisation.
std::string_view stringsen_txt();
std::string_view stringsde_txt();

} // namespace oc::Binaries

#pragma once

#include <string>
#include <string_view>

namespace oc
{

// One shared copy of a text that many objects repeat (a station's name and homepage, a content type, a
// deletion reason), so that a large library holds it once. The reference stays valid until the process
// ends: only for texts of which there are few distinct ones.
const std::string& internedText(std::string_view text);

} // namespace oc

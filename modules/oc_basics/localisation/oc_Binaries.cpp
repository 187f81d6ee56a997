/*
 * Fetches the two embedded interface string tables, each by its file name from its own resource
 * table, on every call.
 */
#include "oc_basics/localisation/oc_Binaries.h"

#include "oc_EmbeddedResources_oc_strings_de.h"
#include "oc_EmbeddedResources_oc_strings_en.h"

namespace oc::Binaries
{

std::string_view stringsen_txt()
{
    return oc::StringTable_en::find("stringsen.txt")->text();
}

std::string_view stringsde_txt()
{
    return oc::StringTable_de::find("stringsde.txt")->text();
}

} // namespace oc::Binaries

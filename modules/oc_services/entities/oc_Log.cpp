/*
 * Builds log entries and turns their fields into the text of a column, translating the category on
 * the way.
 */
#include "oc_services/entities/oc_Log.h"

#include "oc_basics/localisation/oc_Resources.h"

#include <array>

namespace oc
{

namespace
{
// Translated once, at the first use, and kept for the rest of the run.
const std::array<std::string, 3>& categoryNames()
{
    // The order must match the values of Log::Category, which serve as the index.
    static const std::array<std::string, 3> names { Resources::Translate("General"),
                                                    Resources::Translate("Streaming & Recording"),
                                                    Resources::Translate("Library") };
    return names;
}

std::string categoryName(int32_t category)
{
    // The category may come straight from a database row, so a number outside the array gives an
    // empty text instead of reading past its end.
    if (category < 0 || category >= static_cast<int32_t>(categoryNames().size()))
        return {};
    return categoryNames()[static_cast<size_t>(category)];
}
} // namespace

// Leaves logID at 0; whoever reads the entry from a row sets it afterwards.
Log::Log(const Time& timestamp, Category category, MessageType messageType, const std::string& source,
         const std::string& message, const std::string& messageData)
    : category(category), timestamp(timestamp), messageType(messageType), source(source), message(message),
      messageData(messageData)
{
}

std::string Log::getColumnText(int column) const
{
    switch (column)
    {
    case TimeColumn:
        return timestamp.formatted("%d.%m.%Y %H:%M:%S");
    case CategoryColumn:
        return categoryName(category);
    case SourceColumn:
        return source;
    case MessageColumn:
        return message;
    default:
        return {};
    }
}

} // namespace oc

/*
 * Turns an array of column descriptions into header columns, appended after those already there.
 * Each id must be non-zero and unique in the header, as JUCE requires.
 */
#include "oc_juceui/controls/containers/oc_TableColumns.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <string>

namespace oc
{

void addTableColumns(juce::TableListBox& table, const TableColumn* columns, std::size_t count)
{
    const bool capitalize = OVLookAndFeelBase::of(table).getCapitalizeTableHeaders();
    juce::TableHeaderComponent& header = table.getHeader();
    for (std::size_t i = 0; i < count; ++i)
    {
        std::string caption = Resources::Translate(columns[i].key);
        // Applied to the translated text, not to the key.
        if (capitalize)
            StringUtils::ToUpperCase(caption);
        // The -1 means no maximum width.
        header.addColumn(juce::String::fromUTF8(caption.c_str()), columns[i].id, columns[i].width, 30, -1,
                         juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable);
    }
    header.setStretchToFitActive(true);
}

} // namespace oc

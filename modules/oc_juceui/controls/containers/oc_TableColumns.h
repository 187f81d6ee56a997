#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>

namespace oc
{

// One column of a table's header: its id, the key of its translated caption and its width to start with.
struct TableColumn
{
    int id;
    const char* key;
    int width;
};

// Adds the columns to the table's header in their order, captions translated and in capitals where the
// theme says so, each visible, resizable and at least 30 px wide, stretched to fill the table.
void addTableColumns(juce::TableListBox& table, const TableColumn* columns, std::size_t count);

template <std::size_t count> void addTableColumns(juce::TableListBox& table, const TableColumn (&columns)[count])
{
    addTableColumns(table, columns, count);
}

} // namespace oc

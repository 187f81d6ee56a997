/*
 * Turns the toolkit's drag callbacks into callbacks that also carry the payload. Each one-argument
 * override unwraps the drag description and, when it holds a DragAndDropData, calls the
 * two-argument overload of the same name; other drags are refused or ignored.
 */
#include "oc_juceui/controls/draganddrop/oc_DragAndDropData.h"

namespace juce
{

DragAndDropData* DragAndDropData::fromDescription(const var& description)
{
    // A var without an object gives null, as does an object of another type. The raw pointer adds
    // no reference.
    return dynamic_cast<DragAndDropData*>(description.getObject());
}

bool DragAndDropData::Target::isInterestedInDragSource(const SourceDetails& details)
{
    auto* data = fromDescription(details.description);
    return data != nullptr && isInterestedInDragSource(*data, details);
}

void DragAndDropData::Target::itemDragEnter(const SourceDetails& details)
{
    if (auto* data = fromDescription(details.description))
        itemDragEnter(*data, details);
}

void DragAndDropData::Target::itemDragMove(const SourceDetails& details)
{
    if (auto* data = fromDescription(details.description))
        itemDragMove(*data, details);
}

void DragAndDropData::Target::itemDragExit(const SourceDetails& details)
{
    if (auto* data = fromDescription(details.description))
        itemDragExit(*data, details);
}

void DragAndDropData::Target::itemDropped(const SourceDetails& details)
{
    if (auto* data = fromDescription(details.description))
        itemDropped(*data, details);
}

} // namespace juce

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// The payload of every drag inside the program. It travels as the drag's description (a var holding the
// object), so it lives as long as the toolkit's drag keeps that description.
namespace juce
{

class DragAndDropData : public ReferenceCountedObject
{
public:
    class Item
    {
    public:
        virtual ~Item() = default;
    };

    template <typename Value> class StoredItem : public Item
    {
    public:
        explicit StoredItem(const Value& value) : value(value) {}
        Value value;
    };

    // A drop target that sees only drags carrying a payload; any other drag is of no interest to it.
    class Target : public DragAndDropTarget
    {
    public:
        bool isInterestedInDragSource(const SourceDetails& details) override;
        void itemDragEnter(const SourceDetails& details) override;
        void itemDragMove(const SourceDetails& details) override;
        void itemDragExit(const SourceDetails& details) override;
        void itemDropped(const SourceDetails& details) override;

        virtual bool isInterestedInDragSource(DragAndDropData& data, const SourceDetails& details) { return false; }
        virtual void itemDragEnter(DragAndDropData& data, const SourceDetails& details) {}
        virtual void itemDragMove(DragAndDropData& data, const SourceDetails& details) {}
        virtual void itemDragExit(DragAndDropData& data, const SourceDetails& details) {}
        virtual void itemDropped(DragAndDropData& data, const SourceDetails& details) {}
    };

    DragAndDropData() = default;

    template <typename Value> void add(const Value& value)
    {
        items.push_back(std::make_unique<StoredItem<Value>>(value));
    }

    // The first item stored as exactly this type; the output is touched only when one is found.
    template <typename Value> bool find(Value* output) const
    {
        for (const auto& item : items)
            if (auto* stored = dynamic_cast<const StoredItem<Value>*>(item.get()))
            {
                if (output != nullptr)
                    *output = stored->value;
                return true;
            }
        return false;
    }

    // The payload a drag description holds, or null.
    static DragAndDropData* fromDescription(const var& description);

private:
    std::vector<std::unique_ptr<Item>> items;

    JUCE_DECLARE_NON_COPYABLE(DragAndDropData)
};

} // namespace juce

/*
 * Builds a sheet of live controls laid out as a grid and renders it to an image. The constructor
 * adds rows through three helpers, which call a small maker function for each cell they fill, set
 * its flags by column, append the row and position its cells. The rows vector they share then
 * drives the captions in paint, the forced mouse states and the focus pass in snapshot. Mouse
 * states and focus do not last on their own, so snapshot applies them right before drawing, and
 * taking the focus needs the gallery to be showing on screen.
 */
#pragma once

#include "oc_juceui/controls/buttons/oc_DrawableTextButton.h"
#include "oc_juceui/controls/buttons/oc_HeaderButton.h"
#include "oc_juceui/controls/buttons/oc_IconLabelButton.h"
#include "oc_juceui/controls/buttons/oc_LabelButton.h"
#include "oc_juceui/controls/buttons/oc_OVToggleButton.h"
#include "oc_juceui/controls/labels/oc_HighlightedTextEditor.h"
#include "oc_juceui/controls/labels/oc_LabelOnDarkBackground.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace oc::test
{

// Every control of the kit in each of its states, one row per control and one column per state, in the
// active theme. Built for a real window: the focused column takes the focus cell by cell while it is drawn.
class ControlGallery : public juce::Component
{
public:
    // Each value is the index of a cell in Row::cells and the position of its column on the sheet.
    // columnCount has to stay last so that it equals the number of states, 6 here. The headings in
    // paint and the states in paintListRows are plain arrays indexed the same way, so a new column
    // needs an entry in both.
    enum Column
    {
        normal,
        over,
        down,
        toggled,
        disabled,
        focused,
        columnCount
    };

    // A column starts at captionWidth + column * cellWidth, so disabled (4) starts at 170 + 4 *
    // 150 = 770. Cells are centred without being shrunk or clipped, so a control larger than its
    // cell would spill over its neighbours.
    static constexpr int captionWidth = 170, cellWidth = 150, rowHeight = 44, tallRowHeight = 66, headerHeight = 24;

    // The order of the calls is the order of the rows from top to bottom. The button and widget
    // helpers fetch the theme when they are called and run the makers at once, so the theme has to
    // be in place before the gallery is built. A later change of theme does not repeat the prepare
    // calls.
    ControlGallery()
    {
        addButtonRow("OVTextButton primary",
                     [](OVLookAndFeelBase& theme)
                     {
                         auto button = std::make_unique<OVTextButton>("primary");
                         button->label.setText("Primary", juce::dontSendNotification);
                         theme.preparePrimaryTextButton(*button, theme.getBoldRegularTextFont());
                         // A maker has to return its control with the final size, because place()
                         // centres the cell by its width and height as soon as the row is
                         // complete. Only label rows get their size from the helper.
                         button->sizeToFitContent();
                         return button;
                     });
        addButtonRow("OVTextButton secondary",
                     [](OVLookAndFeelBase& theme)
                     {
                         auto button = std::make_unique<OVTextButton>("secondary");
                         button->label.setText("Secondary", juce::dontSendNotification);
                         theme.prepareSecondaryTextButton(*button, theme.getRegularTextFont());
                         button->sizeToFitContent();
                         return button;
                     });
        addButtonRow("OVToggleButton",
                     [](OVLookAndFeelBase& theme)
                     {
                         auto button = std::make_unique<OVToggleButton>("toggle");
                         button->label.setText("Toggle", juce::dontSendNotification);
                         theme.prepareSecondaryToggleButton(*button, theme.getRegularTextFont());
                         button->sizeToFitContent();
                         return button;
                     });
        addButtonRow("Favorite button",
                     [](OVLookAndFeelBase& theme)
                     {
                         auto button =
                             std::make_unique<DrawableTextButton>("favorite", DrawableTextButton::defaultStyle);
                         theme.prepareFavoriteButton(*button, false);
                         button->setSize(10, 27);
                         button->sizeToFitContent();
                         return button;
                     });
        // The flag passed to prepareFavoriteButton is fixed for the whole row, while addButtonRow
        // sets the toggle state by column after the maker has returned. The two therefore vary
        // independently, which is why this variant needs a row of its own.
        addButtonRow("Favorite button, on",
                     [](OVLookAndFeelBase& theme)
                     {
                         auto button =
                             std::make_unique<DrawableTextButton>("favorite", DrawableTextButton::defaultStyle);
                         theme.prepareFavoriteButton(*button, true);
                         button->setSize(10, 27);
                         button->sizeToFitContent();
                         return button;
                     });
        addButtonRow("Play button",
                     [](OVLookAndFeelBase& theme)
                     {
                         auto button = std::make_unique<DrawableTextButton>("play", DrawableTextButton::defaultStyle);
                         theme.preparePlayButton(*button, false);
                         button->setSize(10, 27);
                         button->sizeToFitContent();
                         return button;
                     });
        addButtonRow("Play button, playing",
                     [](OVLookAndFeelBase& theme)
                     {
                         auto button = std::make_unique<DrawableTextButton>("play", DrawableTextButton::defaultStyle);
                         theme.preparePlayButton(*button, true);
                         button->setSize(10, 27);
                         button->sizeToFitContent();
                         return button;
                     });
        // A maker that has no use for the theme still has to accept it, because addButtonRow
        // passes it to each one.
        addButtonRow("PrimaryTextLabelButton",
                     [](OVLookAndFeelBase&)
                     {
                         auto button = std::make_unique<PrimaryTextLabelButton>("Primary link", "");
                         button->setSize(130, 22);
                         return button;
                     });
        addButtonRow("SecondaryTextLabelButton",
                     [](OVLookAndFeelBase&)
                     {
                         auto button = std::make_unique<SecondaryTextLabelButton>("Secondary link", "");
                         button->setSize(130, 22);
                         return button;
                     });
        addButtonRow("Title LabelButton",
                     [](OVLookAndFeelBase& theme)
                     {
                         auto button = std::make_unique<LabelButton>("Page title", "");
                         theme.prepareTitleLabelButton(*button);
                         button->setSize(140, 30);
                         return button;
                     });
        addButtonRow("LabelButton default",
                     [](OVLookAndFeelBase&)
                     {
                         auto button = std::make_unique<LabelButton>("Plain label button", "");
                         button->setSize(140, 24);
                         return button;
                     });
        // This button is 62 high and would not fit a 44 pixel row. With tallRowHeight it has (66 -
        // 62) / 2 = 2 pixels free above and below.
        addButtonRow(
            "IconLabelButton overlay",
            [](OVLookAndFeelBase& theme)
            {
                auto button = std::make_unique<IconLabelButton>("Play", "");
                // Takes the function that creates the icon, not a finished icon. The last colour
                // is the normal fill with its alpha set to 0.4.
                theme.prepareOverlayButton(*button, &OVIcons::createPlayIcon, theme.getPrimaryIconNormalFillColour(),
                                           theme.getPrimaryIconOverFillColour(), theme.getPrimaryIconDownFillColour(),
                                           theme.getPrimaryIconNormalFillColour().withAlpha(0.4f), "gallery");
                button->setSize(80, 62);
                return button;
            },
            tallRowHeight);
        addButtonRow("HeaderButton",
                     [](OVLookAndFeelBase&)
                     {
                         auto button = std::make_unique<HeaderButton>("Done", "");
                         button->setSize(70, 24);
                         return button;
                     });
        addButtonRow("juce::TextButton",
                     [](OVLookAndFeelBase&)
                     {
                         auto button = std::make_unique<juce::TextButton>("Text button");
                         button->setSize(110, 26);
                         return button;
                     });
        addButtonRow("juce::ToggleButton",
                     [](OVLookAndFeelBase&)
                     {
                         auto button = std::make_unique<juce::ToggleButton>("Tick box");
                         button->setSize(120, 24);
                         return button;
                     });

        addWidgetRow("HighlightedTextEditor",
                     [](OVLookAndFeelBase& theme, Column column)
                     {
                         auto editor = std::make_unique<HighlightedTextEditor>("search");
                         theme.prepareEditor(*editor, theme.getRegularTextFont());
                         editor->setTextToShowWhenEmpty("Search", theme.getTextEditorPlaceholderColour());
                         // Only the toggled column gets text. The other cells stay empty so that
                         // the placeholder set above is visible. Passing false keeps the editor
                         // from sending a change message.
                         if (column == toggled)
                             editor->setText("Jazz", false);
                         editor->setSize(140, 28);
                         return editor;
                     });
        addWidgetRow("juce::TextEditor",
                     [](OVLookAndFeelBase& theme, Column column)
                     {
                         auto editor = std::make_unique<juce::TextEditor>("editor");
                         theme.prepareEditor(*editor, theme.getRegularTextFont());
                         editor->setText(column == toggled ? "Edited text" : "Text", false);
                         editor->setSize(140, 28);
                         return editor;
                     });
        addWidgetRow("juce::ComboBox",
                     [](OVLookAndFeelBase&, Column column)
                     {
                         auto box = std::make_unique<juce::ComboBox>("combo");
                         box->addItem("First choice", 1);
                         box->addItem("Second choice", 2);
                         // The item ids start at 1 because JUCE reserves 0 for no selection. The
                         // toggled column picks the second item so that it differs from the
                         // others.
                         box->setSelectedId(column == toggled ? 2 : 1, juce::dontSendNotification);
                         box->setSize(140, 26);
                         return box;
                     });
        addWidgetRow("juce::Slider",
                     [](OVLookAndFeelBase&, Column column)
                     {
                         auto slider =
                             std::make_unique<juce::Slider>(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
                         slider->setRange(0.0, 1.0);
                         slider->setValue(column == toggled ? 0.8 : 0.4, juce::dontSendNotification);
                         slider->setSize(140, 24);
                         return slider;
                     });
        addWidgetRow("juce::ScrollBar",
                     [](OVLookAndFeelBase&, Column column)
                     {
                         auto bar = std::make_unique<juce::ScrollBar>(false);
                         // The limits come first because setCurrentRange keeps the visible range
                         // inside them. The thumb then covers 10 to 40 of 100, or 60 to 90 in the
                         // toggled column.
                         bar->setRangeLimits(0.0, 100.0);
                         bar->setCurrentRange(column == toggled ? 60.0 : 10.0, 30.0);
                         bar->setSize(140, 12);
                         return bar;
                     });
        addLabelRow("PrimaryTitleLabel", [] { return std::make_unique<PrimaryTitleLabel>("t", "Stations"); });
        addLabelRow("PrimaryTextLabel", [] { return std::make_unique<PrimaryTextLabel>("p", "Primary text"); });
        addLabelRow("SecondaryTextLabel", [] { return std::make_unique<SecondaryTextLabel>("s", "Secondary text"); });
        addLabelRow("TableHeaderLabel", [] { return std::make_unique<TableHeaderLabel>("h", "Table header"); });

        // Adds up the same heights that nextRowY and paint step through. The width comes to 170 +
        // 6 * 150 = 1070. A band painted below the rows without being in rows has to be added here
        // by hand, or it falls outside the component.
        int height = headerHeight;
        for (const Row& row : rows)
            height += row.height;
        height += 2 * rowHeight; // list rows and the table header
        setSize(captionWidth + columnCount * cellWidth, height);
    }

    void paint(juce::Graphics& g) override
    {
        // Walks down the rows with the same start and steps as nextRowY, so captions and lines
        // match the placed cells. The cells are child components, which JUCE paints after this
        // method and so on top of the background.
        auto& theme = OVLookAndFeelBase::of(*this);
        g.fillAll(theme.getBackgroundColor());
        g.setFont(theme.getRegularSmallTextFont());
        g.setColour(theme.getSecondaryTextColor());
        // Indexed by Column, so the order has to match the enum.
        const char* columns[] = { "normal", "over", "down", "toggled", "disabled", "focused" };
        for (int c = 0; c < columnCount; ++c)
            g.drawText(columns[c], captionWidth + c * cellWidth, 0, cellWidth, headerHeight,
                       juce::Justification::centred);
        int y = headerHeight;
        g.setColour(theme.getPrimaryTextColor());
        for (const Row& row : rows)
        {
            g.drawText(row.caption, 6, y, captionWidth - 6, row.height, juce::Justification::centredLeft);
            // The line needs its own colour, so the caption colour is set again afterwards for the
            // next row.
            g.setColour(theme.getSeparatorColour());
            g.drawHorizontalLine(y, 0.0f, static_cast<float>(getWidth()));
            g.setColour(theme.getPrimaryTextColor());
            y += row.height;
        }
        paintListRows(g, theme, y);
    }

    // Sets the mouse states, draws the gallery, then draws each focused cell again while it holds the focus.
    juce::Image snapshot()
    {
        applyMouseStates();
        // The image starts out cleared, and the software type keeps its pixels in ordinary memory
        // instead of a bitmap native to the platform.
        juce::Image image(juce::Image::ARGB, getWidth(), getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g(image);
        paintEntireComponent(g, true);
        // Only one component can hold the keyboard focus at a time, so a single pass could not
        // show the whole column focused. Each cell takes the focus in turn and is painted over its
        // unfocused picture in the same image.
        for (Row& row : rows)
        {
            // Label rows have no focused cell, so the pointer can be null.
            juce::Component* cell = row.cells[focused].get();
            if (cell == nullptr || !cell->getWantsKeyboardFocus())
                continue;
            cell->grabKeyboardFocus();
            // Gaining or losing the focus makes a JUCE button work out its state from the real
            // mouse again, so the forced states are put back before the cell is drawn.
            applyMouseStates();
            // Restores clip and origin at the end of each pass. Without it the next cell's bounds,
            // which are in gallery coordinates, would be applied to an origin already moved to
            // this cell.
            juce::Graphics::ScopedSaveState state(g);
            // Clip and fill use gallery coordinates and so come before setOrigin, while
            // paintEntireComponent draws from the cell's own top left corner. The fill removes the
            // earlier picture, which would otherwise show through wherever the control is not
            // opaque.
            g.reduceClipRegion(cell->getBounds());
            g.setColour(OVLookAndFeelBase::of(*this).getBackgroundColor());
            g.fillRect(cell->getBounds());
            g.setOrigin(cell->getPosition());
            cell->paintEntireComponent(g, true);
        }
        // Takes the focus away from the last cell, so that a second snapshot starts with none of
        // them focused.
        unfocusAllComponents();
        return image;
    }

    // Every mouse state set by hand wins over the real pointer until the next mouse event.
    void applyMouseStates()
    {
        // The cast gives null both for an empty cell and for a control that is not a button, so
        // both are skipped. Buttons outside the over and down columns are forced to normal, which
        // hides a real pointer resting on them.
        for (Row& row : rows)
            for (int c = 0; c < columnCount; ++c)
                if (auto* button = dynamic_cast<juce::Button*>(row.cells[static_cast<size_t>(c)].get()))
                    button->setState(c == over   ? juce::Button::buttonOver
                                     : c == down ? juce::Button::buttonDown
                                                 : juce::Button::buttonNormal);
    }

private:
    // A finished row has one entry in cells for each Column, with null where the control has no
    // such state, so a column can be used as an index directly. The cells are held by pointer, so
    // their addresses survive when the row is moved or the rows vector grows.
    struct Row
    {
        juce::String caption;
        int height = rowHeight;
        std::vector<std::unique_ptr<juce::Component>> cells;
    };

    // Centres each cell in its column and row and makes it a visible child; ownership stays with
    // the row. A control of 130 by 22 in the over column of a 44 pixel row lands at x = 170 + 150
    // + (150 - 130) / 2 = 330 and 11 pixels below y.
    void place(Row& row, int y)
    {
        for (int c = 0; c < columnCount; ++c)
            if (auto& cell = row.cells[static_cast<size_t>(c)])
            {
                const int x = captionWidth + c * cellWidth + (cellWidth - cell->getWidth()) / 2;
                cell->setTopLeftPosition(x, y + (row.height - cell->getHeight()) / 2);
                addAndMakeVisible(*cell);
            }
    }

    // Gives the top of the row to be added next. With three rows of 44 in place this is 24 + 3 *
    // 44 = 156.
    int nextRowY() const
    {
        int y = headerHeight;
        for (const Row& row : rows)
            y += row.height;
        return y;
    }

    // Calls make once per column, since a component can sit in only one place and each state needs
    // its own instance. The over and down cells are built like the normal one and differ only once
    // applyMouseStates has run.
    template <typename Make> void addButtonRow(const juce::String& caption, Make make, int height = rowHeight)
    {
        auto& theme = OVLookAndFeelBase::of(*this);
        Row row { caption, height, {} };
        for (int c = 0; c < columnCount; ++c)
        {
            std::unique_ptr<juce::Button> button = make(theme);
            // These flags are set after the maker returns and so override what it chose for them.
            // No notification is sent, so no click handler runs while the gallery is being built.
            button->setToggleState(c == toggled, juce::dontSendNotification);
            button->setEnabled(c != disabled);
            button->setWantsKeyboardFocus(c == focused);
            row.cells.push_back(std::move(button));
        }
        // Read before the push, because nextRowY would otherwise count the new row too. After the
        // move the local row is empty, so place works on rows.back().
        const int y = nextRowY();
        rows.push_back(std::move(row));
        place(rows.back(), y);
    }

    // For controls that are not buttons. The maker also receives the column, because these have no
    // toggle state: in the toggled column it shows a second value instead, such as 0.8 rather than
    // 0.4 on the slider.
    template <typename Make> void addWidgetRow(const juce::String& caption, Make make)
    {
        auto& theme = OVLookAndFeelBase::of(*this);
        Row row { caption, rowHeight, {} };
        for (int c = 0; c < columnCount; ++c)
        {
            if (c == over || c == down)
            {
                // applyMouseStates can only force the state of a button, so these columns stay
                // empty. The null keeps later cells at the index of their column.
                row.cells.push_back(nullptr);
                continue;
            }
            std::unique_ptr<juce::Component> widget = make(theme, static_cast<Column>(c));
            widget->setEnabled(c != disabled);
            widget->setWantsKeyboardFocus(c == focused);
            row.cells.push_back(std::move(widget));
        }
        const int y = nextRowY();
        rows.push_back(std::move(row));
        place(rows.back(), y);
    }

    // Labels are shown only as normal and disabled, so make runs twice and the other four cells
    // are null. All labels get the same size here, which keeps the makers free of layout.
    template <typename Make> void addLabelRow(const juce::String& caption, Make make)
    {
        Row row { caption, rowHeight, {} };
        for (int c = 0; c < columnCount; ++c)
        {
            if (c != normal && c != disabled)
            {
                row.cells.push_back(nullptr);
                continue;
            }
            auto label = make();
            label->setSize(140, 30);
            label->setEnabled(c != disabled);
            row.cells.push_back(std::move(label));
        }
        const int y = nextRowY();
        rows.push_back(std::move(row));
        place(rows.back(), y);
    }

    // List rows: the columns stand for over, selected, playing and all three; the table header below.
    void paintListRows(juce::Graphics& g, OVLookAndFeelBase& theme, int y)
    {
        // y is the top of the first of two bands, directly below the last row, and is a copy that
        // is moved on for the second. Their height is the 2 * rowHeight reserved in the
        // constructor.
        g.setColour(theme.getPrimaryTextColor());
        g.drawText("drawListEntryBackground", 6, y, captionWidth - 6, rowHeight, juce::Justification::centredLeft);
        // Matched to the columns by index alone; the headings at the top of the sheet do not
        // describe these cells.
        const struct
        {
            bool over, selected, playing;
            const char* name;
        } states[] = { { false, false, false, "none" },    { true, false, false, "over" },
                       { false, true, false, "selected" }, { false, false, true, "playing" },
                       { true, true, true, "all three" },  { true, false, true, "over, playing" } };
        for (int c = 0; c < columnCount; ++c)
        {
            // Leaves a gap of 5 pixels at the sides and 6 above and below, so each background is
            // 140 by 32 and neighbours do not touch.
            const juce::Rectangle<int> area(captionWidth + c * cellWidth + 5, y + 6, cellWidth - 10, rowHeight - 12);
            theme.drawListEntryBackground(
                g, area, states[c].over, states[c].selected, states[c].playing,
                theme.getListEntryBackgroundPlayingFillColour(), theme.getListEntryBackgroundPlayingStrokeColour(),
                theme.getListEntryBackgroundOnFillColour(), theme.getListEntryBackgroundOnStrokeColour());
            // Set again for each cell, because drawListEntryBackground draws with the same
            // graphics context and may leave another colour or font behind.
            g.setColour(theme.getPrimaryTextColor());
            g.setFont(theme.getRegularSmallTextFont());
            g.drawText(states[c].name, area, juce::Justification::centred);
        }
        y += rowHeight;

        g.setColour(theme.getPrimaryTextColor());
        g.drawText("Table header", 6, y, captionWidth - 6, rowHeight, juce::Justification::centredLeft);
        // Exists only for this paint call and is never added to the gallery. Without a parent to
        // inherit from, it has to be given the theme explicitly.
        juce::TableHeaderComponent header;
        header.setLookAndFeel(&theme);
        // Three columns of 300 fill the 900 pixels of the six gallery columns. JUCE does not allow
        // 0 as a column id, so the ids start at 1.
        header.addColumn("Title", 1, 2 * cellWidth);
        header.addColumn("Artist", 2, 2 * cellWidth);
        header.addColumn("Length", 3, 2 * cellWidth);
        header.setSize(columnCount * cellWidth, theme.getTableHeaderHeight());
        header.setSortColumnId(1, true);
        {
            juce::Graphics::ScopedSaveState state(g);
            // The origin moves first here, because the clip is given in the header's own
            // coordinates. The scope around it restores both before the function goes on.
            g.setOrigin(captionWidth, y + (rowHeight - header.getHeight()) / 2);
            g.reduceClipRegion(header.getLocalBounds());
            header.paintEntireComponent(g, true);
        }
        // Lets go of the theme before the header is destroyed at the end of the function.
        header.setLookAndFeel(nullptr);
    }

    // Owns the cells, which are also children of the gallery. Members are destroyed before the
    // Component base, so each cell can still detach itself from a living parent.
    std::vector<Row> rows;
};

} // namespace oc::test

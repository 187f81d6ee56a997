#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace oc
{

class DrawableTextButton;
class ITransport;
class OVLookAndFeelBase;
class OVTrackSource;

// The row of Play, Record, Favorite and More shared by the track-source page and the browse header.
struct TrackSourceButtons
{
    // Secondary text style in the small text font, centred, without keyboard focus, edges joined;
    // "Record" and "More" as texts and the "more" icon on More.
    static void style(OVLookAndFeelBase& lookAndFeel, DrawableTextButton& play, DrawableTextButton& record,
                      DrawableTextButton& favorite, DrawableTextButton& more);
    // 0 split, 1 split and paused, 2 continuous, 3 continuous and paused.
    static int32_t recordIconCode(bool paused, bool split);
    // Draws the record images when the icon code or the recording flag differ from the remembered ones (or
    // when forced) and remembers them, then sets the streaming-state tooltip.
    static void updateRecordButton(OVLookAndFeelBase& lookAndFeel, DrawableTextButton& record, ITransport* transport,
                                   const ReferenceCountedObjectPtr<OVTrackSource>& source, int32_t& rememberedCode,
                                   bool& rememberedRecording, bool force);
    // Play, Record when visible, Favorite and More side by side from (x, y), each fitted to its content.
    static void layOutRow(int x, int y, DrawableTextButton& play, DrawableTextButton& record,
                          DrawableTextButton& favorite, DrawableTextButton& more);
};

} // namespace oc

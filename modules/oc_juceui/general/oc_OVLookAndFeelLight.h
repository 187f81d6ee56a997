#pragma once

#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

// The light theme: the base reading the light palette, green accent on white surfaces.
class OVLookAndFeelLight : public OVLookAndFeelBase
{
public:
    OVLookAndFeelLight();

    // Grey text on white, the accent an opaque green; the buttons keep the shared colours.
    static ThemePalette palette();
};

} // namespace oc

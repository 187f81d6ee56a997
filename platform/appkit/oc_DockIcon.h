#pragma once

namespace oc
{

// The application's Dock icon. Linux has no Dock: the calls keep their state and do nothing else.
class DockIcon
{
public:
    static void setVisible(bool visible);
    static bool isVisible();
};

} // namespace oc

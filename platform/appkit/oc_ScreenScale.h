#pragma once

namespace oc
{

// The largest display scale factor, never below 1.0 (see README-screen.md).
class ScreenScale
{
public:
    static double getDisplayScaleFactor();
    // On the message thread: reads the displays now.
    static void refresh();
    // A fixed factor for tests; 0 reads the displays again.
    static void setOverride(double factor);
};

} // namespace oc

#pragma once

namespace oc
{

// Remembers which thread is the user-interface thread.
class ThreadUtils
{
public:
    // The application calls this on the message thread at start-up.
    static void ThisIsTheUIThread() noexcept;
    static bool IsUIThread() noexcept;
};

} // namespace oc

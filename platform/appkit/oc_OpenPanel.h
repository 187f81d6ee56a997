#pragma once

#include <functional>
#include <string>
#include <vector>

namespace oc::platform
{

// The modal open panel.
class OpenPanel
{
public:
    struct Request
    {
        std::string title;
        std::string directory; // where the panel opens
        bool canChooseDirectories = true;
        bool canChooseFiles = false;
    };

    // The chosen paths; empty when the user cancelled.
    using Handler = std::function<std::vector<std::string>(const Request&)>;

    // Blocks until the user has chosen or cancelled.
    static std::vector<std::string> runModal(const Request& request);
    // Replaces the panel (tests); null restores it.
    static void setHandler(Handler handler);
};

} // namespace oc::platform

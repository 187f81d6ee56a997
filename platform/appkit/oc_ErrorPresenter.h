#pragma once

#include "foundation/oc_Error.h"

#include <functional>

namespace oc::platform
{

// The application's standard presentation of an error: a modal alert.
class ErrorPresenter
{
public:
    using Handler = std::function<void(const Error&)>;

    static void presentError(const Error& error);
    // Replaces the alert (tests); null restores it.
    static void setHandler(Handler handler);
};

} // namespace oc::platform

#pragma once

#include <string>

namespace oc
{

// Shows short notices on the desktop; how they look is the desktop's.
class UserNotificationCenter
{
public:
    virtual ~UserNotificationCenter() = default;

    virtual bool isAvailable() = 0;
    // Fire and forget: nothing comes back, clicks included.
    virtual void deliver(const std::string& title, const std::string& text) = 0;

    // The system's centre, or the one a test has set.
    static UserNotificationCenter& defaultCenter();
    // nullptr brings the system's centre back; the caller keeps the one it sets alive meanwhile.
    static void setDefaultCenter(UserNotificationCenter* center);
};

} // namespace oc

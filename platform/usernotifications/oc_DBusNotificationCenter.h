#pragma once

#include "usernotifications/oc_UserNotificationCenter.h"

#include <mutex>
#include <string>

struct DBusConnection;

namespace oc
{

// org.freedesktop.Notifications on a session bus: the user's own, or the one at the address given.
class DBusNotificationCenter : public UserNotificationCenter
{
public:
    // Empty address: the session bus of DBUS_SESSION_BUS_ADDRESS.
    explicit DBusNotificationCenter(std::string busAddress = std::string());
    ~DBusNotificationCenter() override;

    bool isAvailable() override;
    void deliver(const std::string& title, const std::string& text) override;

    // &, < and > as the entities the server's markup reads.
    static std::string escapeMarkup(const std::string& text);

private:
    // The connection once the name has an owner; nullptr otherwise. Call under the lock.
    DBusConnection* connection();
    void disconnect();

    std::string address;
    std::mutex lock;
    DBusConnection* bus = nullptr;
};

} // namespace oc

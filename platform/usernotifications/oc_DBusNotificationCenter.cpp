/*
 * Shows desktop notices by sending Notify calls over a private D-Bus connection. The connection is
 * made when first needed and then kept; before each use connection() checks that it is still open
 * and that the notification name has an owner, and otherwise drops it so that a later call can
 * start afresh. Asking for availability and delivering share this connection under one lock. The
 * default center is either one set by hand or a single bus center for the whole process.
 */
#include "usernotifications/oc_DBusNotificationCenter.h"

#include <dbus/dbus.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace oc
{

namespace
{

constexpr const char* serviceName = "org.freedesktop.Notifications";
constexpr const char* servicePath = "/org/freedesktop/Notifications";
constexpr const char* applicationName = "Orvane";
// Only the owner check waits for an answer, and not for long.
constexpr int ownerCheckTimeoutMs = 500;

std::atomic<UserNotificationCenter*>& overrideCenter()
{
    static std::atomic<UserNotificationCenter*> center { nullptr };
    return center;
}

bool nameHasOwner(DBusConnection* bus)
{
    // The question goes to the bus itself, not to the notification service. A service that is not
    // running counts as absent, even if the bus could start it on demand.
    DBusMessage* call = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                     "org.freedesktop.DBus", "NameHasOwner");
    if (call == nullptr)
        return false;
    const char* name = serviceName;
    dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    DBusError error;
    dbus_error_init(&error);
    // A null reply means an error or a timeout and leaves owned at FALSE. When a reply does come,
    // error is still unset, as dbus_message_get_args requires.
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, ownerCheckTimeoutMs, &error);
    dbus_message_unref(call);
    dbus_bool_t owned = FALSE;
    if (reply != nullptr)
    {
        if (!dbus_message_get_args(reply, &error, DBUS_TYPE_BOOLEAN, &owned, DBUS_TYPE_INVALID))
            owned = FALSE;
        dbus_message_unref(reply);
    }
    dbus_error_free(&error);
    return owned == TRUE;
}

} // namespace

UserNotificationCenter& UserNotificationCenter::defaultCenter()
{
    if (UserNotificationCenter* center = overrideCenter().load())
        return *center;
    // Built the first time no override is set. Its constructor only stores the address, so no bus
    // is contacted here.
    static DBusNotificationCenter system;
    return system;
}

void UserNotificationCenter::setDefaultCenter(UserNotificationCenter* center)
{
    overrideCenter().store(center);
}

DBusNotificationCenter::DBusNotificationCenter(std::string busAddress) : address(std::move(busAddress)) {}

DBusNotificationCenter::~DBusNotificationCenter()
{
    std::lock_guard<std::mutex> guard(lock);
    disconnect();
}

void DBusNotificationCenter::disconnect()
{
    if (bus == nullptr)
        return;
    // libdbus wants a private connection closed by its owner before the last reference goes; unref
    // alone is not enough.
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    bus = nullptr;
}

DBusConnection* DBusNotificationCenter::connection()
{
    if (bus != nullptr && !dbus_connection_get_is_connected(bus))
        disconnect();
    if (bus == nullptr)
    {
        DBusError error;
        dbus_error_init(&error);
        if (address.empty())
        {
            // Without this variable libdbus may look for or launch a bus by itself; here that case
            // counts as having no bus.
            if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr)
                bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
        }
        else
        {
            bus = dbus_connection_open_private(address.c_str(), &error);
            // dbus_bus_get_private registers with the bus on its own, but a connection opened by
            // address does not, and the bus takes no other calls before that.
            if (bus != nullptr && !dbus_bus_register(bus, &error))
                disconnect();
        }
        dbus_error_free(&error);
        if (bus == nullptr)
            return nullptr;
        // A lost bus must not end the program.
        dbus_connection_set_exit_on_disconnect(bus, FALSE);
    }
    // Asked on every call, also for a kept connection, so the caller may wait up to 500 ms here
    // with the lock held.
    if (!nameHasOwner(bus))
    {
        disconnect();
        return nullptr;
    }
    return bus;
}

bool DBusNotificationCenter::isAvailable()
{
    std::lock_guard<std::mutex> guard(lock);
    return connection() != nullptr;
}

std::string DBusNotificationCenter::escapeMarkup(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text)
    {
        // Each input character is looked at once, so the ampersand of an entity just written is
        // not escaped again: R&D grows from 3 characters to 7. Bytes of multi-byte UTF-8
        // characters never match and pass unchanged.
        switch (c)
        {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

void DBusNotificationCenter::deliver(const std::string& title, const std::string& text)
{
    std::lock_guard<std::mutex> guard(lock);
    DBusConnection* target = connection();
    if (target == nullptr)
        return;
    DBusMessage* call = dbus_message_new_method_call(serviceName, servicePath, serviceName, "Notify");
    if (call == nullptr)
        return;
    // libdbus refuses invalid UTF-8; such text is left out rather than aborting the program.
    const std::string body = escapeMarkup(text);
    if (!dbus_validate_utf8(title.c_str(), nullptr) || !dbus_validate_utf8(body.c_str(), nullptr))
    {
        dbus_message_unref(call);
        return;
    }
    const char* app = applicationName;
    const char* icon = "";
    const char* summary = title.c_str();
    const char* bodyText = body.c_str();
    // Zero replaces no earlier notice, so each delivery is a new one; the timeout of -1 leaves the
    // duration to the server.
    const dbus_uint32_t replacesId = 0;
    const dbus_int32_t expireTimeout = -1;

    DBusMessageIter args;
    // Notify has the signature susssasa{sv}i, and the appends must keep exactly that order. Each
    // takes the address of a variable, which is why even the constants have locals.
    dbus_message_iter_init_append(call, &args);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &app);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replacesId);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &summary);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &bodyText);
    DBusMessageIter actions;
    // No actions and no hints are sent, but both empty arrays must be present for the signature to
    // match.
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &actions);
    dbus_message_iter_close_container(&args, &actions);
    DBusMessageIter hints;
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints);
    dbus_message_iter_close_container(&args, &hints);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &expireTimeout);

    dbus_message_set_no_reply(call, TRUE);
    dbus_connection_send(target, call, nullptr);
    // No main loop serves this connection here, so the flush is what gets the queued message
    // written out.
    dbus_connection_flush(target);
    dbus_message_unref(call);
}

} // namespace oc

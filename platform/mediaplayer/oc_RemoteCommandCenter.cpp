/*
 * Offers the program on the session bus as an MPRIS media player, so that media keys and desktop
 * controls can send it commands. The constructor connects and, on success, starts a thread whose
 * run loop lets libdbus dispatch messages; these go through onMessage to handleCall, which builds
 * the reply. Playback methods are mapped to a Command and handed to the handler on that thread,
 * while property queries are answered from two constant tables. Without a bus or the player name
 * the object stays idle. The destructor stops the thread before it closes the connection.
 */
#include "mediaplayer/oc_RemoteCommandCenter.h"

#include <dbus/dbus.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace oc::platform
{

namespace
{

constexpr const char* rootInterface = "org.mpris.MediaPlayer2";
constexpr const char* playerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char* introspectableInterface = "org.freedesktop.DBus.Introspectable";
// Upper bound for one wait in run, and so roughly how long an idle thread takes to notice
// stopping.
constexpr int dispatchTimeoutMs = 100;

// Describes the interfaces handleCall answers; a method or property added there or in the tables
// belongs here too, or clients that introspect will not see it.
constexpr const char* introspection =
    "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\" "
    "\"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
    "<node>"
    "<interface name=\"org.freedesktop.DBus.Introspectable\">"
    "<method name=\"Introspect\"><arg name=\"data\" type=\"s\" direction=\"out\"/></method></interface>"
    "<interface name=\"org.freedesktop.DBus.Properties\">"
    "<method name=\"Get\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
    "<arg type=\"v\" direction=\"out\"/></method>"
    "<method name=\"GetAll\"><arg type=\"s\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"out\"/></method>"
    "<method name=\"Set\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
    "<arg type=\"v\" direction=\"in\"/></method></interface>"
    "<interface name=\"org.mpris.MediaPlayer2\">"
    "<method name=\"Raise\"/><method name=\"Quit\"/>"
    "<property name=\"CanQuit\" type=\"b\" access=\"read\"/>"
    "<property name=\"CanRaise\" type=\"b\" access=\"read\"/>"
    "<property name=\"HasTrackList\" type=\"b\" access=\"read\"/>"
    "<property name=\"Identity\" type=\"s\" access=\"read\"/>"
    "<property name=\"SupportedUriSchemes\" type=\"as\" access=\"read\"/>"
    "<property name=\"SupportedMimeTypes\" type=\"as\" access=\"read\"/></interface>"
    "<interface name=\"org.mpris.MediaPlayer2.Player\">"
    "<method name=\"Next\"/><method name=\"Previous\"/><method name=\"Pause\"/><method name=\"PlayPause\"/>"
    "<method name=\"Stop\"/><method name=\"Play\"/>"
    "<method name=\"Seek\"><arg name=\"Offset\" type=\"x\" direction=\"in\"/></method>"
    "<method name=\"SetPosition\"><arg name=\"TrackId\" type=\"o\" direction=\"in\"/>"
    "<arg name=\"Position\" type=\"x\" direction=\"in\"/></method>"
    "<method name=\"OpenUri\"><arg name=\"Uri\" type=\"s\" direction=\"in\"/></method>"
    "<property name=\"PlaybackStatus\" type=\"s\" access=\"read\"/>"
    "<property name=\"Rate\" type=\"d\" access=\"read\"/>"
    "<property name=\"Metadata\" type=\"a{sv}\" access=\"read\"/>"
    "<property name=\"Volume\" type=\"d\" access=\"read\"/>"
    "<property name=\"Position\" type=\"x\" access=\"read\"/>"
    "<property name=\"MinimumRate\" type=\"d\" access=\"read\"/>"
    "<property name=\"MaximumRate\" type=\"d\" access=\"read\"/>"
    "<property name=\"CanGoNext\" type=\"b\" access=\"read\"/>"
    "<property name=\"CanGoPrevious\" type=\"b\" access=\"read\"/>"
    "<property name=\"CanPlay\" type=\"b\" access=\"read\"/>"
    "<property name=\"CanPause\" type=\"b\" access=\"read\"/>"
    "<property name=\"CanSeek\" type=\"b\" access=\"read\"/>"
    "<property name=\"CanControl\" type=\"b\" access=\"read\"/></interface>"
    "</node>\n";

// A constant property: its name, its D-Bus type and how its value is written into a variant.
struct Property
{
    const char* name;
    // Selects the branch in appendVariant and which of the fields below is read; 'x', 'a' and 'm'
    // read none, as their values are fixed at zero or empty.
    char type; // 'b', 's', 'd', 'x', 'a' (string array), 'm' (metadata dictionary)
    // dbus_bool_t rather than bool, because libdbus reads a boolean as four bytes through the
    // pointer it is given.
    dbus_bool_t flag = FALSE;
    const char* text = nullptr;
    double number = 0.0;
};

const Property rootProperties[] = {
    { "CanQuit", 'b', FALSE },         { "CanRaise", 'b', FALSE },           { "HasTrackList", 'b', FALSE },
    { "Identity", 's', FALSE, "Orvane" }, { "SupportedUriSchemes", 'a' }, { "SupportedMimeTypes", 'a' },
};

// The table is constant, so PlaybackStatus reads "Stopped" whatever the handler does. The Can...
// flags tell clients which commands to offer: seeking is off, matching handleCall, which gives
// Seek and SetPosition no effect. Equal minimum and maximum rates of 1.0 leave no speed to choose.
const Property playerProperties[] = {
    { "PlaybackStatus", 's', FALSE, "Stopped" },
    { "Rate", 'd', FALSE, nullptr, 1.0 },
    { "Metadata", 'm' },
    { "Volume", 'd', FALSE, nullptr, 1.0 },
    { "Position", 'x' },
    { "MinimumRate", 'd', FALSE, nullptr, 1.0 },
    { "MaximumRate", 'd', FALSE, nullptr, 1.0 },
    { "CanGoNext", 'b', TRUE },
    { "CanGoPrevious", 'b', TRUE },
    { "CanPlay", 'b', TRUE },
    { "CanPause", 'b', TRUE },
    { "CanSeek", 'b', FALSE },
    { "CanControl", 'b', TRUE },
};

template <size_t N> const Property* findProperty(const Property (&list)[N], const char* name)
{
    for (const Property& property : list)
        if (std::strcmp(property.name, name) == 0)
            return &property;
    return nullptr;
}

// A variant carries its own signature, so the string given to open_container must match the value
// appended. libdbus takes the address of the value, which for a string is the address of the char
// pointer. Containers must be closed in the reverse order of opening.
void appendVariant(DBusMessageIter& into, const Property& property)
{
    DBusMessageIter variant, inner;
    switch (property.type)
    {
    case 'b':
        dbus_message_iter_open_container(&into, DBUS_TYPE_VARIANT, "b", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &property.flag);
        break;
    case 's':
        dbus_message_iter_open_container(&into, DBUS_TYPE_VARIANT, "s", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &property.text);
        break;
    case 'd':
        dbus_message_iter_open_container(&into, DBUS_TYPE_VARIANT, "d", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_DOUBLE, &property.number);
        break;
    case 'x':
    {
        const dbus_int64_t zero = 0;
        dbus_message_iter_open_container(&into, DBUS_TYPE_VARIANT, "x", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_INT64, &zero);
        break;
    }
    case 'a':
        dbus_message_iter_open_container(&into, DBUS_TYPE_VARIANT, "as", &variant);
        dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &inner);
        dbus_message_iter_close_container(&variant, &inner);
        break;
    // Reached for 'm', which gives an empty dictionary; a new type letter without its own case
    // would land here too.
    default:
        dbus_message_iter_open_container(&into, DBUS_TYPE_VARIANT, "a{sv}", &variant);
        dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "{sv}", &inner);
        dbus_message_iter_close_container(&variant, &inner);
        break;
    }
    dbus_message_iter_close_container(&into, &variant);
}

// Writes the a{sv} dictionary that GetAll returns: per property one entry, holding the name and
// then the variant. For rootProperties that gives six entries, from CanQuit to SupportedMimeTypes.
// A dictionary entry takes no signature, since the array has already fixed it, hence the nullptr.
template <size_t N> void appendAll(DBusMessageIter& into, const Property (&list)[N])
{
    DBusMessageIter array, entry;
    dbus_message_iter_open_container(&into, DBUS_TYPE_ARRAY, "{sv}", &array);
    for (const Property& property : list)
    {
        dbus_message_iter_open_container(&array, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &property.name);
        appendVariant(entry, property);
        dbus_message_iter_close_container(&array, &entry);
    }
    dbus_message_iter_close_container(&into, &array);
}

// Names are compared exactly, as D-Bus member names are case-sensitive; nullopt lets handleCall
// try its other methods.
std::optional<RemoteCommandCenter::Command> playerCommand(const char* member)
{
    using Command = RemoteCommandCenter::Command;
    static const std::pair<const char*, Command> commands[] = {
        { "Play", Command::play },          { "Pause", Command::pause },    { "PlayPause", Command::togglePlayPause },
        { "Stop", Command::stop },          { "Next", Command::nextTrack }, { "Previous", Command::previousTrack },
    };
    for (const auto& [name, command] : commands)
        if (std::strcmp(name, member) == 0)
            return command;
    return std::nullopt;
}

bool isMember(const char* member, const char* name)
{
    return member != nullptr && std::strcmp(member, name) == 0;
}

// The property reply to Get and GetAll; null for an unknown interface or property.
DBusMessage* propertiesReply(DBusMessage* call, const char* member)
{
    // Both pointers will refer to text inside the call message, so they are valid while it lives
    // and are not freed.
    const char* interface = nullptr;
    const char* name = nullptr;
    const bool get = isMember(member, "Get");
    // Get carries an interface and a property name, GetAll the interface alone; a call with other
    // types gets an error reply.
    const bool parsed = get ? dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING,
                                                    &name, DBUS_TYPE_INVALID)
                            : dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID);
    if (!parsed)
        return dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "Wrong arguments");
    const bool root = std::strcmp(interface, rootInterface) == 0;
    const bool player = std::strcmp(interface, playerInterface) == 0;
    if (!root && !player)
        return dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_INTERFACE, "No such interface");

    DBusMessageIter args;
    if (!get)
    {
        DBusMessage* reply = dbus_message_new_method_return(call);
        dbus_message_iter_init_append(reply, &args);
        if (root)
            appendAll(args, rootProperties);
        else
            appendAll(args, playerProperties);
        return reply;
    }
    const Property* property = root ? findProperty(rootProperties, name) : findProperty(playerProperties, name);
    if (property == nullptr)
        return dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_PROPERTY, "No such property");
    DBusMessage* reply = dbus_message_new_method_return(call);
    dbus_message_iter_init_append(reply, &args);
    appendVariant(args, *property);
    return reply;
}

// C callback for libdbus; data is the object given at registration. The not-yet-handled result
// makes libdbus answer a method call with its own unknown-method error.
DBusHandlerResult onMessage(DBusConnection*, DBusMessage* message, void* data)
{
    return static_cast<RemoteCommandCenter*>(data)->handleCall(message) ? DBUS_HANDLER_RESULT_HANDLED
                                                                         : DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

void traceOnce(const RemoteCommandCenter::Trace& trace, const std::string& text)
{
    // The flag is shared by the whole process, so the first traced failure silences later ones,
    // also from other objects. An empty trace leaves the flag unset, because the && stops before
    // the exchange.
    static std::atomic<bool> traced { false };
    if (trace && !traced.exchange(true))
        trace(text);
}

} // namespace

RemoteCommandCenter::RemoteCommandCenter(Handler handler, Trace trace) : handler(std::move(handler))
{
    if (connect(trace))
        thread = std::thread([this] { run(); });
}

RemoteCommandCenter::~RemoteCommandCenter()
{
    // Order matters: run sees the flag after its current wait of up to 100 ms or after a running
    // handler, and the connection is free to close once the thread is joined. The handler must
    // therefore not destroy this object.
    stopping = true;
    if (thread.joinable())
        thread.join();
    if (connection != nullptr)
    {
        // A private connection must be closed explicitly before its last reference is dropped.
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
}

bool RemoteCommandCenter::connect(const Trace& trace)
{
    // Without an address libdbus would try to start a bus of its own.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || *address == '\0')
    {
        traceOnce(trace, "No session bus: the media keys are not connected");
        return false;
    }
    dbus_threads_init_default();
    DBusError error;
    dbus_error_init(&error);
    // Opened by its address each time: libdbus keeps the first session address it read for the process.
    DBusConnection* bus = dbus_connection_open_private(address, &error);
    // Opening a private connection does not introduce the client to the bus; registration does,
    // and the name request below needs it.
    if (bus != nullptr && !dbus_bus_register(bus, &error))
    {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        bus = nullptr;
    }
    if (bus == nullptr)
    {
        traceOnce(trace, std::string("No session bus: the media keys are not connected (")
                             + (error.message != nullptr ? error.message : "") + ")");
        dbus_error_free(&error);
        return false;
    }
    // Otherwise libdbus may end the process when the bus goes away.
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    static const DBusObjectPathVTable table = { nullptr, &onMessage, nullptr, nullptr, nullptr, nullptr };
    const int owned = dbus_bus_request_name(bus, busName, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
    // Without queueing, a name held by another program is a plain failure. In that case error
    // stays unset, so the trace falls back to its own text, and the || skips the path
    // registration.
    if (owned != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER
        || !dbus_connection_try_register_object_path(bus, objectPath, &table, this, &error))
    {
        traceOnce(trace, std::string("The media keys are not connected: ")
                             + (error.message != nullptr ? error.message : "the player name is taken"));
        dbus_error_free(&error);
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        return false;
    }
    connection = bus;
    return true;
}

void RemoteCommandCenter::run()
{
    // The dispatch call returns false once the connection is lost, which ends the thread; there is
    // no reconnect.
    while (!stopping && dbus_connection_read_write_dispatch(connection, dispatchTimeoutMs))
    {
    }
}

bool RemoteCommandCenter::handleCall(void* raw)
{
    auto* message = static_cast<DBusMessage*>(raw);
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL)
        return false;
    const char* interface = dbus_message_get_interface(message);
    const char* member = dbus_message_get_member(message);
    // D-Bus allows a call without an interface; such a call is left to libdbus.
    if (interface == nullptr || member == nullptr)
        return false;

    DBusMessage* reply = nullptr;
    if (std::strcmp(interface, introspectableInterface) == 0 && isMember(member, "Introspect"))
    {
        reply = dbus_message_new_method_return(message);
        dbus_message_append_args(reply, DBUS_TYPE_STRING, &introspection, DBUS_TYPE_INVALID);
    }
    else if (std::strcmp(interface, propertiesInterface) == 0)
    {
        if (isMember(member, "Get") || isMember(member, "GetAll"))
            reply = propertiesReply(message, member);
        else if (isMember(member, "Set"))
            reply = dbus_message_new_error(message, DBUS_ERROR_PROPERTY_READ_ONLY, "The properties are read-only");
    }
    else if (std::strcmp(interface, playerInterface) == 0)
    {
        if (auto command = playerCommand(member))
        {
            // Runs on the dispatch thread before the reply goes out, so a slow handler delays the
            // caller and later messages.
            if (handler)
                handler(*command);
            reply = dbus_message_new_method_return(message);
        }
        else if (isMember(member, "Seek") || isMember(member, "SetPosition") || isMember(member, "OpenUri"))
            reply = dbus_message_new_method_return(message);
    }
    else if (std::strcmp(interface, rootInterface) == 0 && (isMember(member, "Raise") || isMember(member, "Quit")))
        reply = dbus_message_new_method_return(message);
    if (reply == nullptr)
        return false;
    // A caller may ask for no answer; the reply is then just released.
    if (!dbus_message_get_no_reply(message))
        dbus_connection_send(connection, reply, nullptr);
    // Sending keeps its own reference, so this one is dropped in both cases.
    dbus_message_unref(reply);
    return true;
}

} // namespace oc::platform

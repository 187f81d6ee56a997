/*
 * Tests notification delivery over a private bus instead of the desktop's own. The fake service
 * claims the well-known notification name, and its worker thread reads Notify calls into a list
 * guarded by a mutex. The tests send through DBusNotificationCenter, wait until the list has
 * grown, and then compare a copy of it. The center is created before the service, so both the
 * absent and the present service are covered.
 */
#include "usernotifications/oc_DBusNotificationCenter.h"
#include "support/oc_PrivateBus.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace oc::test
{
namespace
{

// Owns org.freedesktop.Notifications on the bus and keeps the summary and body of every Notify.
class FakeNotificationService
{
public:
    explicit FakeNotificationService(const std::string& address)
    {
        DBusError error;
        dbus_error_init(&error);
        // A private connection is not shared with other libdbus users in this process, so the
        // worker thread can read from it without taking their messages.
        bus = dbus_connection_open_private(address.c_str(), &error);
        if (bus != nullptr && dbus_bus_register(bus, &error))
            dbus_bus_request_name(bus, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
        dbus_error_free(&error);
        // The worker starts after the name request has been answered, so a center may look for the
        // service as soon as this constructor returns.
        if (bus != nullptr)
            worker = std::thread([this] { serve(); });
    }
    ~FakeNotificationService()
    {
        // The order matters: the worker uses the connection until it sees the flag, at most about
        // 50 ms later when idle, so it is joined before the connection is closed.
        stopping = true;
        if (worker.joinable())
            worker.join();
        if (bus != nullptr)
        {
            // libdbus requires a private connection to be closed before its last reference is
            // dropped.
            dbus_connection_close(bus);
            dbus_connection_unref(bus);
        }
    }

    std::vector<std::pair<std::string, std::string>> received()
    {
        std::lock_guard<std::mutex> guard(lock);
        return notifications;
    }

    // Polls because messages arrive on the worker thread; false means fewer than count had come
    // after 30 seconds.
    bool waitForCount(size_t count)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (received().size() < count)
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

private:
    void serve()
    {
        // Each read blocks for at most 50 ms so that the stop flag is noticed, and gives false
        // once disconnected. One read can bring in several messages, so the inner loop empties the
        // queue.
        while (!stopping && dbus_connection_read_write(bus, 50))
            while (DBusMessage* message = dbus_connection_pop_message(bus))
            {
                if (dbus_message_is_method_call(message, "org.freedesktop.Notifications", "Notify"))
                {
                    DBusMessageIter args;
                    dbus_message_iter_init(message, &args);
                    std::vector<std::string> texts;
                    // Notify begins with application name, replaced id, icon, summary and body.
                    // The id is an integer and is skipped, which leaves four strings with the
                    // summary at index 2 and the body at 3.
                    for (int i = 0; i < 5; ++i, dbus_message_iter_next(&args))
                        if (dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_STRING)
                        {
                            const char* text = nullptr;
                            dbus_message_iter_get_basic(&args, &text);
                            // The text belongs to the message, so it is copied before the unref
                            // below.
                            texts.emplace_back(text);
                        }
                    std::lock_guard<std::mutex> guard(lock);
                    if (texts.size() == 4)
                        notifications.emplace_back(texts[2], texts[3]);
                }
                dbus_message_unref(message);
            }
    }

    DBusConnection* bus = nullptr;
    std::atomic<bool> stopping { false };
    std::thread worker;
    std::mutex lock;
    std::vector<std::pair<std::string, std::string>> notifications;
};

TEST(DBusNotificationCenterTest, NotifyReachesTheServiceWithTheBodyEscaped)
{
    PrivateBus bus("notifications");
    DBusNotificationCenter center(bus.address);
    EXPECT_FALSE(center.isAvailable());
    // With no owner of the name this must simply return, and it must not turn up later, as exactly
    // one notification is expected below.
    center.deliver("nobody", "listens");

    FakeNotificationService service(bus.address);
    ASSERT_TRUE(center.isAvailable()) << bus.daemonLog();
    center.deliver("Song <A>", "<b>Band</b> & Co\nFeed");
    ASSERT_TRUE(service.waitForCount(1));
    const auto received = service.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].first, "Song <A>");
    // Only the body is escaped: the summary keeps its angle brackets, and the line break in the
    // body survives.
    EXPECT_EQ(received[0].second, "&lt;b&gt;Band&lt;/b&gt; &amp; Co\nFeed");
}

TEST(DBusNotificationCenterTest, UnreachableBusIsUnavailable)
{
    DBusNotificationCenter center("unix:path=/nonexistent/oc-no-bus");
    EXPECT_FALSE(center.isAvailable());
    center.deliver("title", "text");
}

TEST(DBusNotificationCenterTest, EscapesOnlyTheMarkupCharacters)
{
    EXPECT_EQ(DBusNotificationCenter::escapeMarkup("a&b<c>d \"e\" 'f'"), "a&amp;b&lt;c&gt;d \"e\" 'f'");
}

} // namespace
} // namespace oc::test

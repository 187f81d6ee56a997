/*
 * Builds a throwaway network namespace with the ip tool and records the traffic inside it. The
 * constructor makes the namespace, routes every address to loopback, then starts a watcher thread
 * and waits until it listens. That thread joins the namespace, turns raw packets and DNS datagrams
 * into text and stores them under a mutex, from which the accessors hand out copies. The
 * constructor reports problems through a failure text and a flag that stays false. The destructor
 * stops the thread through a pipe before it deletes the namespace.
 */
#include "support/oc_IsolatedNetwork.h"

#include "support/oc_ChildProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace oc::test
{

namespace
{
// The ip tool mounts files from this folder over their namesakes in /etc for programs started with
// "ip netns exec", which is how resolv.conf takes effect.
std::string namespaceFolder(const std::string& name)
{
    return "/etc/netns/" + name;
}

std::string address(int family, const unsigned char* bytes)
{
    // INET6_ADDRSTRLEN is the longer of the two text sizes, so one buffer serves both families.
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(family, bytes, text, sizeof(text));
    return text;
}

// "TCP a:p > b:q" of an IPv4 or IPv6 packet; the protocol number for others.
std::string describePacket(const unsigned char* data, size_t size)
{
    if (size < 1)
        return "empty packet";
    // The version is the upper half of the first byte in both formats: 0x45 gives 4, 0x60 gives 6.
    const int version = data[0] >> 4;
    int protocol = 0;
    std::string from, to;
    const unsigned char* payload = nullptr;
    size_t payloadSize = 0;
    if (version == 4 && size >= 20)
    {
        // The lower half counts 32-bit words: 0x45 gives 5 * 4 = 20 bytes, and options make it
        // longer.
        const size_t header = static_cast<size_t>(data[0] & 0x0f) * 4;
        protocol = data[9];
        from = address(AF_INET, data + 12);
        to = address(AF_INET, data + 16);
        payload = data + header;
        // A header length beyond the captured size yields 0, so the port bytes are not read.
        payloadSize = size > header ? size - header : 0;
    }
    else if (version == 6 && size >= 40)
    {
        protocol = data[6];
        from = address(AF_INET6, data + 8);
        to = address(AF_INET6, data + 24);
        payload = data + 40;
        payloadSize = size - 40;
    }
    else
        return "packet of IP version " + std::to_string(version);
    const char* name = protocol == IPPROTO_TCP ? "TCP" : protocol == IPPROTO_UDP ? "UDP" : nullptr;
    // Both TCP and UDP start with two 16-bit ports, hence the four bytes needed here.
    if (name == nullptr || payloadSize < 4)
        return "IP protocol " + std::to_string(protocol) + " " + from + " > " + to;
    // Ports are in network byte order: bytes 0x01 0xBB give 1 * 256 + 187 = 443.
    const int sourcePort = payload[0] << 8 | payload[1];
    const int targetPort = payload[2] << 8 | payload[3];
    return std::string(name) + " " + from + ":" + std::to_string(sourcePort) + " > " + to + ":" +
           std::to_string(targetPort);
}

// The dotted name of a DNS query's question.
std::string questionName(const unsigned char* data, size_t size)
{
    std::string name;
    for (size_t i = 12; i < size && data[i] != 0; i += data[i] + 1)
    {
        // Set top bits mark a compression pointer instead of a length. That, or a label running
        // past the datagram, ends the walk with the labels read so far.
        if ((data[i] & 0xc0) != 0 || i + 1 + data[i] > size)
            break;
        if (!name.empty())
            name += '.';
        name.append(reinterpret_cast<const char*>(data + i + 1), data[i]);
    }
    return name.empty() ? "(unreadable query)" : name;
}
} // namespace

IsolatedNetwork::IsolatedNetwork()
{
    static std::atomic<int> counter { 0 };
    // The process id separates concurrent test runs, the counter separates objects within one run.
    namespaceName = "oc-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    for (const char* candidate : { "ip", "/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip" })
        if (ipTool = findProgram(candidate); !ipTool.empty())
            break;
    if (ipTool.empty())
    {
        failure = "the ip tool (iproute2) is not installed";
        return;
    }
    if (!ip({ "netns", "add", namespaceName }))
    {
        failure = "could not make a network namespace (ip netns add needs root)";
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(namespaceFolder(namespaceName), error);
    // One attempt is enough, since the sink refuses each query at once.
    std::ofstream(namespaceFolder(namespaceName) + "/resolv.conf") << "nameserver 127.0.0.1\noptions attempts:1\n";
    // Every address is this namespace's own: a connection to any host arrives on the loopback interface.
    if (!ip({ "-n", namespaceName, "link", "set", "lo", "up" }) ||
        !ip({ "-n", namespaceName, "route", "add", "local", "0.0.0.0/0", "dev", "lo" }))
    {
        failure = "could not set up the namespace's loopback interface";
        return;
    }
    // The result is ignored, so a system without IPv6 still gets a usable IPv4 namespace.
    ip({ "-n", namespaceName, "-6", "route", "add", "local", "::/0", "dev", "lo" });
    // The pipe must exist before the thread starts, because the thread polls its read end.
    if (pipe2(wakeFds, O_CLOEXEC) != 0)
    {
        failure = "no pipe";
        return;
    }
    watcher = std::thread(&IsolatedNetwork::watch, this);
    // Waits in 10 ms steps, at most 500 of them (5 s), until the thread leaves state 0. Traffic
    // started after the constructor is therefore seen.
    for (int waited = 0; watcherState == 0 && waited < 5000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (watcherState != 1)
    {
        failure = "the resolver sink could not listen in the namespace";
        return;
    }
    ready = true;
}

IsolatedNetwork::~IsolatedNetwork()
{
    // The descriptors are still -1 when the constructor gave up before making the pipe. The byte
    // ends a poll that has no timeout.
    if (wakeFds[1] >= 0)
    {
        const char stop = 1;
        (void)write(wakeFds[1], &stop, 1);
    }
    if (watcher.joinable())
        watcher.join();
    // Closed only after the join, since the thread polls the read end until it finishes.
    for (int fd : wakeFds)
        if (fd >= 0)
            close(fd);
    if (!ipTool.empty())
        ip({ "netns", "delete", namespaceName });
    std::error_code error;
    std::filesystem::remove_all(namespaceFolder(namespaceName), error);
}

// Runs one ip command and returns true only if it ended within 10 s with exit status 0. The log
// name is the same for each call, so calls must follow one another.
bool IsolatedNetwork::ip(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv { ipTool };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const auto log = std::filesystem::temp_directory_path() / (namespaceName + "-ip.log");
    ChildProcess command(argv, log);
    const bool ended = command.waitUntilEnded(10000);
    std::error_code error;
    std::filesystem::remove(log, error);
    return ended && command.exitStatus() == 0;
}

std::vector<std::string> IsolatedNetwork::wrap(const std::vector<std::string>& argv) const
{
    std::vector<std::string> wrapped { ipTool, "netns", "exec", namespaceName };
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
}

std::vector<std::string> IsolatedNetwork::dnsQueries() const
{
    // The watcher may be appending at this moment, so the copy is made under the lock.
    std::lock_guard<std::mutex> guard(lock);
    return queries;
}

std::vector<std::string> IsolatedNetwork::packets() const
{
    std::lock_guard<std::mutex> guard(lock);
    return seenPackets;
}

void IsolatedNetwork::recordQuery(const unsigned char* data, size_t size)
{
    std::lock_guard<std::mutex> guard(lock);
    queries.push_back(size >= 12 ? questionName(data, size) : "(short query)");
}

void IsolatedNetwork::recordPacket(const unsigned char* data, size_t size)
{
    std::lock_guard<std::mutex> guard(lock);
    seenPackets.push_back(describePacket(data, size));
}

// On a thread of its own, which alone enters the namespace (a namespace is a thread's, not the process's).
void IsolatedNetwork::watch()
{
    const int space = open(("/run/netns/" + namespaceName).c_str(), O_RDONLY | O_CLOEXEC);
    if (space < 0 || setns(space, CLONE_NEWNET) != 0)
    {
        if (space >= 0)
            close(space);
        watcherState = -1;
        return;
    }
    // The thread stays in the namespace without the descriptor. Sockets belong to the namespace
    // they are created in, so they come after setns.
    close(space);
    // SOCK_DGRAM strips the link-layer header, so the data starts at the IP header, as
    // describePacket expects.
    const int capture = socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_ALL));
    const int resolver = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_port = htons(53);
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (capture < 0 || resolver < 0 || bind(resolver, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0)
    {
        for (int fd : { capture, resolver })
            if (fd >= 0)
                close(fd);
        watcherState = -1;
        return;
    }
    // Published only after the bind, because the constructor takes 1 to mean that queries are
    // being received.
    watcherState = 1;
    unsigned char buffer[65536];
    for (;;)
    {
        pollfd watched[3] = { { wakeFds[0], POLLIN, 0 }, { capture, POLLIN, 0 }, { resolver, POLLIN, 0 } };
        if (poll(watched, 3, -1) < 0)
            continue;
        if (watched[0].revents != 0)
            break;
        if (watched[1].revents & POLLIN)
        {
            sockaddr_ll from {};
            socklen_t length = sizeof(from);
            const ssize_t got =
                recvfrom(capture, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
            // The loopback interface shows each packet twice, going out and coming in: the second counts.
            if (got > 0 && from.sll_pkttype != PACKET_OUTGOING)
                recordPacket(buffer, static_cast<size_t>(got));
        }
        if (watched[2].revents & POLLIN)
        {
            sockaddr_in from {};
            socklen_t length = sizeof(from);
            const ssize_t got =
                recvfrom(resolver, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (got >= 12)
            {
                // Recorded before the buffer is turned into the reply, which keeps the query's id
                // and question so that the client can match it.
                recordQuery(buffer, static_cast<size_t>(got));
                buffer[2] |= 0x80;                                      // a reply
                buffer[3] = static_cast<unsigned char>((buffer[3] & 0xf0) | 5); // refused
                sendto(resolver, buffer, static_cast<size_t>(got), 0, reinterpret_cast<sockaddr*>(&from), length);
            }
        }
    }
    close(capture);
    close(resolver);
}

} // namespace oc::test

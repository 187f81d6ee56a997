#pragma once

// A network namespace of the test's own, to watch a program's traffic: it has the loopback interface only,
// with every IPv4 and IPv6 address routed onto it (so a connection to any host stays inside and is seen),
// and a resolver on 127.0.0.1 that records each query and refuses it. Every packet in the namespace is
// recorded as well. Needs the rights to make a namespace (root); available() says whether it was made.
//
//     oc::test::IsolatedNetwork network;
//     if (!network.available()) GTEST_SKIP() << network.whyUnavailable();
//     oc::test::ChildProcess program(network.wrap({ "/path/to/program" }), log);
//     ...
//     network.dnsQueries();   // the host names looked up, in order
//     network.packets();      // "TCP 127.0.0.1:40000 > 93.184.216.34:443", one line a packet

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace oc::test
{

class IsolatedNetwork
{
public:
    IsolatedNetwork();
    ~IsolatedNetwork();
    IsolatedNetwork(const IsolatedNetwork&) = delete;
    IsolatedNetwork& operator=(const IsolatedNetwork&) = delete;

    bool available() const { return ready; }
    const std::string& whyUnavailable() const { return failure; }
    const std::string& name() const { return namespaceName; }

    // The command line that runs argv inside the namespace (its resolver configuration included).
    std::vector<std::string> wrap(const std::vector<std::string>& argv) const;

    std::vector<std::string> dnsQueries() const;
    std::vector<std::string> packets() const;

private:
    std::string namespaceName;
    std::string ipTool;
    bool ready = false;
    std::string failure;
    std::thread watcher;
    int wakeFds[2] = { -1, -1 };
    std::atomic<int> watcherState { 0 }; // 1 listening, -1 failed
    mutable std::mutex lock;
    std::vector<std::string> queries;
    std::vector<std::string> seenPackets;

    bool ip(const std::vector<std::string>& arguments);
    void watch();
    void recordQuery(const unsigned char* data, size_t size);
    void recordPacket(const unsigned char* data, size_t size);
};

} // namespace oc::test

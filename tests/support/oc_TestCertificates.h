#pragma once

#include <string>

namespace oc::test
{

// A certificate authority made once per test process, and a server certificate it signed for
// 127.0.0.1 and "localhost". Nothing here is trusted by anything outside the test process.
struct TestCertificates
{
    std::string caCertPem;
    std::string serverCertPem;
    std::string serverKeyPem;
    std::string caFile; // caCertPem written to a file in a temporary folder
};

const TestCertificates& testCertificates();

} // namespace oc::test

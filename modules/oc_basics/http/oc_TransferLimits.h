#pragma once

#include <cstdint>

namespace oc
{

// Bounds of the transfers that are not live streams (IOCHttpRequest::setMaximumResponseLength and
// setTotalTimeoutMs): a server that drips or sends without end holds a worker no longer than these.
namespace TransferLimits
{
// A service's reply (JSON, XML): it comes in well under a second.
constexpr int64_t replyTimeoutMs = 30 * 1000;
// A reply nothing is read from but its status (analytics).
constexpr uint64_t acknowledgementBytes = 64 * 1024;
// A picture: a large cover is a few megabytes.
constexpr uint64_t imageBytes = 16 * 1024 * 1024;
constexpr int64_t imageTimeoutMs = 60 * 1000;
} // namespace TransferLimits

} // namespace oc

#pragma once

#include "oc_basics/http/oc_OCHttpRequest.h"

#include <vector>

namespace oc
{

// A request that gives the body as text, bytes kept as they came (no charset conversion).
class OCHttpRequestString : public OCHttpRequest
{
public:
    const std::string& getResponse() const { return response; }

protected:
    size_t writeImpl(const char* data, size_t size, size_t count) override;
    bool finishedImpl() override;

private:
    std::vector<char> bytes;
    std::string response;
};

} // namespace oc

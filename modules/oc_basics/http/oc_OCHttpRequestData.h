#pragma once

#include "oc_basics/http/oc_OCHttpRequest.h"

#include <vector>

namespace oc
{

// A request that keeps the whole body as bytes.
class OCHttpRequestData : public OCHttpRequest
{
public:
    const std::vector<char>& getResponse() const { return response; }
    // The body as text without trailing NUL bytes, cut to maxLength when that is not 0.
    std::string getResponseAsString(size_t maxLength = 0) const;

protected:
    size_t writeImpl(const char* data, size_t size, size_t count) override;
    bool finishedImpl() override { return true; }

private:
    std::vector<char> response;
};

// The bytes up to the last non-NUL byte, as text.
std::string textWithoutTrailingNuls(const std::vector<char>& bytes);

// Appends a body chunk; the first chunk reserves expectedSize bytes when that is known (not 0).
void appendResponseChunk(std::vector<char>& body, uint64_t expectedSize, const char* data, size_t length);

} // namespace oc

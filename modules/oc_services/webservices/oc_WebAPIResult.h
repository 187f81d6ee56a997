#pragma once

#include <string>

namespace oc
{

// The outcome of one web API call: the reply's "s" and "m", or false with the client's error text.
class WebAPIResult
{
public:
    WebAPIResult() = default;
    explicit WebAPIResult(bool success) : success(success) {}
    WebAPIResult(bool success, const std::string& message) : success(success), message(message) {}

    bool getSuccess() const { return success; }
    void setSuccess(bool flag) { success = flag; }
    const std::string& getMessage() const { return message; }
    void setMessage(const std::string& text) { message = text; }

private:
    bool success = false;
    std::string message;
};

} // namespace oc

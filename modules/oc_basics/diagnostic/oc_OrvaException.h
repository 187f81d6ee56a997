#pragma once

#include <stdexcept>
#include <string>

namespace oc
{

// The exception the system's own code throws for failures; the message is formatted printf-style.
class OrvaException : public std::runtime_error
{
public:
    OrvaException(const char* file, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));
    OrvaException(const char* file, int line, const wchar_t* format, ...);

    const char* what() const noexcept override { return message.c_str(); }
    const std::string& getErrorMessage() const noexcept { return message; }

private:
    std::string message;
};

} // namespace oc

// Throws an OrvaException carrying the current source position.
#define OC_THROW(...) throw ::oc::OrvaException(__FILE__, __LINE__, __VA_ARGS__)

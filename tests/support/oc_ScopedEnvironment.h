#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace oc::test
{

// Sets (or, with std::nullopt, removes) one environment variable for the object's lifetime and
// restores the previous state afterwards.
class ScopedEnvironment
{
public:
    ScopedEnvironment(std::string variable, const std::optional<std::string>& value) : name(std::move(variable))
    {
        if (const char* old = std::getenv(name.c_str()))
            previous = old;
        apply(value);
    }
    ~ScopedEnvironment() { apply(previous); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name;
    std::optional<std::string> previous;

    void apply(const std::optional<std::string>& value)
    {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

} // namespace oc::test

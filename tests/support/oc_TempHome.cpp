/*
 * Makes and removes the temporary folders, and swaps the home variables for the life of a
 * TempHome, whose folder goes only after the variables are back.
 */
#include "support/oc_TempHome.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace oc::test
{

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "oc-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    // mkdtemp has replaced the X's in place, so pattern now holds the real path.
    root = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

TempHome::TempHome()
{
    set("HOME", dir.path().string());
    set("XDG_DATA_HOME", dataHome().string());
    set("XDG_CACHE_HOME", cacheHome().string());
    set("XDG_CONFIG_HOME", configHome().string());
    std::filesystem::create_directories(dataHome());
    std::filesystem::create_directories(cacheHome());
    std::filesystem::create_directories(configHome());
}

TempHome::~TempHome()
{
    // Newest first, so a variable set twice would end with its oldest value.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
    {
        if (it->second.first)
            setenv(it->first.c_str(), it->second.second.c_str(), 1);
        else
            unsetenv(it->first.c_str());
    }
}

void TempHome::set(const std::string& name, const std::string& value)
{
    const char* previous = getenv(name.c_str());
    // Copied at once, since setenv may invalidate the pointer from getenv.
    saved.push_back({ name, { previous != nullptr, previous ? previous : "" } });
    setenv(name.c_str(), value.c_str(), 1);
}

} // namespace oc::test

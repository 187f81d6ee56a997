#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace oc::test
{

// A fresh temporary folder, removed with its contents when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return root; }
    std::filesystem::path operator/(const std::string& name) const { return root / name; }

private:
    std::filesystem::path root;
};

// Points HOME and the XDG_* folders at a fresh temporary folder for the object's lifetime,
// restoring the previous values afterwards.
class TempHome
{
public:
    TempHome();
    ~TempHome();

    const std::filesystem::path& home() const { return dir.path(); }
    std::filesystem::path dataHome() const { return dir.path() / ".local/share"; }
    std::filesystem::path cacheHome() const { return dir.path() / ".cache"; }
    std::filesystem::path configHome() const { return dir.path() / ".config"; }

private:
    TempDir dir;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved;
    void set(const std::string& name, const std::string& value);
};

} // namespace oc::test

#pragma once

#include "oc_basics/files/oc_File.h"

#include <string>

namespace oc
{

// Static operations on path texts.
class FileUtils
{
public:
    static bool Exists(const std::string& path);
    // The whole file as text (UTF-8, else Latin-1); empty when the file does not exist.
    static std::string ReadAsString(const std::string& path);
    // Local date and time to the millisecond followed by the calling thread's id ("20210305140709042" "0x1a2b"):
    // unique between threads; callers make the final path unique with UniquifyPath.
    static std::string UniqueBaseName();
    // The path itself when it is free, else the first free 'name (n).ext' beside it, counting from 1.
    static File UniquifyPath(const std::string& path);
    // The name after the last "/" up to its last ".".
    static std::string BaseName(const std::string& path);
    // From the last "." of the name on, dot included; empty when the name has none.
    static std::string Extension(const std::string& path);
    // The folder part: up to and including the last "/".
    static std::string Filename(const std::string& path);
};

} // namespace oc

#pragma once

#include <optional>
#include <string>

typedef struct duk_hthread duk_context;

namespace oc
{

// CommonJS-style require() for a Duktape heap, in the manner of Duktape's module extra: loaded
// modules are kept in Duktape.modLoaded, and Duktape.modSearch(id, require, exports, module) finds a
// module's native value and source, first in JavaScriptModuleManager, then as a file in the allowed
// module folder.
class DuktapeModuleLoader
{
public:
    // Installs the global require and Duktape.modSearch. moduleFolder empty: no file modules.
    // Throws OrvaException when the heap has no Duktape object.
    static void install(duk_context* context, const std::string& moduleFolder);

    // The module id that `requested` names when required from the module `parentId` ("" at the top
    // level): "./" and "../" are relative to the parent's folder, "." and ".." terms are resolved.
    // Empty when it has empty terms, starts with "/" or climbs above the root.
    static std::optional<std::string> resolveId(const std::string& requested, const std::string& parentId);
};

} // namespace oc

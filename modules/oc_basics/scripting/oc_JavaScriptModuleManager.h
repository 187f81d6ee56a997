#pragma once

#include "oc_basics/scripting/oc_JavaScriptModule.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace oc
{

// The process-wide registry of native script modules. Modules register before the first engine
// runs (static initialisation or the engine's global initialisation); afterwards it is only read,
// so it takes no lock.
class JavaScriptModuleManager
{
public:
    using Factory = std::function<std::unique_ptr<JavaScriptModule>()>;

    static JavaScriptModuleManager& Instance();

    // Adds or replaces the factory of the id; returns the id.
    std::string Register(const std::string& id, Factory factory);

    // A new module of the id, or null when the id is not registered.
    std::unique_ptr<JavaScriptModule> Create(const std::string& id) const;

private:
    JavaScriptModuleManager() = default;
    std::map<std::string, Factory> factories;
};

} // namespace oc

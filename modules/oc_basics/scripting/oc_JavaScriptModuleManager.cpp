/*
 * Maps module ids to factories, so that a require in any engine gets its own new module object.
 */
#include "oc_basics/scripting/oc_JavaScriptModuleManager.h"

namespace oc
{

JavaScriptModuleManager& JavaScriptModuleManager::Instance()
{
    static JavaScriptModuleManager instance;
    return instance;
}

std::string JavaScriptModuleManager::Register(const std::string& id, Factory factory)
{
    factories[id] = std::move(factory);
    return id;
}

std::unique_ptr<JavaScriptModule> JavaScriptModuleManager::Create(const std::string& id) const
{
    const auto found = factories.find(id);
    // An empty factory counts as unregistered, since calling it would throw.
    if (found == factories.end() || !found->second)
        return nullptr;
    return found->second();
}

} // namespace oc

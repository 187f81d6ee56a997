/*
 * Gives scripts modules: require resolves the requested id against the requiring module's id,
 * looks it up in Duktape.modLoaded and, on a miss, hands over to loadModule. That registers a
 * module object, calls Duktape.modSearch through searchModule and runs the source it gives, where
 * further require calls can re-enter the same path. The state lives in the heap: the module folder
 * in the global stash, the modules in modLoaded, the parent id on the require function. install
 * has to run before scripts call require.
 */
#include "oc_basics/scripting/oc_DuktapeModuleLoader.h"

#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_basics/files/oc_FileUtils.h"
#include "oc_basics/scripting/oc_JavaScriptModuleManager.h"

#include <duktape.h>

#include <filesystem>
#include <vector>

namespace oc
{

namespace
{
const char* const moduleFolderKey = "\xFF"
                                    "moduleFolder";

// Keeps empty terms so that resolveId can reject them: "a//b" gives "a", "", "b". Even an empty id
// gives one term, so the pop_back on a parent's terms in resolveId is valid.
std::vector<std::string> splitTerms(const std::string& id)
{
    std::vector<std::string> terms;
    size_t start = 0;
    while (true)
    {
        const size_t slash = id.find('/', start);
        terms.push_back(id.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            return terms;
        start = slash + 1;
    }
}

// Compares whole path components after links are resolved: for the folder /m/js, /m/js/a.js is
// inside but /m/js2/a.js is not, though a text prefix would accept it. A path that cannot be
// resolved counts as outside.
bool isInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    std::error_code failed;
    const auto realFolder = std::filesystem::weakly_canonical(folder, failed);
    if (failed)
        return false;
    const auto realPath = std::filesystem::weakly_canonical(path, failed);
    if (failed)
        return false;
    const auto mismatch = std::mismatch(realFolder.begin(), realFolder.end(), realPath.begin(), realPath.end());
    return mismatch.first == realFolder.end();
}

// The source of the module file "<id>.min.js", or else "<id>.js", in the module folder. Files that
// resolve to somewhere outside the folder (through a link) are not read.
std::string moduleFileSource(const std::string& folder, const std::string& id)
{
    if (folder.empty())
        return {};
    // The first file found decides: if the minified one lies outside the folder, the result is
    // empty and the plain one is not tried.
    for (const char* suffix : { ".min.js", ".js" })
    {
        const std::filesystem::path path = std::filesystem::path(folder) / (id + suffix);
        if (!FileUtils::Exists(path.string()))
            continue;
        return isInsideFolder(path, folder) ? FileUtils::ReadAsString(path.string()) : std::string();
    }
    return {};
}

std::string moduleFolderOf(duk_context* context)
{
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, moduleFolderKey);
    std::string folder = duk_is_string(context, -1) ? duk_get_string(context, -1) : "";
    duk_pop_2(context);
    return folder;
}

// Duktape.modSearch(id, require, exports, module): sets module.exports from a native module and
// returns the module's source, or undefined when there is none.
duk_ret_t modSearch(duk_context* context)
{
    const std::string id = duk_require_string(context, 0);
    if (std::unique_ptr<JavaScriptModule> module = JavaScriptModuleManager::Instance().Create(id))
    {
        // The native value replaces module.exports, which runModuleSource reads again, so the
        // script part can extend the native object. A module without a script part goes on to the
        // file search, where a file of the same id can supply one.
        if (module->loadCModule(context))
            duk_put_prop_string(context, 3, "exports");
        if (module->loadEcmaScriptModule(context))
            return 1;
    }
    const std::string source = moduleFileSource(moduleFolderOf(context), id);
    if (source.empty())
        return 0;
    duk_push_lstring(context, source.data(), source.size());
    return 1;
}

void pushRequireFunction(duk_context* context, const std::string& moduleId);

// Runs a module's source as function (require, exports, module) with `this` = the exports object the
// loader made; the argument exports is module.exports as the search left it.
// Stack: [... source] -> [...] on success, [... error] on failure.
bool runModuleSource(duk_context* context, duk_idx_t requireIndex, duk_idx_t exportsIndex, duk_idx_t moduleIndex,
                     const std::string& id)
{
    // The opening text has no line break, so line numbers in script errors match the module's
    // source. The closing text starts with one, so that a source ending in a // comment does not
    // swallow the closing brace.
    duk_push_string(context, "(function(require,exports,module){");
    duk_insert(context, -2);
    duk_push_string(context, "\n})");
    duk_concat(context, 3);
    duk_push_string(context, id.c_str());
    // Compiled as eval code, the text yields its last value, so this first call only produces the
    // wrapper function; the module's own code runs in the method call below. The id serves as the
    // file name in errors.
    if (duk_pcompile(context, DUK_COMPILE_EVAL) != DUK_EXEC_SUCCESS || duk_pcall(context, 0) != DUK_EXEC_SUCCESS)
        return false;

    duk_dup(context, exportsIndex);
    duk_dup(context, requireIndex);
    duk_get_prop_string(context, moduleIndex, "exports");
    duk_dup(context, moduleIndex);
    if (duk_pcall_method(context, 3) != DUK_EXEC_SUCCESS)
        return false;
    duk_pop(context);
    return true;
}

// Asks Duktape.modSearch for the module and runs the source it returns.
// Stack: [... Duktape] -> [...] on success, [... error] on failure.
bool searchModule(duk_context* context, duk_idx_t requireIndex, duk_idx_t exportsIndex, duk_idx_t moduleIndex,
                  const std::string& id)
{
    duk_get_prop_string(context, -1, "modSearch");
    // duk_pcall_method wants the function below its `this`, so [Duktape, modSearch] becomes
    // [modSearch, Duktape]. The call consumes both and the four arguments, and leaves one value:
    // the result or the error.
    duk_swap_top(context, -2);
    duk_push_string(context, id.c_str());
    duk_dup(context, requireIndex);
    duk_dup(context, exportsIndex);
    duk_dup(context, moduleIndex);
    if (duk_pcall_method(context, 4) != DUK_EXEC_SUCCESS)
        return false;
    if (duk_is_string(context, -1))
        return runModuleSource(context, requireIndex, exportsIndex, moduleIndex, id);
    duk_pop(context);
    return true;
}

void forgetModule(duk_context* context, const std::string& id)
{
    duk_get_global_string(context, "Duktape");
    duk_get_prop_string(context, -1, "modLoaded");
    duk_del_prop_string(context, -1, id.c_str());
    duk_pop_2(context);
}

// Loads the module, which is not in modLoaded yet. Stack: [...] -> [... module]
void loadModule(duk_context* context, const std::string& id)
{
    pushRequireFunction(context, id);
    // Absolute indices stay valid while the steps below push and pop above them.
    const duk_idx_t requireIndex = duk_get_top_index(context);
    duk_push_object(context);
    const duk_idx_t exportsIndex = duk_get_top_index(context);
    duk_push_object(context);
    const duk_idx_t moduleIndex = duk_get_top_index(context);
    duk_dup(context, exportsIndex);
    duk_put_prop_string(context, moduleIndex, "exports");
    duk_push_string(context, id.c_str());
    duk_put_prop_string(context, moduleIndex, "id");

    // Registered before it runs, so that modules requiring each other see the partial exports.
    duk_get_global_string(context, "Duktape");
    duk_get_prop_string(context, -1, "modLoaded");
    duk_dup(context, moduleIndex);
    duk_put_prop_string(context, -2, id.c_str());
    duk_pop(context);

    if (!searchModule(context, requireIndex, exportsIndex, moduleIndex, id))
    {
        // A module that failed to load is not kept: the next require tries again.
        forgetModule(context, id);
        // forgetModule leaves the stack as it found it, so the error from searchModule is still on
        // top to be thrown.
        duk_throw(context);
    }
    // The higher index goes first: removing require first would shift the rest down, and
    // exportsIndex would then name the module.
    duk_remove(context, exportsIndex);
    duk_remove(context, requireIndex);
}

// require(id): module.exports of the module, loading it on first use.
duk_ret_t require(duk_context* context)
{
    duk_size_t length = 0;
    const char* requestedText = duk_require_lstring(context, 0, &length);
    // The explicit length keeps embedded zero characters, so that resolveId can see and reject
    // them.
    const std::string requested(requestedText, length);

    duk_push_current_function(context);
    duk_get_prop_string(context, -1, "id");
    const std::string parentId = duk_is_string(context, -1) ? duk_get_string(context, -1) : "";
    duk_pop_2(context);

    const std::optional<std::string> id = DuktapeModuleLoader::resolveId(requested, parentId);
    if (!id)
        return duk_type_error(context, "cannot resolve module id: %s", requested.c_str());

    duk_get_global_string(context, "Duktape");
    duk_get_prop_string(context, -1, "modLoaded");
    duk_get_prop_string(context, -1, id->c_str());
    if (!duk_is_object(context, -1))
    {
        // Drops the failed lookup so that loadModule's module takes its place; on both paths the
        // module is then on top for the read of exports.
        duk_pop(context);
        loadModule(context, *id);
    }
    duk_get_prop_string(context, -1, "exports");
    return 1;
}

// Each module gets its own require, which knows the module's id for relative ids.
void pushRequireFunction(duk_context* context, const std::string& moduleId)
{
    duk_push_c_function(context, require, 1);
    duk_push_string(context, moduleId.c_str());
    duk_put_prop_string(context, -2, "id");
}
} // namespace

// Treats the terms as a stack. For "../c" required from "a/b/x", the parent gives [a, b, x],
// dropping its own name leaves [a, b], ".." leaves [a], and "c" makes "a/c". Other requests ignore
// the parent, so "c/../d" gives "d". Resolving matters because the id is the key in modLoaded: two
// spellings of one module must meet there.
std::optional<std::string> DuktapeModuleLoader::resolveId(const std::string& requested, const std::string& parentId)
{
    if (requested.empty() || requested.front() == '/' || requested.find('\0') != std::string::npos)
        return std::nullopt;

    std::vector<std::string> resolved;
    const bool relative = requested.rfind("./", 0) == 0 || requested.rfind("../", 0) == 0;
    if (relative && !parentId.empty())
    {
        resolved = splitTerms(parentId);
        resolved.pop_back();
    }
    const std::vector<std::string> terms = splitTerms(requested);
    for (size_t i = 0; i < terms.size(); ++i)
    {
        const std::string& term = terms[i];
        if (term.empty())
            return std::nullopt;
        if (term == ".")
            continue;
        if (term == "..")
        {
            if (resolved.empty())
                return std::nullopt;
            resolved.pop_back();
            continue;
        }
        resolved.push_back(term);
    }
    // An id has to name a module, not a folder: "a/b/.." would come out as "a", so a final "." or
    // ".." is refused even when terms remain.
    if (resolved.empty() || terms.back() == "." || terms.back() == "..")
        return std::nullopt;

    std::string id = resolved.front();
    for (size_t i = 1; i < resolved.size(); ++i)
        id += "/" + resolved[i];
    return id;
}

void DuktapeModuleLoader::install(duk_context* context, const std::string& moduleFolder)
{
    duk_push_global_stash(context);
    duk_push_lstring(context, moduleFolder.data(), moduleFolder.size());
    duk_put_prop_string(context, -2, moduleFolderKey);
    duk_pop(context);

    if (!duk_get_global_string(context, "Duktape") || !duk_is_object(context, -1))
    {
        // A missing global still pushes undefined, so there is one value to pop on either path.
        duk_pop(context);
        OC_THROW("Duktape property not found");
    }
    duk_push_object(context);
    duk_put_prop_string(context, -2, "modLoaded");
    duk_push_c_function(context, modSearch, 4);
    duk_put_prop_string(context, -2, "modSearch");
    duk_pop(context);

    pushRequireFunction(context, "");
    duk_put_global_string(context, "require");
}

} // namespace oc

/*
 * Registers the "radio" module, whose whole behaviour is the script text below. There, radio(name)
 * stores the selected channel in the shared radio object and returns that object, so subscribe,
 * unsubscribe and broadcast act on the channel selected last; radio() without a name drops the
 * channels. A subscriber is a function or an array [function, this]. broadcast walks a copy of the
 * list, so subscribers may subscribe, unsubscribe or select another channel during delivery, while
 * an exception from one ends the delivery.
 */
#include "oc_basics/scripting/oc_RadioScriptModule.h"

#include "oc_basics/scripting/oc_JavaScriptModuleManager.h"

#include <duktape.h>

namespace oc
{

namespace
{
// Exists for its initialiser: calling registeredId at static initialisation puts the factory into
// the registry before a script can ask for it.
[[maybe_unused]] const bool registeredAtStart = !RadioScriptModule::registeredId().empty();

// Channels live in an object without prototype, so that any text can name a channel.
const char* const radioSource = R"js(
var topLevelThis = this;

function radio(name) {
    if (name === undefined) {
        radio.channelName = '';
        radio.channels = Object.create(null);
    } else {
        radio.channelName = name;
        if (!radio.channels[name])
            radio.channels[name] = [];
    }
    return radio;
}

radio.version = '0.2';
radio.channelName = '';
radio.channels = Object.create(null);

radio.channel = function (name) {
    return radio(name);
};

radio.subscribe = function () {
    var list = radio.channels[radio.channelName];
    if (!list)
        list = radio.channels[radio.channelName] = [];
    for (var i = 0; i < arguments.length; i++) {
        var subscriber = arguments[i];
        if (typeof subscriber === 'function')
            list.push([subscriber]);
        else if (Array.isArray(subscriber) && subscriber.length > 0)
            list.push(subscriber);
    }
    return radio;
};

radio.unsubscribe = function () {
    var list = radio.channels[radio.channelName];
    if (!list)
        return radio;
    for (var i = 0; i < arguments.length; i++) {
        for (var j = list.length - 1; j >= 0; j--) {
            if (list[j][0] === arguments[i])
                list.splice(j, 1);
        }
    }
    return radio;
};

radio.broadcast = function () {
    var list = radio.channels[radio.channelName];
    if (!list)
        return radio;
    var entries = list.slice(0);
    for (var i = 0; i < entries.length; i++) {
        var entry = entries[i];
        if (typeof entry[0] !== 'function')
            continue;
        entry[0].apply(entry.length > 1 ? entry[1] : topLevelThis, arguments);
    }
    return radio;
};

if (typeof module === 'object' && module)
    module.exports = radio;
else if (typeof define === 'function' && define.amd)
    define([], function () { return radio; });
else
    this.radio = radio;
)js";
} // namespace

const std::string& RadioScriptModule::registeredId()
{
    // The static local makes the registration run once, on the first call; later calls only return
    // the stored id.
    static const std::string id =
        JavaScriptModuleManager::Instance().Register("radio", [] { return std::make_unique<RadioScriptModule>(); });
    return id;
}

bool RadioScriptModule::loadEcmaScriptModule(duk_context* context)
{
    duk_push_string(context, radioSource);
    return true;
}

} // namespace oc

/*
 * Tests the 'radio' module, a publish and subscribe hub for scripts: radio(name) selects a
 * channel, on which functions are subscribed and broadcasts are made. The scripts record each
 * delivery in a global array or object, which is then compared as JSON, so both order and
 * arguments are checked.
 */
#include "oc_ScriptTestEngine.h"

namespace oc
{

TEST(RadioScriptModule, BroadcastReachesTheChannelsSubscribersInOrder)
{
    test::ScriptTestEngine engine;
    // subscribe() takes several subscribers at once and skips what it cannot call, here a string
    // and an empty array.
    engine.run("var radio = require('radio'); var calls = [];"
               "function f(a, b) { calls.push(['f', a, b]); }"
               "function g(a, b) { calls.push(['g', a, b]); }"
               "radio('a').subscribe(f, g, 'ignored', []);"
               "radio('b').subscribe(function () { calls.push('b'); });"
               "radio('a').broadcast(1, 2);");
    EXPECT_EQ(engine.json("calls"), R"([["f",1,2],["g",1,2]])");

    engine.run("calls = []; radio('a').unsubscribe(f).broadcast(3);");
    // broadcast(3) leaves b undefined, which JSON writes as null inside an array.
    EXPECT_EQ(engine.json("calls"), R"([["g",3,null]])");
    // radio('x') returns radio itself with another channel selected. The elements are evaluated
    // from left to right, so channelName is still "a" when it is read.
    EXPECT_EQ(engine.json("[radio.version, radio.channelName, radio('x') === radio, radio.channel('y').channelName]"),
              R"(["0.2","a",true,"y"])");
}

TEST(RadioScriptModule, ChangesDuringABroadcastTakeEffectFromTheNextOne)
{
    test::ScriptTestEngine engine;
    // In the first round once removes itself, yet adder behind it is still called, and later,
    // added during that round, is not. Both have gone by the second round, which reaches later
    // alone.
    engine.run("var radio = require('radio'); var calls = [];"
               "function once() { calls.push('once'); radio('a').unsubscribe(once); }"
               "function later() { calls.push('later'); }"
               "function adder() { calls.push('adder'); radio('a').subscribe(later); radio('a').unsubscribe(adder); }"
               "radio('a').subscribe(once, adder);"
               "radio('a').broadcast(); calls.push('|'); radio('a').broadcast();");
    EXPECT_EQ(engine.json("calls"), R"(["once","adder","|","later"])");
}

TEST(RadioScriptModule, SubscribersRunWithTheirContext)
{
    test::ScriptTestEngine engine;
    // A subscriber given as a [function, context] pair runs with that context as this. A bare
    // function gets an object that is not the global one.
    engine.run("var radio = require('radio'); var context = { name: 'ctx' }; var seen = {};"
               "var global = (function () { return this; })();"
               "radio('a').subscribe([function () { seen.withContext = this.name; }, context],"
               "                     function () { seen.moduleThis = (this !== global && typeof this === 'object'); });"
               "radio('a').broadcast();");
    EXPECT_EQ(engine.json("seen"), R"({"withContext":"ctx","moduleThis":true})");
}

TEST(RadioScriptModule, ScriptsOfOneEngineShareTheHub)
{
    test::ScriptTestEngine engine;
    engine.run("var heard = []; require('radio')('news').subscribe(function (m) { heard.push(m); });");
    engine.run("require('radio')('news').broadcast('hello');");
    EXPECT_EQ(engine.json("heard"), R"(["hello"])");

    // Called without a channel name, radio() drops the subscriptions, so 'gone' reaches nobody.
    engine.run("require('radio')(); require('radio')('news').broadcast('gone');");
    EXPECT_EQ(engine.json("heard"), R"(["hello"])") << "radio() resets the hub";

    // Each engine has a hub of its own, so a broadcast here cannot reach the first engine.
    test::ScriptTestEngine other;
    other.run("require('radio')('news').broadcast('elsewhere');");
    EXPECT_EQ(engine.json("heard"), R"(["hello"])");
}

} // namespace oc

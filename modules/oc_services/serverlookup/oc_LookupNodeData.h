#pragma once

namespace oc
{

// Lets the node data factory build the lookups of kinds 2, 11 and 12 and copy those of 11 and 12.
// Call once at start-up, before any server reply is turned into nodes.
void installLookupNodeData();

} // namespace oc

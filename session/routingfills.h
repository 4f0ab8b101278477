// A mark of the broadcast routing tables, apart from the session header so that a channel can
// read it without the whole session.
#pragma once

#include <cstdint>

// Changes whenever a routing table is filled (in any session object): a channel that keeps what
// it looked up per code looks again when it moved.
uint32_t GetRoutingTableFills();

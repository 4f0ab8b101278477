// An order or spread request that a channel drops before the wire was already reported sent to
// the dealer's window (the order window says "Order Complete..." and the number is used up): the
// dealer is told which order did not go, whichever transport dropped it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wipe.h"

namespace ordersnotsent {

inline constexpr const char* kWhyLinkLost = "interactive connection lost";
inline constexpr const char* kWhyRefused = "refused by the channel";
inline constexpr const char* kWhyCancelled = "cancelled while waiting for send credit";

// "request 10001 BUY 10 AURIVA" for an order or spread request (the 'P' at 219 marks the requests
// that carry a request number at 220); empty for any other message.
std::string Describe(const uint8_t* body, size_t length);
inline std::string Describe(const WipedBytes& msg) { return Describe(msg.data(), msg.size()); }

// "CO: Order not sent (why): ..." in the log and, later, in a box on the interface thread (the
// channel goes on meanwhile and is not entered again). Empty descriptions (messages that are no
// order requests) are left out; nothing is told when none is left.
void Tell(int market, const std::vector<std::string>& orders, const char* why);

}  // namespace ordersnotsent

// Order validation: the check sequence of each book type.
#include "orders/order.h"

// Placeholders until validation lands: each refuses and logs that it is not built.
int COrderFO::ValidateOrder(ORDER_INFO) { return NotBuilt("ValidateOrder"); }
int COrderFO::SetAndValidateOrderRecord(ORDER_INFO) { return NotBuilt("SetAndValidateOrderRecord"); }
int COrder::ValidateParticipant(int) { return NotBuilt("ValidateParticipant"); }

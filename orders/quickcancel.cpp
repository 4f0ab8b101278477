// Quick order cancellation: cancel by criteria.
#include "orders/order.h"

// Placeholder until quick cancellation lands: logs that it is not built and sends nothing.
int COrderFO::QuickCancelAll(ORDER_INFO, int) { return NotBuilt("QuickCancelAll"); }

// Contract and price checks of the order validation.
#include "orders/order.h"

// Placeholders until the checks land: each refuses and logs that it is not built.
int COrderFO::CheckContract() { return NotBuilt("CheckContract"); }
int COrderFO::CheckAuctionContract() { return NotBuilt("CheckAuctionContract"); }
int COrderFO::CheckPrice() { return NotBuilt("CheckPrice"); }
int COrderFO::IsPriceText(const char*) { return NotBuilt("IsPriceText"); }
int COrderFO::CheckPriceForCloseOut() { return NotBuilt("CheckPriceForCloseOut"); }
int COrderFO::CheckAuctionPrice() { return NotBuilt("CheckAuctionPrice"); }
int COrderFO::CheckTriggerPrice() { return NotBuilt("CheckTriggerPrice"); }
int COrderFO::CheckTriggerAgainstLimit() { return NotBuilt("CheckTriggerAgainstLimit"); }
int COrderFO::CheckPriceNotZero() { return NotBuilt("CheckPriceNotZero"); }
int COrderFO::ConfirmReferencePrice() { return NotBuilt("ConfirmReferencePrice"); }
int32_t COrderFO::GetReferencePrice(int32_t) { return NotBuilt("GetReferencePrice"); }

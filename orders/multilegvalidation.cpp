// The multi-leg and spread order checks.
#include "orders/order.h"

// Placeholders until the checks land: each logs that it is not built and answers an error field
// (1), never 0 (passed).
int COrderFO::LoadMultiLegLegs(const MULTILEG_ORDER_REC*, int) { return NotBuilt("LoadMultiLegLegs"), 1; }
int COrderFO::ValidateMultiLegAtLeg1(const MULTILEG_ORDER_REC*) { return NotBuilt("ValidateMultiLegAtLeg1"), 1; }
int COrderFO::ValidateMultiLegAtLeg2(const MULTILEG_ORDER_REC*) { return NotBuilt("ValidateMultiLegAtLeg2"), 1; }
int COrderFO::ValidateMultiLegAtLeg3(const MULTILEG_ORDER_REC*) { return NotBuilt("ValidateMultiLegAtLeg3"), 1; }
int COrderFO::IsModificationUnchanged(const MULTILEG_ORDER_REC*, const MULTILEG_ORDER_REC*) {
    return NotBuilt("IsModificationUnchanged");
}
int COrderFO::CheckLegAllowedInNormalMarket(const ldb_contract_key&, int) {
    NotBuilt("CheckLegAllowedInNormalMarket");
    return 10071;
}
int COrderFO::CheckSpreadPriceDiffRange(const ldb_spdcontract_info*, double, int) {
    NotBuilt("CheckSpreadPriceDiffRange");
    return 10071;
}
int COrderFO::CheckSpreadPriceDiffLimit() { return NotBuilt("CheckSpreadPriceDiffLimit"), 1; }
int COrderFO::ValidateAndSendMultiLegOrder(const MULTILEG_ORDER_REC*) {
    return NotBuilt("ValidateAndSendMultiLegOrder"), 1;
}

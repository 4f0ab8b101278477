// Sending an order (slices, PAN look-ups, host replies) and the multi-leg order checks.
#include "orders/order.h"

// Placeholders until sending and the multi-leg checks land: each logs that it is not built and
// refuses; nothing is sent. The multi-leg checks answer an error field (1), never 0 (passed).
int COrderFO::GetSliceCount() { return NotBuilt("GetSliceCount"); }
int COrderFO::SendSlices(int) { return NotBuilt("SendSlices"); }
int COrderFO::CheckPanOfAccount(const char*, const char*) {
    NotBuilt("CheckPanOfAccount");
    return 1;
}
std::string COrderFO::GetClientPan(const char*, const char*) {
    NotBuilt("GetClientPan");
    return {};
}
int COrderFO::SendOrder() { return NotBuilt("SendOrder"); }
int COrderFO::SendThroughAuctionBuilder() { return NotBuilt("SendThroughAuctionBuilder"); }
int COrderFO::OnHostReply(const uint8_t*, ORDER_INFO*, int*, std::string& text) {
    text.clear();
    return NotBuilt("OnHostReply");
}
int COrderFO::SendRequest1740(const char*, int16_t, int) { return NotBuilt("SendRequest1740"); }
int COrderFO::ValidateAuctionNumber(const char*) { return NotBuilt("ValidateAuctionNumber"); }
int COrderFO::ConfirmFreezeQtySlicing() { return NotBuilt("ConfirmFreezeQtySlicing"); }
int COrderFO::SendNewOrder(std::string) { return NotBuilt("SendNewOrder"); }
int COrderFO::CheckAccountPan(ORDER_INFO) {
    NotBuilt("CheckAccountPan");
    return 1;
}
void COrderFO::SetRecordWithClientPan(ORDER_INFO) { NotBuilt("SetRecordWithClientPan"); }
double COrderFO::ComputePriceFromPercentBand(int, int, const char*) {
    NotBuilt("ComputePriceFromPercentBand");
    return 0.0;
}
int COrderFO::HandleHostReply(const uint8_t*, ORDER_INFO*, MULTILEG_ORDER_REC*, int*, std::string& text) {
    text.clear();
    return NotBuilt("HandleHostReply");
}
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

// Sending an order: slices, PAN look-ups, host replies.
#include "orders/order.h"

// Placeholders until sending lands: each logs that it is not built and refuses; nothing is sent.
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

#include "logon/marketsession.h"

void CMarketSession::Reset() { *this = CMarketSession(); }

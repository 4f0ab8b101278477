// The local-database download of the logon: request 7300 and the stream that answers it.
// Placeholder until the download lands: 7300 asks for every master, records are taken and not
// stored, and 7308 goes straight on to 1110.
#include <cstring>

#include "core/utility.h"
#include "logon/ldbdownload.h"
#include "logon/logonhelper.h"
#include "session/appsession.h"

int CLogonHelperFO::SendLdbUpdateRequest() {
    uint8_t request[82] = {};
    request[8] = ' ';
    request[9] = ' ';
    const int16_t code = 7300;
    const int16_t length = sizeof request;
    std::memcpy(request + 10, &code, 2);
    std::memcpy(request + 38, &length, 2);
    request[56] = 'N';
    return PostRequest(request, sizeof request);
}

int CLogonHelperFO::OnLdbDownloadMessage(uint8_t* msg, size_t length) {
    if (length < 40) return 0;
    int16_t code;
    std::memcpy(&code, msg + 10, 2);
    switch (code) {
    case 7307: SetStatusText(kTextUpdatingLocalDatabase); return 1;
    case 7308: return OnLdbDownloadComplete();
    case 7325:
    case 7326: return 0;
    default: return 1;
    }
}

int CLogonHelperFO::On7305Record(uint8_t*, size_t) { return 1; }
int CLogonHelperFO::On7306Record(uint8_t*, size_t) { return 1; }
int CLogonHelperFO::On7309Record(uint8_t*, size_t) { return 1; }
int CLogonHelperFO::On7320Record(uint8_t*, size_t) { return 1; }
int CLogonHelperFO::On7324Record(uint8_t*, size_t) { return 1; }
int CLogonHelperFO::On7325Record(uint8_t*, size_t) { return 0; }
int CLogonHelperFO::On7326Record(uint8_t*, size_t) { return 0; }

int CLogonHelperFO::OnLdbDownloadComplete() {
    SetStatusText(kTextLocalDatabaseComplete);
    if (SendLogonComplete()) return 1;
    KeepCommunicationsFailure();
    return 0;
}

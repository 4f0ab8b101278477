// The local-database download of the logon: request 7300 and the stream that answers it.
// Placeholder until the download lands: 7300 asks for every master, records are taken and not
// stored, and 7308 goes straight on to 1110.
#include <cstring>

#include "core/utility.h"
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
    m_bDownloadStarted = 0;
    m_nDownloadRecords = 0;
    m_nDownloadFailures = 0;
    return PostRequest(request, sizeof request);
}

int CLogonHelperFO::On7305Record(uint8_t*, int) { return ++m_nDownloadRecords, 1; }
int CLogonHelperFO::On7306Record(uint8_t*, int) { return ++m_nDownloadRecords, 1; }
int CLogonHelperFO::On7307DownloadStarted(uint8_t*, int) {
    m_bDownloadStarted = 1;
    SetStatusText(kTextUpdatingLocalDatabase);
    return 1;
}
int CLogonHelperFO::On7309Record(uint8_t*, int) { return ++m_nDownloadRecords, 1; }
int CLogonHelperFO::On7320Record(uint8_t*, int) { return ++m_nDownloadRecords, 1; }
int CLogonHelperFO::On7324Record(uint8_t*, int) { return ++m_nDownloadRecords, 1; }
int CLogonHelperFO::On7325Record(uint8_t*, int) { return ++m_nDownloadRecords, 0; }
int CLogonHelperFO::On7326Record(uint8_t*, int) { return ++m_nDownloadRecords, 0; }

int CLogonHelperFO::OnLdbDownloadComplete(uint8_t*, int) {
    SetStatusText(kTextLocalDatabaseComplete);
    if (SendLogonComplete()) return 1;
    KeepCommunicationsFailure();
    return 0;
}

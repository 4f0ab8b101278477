// The one helper object of the terminal (reached as gApp.m_Utility) and the small records it shares.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/wintypes.h"

class CWnd;
class CPendingMsgQ;
struct POOL_NODE;

// The program's own window messages.
inline constexpr UINT WM_SEND_TO_HOST = WM_USER + 200;
inline constexpr UINT WM_HOST_DATA = WM_USER + 201;
inline constexpr UINT WM_PENDING_QUEUE_EMPTY = WM_USER + 362;
inline constexpr UINT WM_SEND_CREDIT = WM_USER + 605;

// Price multiplier, precision, tick size and regular lot of one contract.
struct MULTPREC {
    int32_t lMultiplier;
    int32_t lPrecision;
    int32_t lTickSize;
    int32_t lRegularLot;
};
static_assert(sizeof(MULTPREC) == 16);

// Interest-rate futures data of one asset: date text "DDMMMYYYY" and value.
struct IRF_DATA {
    std::string strDate;
    double dValue = 0.0;
};

// What posting needs to know of a channel window; the channel windows implement it.
class IChannelWindowInfo {
public:
    virtual ~IChannelWindowInfo() = default;
    // 0 or 1 for an interactive channel window of that market, -1 for any other channel window.
    virtual int GetMarketIndex() const = 0;
    // True for an interactive channel window whose transport is TCP.
    virtual bool IsTcpInteractive() const = 0;
};

// Largest request a pending queue or a pool node carries.
inline constexpr int kMaxRequestLength = 1024;

class CUtility {
public:
    CUtility();
    virtual ~CUtility();
    CUtility(const CUtility&) = delete;
    CUtility& operator=(const CUtility&) = delete;

    // ---- message memory, posting and send credit ----
    // Copies the data into a pool node and posts it with wParam = MAKELONG(lowWord, length).
    // 1 when posted; 0 when the window is gone, the length is above 1024 or the post failed.
    BOOL PostToWindow(CWnd* target, UINT msg, WORD lowWord, const void* data, WORD length);
    BOOL PostToWindow(HWND target, UINT msg, WORD lowWord, const void* data, WORD length);
    // Data pointer of a message handle: flag 1 a pool node, flag 0 a movable global block.
    BOOL LockMessage(LPARAM handle, void** data, int flag);
    void ReleaseMessage(LPARAM handle, int flag);
    // 1 when the request may be posted now; else 0, and with queueFlag set it joins the queue.
    BOOL CheckSendCredit(const void* data, CPendingMsgQ* queue, WORD length, int market, BOOL queueFlag);
    // Posts queued requests to the market's interactive window while credit lasts; 0 when a post failed.
    BOOL SendPendingRequests(CPendingMsgQ* queue, int market);
    int GetPackedStringsLength(const std::string* texts, SHORT count);
    int PackStrings(const std::string* texts, char* out, SHORT count);
    // Reads count texts back; a text missing its NUL ends at the end of the available bytes.
    int UnpackStrings(std::string* texts, const char* data, SHORT count, size_t available = SIZE_MAX);
    // Mode 0: stream id of broadcast connection key; mode 1: connection whose id equals key; else -1.
    int GetBroadcastStreamId(int key, int mode);
    // Stream ids of the two broadcast connections as the broadcast window recorded them (mode 1).
    void SetBroadcastStreamIds(int id0, int id1);
    // Send credit of a market (0 or 1); the TCP channel's helper sets it from the host's grant.
    SHORT GetSendCredit(int market) const;
    void SetSendCredit(int market, SHORT credit);

    // ---- helper object state ----
    std::atomic<int32_t> m_bOrderWindowWait{0};
    std::map<std::string, int32_t> m_mapContractToken;
    std::atomic<int16_t> m_nSendCredit[2] = {0, 0};
    std::map<int32_t, int> m_mapTokenPrec;
    std::map<std::string, int> m_mapSymbolPrec;
    std::map<int32_t, MULTPREC> m_mapTokenMultPrec;
    std::map<std::string, MULTPREC> m_mapSymbolMultPrec;
    std::map<std::string, std::string> m_mapSymbolExpiry;
    std::map<std::string, int> m_mapBookTypeNames;
    // Guards the maps above while a logon or a security update writes them and other threads read.
    mutable std::recursive_mutex m_mapLock;

    // File-name tables of the local database's backup and restore.
    int32_t m_nCommonFileCount = 0;
    std::vector<std::string> m_pszCommonFiles;
    std::vector<std::string> m_pszCommonBackupFiles;
    std::vector<std::string> m_pszPortfolioFiles;
    std::vector<std::string> m_pszPortfolioFiles2;
    std::vector<std::string> m_pszIndexFiles;
    std::vector<std::string> m_pszIndexBackupFiles;
    std::vector<std::string> m_pszInstrumentFiles;
    std::vector<std::string> m_pszInstrumentBackupFiles;
    std::vector<std::string> m_pszCombinationFiles;
    std::vector<std::string> m_pszCombinationBackupFiles;

    void InitBookTypeNames();

    // ---- wire byte order and header ----

    // ---- time and date texts ----

    // ---- text and number texts ----

private:
    std::atomic<int> m_nBroadcastStreamIds[2] = {-1, -1};
};

// A new pool node holding a copy of the data (NUL after it when the block has room), or null.
POOL_NODE* CopyToMessageNode(const void* data, WORD length);
// Capacity in bytes of a pool node's data block; 0 for a null node.
int GetPoolNodeCapacity(const POOL_NODE* node);
// Release callback for posts that carry a pool node in lParam.
void ReleasePostedPoolNode(UINT msg, WPARAM wParam, LPARAM lParam);

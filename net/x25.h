// X.25 transports of the channels: one virtual circuit of the card library (platform/x25card.h)
// per channel, one packet sequence per host message (interactive) or per broadcast datagram, no
// frame prefix and no send credit. The base holds the call parameters, places the call and turns
// each command completion into one of four reactions through a table of return codes per
// command type.
#pragma once

#include <cstdint>
#include <string>

#include "net/networkprotocol.h"
#include "platform/x25card.h"

// The call's wait for its answer, in seconds.
inline constexpr int kX25CallTimeoutSeconds = 255;
// Completions taken per completion notice; the rest wait for a later turn of the message loop.
inline constexpr int kX25PollsPerNotice = 5;
// Ends a row of the completion table; applies to every code the row does not list.
inline constexpr int kX25AnyCode = 0xAAAA;

enum class X25Reaction {
    Process,       // the completion goes to Receive
    Down,          // buffer freed, WM_USER+219 posted
    Clear,         // the call hung up, buffer freed, WM_USER+219 posted
    Disconnected,  // circuit forgotten, buffer freed, report window told, owner told
};

class CX25 : public CNetworkProtocol {
public:
    CX25(CNetworkWindow* owner, const std::string& address, const std::string& local, const std::string& callData,
         const std::string& server);
    ~CX25() override;

    // Remembers the owner's window, starts the card library ("Error in X25init") and prepares
    // the call user data.
    BOOL Initialize() override;
    // Places the call (with the server name when there is one) under a new call number; the
    // circuit, or 0 after a refusal, which is reported to the owner as a lost connection. A
    // circuit still held is cleared first.
    intptr_t Open() override;
    void Close() override {}
    // Takes up to five completions of the circuit named by wParam and reacts to each; more are
    // left to a new notice posted to the owner.
    void OnEvent(WPARAM wParam, LPARAM lParam) override;
    BOOL IsOpen() override { return m_hCircuit != -1; }
    BOOL IsConnected() override { return m_bConnected ? 1 : 0; }
    void SetAddresses(const std::string& address, const std::string& local, const std::string& callData) override;
    void SetCallParameters(const std::string& address, const std::string& local, const std::string& callData,
                           const std::string& server) override;
    // True when the notice names the current call.
    bool TakeLossNotice(LPARAM call) override { return static_cast<uint32_t>(call) == m_nCall; }

    // The reactions of the completion table.
    virtual void OnCircuitDown();
    virtual void HangUp();
    virtual void OnDisconnected();
    virtual void PostReceive() {}

    // The reaction to a completion of the command type with the return code; false when the
    // command type has no row (the completion is ignored).
    static bool FindReaction(int command, int code, X25Reaction* reaction);

    // Another card in place of the library (tests).
    void UseCard(const X25CardApi& card) { m_pCard = &card; }
    int GetCircuit() const { return m_hCircuit; }
    const X25_STATUS& GetStatus() const { return m_status; }
    const std::string& GetAddress() const { return m_strAddress; }
    const std::string& GetLocalAddress() const { return m_strLocal; }
    const std::string& GetCallData() const { return m_strCallData; }
    const std::string& GetServerName() const { return m_strServer; }
    std::string GetCallUserData() const { return std::string(reinterpret_cast<const char*>(m_userData), static_cast<size_t>(m_nUserData)); }

protected:
    // The first characters of the call data text, at most the card's 15 bytes.
    void PrepareUserData();
    // Clears the circuit with the block (none: cause and diagnostic 0) and forgets it.
    void ClearCircuit(const X25_CLEAR_BLOCK* block);
    // Allocates a receive buffer of size bytes and gives it to the circuit; a failure is
    // reported as a lost connection.
    void PostReceiveOf(int size);
    // Gives a buffer back to the card ("EICON Memory problem" when it refuses).
    void FreeBuffer(uint8_t* buffer);
    // Tells the owner the circuit is lost (WM_USER+219, lParam = the call's number), once per
    // circuit: posted, or sent when send is true.
    void ReportLoss(bool send = false);
    bool IsLossReported() const { return m_bLossReported; }

    const X25CardApi* m_pCard;
    int m_hCircuit = -1;
    bool m_bConnected = false;
    std::string m_strAddress;
    std::string m_strLocal;
    std::string m_strCallData;
    std::string m_strServer;
    uint8_t m_userData[kX25MaxCallUserData] = {};
    int m_nUserData = 0;
    X25_STATUS m_status{};
    int m_nResult = 0;
    HWND m_hOwner = nullptr;

private:
    void React();

    bool m_bLossReported = false;
    // Counts the calls placed: a loss notice names its call, so that one that waited while a
    // newer call was placed does not end that call.
    uint32_t m_nCall = 0;
};

// The X.25 card library: virtual circuits of the X.25 packet layer carried over TCP with the XOT
// framing (one TCP connection per circuit, platform/x25packet.h). The terminal's channels call it
// as they would call an adapter card's library: asynchronous commands (call, receive, send) whose
// completions are reported to the owner window as a posted message and then taken one at a time
// with X25Poll.
//
// Threads: a circuit belongs to the thread that placed its call; its socket is watched by that
// thread's event loop and every later call for it must come from that thread. Completions go to
// the window that placed the call, as the start message with wParam = the circuit handle
// (lParam 0). One notice is posted when completions start to wait; X25Poll takes them in order and
// answers -1 with X25_ERR_NOTHING_COMPLETED once they are all taken.
//
// Buffers come from X25AllocBuffer. A buffer given to X25Receive or X25Send belongs to the library
// until its completion hands it back in the status block; clearing or hanging up a circuit frees
// the buffers still given to it. Every buffer is zeroed as it goes back, and so is each copy the
// library makes of sent data: a request may carry a password.
//
// Packets of local significance only (restart, diagnostic, DTE reject, registration) are dropped
// unread when they arrive, as RFC 1613 asks.
//
// A circuit ended by the other side (clear, lost connection, protocol error) stays known until its
// last completion has been polled; after that, and at once after X25Clear or X25HangUp, its
// handle names nothing.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

// Command types of the completions.
inline constexpr int X25_CMD_CALL = 0;
inline constexpr int X25_CMD_SEND = 3;
inline constexpr int X25_CMD_RECEIVE = 7;

// Return codes of completions and last errors. A completion ended by a clear carries the clear's
// cause when the network gave one (1..127), else its diagnostic when there is one, else
// X25_CLEARED.
inline constexpr int X25_OK = 0;
inline constexpr int X25_CLEARED = 10;
inline constexpr int X25_ERR_PARAMETER = 251;
inline constexpr int X25_ERR_CIRCUIT = 252;  // no such circuit, or one of another thread
inline constexpr int X25_ERR_BUFFER = 253;   // not a buffer of the library, or too small
inline constexpr int X25_ERR_NO_MEMORY = 254;
inline constexpr int X25_ERR_NOTHING_COMPLETED = 255;
inline constexpr int X25_ERR_LINK_LOST = 256;  // the TCP connection under the circuit broke
inline constexpr int X25_ERR_NOT_CONNECTED = 257;
inline constexpr int X25_ERR_NO_PEER = 258;  // the XOT peer could not be reached
inline constexpr int X25_ERR_CALL_TIMEOUT = 259;
inline constexpr int X25_ERR_ADDRESS = 260;   // an address that is not 1 to 15 decimal digits
inline constexpr int X25_ERR_PROTOCOL = 261;  // the peer broke the packet procedure: circuit cleared
inline constexpr int X25_ERR_RESET = 263;     // the circuit was reset: data in transit lost
inline constexpr int X25_ERR_USER_DATA = 264;  // call user data longer than 15 bytes
inline constexpr int X25_ERR_UNKNOWN_HANDLE = 265;  // the handle names no circuit (any more)
inline constexpr int X25_ERR_NOT_STARTED = 266;
inline constexpr int X25_ERR_SERVER = 267;  // a server name that is not "IPv4[:port]"

inline constexpr int kX25LibraryVersion = 1;
inline constexpr int kX25MaxCallUserData = 15;
// What a call proposes: the largest packet and window of modulo 8.
inline constexpr int kX25ProposedPacketSize = 1024;
inline constexpr int kX25ProposedWindow = 7;
// The XOT peer of a call without a server name.
inline constexpr const char* kX25DefaultServer = "127.0.0.1:1998";
// Call timeout when the caller gives none (X.25's T21).
inline constexpr int kX25DefaultCallTimeoutSeconds = 200;

// Filled by X25Poll.
struct X25_STATUS {
    int32_t nReceived;     // bytes placed in the buffer of a receive
    uint8_t* pBuffer;      // the buffer of a receive or send, null for a call
    int32_t hCircuit;      // circuit of the completed command
    int32_t nCommand;      // X25_CMD_*
    int32_t nReturnCode;   // X25_OK or a code above
};

// Call user data of a plain call.
struct X25_USER_DATA {
    uint8_t nLength;
    uint8_t data[16];
};

// Cause and diagnostic of a clear; nLength 0 sends cause 0 and diagnostic 0.
struct X25_CLEAR_BLOCK {
    uint8_t nLength;  // 0, 1 (cause) or 2 (cause and diagnostic)
    uint8_t nCause;
    uint8_t nDiagnostic;
};

// 0, or -1 for a version other than kX25LibraryVersion. May be called again (the message is replaced).
int X25Start(int version, UINT completionMessage);
// Calls the remote X.121 address (the local one may be empty) through the default XOT peer;
// timeoutSeconds bounds the wait for the answer (0: X.25's default). The circuit (also in
// *circuit) or -1. The call's outcome is an X25_CMD_CALL completion.
int X25Call(const char* remote, const char* local, const X25_USER_DATA* userData, int timeoutSeconds, int* circuit,
            HWND owner);
// As X25Call through the XOT peer named by server ("a.b.c.d" or "a.b.c.d:port", serverLength
// characters; port 1998 when none is given), with userDataLength bytes of call user data.
int X25CallEx(int* circuit, const uint8_t* userData, int userDataLength, const char* server, int serverLength,
              const char* remote, const char* local, int timeoutSeconds, HWND owner);
// A buffer of size bytes (1..65535), or null.
uint8_t* X25AllocBuffer(int size);
// 0, or nonzero for a buffer the library did not hand out or has given to a command.
int X25FreeBuffer(uint8_t* buffer);
// Waits for the next complete data sequence (the M-bit chain of one message) into buffer; 0 or -1.
// A sequence longer than size fills the buffer and the rest of it is dropped; its completion's
// nReceived is the whole sequence's length, so the caller tells a cut one by nReceived > size.
int X25Receive(int circuit, uint8_t* buffer, int size);
// Sends length bytes of buffer as one data sequence; 0, or nonzero when refused.
int X25Send(int circuit, uint8_t* buffer, int length);
// Takes the next completion of the circuit handle into *status: 0, or -1 (see X25LastError).
int X25Poll(WPARAM handle, X25_STATUS* status);
// The error of the calling thread's last failed call.
int X25LastError();
// Abandons the circuit: a clear request with the cause (null: cause 0, diagnostic 0) when it is
// still up, and its connection closed at once. 0, or -1 for an unknown circuit.
int X25HangUp(int circuit, const X25_CLEAR_BLOCK* cause);
// Clears the circuit with the block's cause and diagnostic (null: 0 and 0) and releases it; the
// XOT connection is closed without waiting for the confirmation. 0, or -1 for an unknown circuit.
int X25Clear(int circuit, const X25_CLEAR_BLOCK* clear);

// The library's operations as one table, so that a caller can be given another card (tests).
struct X25CardApi {
    int (*start)(int, UINT);
    int (*call)(const char*, const char*, const X25_USER_DATA*, int, int*, HWND);
    int (*callEx)(int*, const uint8_t*, int, const char*, int, const char*, const char*, int, HWND);
    uint8_t* (*allocBuffer)(int);
    int (*freeBuffer)(uint8_t*);
    int (*receive)(int, uint8_t*, int);
    int (*send)(int, uint8_t*, int);
    int (*poll)(WPARAM, X25_STATUS*);
    int (*lastError)();
    int (*hangUp)(int, const X25_CLEAR_BLOCK*);
    int (*clear)(int, const X25_CLEAR_BLOCK*);
};
const X25CardApi& X25Library();

namespace platform {
// Circuits the library knows now (tests).
int X25CircuitCount();
// Buffers handed out and not yet freed, those given to commands included (tests).
int X25BufferCount();
// Called with each buffer's bytes as the library takes it back (freed, or released with its
// circuit), just before its memory goes (tests); null: none.
void SetX25BufferFreedHook(void (*hook)(const uint8_t* data, int size));
}  // namespace platform

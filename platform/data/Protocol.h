#pragma once
// The application-server protocol over a stream socket. Every message is a frame: a 32-bit length and
// that many bytes. The client opens with a greeting, then asks the server to create objects by ProgID,
// to invoke their members by name, and to release them; each request but the release gets one reply.
//
// Sessions are signed in. The greeting (Hello, magic, version, user, password) names the client's user
// and password; the server checks them with its authenticator and answers Ok, or Failed with the reason
// and closes the connection (so it does for a greeting of another version). The session is then that
// user's: right after creating an object the server calls its member kBindUser with the user, so that
// the object can refuse what belongs to other users (an object without that member keeps no users'
// data and is served as it is). Members whose names begin with kReservedPrefix are the server's own: a
// client calling one is refused.
#include "platform/core/Types.h"

#include <cstdint>
#include <string>

namespace qz {

namespace wire {

inline constexpr char kMagic[] = "QZAS";
inline constexpr std::uint16_t kVersion = 2; // 2: the greeting signs in
inline constexpr char kReservedPrefix[] = "__";
inline constexpr char kBindUser[] = "__BindUser";
inline constexpr std::uint32_t kMaxFrame = 64u << 20;

enum Op : std::uint8_t { Hello = 1, Create = 2, Invoke = 3, Release = 4 };
enum Status : std::uint8_t { Ok = 0, Failed = 1 };

// How long and how large a frame may be. A timeout of -1 waits for ever.
struct FrameLimits {
    std::uint32_t maxFrame = kMaxFrame;
    int firstByteMs = -1; // until a frame begins
    int wholeFrameMs = -1; // from its first byte to its last
};

// Reads one frame, allocating as its bytes arrive; false when the peer closed the connection before a
// frame began. Raises EWireTimeout when a limit's time runs out and EWireError for a frame over the
// limit's size or a connection lost inside a frame.
bool ReadFrame(int fd, std::string& payload, const FrameLimits& limits = {});
// Raises EWireError when the connection is lost, EWireTimeout when the peer takes nothing within the
// socket's send timeout.
void WriteFrame(int fd, const std::string& payload);
// A send timeout for WriteFrame on fd (milliseconds; -1 for none).
void SetSendTimeout(int fd, int ms);

// Opens a TCP connection to host:port (names or addresses) within timeoutMs (-1: the system's own);
// raises EOSError with the reason.
int ConnectTo(const AnsiString& host, int port, int timeoutMs = -1);
// Listens on address:port (empty address: every interface; port 0: any free port). Returns the socket
// and sets port to the port bound. Raises EOSError with the reason.
int ListenOn(const AnsiString& address, int& port);

} // namespace wire

} // namespace qz

// Network management of the library's node (module NM).
//
// The library is itself a node: after the start it has no id and announces its identity every
// 500 ms until the bus master assigns one; the master's start command makes it operational, after
// which the master guards it, and the node falls back to the unassigned state when guarding stops
// for 1 s. All NM work runs on the dispatcher thread as NM events (message type 1); software timer
// 0 drives the announcements and the guard supervision.
//
// The state lives in an engine (NetworkManagement) that reaches the stack through a port, so that
// an instance can be made fresh and driven alone; the NM_ functions work on the library's one
// instance, which each stack start replaces by a fresh one.
//
// Threads: Start, Handle and NM_Evt run on the dispatcher thread (Start also once during the
// stack start, before the dispatcher runs). The queries may be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "library/pool_buffer.h"

namespace klp {

struct CANBuf;

// NM states.
inline constexpr std::uint8_t kNmNoId = 2;      // pre-operational, no id
inline constexpr std::uint8_t kNmAssigned = 4;  // id assigned / stopped
inline constexpr std::uint8_t kNmOperational = 8;

inline constexpr std::uint8_t kNoNodeId = 255;

// The node's identity, also served by its object dictionary (0x1000, 0x1006, 0x100B).
inline constexpr std::uint16_t kIdentityWord = 15;
inline constexpr std::uint32_t kIdentityValue = 10;
inline constexpr std::uint16_t kReplyWord = 0x0100;

// NM events (subtype of a type-1 message).
namespace nm_event {
inline constexpr std::uint8_t kCommand = 0;  // frame on 0x000 (or RESETKLP)
inline constexpr std::uint8_t kAssign = 1;   // frame on 0x7EA
inline constexpr std::uint8_t kGuard = 2;    // frame on 0x7C0 + own id
inline constexpr std::uint8_t kTimer = 3;    // timer 0 expired
}  // namespace nm_event

// NM commands (data[0] of a frame on 0x000).
namespace nm_command {
inline constexpr std::uint8_t kStart = 0x01;
inline constexpr std::uint8_t kStop = 0x02;
inline constexpr std::uint8_t kReset = 0x81;
inline constexpr std::uint8_t kClearStopped = 0x82;
}  // namespace nm_command

// Assignment-protocol COB-IDs.
namespace nm_cob {
inline constexpr std::uint16_t kAssignReply = 0x7E9;
inline constexpr std::uint16_t kRangeReply = 0x7E6;
inline constexpr std::uint16_t kAnnounce = 0x7EF;       // identity word 15
inline constexpr std::uint16_t kAnnounceAlt = 0x7F0;    // identity word 3
inline constexpr std::uint16_t kAnnounceOther = 0x7EC;  // any other identity word
}  // namespace nm_cob

// The stack services network management uses: the bus, timer 0 and the dispatcher's mailbox.
class NmPort : public BufferOwner {
public:
    virtual void Send(CANBuf* buf) = 0;               // consumes the buffer; may throw
    virtual void StartTimer(std::uint8_t ticks) = 0;  // (re)arms timer 0; on expiry a timer event
    virtual void StopTimer() = 0;                     // timer 0 stopped, its event not posted
    virtual void PostTimerEvent() = 0;                // a timer event to the dispatcher now

protected:
    ~NmPort() = default;
};

// The engine: one node's network management.
class NetworkManagement {
public:
    // State 0, no id, stopped flag clear, as the library is at load.
    explicit NetworkManagement(NmPort& port) : port_(port) {}
    NetworkManagement(const NetworkManagement&) = delete;
    NetworkManagement& operator=(const NetworkManagement&) = delete;

    // Own id := 255, state := 2; with post_event, a timer event is posted so that the first
    // announcement goes out at once.
    void Start(bool post_event);
    // Handles one NM event and consumes the buffer. An unknown event raises the kernel's fatal
    // error code 9.
    void Handle(std::uint8_t event, CANBuf* buf);

    // Any thread.
    std::uint8_t State() const { return state_.load(); }
    bool Ready() const;  // state 4 or 8
    bool Operational() const { return state_.load() == kNmOperational; }
    bool Stopped() const { return stopped_.load() != 0; }
    std::uint8_t OwnNodeId() const { return own_id_.load(); }

private:
    static constexpr std::uint32_t kNoBound = 0xFFFFFFFFu;

    void HandleCommand(const CANBuf& buf);
    // Each returns true when the buffer was turned into an answer that must be sent.
    bool HandleAssign(CANBuf& buf);
    bool HandleGuard(CANBuf& buf);
    bool HandleTimer(CANBuf& buf);

    NmPort& port_;
    // Read by the exports on caller threads while the dispatcher writes them.
    std::atomic<std::uint8_t> state_{0};
    std::atomic<std::uint8_t> own_id_{kNoNodeId};
    std::atomic<std::uint8_t> stopped_{0};
    // Dispatcher thread only (and the stack start, before the dispatcher runs).
    std::uint8_t guard_toggle_ = 0;
    std::uint32_t lower_bound_ = kNoBound;
};

// ---------------------------------------------------------------------------------------------
// The library's instance, over the running stack (CAN_SendMsg, timer 0, mailbox 1)

// Stack start: the library's instance becomes a fresh one (state 0, no id, stopped flag clear),
// which is returned for the other modules to reach it directly.
std::shared_ptr<NetworkManagement> NM_Renew();

// Dispatcher thread: handles one NM event and consumes the buffer. An unknown event raises the
// kernel's fatal error code 9 ("NM protocol fatal error"; line 474, "NM::NM_Evt" in its text).
void NM_Evt(std::uint8_t event, CANBuf* buf);

// Fills `buf` with the announcement frame for an identity word (COB-ID, DLC, data).
void NM_BuildAnnounce(std::uint16_t identity_word, CANBuf& buf);

// Queries (any thread).
std::uint8_t NM_State();
bool NM_Ready();        // state 4 or 8
bool NM_Operational();  // state 8
bool NM_Stopped();
std::uint8_t NM_OwnNodeId();

}  // namespace klp

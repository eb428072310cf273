/*
 * Implements the library node's network management as a state machine from no id (2), to assigned
 * (4), to operational (8). Handle runs on the dispatcher thread and sends each event to a handler.
 * A handler may rewrite the received pool buffer into a reply in place, and returns true when it
 * must be sent; Handle then sends the buffer or gives it back to the port. Timer 0 is re-armed
 * throughout. In state 2 its expiry sends the next announcement. In state 8 each guard frame
 * pushes the expiry back, and an expiry sends the node back to state 2. The state, id and stopped
 * flag are atomics, so the exports can read them from any thread.
 */
#include "library/nm.h"

#include <cstring>

#include "library/byte_order.h"
#include "library/can_disp.h"
#include "library/library_instance.h"
#include "library/os_layer.h"

namespace klp {
namespace {

// Timer 0 periods in 50 ms ticks.
constexpr std::uint8_t kAnnounceTicks = 10;   // 500 ms between announcements
// Also armed after each assignment frame, so the next announcement in state 2 waits 1 s, not 500
// ms.
constexpr std::uint8_t kSuperviseTicks = 20;  // 1 s: assignment pause, guard supervision

// Sub-commands carried in data[0] of an assignment frame.
constexpr std::uint8_t kAssignCmd = 1;
constexpr std::uint8_t kRangeQuery = 6;
constexpr std::uint8_t kLowerBound = 7;
constexpr std::uint8_t kUpperBound = 8;

constexpr std::uint16_t kAltIdentityWord = 3;

// The only node ids an assign command may give.
constexpr std::uint8_t kMinNodeId = 1;
constexpr std::uint8_t kMaxNodeId = 31;

constexpr auto& Le16 = le::Get16;
constexpr auto& Le32 = le::Get32;

// Turns a held buffer into an empty data frame on `cob_id`.
void MakeEmptyFrame(CANBuf& buf, std::uint16_t cob_id) {
    buf.cob_id = cob_id;
    buf.rtr = 0;
    buf.dlc = 0;
    std::memset(buf.data, 0, sizeof buf.data);
}

}  // namespace

void NetworkManagement::Start(bool post_event) {
    // Leaves timer 0 and the stopped flag as they are; each caller handles those itself.
    own_id_ = kNoNodeId;
    state_ = kNmNoId;
    if (post_event) port_.PostTimerEvent();
}

bool NetworkManagement::Ready() const {
    const std::uint8_t state = state_.load();
    return state == kNmAssigned || state == kNmOperational;
}

void NetworkManagement::HandleCommand(const CANBuf& buf) {
    // Commands are ignored before an id is assigned and when the frame is not exactly 3 bytes.
    if (!Ready() || buf.dlc != 3) return;
    const std::uint8_t target = buf.data[1];
    // Target 0 addresses every node. Example: with own id 5, a frame targeting 7 is ignored.
    if (target != 0 && target != own_id_.load()) return;
    switch (buf.data[0]) {
    case nm_command::kStart:
        state_ = kNmOperational;
        port_.StartTimer(kSuperviseTicks);
        // The toggle restarts, so the first guard answer after a start carries toggle 0.
        guard_toggle_ = 0;
        break;
    case nm_command::kStop:
        state_ = kNmAssigned;
        // The stopped flag is set only by a broadcast stop.
        if (target == 0) stopped_ = 1;
        port_.StopTimer();
        break;
    case nm_command::kReset:
        port_.StopTimer();
        Start(false);
        // Start(false) posts no event, so the first announcement after a reset waits the full 10
        // ticks.
        port_.StartTimer(kAnnounceTicks);
        stopped_ = 1;
        break;
    case nm_command::kClearStopped:
        stopped_ = 0;
        break;
    default:
        break;
    }
}

bool NetworkManagement::HandleAssign(CANBuf& buf) {
    // Frames are used only in state 2 and only when 8 bytes long; otherwise the timer is left as
    // it is.
    if (buf.dlc != 8 || state_.load() != kNmNoId) return false;
    port_.StopTimer();
    bool answer = false;
    const std::uint8_t* d = buf.data;
    switch (d[0]) {
    case kAssignCmd: {
        const std::uint8_t id = d[1];
        // An id outside the bus's range would make the node answer frames of other services.
        const bool id_valid = id >= kMinNodeId && id <= kMaxNodeId;
        // Example: data 01 05 0F 00 0A 00 00 00 matches word 15 and value 10, so id 5 is taken.
        if (Le16(d + 2) == kIdentityWord && Le32(d + 4) == kIdentityValue && id_valid) {
            own_id_ = id;
            state_ = kNmAssigned;
            buf.cob_id = nm_cob::kAssignReply;
            buf.rtr = 0;
            // Only bytes 2 and 3 are rewritten, high byte first; the command, the id, bytes 4 to 7
            // and DLC 8 go back as received.
            buf.data[2] = static_cast<std::uint8_t>(kReplyWord >> 8);
            buf.data[3] = static_cast<std::uint8_t>(kReplyWord & 0xFF);
            answer = true;
        }
        break;
    }
    case kRangeQuery:
        // Inclusive range. Example: bounds 10 and 20 contain word 15.
        if (Le16(d + 1) <= kIdentityWord && kIdentityWord <= Le16(d + 3)) {
            MakeEmptyFrame(buf, nm_cob::kRangeReply);
            answer = true;
        }
        break;
    case kLowerBound:
        // Kept for the next upper-bound frame; a frame for another word clears it.
        lower_bound_ = Le16(d + 1) == kIdentityWord ? Le32(d + 3) : kNoBound;
        break;
    case kUpperBound:
        // Without a lower bound stored first, lower_bound_ is 0xFFFFFFFF and the test fails. The
        // value is cleared after each upper-bound frame, so each pair must be sent again.
        if (Le16(d + 1) == kIdentityWord && lower_bound_ <= kIdentityValue && kIdentityValue <= Le32(d + 3)) {
            MakeEmptyFrame(buf, nm_cob::kRangeReply);
            answer = true;
        }
        lower_bound_ = kNoBound;
        break;
    default:
        break;
    }
    // Armed before the answer goes out, so that a send that raises cannot stop the announcements.
    port_.StartTimer(kSuperviseTicks);
    return answer;
}

bool NetworkManagement::HandleGuard(CANBuf& buf) {
    const std::uint8_t state = state_.load();
    if (state != kNmOperational) return false;
    buf.rtr = 0;
    buf.dlc = 1;
    std::memset(buf.data, 0, sizeof buf.data);
    // Example: in state 8 the answers alternate 0x08, 0x88, 0x08. The reply keeps the request's
    // COB-ID.
    buf.data[0] = static_cast<std::uint8_t>(state | guard_toggle_);
    guard_toggle_ ^= 0x80;
    // Each guard frame re-arms supervision, so the timer fires only after 20 ticks with no guard.
    port_.StartTimer(kSuperviseTicks);
    return true;
}

bool NetworkManagement::HandleTimer(CANBuf& buf) {
    switch (state_.load()) {
    case kNmNoId:
        // A timer event arrives with a pool buffer, since OS_Put takes one when none is given, and
        // that buffer becomes the announcement.
        NM_BuildAnnounce(kIdentityWord, buf);
        port_.StartTimer(kAnnounceTicks);
        return true;
    case kNmOperational:
        // The master stopped guarding for a whole supervision period: leave the bus and ask again.
        Start(true);
        return false;
    default:
        return false;
    }
}

void NetworkManagement::Handle(std::uint8_t event, CANBuf* buf) {
    PoolBuffer hold(port_, buf);
    bool send = false;
    switch (event) {
    case nm_event::kCommand:
        if (buf) HandleCommand(*buf);
        break;
    case nm_event::kAssign:
        send = buf && HandleAssign(*buf);
        break;
    case nm_event::kGuard:
        send = buf && HandleGuard(*buf);
        break;
    case nm_event::kTimer:
        send = buf && HandleTimer(*buf);
        break;
    default:
        // Handed back before the fatal error, which throws.
        port_.ReleaseBuffer(hold.release());
        OS_FatalError(9, 474, "NM::NM_Evt");
    }
    // From here the buffer belongs to Send, even if Send throws.
    if (send) port_.Send(hold.release());
}

void NM_BuildAnnounce(std::uint16_t identity_word, CANBuf& buf) {
    // Two identity words have announcement COB-IDs of their own; all others announce empty.
    std::uint16_t cob_id = nm_cob::kAnnounceOther;
    if (identity_word == kIdentityWord) cob_id = nm_cob::kAnnounce;
    if (identity_word == kAltIdentityWord) cob_id = nm_cob::kAnnounceAlt;
    MakeEmptyFrame(buf, cob_id);
    // Any other identity word gets an empty frame with DLC 0.
    if (cob_id == nm_cob::kAnnounceOther) return;
    buf.dlc = 8;
    // Example for word 15: 0F 00 0A 00 00 00 01 00. The word and value go low byte first; the
    // reply word goes high byte first.
    buf.data[0] = static_cast<std::uint8_t>(identity_word & 0xFF);
    buf.data[1] = static_cast<std::uint8_t>(identity_word >> 8);
    for (int i = 0; i < 4; ++i) buf.data[2 + i] = static_cast<std::uint8_t>(kIdentityValue >> (8 * i));
    buf.data[6] = static_cast<std::uint8_t>(kReplyWord >> 8);
    buf.data[7] = static_cast<std::uint8_t>(kReplyWord & 0xFF);
}

// ---------------------------------------------------------------------------------------------
// The library's instance over the running stack

namespace {

class StackNmPort final : public NmPort {
public:
    void ReleaseBuffer(CANBuf* buf) override { POOL_release_CANBuf(buf); }
    void Send(CANBuf* buf) override { CAN_SendMsg(buf); }
    void StartTimer(std::uint8_t ticks) override {
        // No buffer is held; at expiry OS_Put takes one from the pool.
        TIM_Start(kNmTimer, ticks, kDispatcherMailbox, msg::kNm, nm_event::kTimer, nullptr);
    }
    void StopTimer() override { TIM_Stop(kNmTimer); }
    void PostTimerEvent() override { OS_Put(kDispatcherMailbox, msg::kNm, nm_event::kTimer, nullptr); }
};

StackNmPort& TheStackPort() {
    static StackNmPort port;
    return port;
}

LibraryInstance<NetworkManagement>& Library() {
    static LibraryInstance<NetworkManagement> instance(std::make_shared<NetworkManagement>(TheStackPort()));
    return instance;
}

}  // namespace

std::shared_ptr<NetworkManagement> NM_Renew() {
    auto fresh = std::make_shared<NetworkManagement>(TheStackPort());
    Library().Replace(fresh);
    return fresh;
}

// The engine returned by Get stays alive for the whole Handle call, even if NM_Renew replaces it.
void NM_Evt(std::uint8_t event, CANBuf* buf) { Library().Get()->Handle(event, buf); }
std::uint8_t NM_State() { return Library().Get()->State(); }
bool NM_Ready() { return Library().Get()->Ready(); }
bool NM_Operational() { return Library().Get()->Operational(); }
bool NM_Stopped() { return Library().Get()->Stopped(); }
std::uint8_t NM_OwnNodeId() { return Library().Get()->OwnNodeId(); }

}  // namespace klp

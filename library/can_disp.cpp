#include "library/can_disp.h"

#include <cstring>
#include <exception>
#include <stdexcept>

#include "library/library_instance.h"
#include "library/os_layer.h"
#include "library/sdo_protocol.h"
#include "library/tracing.h"
#include "library/usb_intf.h"
#include "platform/kernel/thread.h"

namespace klp {
namespace {

constexpr std::uint16_t kStandardIdLimit = 0x800;
constexpr std::uint16_t kNodeMask = 0x1F;
// Without a node entry the node has no id: outside the node range, so no frame is its own.
constexpr std::uint8_t kNoOwnId = 0xFF;

bool InRange(std::uint16_t id, std::uint16_t first, std::uint16_t last) { return id >= first && id <= last; }

// Holds the send token for one whole frame (transmit and loop-back), given back on every path.
class SendTokenHold {
public:
    explicit SendTokenHold(DispatcherPort& port) : port_(port), held_(port.TakeSendToken()) {}
    ~SendTokenHold() {
        if (!held_) return;
        try {
            port_.GiveSendToken();
        } catch (...) {
            // A token that cannot be given back is a fatal error, already shown; the frame has gone.
        }
    }
    SendTokenHold(const SendTokenHold&) = delete;
    SendTokenHold& operator=(const SendTokenHold&) = delete;

    bool held() const { return held_; }

private:
    DispatcherPort& port_;
    bool held_;
};

}  // namespace

CANBuf* CAN_NewFrame(std::uint16_t cob_id, std::uint8_t dlc) {
    CANBuf* buf = POOL_get_CANBuf();
    buf->cob_id = cob_id;
    buf->rtr = 0;
    buf->dlc = dlc;
    std::memset(buf->data, 0, sizeof buf->data);
    return buf;
}

std::uint8_t Dispatcher::OwnNodeId() const { return targets_.own_node_id ? targets_.own_node_id() : kNoOwnId; }
bool Dispatcher::OwnNodeReady() const { return targets_.own_node_ready && targets_.own_node_ready(); }

void Dispatcher::MasterCommand(const CANBuf& buf) {
    if (buf.dlc >= 3 && buf.data[0] == kMasterSystemState0 && buf.data[1] == kMasterSystemState1) {
        system_state_ = buf.data[2];
    } else if (buf.dlc >= 1 && buf.data[0] == kMasterForcePowerDown) {
        power_down_ = 1;
        if (TraceOn(trace::kPowerDown)) TraceLibraryLine("Can_disp.fDispatchMsg CMM_CMD_FORCE_POWERDOWN!");
    }
}

void Dispatcher::Dispatch(CANBuf* buf) {
    try {
        DispatchOrThrow(buf);
    } catch (const std::exception&) {
        // A fatal error has been shown and marks the stack broken; any other failure of a
        // handler loses that one message, as a dropped frame would. The dispatcher keeps
        // serving so that the stack can still be closed.
    }
}

void Dispatcher::DispatchOrThrow(CANBuf* buf) {
    PoolBuffer hold(port_, buf);
    switch (buf->type) {
    case msg::kCan:
        if (buf->subtype == msg::kReceived) {
            Route(hold.release());
        } else if (buf->subtype == msg::kSend) {
            Send(hold.release());
        }
        return;
    case msg::kNm:
        if (targets_.nm) targets_.nm(buf->subtype, hold.release());
        return;
    case msg::kSdoClient:
        if (targets_.sdo_client && (SdoChannelOpen() || buf->subtype != msg::kFrame)) {
            targets_.sdo_client(buf->subtype, hold.release());
        }
        return;
    case msg::kSdoServer:
        if (targets_.sdo_server) targets_.sdo_server(buf->subtype, hold.release());
        return;
    case msg::kIgnored:
        return;
    default:
        port_.ReleaseBuffer(hold.release());
        OS_FatalError(8, 487, "CAN_DISP::CAND_Task");
    }
}

void Dispatcher::Route(CANBuf* buf) {
    if (buf == nullptr) return;
    PoolBuffer hold(port_, buf);
    const std::uint16_t id = buf->cob_id;
    if (id >= kStandardIdLimit) return;
    const std::uint8_t node = id & kNodeMask;
    const std::uint8_t own = OwnNodeId();
    const bool ready = OwnNodeReady();

    if (id == cob::kNmCommand) {
        if (targets_.nm_command) targets_.nm_command(hold.release());
    } else if (InRange(id, cob::kFaultFirst, cob::kFaultLast)) {
        buf->cob_id = static_cast<std::uint16_t>(id - cob::kFaultBase);
        if (targets_.fault) targets_.fault(hold.release());
    } else if (id == cob::kMasterCommand) {
        MasterCommand(*buf);
    } else if (InRange(id, cob::kServerRequestFirst, cob::kServerRequestLast)) {
        if (node == own && node != 0 && ready && targets_.sdo_server) targets_.sdo_server(msg::kFrame, hold.release());
    } else if (InRange(id, sdo::kResponseBase + 1, sdo::kResponseBase + kNodeMask)) {
        if (!ready) return;
        // Another client's traffic on the response channel (or our own server's answers).
        conflict_ = 1;
        if (SdoChannelOpen() && targets_.sdo_client) targets_.sdo_client(msg::kFrame, hold.release());
    } else if (InRange(id, sdo::kRequestBase + 1, sdo::kRequestBase + kNodeMask)) {
        if (ready && targets_.sdo_server) targets_.sdo_server(msg::kFrame, hold.release());
    } else if (InRange(id, cob::kGuard + 1, cob::kGuard + kNodeMask)) {
        if (node == own && targets_.nm_guard) targets_.nm_guard(hold.release());
    } else if (id == cob::kAssignRequest) {
        if (targets_.nm_assign) targets_.nm_assign(hold.release());
    }
}

void Dispatcher::Send(CANBuf* buf) {
    if (buf == nullptr) throw std::invalid_argument("CAN_SendMsg: NULL pointer received");
    PoolBuffer hold(port_, buf);  // released after the token is back when not looped back
    const SendTokenHold token(port_);
    if (!token.held()) return;
    port_.Transmit(*buf);
    const std::uint8_t own = OwnNodeId();
    // The guard reply travels on the request's own COB-ID; looped back it would be a new request
    // and the node would answer itself for ever.
    const bool own_guard_reply = buf->cob_id == cob::kGuard + own;
    if ((buf->cob_id & kNodeMask) == own && !own_guard_reply) port_.LoopBack(hold.release());
}

// ---------------------------------------------------------------------------------------------
// The library's instance over the running stack

namespace {

class StackDispatcherPort final : public DispatcherPort {
public:
    void ReleaseBuffer(CANBuf* buf) override { POOL_release_CANBuf(buf); }
    // Once the stack is being closed nobody waits for a token another sender holds: that frame is
    // not taken, as the adapter drops a frame it cannot send, and the close need not wait for its
    // sender.
    bool TakeSendToken() override {
        kernel::Semaphore& token = USB_SendToken();
        while (!OS_WaitTokenFor(token, kTick)) {
            if (OS_Stopping()) return false;
        }
        return true;
    }
    void GiveSendToken() override { OS_SendToken(USB_SendToken()); }
    void Transmit(const CANBuf& buf) override { USB_Send(buf); }
    void LoopBack(CANBuf* buf) override { OS_Put(kDispatcherMailbox, msg::kCan, msg::kReceived, buf); }
};

StackDispatcherPort& TheStackPort() {
    static StackDispatcherPort port;
    return port;
}

LibraryInstance<Dispatcher>& Library() {
    static LibraryInstance<Dispatcher> instance(std::make_shared<Dispatcher>(TheStackPort(), DispatchTargets{}));
    return instance;
}

}  // namespace

void CAND_Renew(DispatchTargets targets) {
    Library().Replace(std::make_shared<Dispatcher>(TheStackPort(), std::move(targets)));
}

void CAND_Task() {
    const std::shared_ptr<Dispatcher> dispatcher = Library().Get();
    while (!OS_Stopping()) {
        CANBuf* buf = OS_Get(kDispatcherMailbox, -1);
        if (buf == nullptr) {
            // Only a broken stack fails a wait without time limit: idle until the close stops us.
            kernel::Sleep(kTick);
            continue;
        }
        dispatcher->Dispatch(buf);
    }
}

void CAND_Dispatch(CANBuf* buf) { Library().Get()->Dispatch(buf); }
void fDispatchMsg(CANBuf* buf) { Library().Get()->Route(buf); }
void CAN_SendMsg(CANBuf* buf) { Library().Get()->Send(buf); }

std::uint8_t CAN_SystemState() { return Library().Get()->SystemState(); }
void CAN_SetSystemState(std::uint8_t state) { Library().Get()->SetSystemState(state); }
std::uint32_t CAN_PowerDownFlag() { return Library().Get()->PowerDownFlag(); }
std::uint32_t CAN_TakePowerDownFlag() { return Library().Get()->TakePowerDownFlag(); }
bool CAN_ConflictFlag() { return Library().Get()->ConflictFlag(); }
void CAN_ClearConflictFlag() { Library().Get()->ClearConflictFlag(); }
bool CAN_SdoChannelOpen() { return Library().Get()->SdoChannelOpen(); }
void CAN_SetSdoChannelOpen(bool open) { Library().Get()->SetSdoChannelOpen(open); }

}  // namespace klp

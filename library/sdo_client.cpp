#include "library/sdo_client.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "library/byte_order.h"
#include "library/os_layer.h"
#include "library/tracing.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"

namespace klp {

namespace {

// Where a node's record stands: idle, one of the transfer's steps (a caller waits for its end),
// or ended.
enum class State : std::uint8_t {
    kIdle,
    kBlockDownloadInitiated,
    kDownloadInitiated,
    kSegmentedDownload,
    kBlockDownload,
    kBlockUploadInitiated,
    kUploadInitiated,
    kSegmentedUpload,
    kBlockUpload,
    kFinished,
    kFailed,
};

// Whether a caller waits for the end of a transfer in this state.
bool Running(State state) {
    switch (state) {
    case State::kBlockDownloadInitiated:
    case State::kDownloadInitiated:
    case State::kSegmentedDownload:
    case State::kBlockDownload:
    case State::kBlockUploadInitiated:
    case State::kUploadInitiated:
    case State::kSegmentedUpload:
    case State::kBlockUpload:
        return true;
    case State::kIdle:
    case State::kFinished:
    case State::kFailed:
        return false;
    }
    return false;
}

using sdo::AbortCode;
namespace cmd = sdo::cmd;
namespace scs = sdo::scs;

constexpr std::uint16_t kSlowIndex = 0x101A;  // its initiations get 40 ticks

constexpr std::int32_t kDefaultTimeoutMs = 2000;  // 41 ticks
constexpr std::int32_t kBlockInitTicks = 20;
constexpr std::int32_t kSlowInitTicks = 40;
constexpr std::int32_t kConfirmationTicks = 100;
constexpr std::uint8_t kMaxUploadBlock = 10;

// A block size a server gives: 7-bit sequence numbers allow 1..127; 0 keeps the current size.
std::uint8_t ServerBlockSize(std::uint8_t given, std::uint8_t current) {
    if (given == 0) return current == 0 ? 1 : current;
    return std::min(given, sdo::kMaxBlockSize);
}

// The code of an abort frame.
AbortCode AbortCodeOf(const std::uint8_t* d) { return static_cast<AbortCode>(le::Get32(d + 4)); }

unsigned ThreadId() { return kernel::CurrentThreadId(); }

}  // namespace

namespace {

// What a download keeps: the caller's bytes still to send, and the last block sent, to send again
// or to resume inside.
struct DownloadSide {
    const std::uint8_t* data = nullptr;  // next byte to send
    std::uint32_t length = 0;
    std::uint32_t remaining = 0;   // bytes not yet sent
    std::uint8_t sequence = 0;     // the last sequence number sent
    std::uint8_t block_first = 0;  // the first sequence number of the last block sent
    // Where the last block started; null until the first block has gone out.
    const std::uint8_t* saved_data = nullptr;
    std::uint32_t saved_remaining = 0;
};

// What an upload keeps: the caller's area and how much of it the object has filled.
struct UploadSide {
    std::uint8_t* data = nullptr;  // next byte to fill
    std::uint8_t* end = nullptr;   // one past the caller's area
    std::uint32_t count = 0;       // bytes stored so far
    // The capacity until the server announces the object's size, that size afterwards.
    std::uint32_t total = 0;
    std::uint8_t sequence = 0;  // the next block segment expected
};

}  // namespace

struct SdoClient::Record {
    mutable std::mutex guard;
    // Shared with a caller inside a transfer, so that a close while it waits cannot pull them from
    // under it.
    std::shared_ptr<kernel::Semaphore> completion;
    std::shared_ptr<kernel::Semaphore> node_semaphore;

    // The transfer.
    std::uint8_t node = 0;
    std::uint16_t index = 0;
    std::uint8_t sub_index = 0;
    State state = State::kIdle;
    bool download = false;
    std::int32_t counter = -1;  // ticks until the time-out; negative: none runs
    std::int32_t reload = 0;    // the caller's SDO time-out in ticks
    std::uint8_t toggle = 0;
    std::uint8_t block_size = 0;
    std::uint8_t retries = 0;  // blocks sent again
    bool block_flag = true;    // block transfers in use with the node; kept from transfer to transfer
    // How the transfer ended, and the abort code either side sent.
    SdoOutcome outcome = SdoOutcome::kFailed;
    AbortCode abort = AbortCode::kNone;
    DownloadSide down;
    UploadSide up;

    // The progress numbers in one word, so that a caller polling them never waits for the guard,
    // which the dispatcher holds while a whole block goes out on a bus that may be slow to take
    // it: the total in the high half; in the low half bit 31 for a download and the bytes not yet
    // sent (download) or stored (upload). Written under the guard, read without it.
    std::atomic<std::uint64_t> progress{0};
    static constexpr std::uint32_t kDownloadBit = 0x80000000u;

    void PublishProgress() {
        const std::uint32_t total = download ? down.length : up.total;
        const std::uint32_t done = (download ? down.remaining : up.count) & ~kDownloadBit;
        const std::uint32_t low = done | (download ? kDownloadBit : 0u);
        progress.store(static_cast<std::uint64_t>(total) << 32 | low, std::memory_order_relaxed);
    }

    bool Matches(const std::uint8_t* d) const { return le::Get16(d + 1) == index && d[3] == sub_index; }
    void Reset() {
        node = 0;
        index = 0;
        sub_index = 0;
        state = State::kIdle;
        download = false;
        toggle = 0;
        counter = -1;
        reload = 0;
        block_size = retries = 0;
        block_flag = true;
        outcome = SdoOutcome::kFailed;
        abort = AbortCode::kNone;
        down = {};
        up = {};
        PublishProgress();
    }
};

namespace {

using Record = SdoClient::Record;

void Address(CANBuf& buf, const Record& r) {
    buf.cob_id = static_cast<std::uint16_t>(sdo::kRequestBase + r.node);
    buf.dlc = 8;
    buf.rtr = 0;
}

void Multiplexer(std::uint8_t* d, const Record& r) {
    le::Put16(d + 1, r.index);
    d[3] = r.sub_index;
}

void SendOn(SdoClientPort& port, PoolBuffer& held, const Record& r) {
    Address(*held.get(), r);
    port.Send(held.release());
}

// Sends the client's abort; the transfer's result carries its code.
void SendAbort(SdoClientPort& port, PoolBuffer& held, Record& r, AbortCode code) {
    std::uint8_t* d = held.data();
    d[0] = cmd::kAbort;
    Multiplexer(d, r);
    le::Put32(d + 4, sdo::Value(code));
    r.abort = code;
    SendOn(port, held, r);
}

// Ends the transfer and wakes the caller. Only a running transfer has a caller waiting; finishing
// an idle record would leave a stray release that the next transfer to the node would take as its
// own end.
void Finish(Record& r, State state, SdoOutcome outcome) {
    if (!Running(r.state)) return;
    r.counter = -1;
    r.state = state;
    r.outcome = outcome;
    OS_SendToken(*r.completion);
}
// A failure is an abort when either side sent one during the transfer.
SdoOutcome FailureOutcome(const Record& r, SdoOutcome otherwise) {
    return r.abort != AbortCode::kNone ? SdoOutcome::kAborted : otherwise;
}
void Fail(Record& r) { Finish(r, State::kFailed, FailureOutcome(r, SdoOutcome::kFailed)); }
void Done(Record& r) { Finish(r, State::kFinished, SdoOutcome::kDone); }
// The server aborted the transfer.
void FailAborted(Record& r, const std::uint8_t* d) {
    r.abort = AbortCodeOf(d);
    Fail(r);
}
// A server's abort ends the transfer when it names the transfer's object; an abort about another
// object is not this transfer's and changes nothing.
void ServerAborted(Record& r, const std::uint8_t* d) {
    if (r.Matches(d)) FailAborted(r, d);
}
void ResetToggleAndFail(Record& r) {
    r.toggle = 0;
    Fail(r);
}
// Any answer but a segment while segments run: the server's abort, or a failure.
void NotASegment(Record& r, const std::uint8_t* d) {
    if (sdo::CommandSpecifier(d[0]) == scs::kAbort) {
        ServerAborted(r, d);
    } else {
        ResetToggleAndFail(r);
    }
}

// Puts the whole download, 4 bytes at most, into an expedited initiation.
void PutExpeditedDownload(Record& r, std::uint8_t* d) {
    d[0] = static_cast<std::uint8_t>(cmd::kInitiateDownloadExpedited | sdo::ExpeditedSizeBits(r.down.remaining));
    std::memcpy(d + 4, r.down.data, r.down.remaining);
    r.down.data += r.down.remaining;
    r.down.remaining = 0;
}

// Ends the transfer of a caller that leaves without its result: nothing of the caller's area is
// read or written after this.
void LetGo(Record& r) {
    std::lock_guard lock(r.guard);
    r.counter = -1;
    if (Running(r.state)) {
        r.state = State::kFailed;
        r.outcome = SdoOutcome::kStopped;
    }
    r.down.data = r.down.saved_data = nullptr;
    r.down.remaining = r.down.saved_remaining = 0;
    r.up.data = r.up.end = nullptr;
    r.PublishProgress();
}

// Puts the next segment (up to 7 bytes) of a segmented download into the buffer.
void NextDownloadSegment(Record& r, std::uint8_t* d) {
    const std::uint32_t n = std::min<std::uint32_t>(r.down.remaining, sdo::kSegmentBytes);
    std::memset(d + 1, 0, sdo::kSegmentBytes);
    std::memcpy(d + 1, r.down.data, n);
    r.down.data += n;
    r.down.remaining -= n;
    d[0] =
        static_cast<std::uint8_t>(sdo::SegmentSizeBits(n) | r.toggle | (r.down.remaining == 0 ? cmd::kLastSegment : 0));
}

// Stores up to n bytes of a received segment, never past the caller's area.
std::uint32_t Store(Record& r, const std::uint8_t* from, std::uint32_t n) {
    const auto room = static_cast<std::uint32_t>(r.up.end - r.up.data);
    n = std::min(n, room);
    std::memcpy(r.up.data, from, n);
    r.up.data += n;
    return n;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Block download segments

namespace {

void SendSegments(SdoClientPort& port, Record& r, std::uint8_t start, std::uint8_t block_size) {
    if (TraceOn(trace::kSdoClient)) {
        TraceLibraryFormat("SendSegments( node=%u, byStartSeqNo=%u byBlockSize=%u )  i:pSDO->dwRWLength=%u", r.node,
                           start, block_size, r.down.remaining);
    }
    if (r.down.remaining == 0) return;
    r.down.block_first = start;
    r.down.saved_remaining = r.down.remaining;
    r.down.saved_data = r.down.data;
    // An int counter: a byte one would never pass a block size of 255.
    for (int s = start; s <= block_size; ++s) {
        r.down.sequence = static_cast<std::uint8_t>(s);
        PoolBuffer buf(port, port.TakeBuffer());
        std::uint8_t* d = buf.data();
        std::memset(d, 0, 8);
        d[0] = static_cast<std::uint8_t>(s);
        const std::uint32_t n = std::min<std::uint32_t>(r.down.remaining, sdo::kSegmentBytes);
        std::memcpy(d + 1, r.down.data, n);
        r.down.data += n;
        r.down.remaining -= n;
        const bool last = r.down.remaining == 0;
        if (last) d[0] |= cmd::kLastBlockSegment;
        r.PublishProgress();
        SendOn(port, buf, r);
        if (last) break;
    }
}

void ReSendSegments(SdoClientPort& port, Record& r) {
    if (r.down.saved_remaining == 0) {
        Fail(r);
        return;
    }
    if (TraceOn(trace::kSdoClient)) {
        TraceLibraryFormat("ReSendSegments( node=%u ) i:previous_dwRWLength=%u ; previous_byStartSeqNo=%u...", r.node,
                           r.down.saved_remaining, r.down.block_first);
    }
    r.down.remaining = r.down.saved_remaining;
    r.down.data = r.down.saved_data;
    r.down.sequence = r.down.block_first;
    SendSegments(port, r, r.down.block_first, r.block_size);
}

// A confirmation whose last good sequence number lies before the last one sent: go on after the
// last good segment. The segments from the block's first number up to `ack` arrived, so the data
// resumes (ack + 1 - first) segments after the block's saved start, kept inside the block (a
// short last block has fewer than block-size segments). False when the block the confirmation
// asks for ends before the segment to resume with: nothing could be sent, and waiting for a
// confirmation of nothing would only draw the transfer out until its re-sends run out.
bool ResumeAfter(SdoClientPort& port, Record& r, std::uint8_t ack, std::uint8_t next_block_size) {
    const int sent = r.down.sequence - r.down.block_first + 1;
    const int good = std::clamp(ack + 1 - r.down.block_first, 0, std::max(sent, 0));
    const int start = r.down.block_first + good;
    if (start > next_block_size) return false;
    const std::uint32_t offset =
        std::min<std::uint32_t>(static_cast<std::uint32_t>(good * sdo::kSegmentBytes), r.down.saved_remaining);
    r.down.data = r.down.saved_data + offset;
    r.down.remaining = r.down.saved_remaining - offset;
    SendSegments(port, r, static_cast<std::uint8_t>(start), next_block_size);
    return true;
}

// A confirmation whose last good sequence number lies before the block's first: not one of the
// block's segments arrived.
bool AcknowledgesNothing(const Record& r, std::uint8_t ack) { return ack < r.down.block_first; }

// Counts one more re-send of the current block: true while the transfer may still make it, which
// is (reload div 20) - 1 re-sends in the whole transfer, missed confirmations and refused blocks
// together.
bool CountReSend(Record& r) {
    ++r.retries;
    return r.retries < static_cast<std::uint8_t>(r.reload / 20);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The caller's part of a transfer: begin (the record set up and the first request sent), wait
// for the end, collect the result.

namespace {

struct Request {
    std::uint8_t node;
    std::uint16_t index;
    std::uint8_t sub_index;
    std::uint8_t* data;
    std::uint32_t length;
    SdoService service;
};

// A download's first request: expedited up to 4 bytes, else a block initiation.
void BeginDownload(Record& r, std::uint8_t* d, const Request& q) {
    const std::uint32_t len = q.length;
    if (q.index == sdo::kUnlockIndex && len >= 4 && le::Get32(q.data) == sdo::kUnlockValue) r.block_flag = true;
    r.download = true;
    r.down.data = q.data;
    r.down.length = len;
    r.down.remaining = len;
    if (len < 5) {
        PutExpeditedDownload(r, d);
        r.state = State::kDownloadInitiated;
        r.counter = r.reload;
    } else {
        d[0] = cmd::kBlockDownloadInitiate;
        le::Put32(d + 4, len);
        r.state = State::kBlockDownloadInitiated;
        r.retries = 0;
        r.counter = q.index == kSlowIndex ? kSlowInitTicks : kBlockInitTicks;
    }
}

// An upload's first request: a block initiation while the node takes block transfers, else a
// plain one.
void BeginUpload(Record& r, std::uint8_t* d, const Request& q) {
    const std::uint32_t len = q.length;
    r.download = false;
    r.up.data = q.data;
    r.up.end = q.data + len;
    r.up.total = len;
    r.counter = r.reload;
    if (!r.block_flag) {
        d[0] = cmd::kInitiateUpload;
        r.state = State::kUploadInitiated;
        return;
    }
    if (q.index == kSlowIndex || (len > 4 && r.reload < kBlockInitTicks)) {
        r.counter = q.index == kSlowIndex ? kSlowInitTicks : kBlockInitTicks;
    }
    r.state = State::kBlockUploadInitiated;
    d[0] = cmd::kBlockUploadInitiate;
    // At least one segment per block, even for an empty area.
    r.block_size = static_cast<std::uint8_t>(
        std::clamp<std::uint32_t>((len + sdo::kSegmentBytes - 1) / sdo::kSegmentBytes, 1, kMaxUploadBlock));
    d[4] = r.block_size;
    // Objects up to one segment's size come back the plain way.
    d[5] = sdo::kSegmentBytes;
}

// Sets the record up for the caller's transfer and sends its first request. False when the stack
// is closing, or closed (and may have started again) while the caller waited for the node.
bool Begin(SdoClientPort& port, Record& r, const std::shared_ptr<kernel::Semaphore>& completion, const Request& q) {
    std::lock_guard lock(r.guard);
    if (r.completion != completion || port.Stopping()) return false;
    r.node = q.node;
    r.index = q.index;
    r.sub_index = q.sub_index;
    r.reload = OS_SdoTimeoutTicks();
    r.toggle = 0;
    r.outcome = SdoOutcome::kFailed;
    r.abort = AbortCode::kNone;
    r.down = {};
    r.up = {};

    PoolBuffer buf(port, port.TakeBuffer());
    std::uint8_t* d = buf.data();
    std::memset(d, 0, 8);
    Multiplexer(d, r);
    if (q.service == SdoService::kDownload) {
        BeginDownload(r, d, q);
    } else {
        BeginUpload(r, d, q);
    }
    r.PublishProgress();
    try {
        SendOn(port, buf, r);
    } catch (...) {
        // Nobody waits for this transfer: end it without a release, so the next one does not
        // wake early.
        r.counter = -1;
        r.state = State::kFailed;
        throw;
    }
    return true;
}

// The dispatcher or a time-out ends the transfer. A stack being closed ends the wait as well:
// its dispatcher may be gone before the time-out, and the close waits for this thread.
void Wait(SdoClientPort& port, Record& r, kernel::Semaphore& completion) {
    try {
        while (!OS_WaitTokenFor(completion, kTick)) {
            if (!port.Stopping()) continue;
            std::lock_guard lock(r.guard);
            if (Running(r.state)) {
                // Nobody releases the token for it any more.
                r.counter = -1;
                r.state = State::kFailed;
                r.outcome = SdoOutcome::kStopped;
                return;
            }
            // Ended meanwhile: its release is there to take.
        }
    } catch (...) {
        // A broken stack (a fatal error on another thread) ends the wait by raising, while its
        // dispatcher keeps serving the frames still queued. The caller's area goes with the
        // caller, so the transfer ends here and lets go of it first.
        LetGo(r);
        throw;
    }
}

// The ended transfer's result: the bytes moved on success, the abort code of an aborted one.
SdoResult Collect(Record& r) {
    std::lock_guard lock(r.guard);
    r.index = 0;
    r.sub_index = 0;
    SdoResult result;
    result.outcome = r.outcome;
    if (result.ok()) {
        result.bytes = static_cast<std::int32_t>(r.download ? r.down.length - r.down.remaining : r.up.count);
    } else if (result.outcome == SdoOutcome::kAborted) {
        result.abort = r.abort;
    }
    return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

SdoClient::SdoClient(SdoClientPort& port) : port_(port) {
    for (auto& r : records_) r = std::make_unique<Record>();
}

SdoClient::~SdoClient() = default;

void SdoClient::Start() {
    for (auto& r : records_) {
        std::lock_guard lock(r->guard);
        r->Reset();
        r->completion = OS_CreateSemaphor(1, 0);
        r->node_semaphore = OS_CreateSemaphor(1, 1);
    }
    port_.ArmTimer();
}

void SdoClient::Close() {
    for (auto& r : records_) {
        std::lock_guard lock(r->guard);
        // A caller still waiting for its transfer fails now; it holds its own share of the
        // semaphores, which go away when it leaves.
        Finish(*r, State::kFailed, SdoOutcome::kStopped);
        r->completion.reset();
        r->node_semaphore.reset();
    }
}

bool SdoClient::BlockFlag(std::uint8_t node) const {
    if (node >= kRecords) return false;
    std::lock_guard lock(records_[node]->guard);
    return records_[node]->block_flag;
}

bool SdoClient::Busy(std::uint8_t node) const {
    if (node >= kRecords) return false;
    std::lock_guard lock(records_[node]->guard);
    return Running(records_[node]->state);
}

SdoProgress SdoClient::Progress(std::uint8_t node) const {
    SdoProgress p;
    if (node >= kRecords) return p;
    const std::uint64_t word = records_[node]->progress.load(std::memory_order_relaxed);
    const auto low = static_cast<std::uint32_t>(word);
    p.download = (low & Record::kDownloadBit) != 0;
    p.total = static_cast<std::int32_t>(word >> 32);
    const auto done = static_cast<std::int32_t>(low & ~Record::kDownloadBit);
    (p.download ? p.remaining : p.received) = done;
    return p;
}

SdoResult SdoClient::Communicate(std::uint8_t node, std::uint16_t index, std::uint8_t sub_index, std::uint8_t* data,
                                 std::int32_t length, SdoService service) {
    constexpr SdoResult kRefused{SdoOutcome::kRefused};
    const bool trace_on = TraceOn(trace::kSdoClient);
    const unsigned tid = ThreadId();
    if (trace_on) {
        TraceLibraryFormat("@T:%u SDOC_Communicate( node=%u idx=%06x subI=%02x .. svc=%u )  ...", tid, node, index,
                           sub_index, static_cast<unsigned>(service));
    }
    if (node == 0 || node >= kRecords || !port_.OwnNodeReady()) return kRefused;
    // A negative length has no meaning in either direction, and an empty download would go out
    // as a 4-byte expedited write of whatever follows: both fail without bus traffic.
    if (length < 0 || (service == SdoService::kDownload && length == 0)) return kRefused;
    if (data == nullptr && length > 0) return kRefused;

    Record& r = *records_[node];
    std::shared_ptr<kernel::Semaphore> node_semaphore;
    std::shared_ptr<kernel::Semaphore> completion;
    {
        std::lock_guard lock(r.guard);
        node_semaphore = r.node_semaphore;
        completion = r.completion;
    }
    if (!node_semaphore || !completion) return kRefused;  // the stack is closed

    // Another caller's transfer to the node ends first; a stack being closed ends the wait.
    while (!OS_WaitTokenFor(*node_semaphore, kTick)) {
        if (port_.Stopping()) return SdoResult{SdoOutcome::kStopped};
    }
    struct NodeRelease {
        kernel::Semaphore& s;
        // Taken once, so giving it back cannot exceed the maximum.
        ~NodeRelease() { s.Release(); }
    } node_release{*node_semaphore};
    if (trace_on) TraceLibraryFormat("@T:%u ... SDOC_Communicate SDO node %u ready", tid, node);

    if (OS_SdoTimeoutTicks() == 0) OS_SetSdoTimeoutMs(kDefaultTimeoutMs);
    const Request request{node, index, sub_index, data, static_cast<std::uint32_t>(length), service};
    if (!Begin(port_, r, completion, request)) return SdoResult{SdoOutcome::kStopped};
    Wait(port_, r, *completion);
    const SdoResult result = Collect(r);
    if (trace_on) {
        TraceLibraryFormat("@T:%u ... SDOC_Communicate SDO node %u sema-finished.", tid, node);
        if (result.ok()) {
            TraceLibraryFormat("@T:%u ... SDOC_Communicate SDO node %u done.", tid, node);
        } else {
            TraceLibraryFormat("@T:%u ... SDOC_Communicate SDO node %u FAILED!", tid, node);
        }
    }
    return result;
}

void SdoClient::Handle(std::uint8_t subtype, CANBuf* buf) {
    if (subtype == msg::kFrame) {
        HandleFrame(buf);
    } else if (subtype == msg::kTick) {
        HandleTick(buf);
    } else {
        port_.ReleaseBuffer(buf);
    }
}

void SdoClient::HandleTick(CANBuf* buf) {
    port_.ReleaseBuffer(buf);
    for (int node = 1; node < kRecords; ++node) {
        Record& r = *records_[node];
        std::lock_guard lock(r.guard);
        if (r.counter < 0) continue;
        if (--r.counter > 0) continue;
        if (r.state == State::kBlockDownload && CountReSend(r)) {
            r.counter = kConfirmationTicks;
            ReSendSegments(port_, r);
        } else {
            Finish(r, State::kFailed, FailureOutcome(r, SdoOutcome::kTimedOut));
        }
        r.PublishProgress();
    }
    port_.ArmTimer();
}

void SdoClient::HandleFrame(CANBuf* frame) {
    PoolBuffer buf(port_, frame);
    Record& r = *records_[frame->cob_id & 0x1F];
    std::lock_guard lock(r.guard);
    TakeAnswer(r, buf);
    r.PublishProgress();
}

void SdoClient::TakeAnswer(Record& r, PoolBuffer& buf) {
    switch (r.state) {
    case State::kBlockDownloadInitiated:
        BlockDownloadInitiated(r, buf);
        return;
    case State::kDownloadInitiated:
        DownloadInitiated(r, buf);
        return;
    case State::kSegmentedDownload:
        SegmentedDownload(r, buf);
        return;
    case State::kBlockDownload:
        BlockDownload(r, buf);
        return;
    case State::kBlockUploadInitiated:
        BlockUploadInitiated(r, buf);
        return;
    case State::kUploadInitiated:
        UploadInitiated(r, buf);
        return;
    case State::kSegmentedUpload:
        SegmentedUpload(r, buf);
        return;
    case State::kBlockUpload:
        BlockUpload(r, buf);
        return;
    case State::kIdle:
    case State::kFinished:
    case State::kFailed:
        // No transfer runs, so the frame was not asked for: the node's own server answering a peer
        // (its answers loop back here), or a late answer. An abort would go to whatever node the
        // record last served and could end that node's transfer with a peer: nothing is sent, and
        // nothing changes.
        return;
    }
}

// The block download initiation is out. A refusal with a fall-back code repeats the request at
// once in the plain form; another abort is left to the time-out; any other answer is the block
// download's and goes round again to be taken in that state.
void SdoClient::BlockDownloadInitiated(Record& r, PoolBuffer& buf) {
    std::uint8_t* d = buf.data();
    if (sdo::CommandSpecifier(d[0]) == scs::kAbort) {
        if (!sdo::IsFallBackCode(le::Get32(d + 4))) {
            r.abort = AbortCodeOf(d);  // ends at its time-out
            return;
        }
        r.block_flag = false;
        std::memset(d, 0, 8);
        Multiplexer(d, r);
        if (r.down.remaining < 5) {
            PutExpeditedDownload(r, d);
        } else {
            d[0] = cmd::kInitiateDownload | cmd::kSizeIndicated;
            le::Put32(d + 4, r.down.remaining);
        }
        r.state = State::kDownloadInitiated;
        r.counter = r.reload;
        SendOn(port_, buf, r);
        return;
    }
    r.state = State::kBlockDownload;
    port_.Repost(buf.release());
}

// An expedited or segmented download initiation is out: its answer ends an expedited download or
// starts the segments.
void SdoClient::DownloadInitiated(Record& r, PoolBuffer& buf) {
    std::uint8_t* d = buf.data();
    const int scs = sdo::CommandSpecifier(d[0]);
    if (scs <= scs::kInitiateUpload) {
        SendAbort(port_, buf, r, AbortCode::kUnexpectedAnswer);
        Fail(r);
    } else if (scs == scs::kInitiateDownload) {
        if (!r.Matches(d)) {
            ResetToggleAndFail(r);
        } else if (r.down.remaining == 0) {
            Done(r);
        } else {
            NextDownloadSegment(r, d);
            r.counter = r.reload;
            r.state = State::kSegmentedDownload;
            SendOn(port_, buf, r);
        }
    } else if (scs == scs::kAbort) {
        ServerAborted(r, d);
    } else {
        Fail(r);
    }
}

// A download segment is out: its answer, with the toggle it was sent with, asks for the next one
// or ends the download after the last.
void SdoClient::SegmentedDownload(Record& r, PoolBuffer& buf) {
    std::uint8_t* d = buf.data();
    if (sdo::CommandSpecifier(d[0]) != scs::kDownloadSegment) {
        NotASegment(r, d);
    } else if ((d[0] & cmd::kToggle) != r.toggle) {
        ResetToggleAndFail(r);
    } else if (r.down.remaining == 0) {
        r.toggle = 0;
        Done(r);
    } else {
        r.toggle ^= cmd::kToggle;
        r.counter = r.reload;
        NextDownloadSegment(r, d);
        SendOn(port_, buf, r);
    }
}

namespace {

// A block download's confirmation: data[1] is the last good sequence number, data[2] the size of
// the next block.
void TakeConfirmation(SdoClientPort& port, Record& r, PoolBuffer& buf) {
    const std::uint8_t* d = buf.data();
    r.counter = kConfirmationTicks;
    // A confirmation of segments never sent: the node has lost count of the block, and nothing it
    // confirms can be trusted to have arrived.
    if (d[1] > r.down.sequence) {
        SendAbort(port, buf, r, AbortCode::kBadSequence);
        Fail(r);
        return;
    }
    if (d[1] == r.down.sequence) {
        if (r.down.remaining == 0) {
            Done(r);
        } else {
            r.block_size = ServerBlockSize(d[2], r.block_size);
            SendSegments(port, r, 1, r.block_size);
        }
        return;
    }
    // A confirmation that takes none of the block's segments refuses it: sending it again counts
    // against the same limit as a missing confirmation, so a node that keeps refusing ends the
    // transfer instead of drawing it out for ever.
    if (AcknowledgesNothing(r, d[1]) && !CountReSend(r)) {
        Fail(r);
        return;
    }
    // The rest of the block keeps the block's numbering; the record's size stays.
    if (!ResumeAfter(port, r, d[1], ServerBlockSize(d[2], r.block_size))) {
        SendAbort(port, buf, r, AbortCode::kBadSequence);
        Fail(r);
    }
}

}  // namespace

// A block download runs: the server's initiation answer starts the first block, each
// confirmation the next one (or the same one again); the last confirmation ends the download.
void SdoClient::BlockDownload(Record& r, PoolBuffer& buf) {
    const std::uint8_t* d = buf.data();
    const int scs = sdo::CommandSpecifier(d[0]);
    const int sub_command = d[0] & cmd::kBlockSubcommand;
    if (scs == scs::kAbort) {
        ServerAborted(r, d);
    } else if (scs == scs::kBlockDownload && sub_command == cmd::kBlockInitiate) {
        // The first block is out once this answer was taken (the initiation leaves no block
        // saved): the same answer again would send the data that follows as a first block again,
        // and a node repeating it would keep the download alive without ever confirming it.
        if (r.down.saved_data != nullptr) {
            SendAbort(port_, buf, r, AbortCode::kUnexpectedAnswer);
            Fail(r);
            return;
        }
        r.counter = kConfirmationTicks;
        r.block_size = ServerBlockSize(d[4], r.block_size);
        SendSegments(port_, r, 1, r.block_size);
    } else if (scs == scs::kBlockDownload && sub_command == cmd::kBlockConfirmation) {
        // Before the first block there is nothing to confirm: taken as a confirmation, it would
        // resume from a block that was never saved.
        if (r.down.saved_data == nullptr) {
            SendAbort(port_, buf, r, AbortCode::kUnexpectedAnswer);
            Fail(r);
            return;
        }
        TakeConfirmation(port_, r, buf);
    } else {
        Fail(r);
    }
}

// The block upload initiation is out. A refusal with a fall-back code repeats the request at once
// in the plain form; a server that refuses block uploads for good ends the transfer; any other
// answer goes round again to be taken as the answer to a plain upload initiation.
void SdoClient::BlockUploadInitiated(Record& r, PoolBuffer& buf) {
    std::uint8_t* d = buf.data();
    const int scs = sdo::CommandSpecifier(d[0]);
    const bool aborted = scs == scs::kAbort;
    if (aborted && sdo::IsFallBackCode(le::Get32(d + 4))) {
        r.block_flag = false;
        std::memset(d, 0, 8);
        d[0] = cmd::kInitiateUpload;
        Multiplexer(d, r);
        r.counter = r.reload;
        r.state = State::kUploadInitiated;
        SendOn(port_, buf, r);
    } else if (aborted && AbortCodeOf(d) == AbortCode::kNoBlockUpload && r.Matches(d)) {
        FailAborted(r, d);
    } else if (scs == scs::kBlockUpload && (d[0] & cmd::kBlockEnd) != 0) {
        // A standard server's end of the previous block upload, which this client never waits
        // for, arriving after the next request: not this request's answer. Keep waiting.
        return;
    } else {
        r.state = State::kUploadInitiated;
        port_.Repost(buf.release());
    }
}

namespace {

// The answer to a plain upload initiation: the object's size, and the segments start, or the
// whole object in an expedited answer.
void TakeUploadAnswer(SdoClientPort& port, Record& r, PoolBuffer& buf) {
    std::uint8_t* d = buf.data();
    const int kind = d[0] & (cmd::kExpedited | cmd::kSizeIndicated);
    if (kind == cmd::kSizeIndicated) {
        r.up.total = le::Get32(d + 4);
        r.up.count = 0;
        r.state = State::kSegmentedUpload;
        r.counter = r.reload;
        std::memset(d, 0, 8);
        d[0] = cmd::kUploadSegmentRequest;
        SendOn(port, buf, r);
    } else if ((kind & cmd::kExpedited) != 0) {
        if (!r.Matches(d)) {
            ResetToggleAndFail(r);
            return;
        }
        // Without the size flag the server means as many bytes as the object holds, up to all
        // four; Store keeps them to the caller's room.
        const auto n = kind == cmd::kExpedited ? 4u : static_cast<std::uint32_t>(sdo::ExpeditedSize(d[0]));
        r.up.total = n;
        r.up.count = Store(r, d + 4, n);
        Finish(r, State::kIdle, SdoOutcome::kDone);
    }
}

// The answer to a block upload initiation: the object's size, which must fit the caller's area.
void TakeBlockUploadAnswer(SdoClientPort& port, Record& r, PoolBuffer& buf) {
    std::uint8_t* d = buf.data();
    const std::uint32_t size = le::Get32(d + 4);
    r.up.count = 0;
    if (size > r.up.total) {
        SendAbort(port, buf, r, AbortCode::kTooLarge);
        Fail(r);
        return;
    }
    r.up.total = size;
    r.state = State::kBlockUpload;
    r.up.sequence = 1;
    r.counter = r.reload;
    std::memset(d, 0, 8);
    d[0] = cmd::kBlockUploadStart;
    SendOn(port, buf, r);
}

}  // namespace

// An upload initiation is out, plain or block (a block one whose answer came round again).
void SdoClient::UploadInitiated(Record& r, PoolBuffer& buf) {
    const std::uint8_t* d = buf.data();
    const int scs = sdo::CommandSpecifier(d[0]);
    if (scs == scs::kUploadSegment || scs == scs::kDownloadSegment || scs == scs::kInitiateDownload) {
        SendAbort(port_, buf, r, AbortCode::kUploadUnexpected);
        Fail(r);
    } else if (scs == scs::kInitiateUpload) {
        TakeUploadAnswer(port_, r, buf);
    } else if (scs == scs::kAbort) {
        ServerAborted(r, d);
    } else if (scs == scs::kBlockDownload || scs == scs::kReserved) {
        Fail(r);
    } else {  // a block upload initiate response
        TakeBlockUploadAnswer(port_, r, buf);
    }
}

// An upload segment was asked for: the segment, with the toggle asked for, is stored, and the
// announced total decides whether another one is asked for.
void SdoClient::SegmentedUpload(Record& r, PoolBuffer& buf) {
    std::uint8_t* d = buf.data();
    if (sdo::CommandSpecifier(d[0]) != scs::kUploadSegment) {
        NotASegment(r, d);
        return;
    }
    if ((d[0] & cmd::kToggle) != r.toggle) {
        ResetToggleAndFail(r);
        return;
    }
    r.toggle ^= cmd::kToggle;
    const auto n = static_cast<std::uint32_t>(sdo::SegmentSize(d[0]));
    const auto room = static_cast<std::uint32_t>(r.up.end - r.up.data);
    if (n > room) {
        // The object is larger than the caller's area: keep what fits and stop the server.
        const std::uint32_t stored = Store(r, d + 1, room);
        const bool short_of_total = r.up.count + n != r.up.total;
        r.up.count += stored;
        if (short_of_total) SendAbort(port_, buf, r, AbortCode::kBeyondArea);
        Done(r);
        return;
    }
    const bool last = (d[0] & cmd::kLastSegment) != 0;
    // Every segment short of the announced size must bring data: one without any would be asked
    // again and again, each answer restarting the time-out, for as long as the node likes. A last
    // segment short of the size leaves the object incomplete (another request would find the
    // transfer ended at the node).
    if (r.up.count + n < r.up.total && (n == 0 || last)) {
        SendAbort(port_, buf, r, AbortCode::kGeneralError);
        Fail(r);
        return;
    }
    r.up.count += Store(r, d + 1, n);
    if (r.up.count >= r.up.total) {
        Done(r);
        return;
    }
    r.counter = r.reload;
    std::memset(d, 0, 8);
    d[0] = static_cast<std::uint8_t>(r.toggle | cmd::kUploadSegmentRequest);
    SendOn(port_, buf, r);
}

namespace {

// The last segment of a block upload: it must bring the rest of the announced size, which the
// client confirms, and the upload ends.
void TakeLastUploadSegment(SdoClientPort& port, Record& r, PoolBuffer& buf) {
    std::uint8_t* d = buf.data();
    if ((d[0] & cmd::kSequenceMask) != r.up.sequence) {
        SendAbort(port, buf, r, AbortCode::kBadLastSequence);
        Fail(r);
        return;
    }
    const std::uint32_t outstanding = r.up.total - r.up.count;
    r.up.count += Store(r, d + 1, std::min<std::uint32_t>(outstanding, sdo::kSegmentBytes));
    if (r.up.count != r.up.total) {
        // A last segment while more than 7 bytes were outstanding: the data is incomplete.
        SendAbort(port, buf, r, AbortCode::kGeneralError);
        Fail(r);
        return;
    }
    const std::uint8_t ack = r.up.sequence;
    std::memset(d, 0, 8);
    d[0] = cmd::kBlockConfirm;
    d[1] = ack;
    SendOn(port, buf, r);
    Done(r);
}

}  // namespace

// A block upload runs: segments in sequence, each stored, the block's last one confirmed; the
// transfer's last segment ends it. Every frame restarts the time-out.
void SdoClient::BlockUpload(Record& r, PoolBuffer& buf) {
    r.counter = r.reload;
    std::uint8_t* d = buf.data();
    if ((d[0] & cmd::kLastBlockSegment) != 0) {
        TakeLastUploadSegment(port_, r, buf);
        return;
    }
    const std::uint8_t seq = d[0] & cmd::kSequenceMask;
    if (seq != r.up.sequence) {
        SendAbort(port_, buf, r, AbortCode::kBadSequence);
        Fail(r);
        return;
    }
    // A segment while the announced size has all arrived lies past the object: there is no room
    // set aside for it, and a node that keeps sending such segments would keep the read going for
    // as long as it likes, each one restarting the time-out. The padding of the segment that
    // brings the last bytes is not past it.
    if (r.up.count >= r.up.total) {
        SendAbort(port_, buf, r, AbortCode::kBeyondArea);
        Fail(r);
        return;
    }
    ++r.up.sequence;
    r.up.count += Store(r, d + 1, std::min<std::uint32_t>(sdo::kSegmentBytes, r.up.total - r.up.count));
    if (seq == r.block_size) {
        r.up.sequence = 1;
        std::memset(d, 0, 8);
        d[0] = cmd::kBlockConfirm;
        d[1] = d[2] = r.block_size;
        SendOn(port_, buf, r);
    }
}

// ---------------------------------------------------------------------------------------------
// The library's client over the running stack

namespace {

SdoClient& LibraryClient() {
    static StackSdoPort port(msg::kSdoClient, kSdoClientTimer);
    static SdoClient client(port);
    return client;
}

}  // namespace

SdoResult SDOC_Communicate(std::uint8_t node, std::uint16_t index, std::uint8_t sub_index, std::uint8_t* data,
                           std::int32_t length, SdoService service) {
    return LibraryClient().Communicate(node, index, sub_index, data, length, service);
}

void SDOC_Handler(std::uint8_t subtype, CANBuf* buf) { LibraryClient().Handle(subtype, buf); }
void SDOC_Start() { LibraryClient().Start(); }
void SDOC_Close() { LibraryClient().Close(); }
SdoProgress SDOC_Progress(std::uint8_t node) { return LibraryClient().Progress(node); }

}  // namespace klp

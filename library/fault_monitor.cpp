/*
 * Carries fault frames from the dispatcher thread to the fault thread and keeps a guarded list of
 * active faults built from them. Queue counts each frame into the backlog and forwards it through
 * the port to the fault thread's mailbox, or releases it once the backlog is full. Run loops over
 * Serve until the port reports a stop. Serve takes one frame, decodes it with the report format
 * that is fetched once by an SDO upload, and records it in the FaultList; when a wait ends with no
 * frame, it ages the list instead. The FAULT_ functions pass each call to the library's current
 * FaultMonitor, which is built over the OS-layer port.
 */
#include "library/fault_monitor.h"

#include <algorithm>
#include <exception>

#include "library/byte_order.h"
#include "library/library_instance.h"
#include "library/os_layer.h"
#include "platform/kernel/thread.h"

namespace klp {
namespace {

constexpr std::uint8_t kFormatNode = 1;
constexpr std::uint16_t kFormatIndex = 0x100B;
constexpr std::uint8_t kPackedFormat = 1;
constexpr std::uint8_t kFieldFormat = 2;

}  // namespace

FaultFields DecodeFault(std::uint8_t format, std::uint8_t dlc, const std::uint8_t (&data)[8]) {
    // A short frame must not pick up the bytes a pooled buffer kept from its last use.
    std::uint8_t d[8] = {};
    // At most 8 bytes are copied, so a DLC above 8 is cut to 8 and a DLC of 0 leaves all bytes 0.
    std::copy(data, data + std::min<std::size_t>(dlc, 8), d);
    FaultFields f;
    // Any other format leaves every field 0, including the unknown format 0 while the format read
    // keeps failing.
    if (format == kPackedFormat) {
        const std::uint16_t w = le::Get16(d);
        // Example: a first word of 0x2605 gives code 5, fault_class 3 ((0x2605 >> 9) & 0xF) and
        // flag 1.
        f.code = w & 0x1FF;
        f.fault_class = (w >> 9) & 0xF;
        f.flag = (w >> 13) & 1;
        f.extra = le::Get16(d + 2);
    } else if (format == kFieldFormat) {
        f.code = le::Get16(d);
        f.fault_class = le::Get16(d + 2);
        f.flag = d[4];
        f.extra = le::Get16(d + 5);
    }
    return f;
}

void FaultList::Create() {
    std::lock_guard lock(mutex_);
    exists_ = true;
    records_.clear();
}

void FaultList::Free() {
    std::lock_guard lock(mutex_);
    exists_ = false;
    records_.clear();
    records_.shrink_to_fit();
}

bool FaultList::Exists() const {
    std::lock_guard lock(mutex_);
    return exists_;
}

void FaultList::Report(std::uint16_t node, const FaultFields& fields) {
    std::lock_guard lock(mutex_);
    if (!exists_) return;
    // A record is keyed by node and code only; a repeat refreshes its life but keeps the class,
    // flag and extra it was first stored with.
    auto same = std::find_if(records_.begin(), records_.end(),
                             [&](const TFAULTRECORD& r) { return r.node == node && r.code == fields.code; });
    if (same != records_.end()) {
        // A repeat with class 0 cuts the life to 3000 ms, which is 12 ageing passes of 250 ms; a
        // non-zero class restores the full 60000 ms. A new record gets 60000 ms even when its
        // class is 0.
        same->life_ms = fields.fault_class != 0 ? kFaultLifeMs : kFaultClearedLifeMs;
        return;
    }
    TFAULTRECORD record{};
    record.node = node;
    record.life_ms = kFaultLifeMs;
    record.code = fields.code;
    record.fault_class = fields.fault_class;
    record.flag = fields.flag;
    record.extra = fields.extra;
    records_.push_back(record);
}

void FaultList::Age(std::int32_t step_ms) {
    std::lock_guard lock(mutex_);
    for (TFAULTRECORD& r : records_) r.life_ms -= step_ms;
    // Example: a record at 250 ms reaches 0 after one pass and is removed.
    std::erase_if(records_, [](const TFAULTRECORD& r) { return r.life_ms <= 0; });
}

std::optional<TFAULTRECORD> FaultList::At(std::int32_t index) const {
    std::lock_guard lock(mutex_);
    // The sign is checked before the cast, so a negative index cannot wrap to a huge size_t.
    if (!exists_ || index < 0 || static_cast<std::size_t>(index) >= records_.size()) return std::nullopt;
    return records_[static_cast<std::size_t>(index)];
}

int FaultList::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(records_.size());
}

// The report format is the second byte of node 1's object 0x100B; it stays unknown (and is asked
// again with the next report) while that read fails.
void FaultMonitor::ReadFormat() {
    std::uint8_t answer[2] = {};
    const SdoResult read = port_.Upload(kFormatNode, kFormatIndex, 0, answer, sizeof answer);
    // With one byte read, answer[1] stays 0, so the format is still unknown and the next report
    // asks again.
    if (read.ok() && read.bytes > 0) {
        format_ = answer[1];
    }
}

void FaultMonitor::HandleReport(CANBuf* buf) {
    // The buffer is tied to this scope, so it is handed back however the call ends.
    PoolBuffer hold(port_, buf);
    // The SDO upload runs on the fault thread and blocks it. Until the format is known, frames
    // decode as all zeros.
    if (format_ == kFaultFormatUnknown) ReadFormat();
    list_.Report(buf->cob_id, DecodeFault(format_, buf->dlc, buf->data));
}

void FaultMonitor::Run() {
    list_.Create();
    running_ = true;
    while (!port_.Stopping()) {
        try {
            Serve();
        } catch (const std::exception&) {
            // A fatal error has been shown and marks the stack broken; keep the thread until the
            // close stops it.
        }
    }
    running_ = false;
}

void FaultMonitor::Serve() {
    CANBuf* buf = port_.Wait(kFaultWaitTicks);
    if (buf != nullptr) {
        // Pairs with the fetch_add in Queue, so the backlog only counts frames that have not yet
        // been taken.
        backlog_.fetch_sub(1);
        HandleReport(buf);
    } else if (port_.Broken()) {
        // A broken stack makes Wait return at once; without the pause this loop would spin, and it
        // does no ageing meanwhile.
        port_.Pause();
    } else {
        // Ageing happens only on a timed-out wait, so steady fault traffic delays it.
        list_.Age(kFaultAgeingStepMs);
    }
}

void FaultMonitor::Queue(CANBuf* buf) {
    if (buf == nullptr) return;
    // fetch_add returns the old count. Example: with 250 frames already waiting, it returns 250,
    // so the increment is undone and the frame is dropped.
    if (backlog_.fetch_add(1) >= kFaultBacklogMax) {
        backlog_.fetch_sub(1);
        port_.ReleaseBuffer(buf);
        return;
    }
    port_.Forward(buf);
}

// ---------------------------------------------------------------------------------------------
// The library's instance over the running stack

namespace {

class StackFaultPort final : public FaultPort {
public:
    void ReleaseBuffer(CANBuf* buf) override { POOL_release_CANBuf(buf); }
    void Forward(CANBuf* buf) override { OS_Put(kFaultMailbox, msg::kCan, msg::kFault, buf); }
    CANBuf* Wait(std::int16_t ticks) override { return OS_Get(kFaultMailbox, ticks); }
    bool Stopping() override { return OS_Stopping(); }
    bool Broken() override { return OS_Broken(); }
    void Pause() override { kernel::Sleep(kTick); }
    SdoResult Upload(std::uint8_t node, std::uint16_t index, std::uint8_t sub_index, std::uint8_t* data,
                     std::int32_t length) override {
        return SDOC_Communicate(node, index, sub_index, data, length, SdoService::kUpload);
    }
};

StackFaultPort& TheStackPort() {
    static StackFaultPort port;
    return port;
}

LibraryInstance<FaultMonitor>& Library() {
    // Made on first use and replaced on each stack start through FAULT_Renew.
    static LibraryInstance<FaultMonitor> instance(std::make_shared<FaultMonitor>(TheStackPort()));
    return instance;
}

}  // namespace

std::shared_ptr<FaultMonitor> FAULT_Renew() {
    auto fresh = std::make_shared<FaultMonitor>(TheStackPort());
    Library().Replace(fresh);
    return fresh;
}

std::shared_ptr<FaultMonitor> TheFaultMonitor() { return Library().Get(); }

// The shared_ptr returned by Get lives until Run returns, so a Renew during the run cannot free
// this engine.
void FAULT_Task() { Library().Get()->Run(); }
void FAULT_Queue(CANBuf* buf) { Library().Get()->Queue(buf); }
int FAULT_Backlog() { return Library().Get()->Backlog(); }
bool FAULT_Running() { return Library().Get()->Running(); }
// At copies the record under the list's lock.
std::optional<TFAULTRECORD> FAULT_Record(std::int32_t index) { return Library().Get()->List().At(index); }
void FAULT_FreeList() { Library().Get()->List().Free(); }

}  // namespace klp

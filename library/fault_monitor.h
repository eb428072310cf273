// Fault monitor: the fault thread collects the fault reports other nodes broadcast on COB-IDs
// 0x041..0x05F into a list of active faults, which callers read with GETFAULTKLP. A fault stays
// listed while it keeps being reported and ages out when the reports stop.
//
// Threads:
//  - FAULT_Task is the fault thread's body (mailbox 2). It is created suspended and resumed by
//    CHECKSDO5CHANNELCONFLICT when no other SDO client was seen.
//  - FAULT_Queue runs on the dispatcher thread.
//  - FAULT_Record and the list's readers run on any caller thread; the list is guarded, and a
//    caller gets a copy, never a record the fault thread may free.
//  - FAULT_Renew and FAULT_FreeList run inside the stack start and stop.
//
// The state lives in an engine (FaultMonitor) that reaches the stack through a port, so that an
// instance can be made fresh and driven alone; the FAULT_ functions work on the library's one
// instance, which each stack start replaces by a fresh one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "library/library_records.h"
#include "library/pool_buffer.h"
#include "library/sdo_client.h"

namespace klp {

struct CANBuf;

// Lives of a record in ms.
inline constexpr std::int32_t kFaultLifeMs = 60000;
inline constexpr std::int32_t kFaultClearedLifeMs = 3000;  // a repeated class-0 (cleared) fault
// One ageing pass happens after 250 ms without any fault frame.
inline constexpr std::int32_t kFaultAgeingStepMs = 250;
inline constexpr std::int16_t kFaultWaitTicks = 5;
// Fault frames waiting for the fault thread at most; further ones are dropped, so that a node
// reporting while the thread is still suspended cannot empty the buffer pool.
inline constexpr int kFaultBacklogMax = 250;

// Report formats, read once from object 0x100B of node 1 (the second byte).
inline constexpr std::uint8_t kFaultFormatUnknown = 0;

// The fields a fault frame carries, by report format (1: packed word, 2: one field each). Any
// other format leaves them all 0. Bytes beyond the frame's DLC count as 0.
struct FaultFields {
    std::uint16_t code = 0;
    std::uint16_t fault_class = 0;
    std::uint8_t flag = 0;
    std::uint16_t extra = 0;
};
FaultFields DecodeFault(std::uint8_t format, std::uint8_t dlc, const std::uint8_t (&data)[8]);

// The list of active faults. Every member may be called from any thread.
class FaultList {
public:
    // Creates the (empty) list; until then and after Free there is no list.
    void Create();
    void Free();
    bool Exists() const;

    // A report from a node: refreshes a listed fault of the same node and code (60 s, or 3 s when
    // the new class is 0) or appends a new record with 60 s to live.
    void Report(std::uint16_t node, const FaultFields& fields);
    // One ageing pass: every record loses `step_ms`; those at 0 or below are removed.
    void Age(std::int32_t step_ms);

    // A copy of the record at that position; nothing when there is no list or the index is out of
    // range.
    std::optional<TFAULTRECORD> At(std::int32_t index) const;
    int Count() const;

private:
    mutable std::mutex mutex_;
    bool exists_ = false;
    std::vector<TFAULTRECORD> records_;
};

// The stack services the fault monitor uses: the fault thread's mailbox and the SDO client.
class FaultPort : public BufferOwner {
public:
    // Dispatcher thread: hands a fault frame on to the fault thread; consumes the buffer.
    virtual void Forward(CANBuf* buf) = 0;
    // Fault thread: the next frame handed on, waiting up to `ticks`; null when none came in that
    // time, or at once when the stack is broken.
    virtual CANBuf* Wait(std::int16_t ticks) = 0;
    virtual bool Stopping() = 0;
    virtual bool Broken() = 0;
    // A broken stack fails every wait at once: the fault thread pauses a tick instead.
    virtual void Pause() = 0;
    // Reads an object of a node (an SDO upload) into `data`.
    virtual SdoResult Upload(std::uint8_t node, std::uint16_t index, std::uint8_t sub_index, std::uint8_t* data,
                             std::int32_t length) = 0;

protected:
    ~FaultPort() = default;
};

// The engine: the fault list of one node and what feeds it.
class FaultMonitor {
public:
    // Report format unknown, no backlog, no list until Run.
    explicit FaultMonitor(FaultPort& port) : port_(port) {}
    FaultMonitor(const FaultMonitor&) = delete;
    FaultMonitor& operator=(const FaultMonitor&) = delete;

    // Fault thread body: creates the list and serves until the port says the stack stops.
    void Run();
    // Fault thread: one round of Run, which records the next fault frame or, after a wait of
    // kFaultWaitTicks without any, ages the list by one step.
    void Serve();
    // Dispatcher thread: hands a fault frame (COB-ID already the reporting node's id) to the fault
    // thread, or releases it when the backlog is full. Consumes the buffer.
    void Queue(CANBuf* buf);

    int Backlog() const { return backlog_.load(); }
    bool Running() const { return running_.load(); }
    FaultList& List() { return list_; }
    const FaultList& List() const { return list_; }

private:
    void ReadFormat();
    void HandleReport(CANBuf* buf);

    FaultPort& port_;
    FaultList list_;
    std::atomic<int> backlog_{0};
    std::atomic<bool> running_{false};
    // Fault thread only.
    std::uint8_t format_ = kFaultFormatUnknown;
};

// ---------------------------------------------------------------------------------------------
// The library's instance, over the running stack (mailbox 2, the library's SDO client)

// Stack start: the library's instance becomes a fresh one (report format unknown, no backlog, no
// list), which is returned for the other modules to reach it directly.
std::shared_ptr<FaultMonitor> FAULT_Renew();
// The library's instance; a caller keeps it for the length of its call.
std::shared_ptr<FaultMonitor> TheFaultMonitor();

// Fault thread body: runs until the stop flag is set.
void FAULT_Task();
// Dispatcher thread: hands a fault frame (COB-ID already the reporting node's id) to the fault
// thread, or releases it when the backlog is full. Consumes the buffer.
void FAULT_Queue(CANBuf* buf);
// Frames queued for the fault thread and not yet taken.
int FAULT_Backlog();
// True while the fault thread's loop runs.
bool FAULT_Running();
// A copy of the listed record at that position; nothing when there is no list or the index is out
// of range.
std::optional<TFAULTRECORD> FAULT_Record(std::int32_t index);

// Stack stop: frees the list with all its records.
void FAULT_FreeList();

}  // namespace klp

#include "library/stack_modules.h"

#include <memory>
#include <utility>

#include "library/can_disp.h"
#include "library/fault_monitor.h"
#include "library/nm.h"
#include "library/os_layer.h"
#include "library/sdo_client.h"
#include "library/sdo_server.h"
#include "library/usb_intf.h"

namespace klp {
namespace {

// A process may open the stack again after closing it: each start makes the dispatcher, network
// management and the fault monitor fresh, so nothing of the last run carries over, and plugs the
// fresh modules into the fresh dispatcher.
void StartModules() {
    const std::shared_ptr<NetworkManagement> nm = NM_Renew();
    const std::shared_ptr<FaultMonitor> fault = FAULT_Renew();
    DispatchTargets targets;
    targets.nm = [nm](std::uint8_t event, CANBuf* buf) { nm->Handle(event, buf); };
    targets.nm_command = [nm](CANBuf* buf) { nm->Handle(nm_event::kCommand, buf); };
    targets.nm_assign = [nm](CANBuf* buf) { nm->Handle(nm_event::kAssign, buf); };
    targets.nm_guard = [nm](CANBuf* buf) { nm->Handle(nm_event::kGuard, buf); };
    targets.own_node_id = [nm] { return nm->OwnNodeId(); };
    targets.own_node_ready = [nm] { return nm->Ready(); };
    targets.sdo_client = SDOC_Handler;
    targets.sdo_server = SDOS_Handler;
    targets.fault = [fault](CANBuf* buf) { fault->Queue(buf); };
    CAND_Renew(std::move(targets));
    nm->Start(true);
}

}  // namespace

StackHooks ProtocolHooks() {
    StackHooks hooks = AdapterHooks();
    hooks.dispatcher_task = CAND_Task;
    hooks.fault_task = FAULT_Task;
    hooks.start_nm = StartModules;
    hooks.start_sdo_server = SDOS_Start;
    hooks.start_sdo_client = SDOC_Start;
    hooks.clear_conflict = CAN_ClearConflictFlag;
    hooks.free_fault_list = FAULT_FreeList;
    hooks.close_sdo_client = SDOC_Close;
    return hooks;
}

void InstallProtocolHooks() { OS_SetStackHooks(ProtocolHooks()); }

}  // namespace klp

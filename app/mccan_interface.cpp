/*
 * Loads the USB-CAN library on Open, binds its exported functions into Entries and runs every
 * library call on a LibraryCallThread through Library, which turns whatever the library raises
 * into ui::Exception. Calls must come in order: Open first, then the operations, then Close. Every
 * operation dereferences entries_ and calls_, which exist only between a successful Open and
 * Unload. Object-dictionary reads go through Read, which lays a TSDORECORD over an SdoBuffer and
 * assembles the reply little-endian. TimeoutScope changes the library's SDO timeout for single
 * accesses and sets the normal one back afterwards.
 */
#include "app/mccan_interface.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/device_objects.h"
#include "app/texts.h"
#include "library/export_names.h"
#include "platform/kernel/thread.h"

namespace app {

namespace {

using namespace std::chrono_literals;
namespace object = device_object;

constexpr const char* kModuleName = "klp_lib_usb.dll";
// The normal SDO timeout: given to the library at Open and restored by every TimeoutScope.
constexpr std::uint32_t kSdoTimeoutMs = 2000;
// Short timeout for the presence-mask read, so that a bus without node 1 answers quickly.
constexpr std::uint32_t kNodeMaskTimeoutMs = 200;
// Long timeout for the unlock and the software image write.
constexpr std::uint32_t kUpdateTimeoutMs = 60000;
// What GETNODEIDKLP returns when the interface has no own node id; SetIdle then refuses to send.
constexpr std::uint8_t kNoOwnId = 255;
// Nodes reporting this device profile are left out of getDeviceIDs' result.
constexpr std::uint16_t kSkippedProfile = 15;
// Room the library may use behind a section read's data.
constexpr std::size_t kSectionSlack = 4352;

// A TSDORECORD laid over zero-filled storage, so that a short reply never leaves stale bytes.
class SdoBuffer {
public:
    // The record comes first and the data right behind it, so data() is valid for exactly
    // data_capacity bytes.
    explicit SdoBuffer(std::size_t data_capacity) : storage_(sizeof(TSDORECORD) + data_capacity, 0) {}
    TSDORECORD* record() { return reinterpret_cast<TSDORECORD*>(storage_.data()); }
    std::uint8_t* data() { return storage_.data() + sizeof(TSDORECORD); }
    std::size_t capacity() const { return storage_.size() - sizeof(TSDORECORD); }

private:
    std::vector<std::uint8_t> storage_;
};

// The device's software-update unlock value, little-endian as it goes on the bus. Assembled from
// its parts so that the value never stands in the program as one constant.
std::array<std::uint8_t, 4> UnlockBytes() {
    std::array<std::uint8_t, 4> bytes{};
    // The first value of each pair is the high nibble and the second the low nibble of one byte.
    const std::uint8_t parts[4][2] = {{0xC, 0x4}, {0xA, 0x0}, {0x1, 0x7}, {0x5, 0xE}};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>((parts[i][0] << 4) | parts[i][1]);
    }
    return bytes;
}

// Puts the library's SDO timeout back to the normal one however the access ends.
class TimeoutScope {
public:
    using SetTimeout = std::function<void(std::uint32_t timeout_ms)>;
    // Sets the given timeout at once. The destructor sets kSdoTimeoutMs, not the previous value,
    // so scopes must not be nested. Copying is deleted so that the restore runs only once.
    TimeoutScope(SetTimeout set, std::uint32_t timeout_ms) : set_(std::move(set)) { set_(timeout_ms); }
    ~TimeoutScope() {
        try {
            set_(kSdoTimeoutMs);
        } catch (...) {
            // Only a broken library fails here; the access's own failure is what the caller sees.
        }
    }
    TimeoutScope(const TimeoutScope&) = delete;
    TimeoutScope& operator=(const TimeoutScope&) = delete;

private:
    SetTimeout set_;
};

}  // namespace

// Each pointer stays null until Open binds it. Open keeps an Entries only when every one was
// found, so all are non-null while entries_ exists.
struct TMCCANInterface::Entries {
    bool (*OPENKLP)(TINITKLP*) = nullptr;
    void (*CLOSEKLP)() = nullptr;
    void (*RESETKLP)() = nullptr;
    bool (*READYKLP)() = nullptr;
    bool (*STOPPEDKLP)() = nullptr;
    std::uint8_t (*GETNODESTATEKLP)() = nullptr;
    std::uint8_t (*GETNODEIDKLP)() = nullptr;
    bool (*READKLP)(TSDORECORD*) = nullptr;
    bool (*WRITEKLP)(TSDORECORD*) = nullptr;
    void (*WRITECAN)(TCANRECORD*) = nullptr;
    void (*WRITECANRTR)(TCANRECORD*) = nullptr;
    std::int32_t (*SETKLPTIMEOUT)(std::uint32_t) = nullptr;
    std::int32_t (*COMMPROGKLP)(std::uint16_t) = nullptr;
    const TFAULTRECORD* (*GETFAULTKLP)(std::int32_t) = nullptr;
    std::uint8_t (*GETSYSTEMSTATE)() = nullptr;
    std::int32_t (*CHECKSYSTEMPOWERDOWNREQUEST)() = nullptr;
    std::uint8_t (*CHECKSDO5CHANNELCONFLICT)() = nullptr;
};

// With no sleeper given, fixed waits really sleep on the calling thread. An empty waiter is passed
// on to LibraryCallThread as it is.
TMCCANInterface::TMCCANInterface(Sleeper sleep, Waiter wait) : sleep_(std::move(sleep)), wait_(std::move(wait)) {
    if (!sleep_) sleep_ = [](std::chrono::milliseconds duration) { kernel::Sleep(duration); };
}

TMCCANInterface::~TMCCANInterface() {
    // Close unloads unless the library's close raised, so module_ is still set here only in that
    // case.
    CloseQuietly();
    // Its close failed once more: a thread of the library may still run the library's code, so
    // the library is never unloaded.
    if (module_) module_->KeepLoaded();
}

// The result type is whatever the call returns. calls_ must exist, so this works only between
// Open's creation of the call thread and Unload.
template <typename Call>
auto TMCCANInterface::Library(Call&& call, const char* textless_failure) {
    try {
        return calls_->Run(std::forward<Call>(call));
    } catch (const std::exception& error) {
        // The library's own exception class means nothing to the callers: they get its text.
        throw ui::Exception(*error.what() != '\0' ? error.what() : textless_failure);
    } catch (...) {
        throw ui::Exception(textless_failure);
    }
}

void TMCCANInterface::Wait(std::chrono::milliseconds duration) { sleep_(duration); }

void TMCCANInterface::Open() {
    // A transfer that ended without Close must not leave a second stack running beside this one.
    Close();

    module_ = kernel::Module::Load(kModuleName);
    if (!module_) throw ui::Exception(std::string(text::kE0011) + " " + kModuleName);

    auto entries = std::make_unique<Entries>();
    std::string missing;
    // Looks the name up in its translated form, or as written when the translation is empty. Only
    // the first missing name is kept for the message. A missing one still leaves its entry null,
    // and the error below stops before any entry is used.
    const auto bind = [&](auto& entry, std::string_view decorated) {
        std::string_view name = klp::LinuxExportName(decorated);
        if (name.empty()) name = decorated;
        void* address = module_->Symbol(std::string(name));
        if (address == nullptr && missing.empty()) missing = std::string(decorated);
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(address);
    };
    bind(entries->OPENKLP, "@OPENKLP$QP8TINITKLP");
    bind(entries->CLOSEKLP, "@CLOSEKLP$QV");
    bind(entries->RESETKLP, "@RESETKLP$QV");
    bind(entries->READYKLP, "@READYKLP$QV");
    bind(entries->STOPPEDKLP, "@STOPPEDKLP$QV");
    bind(entries->GETNODEIDKLP, "@GETNODEIDKLP$QV");
    bind(entries->GETNODESTATEKLP, "@GETNODESTATEKLP$QV");
    bind(entries->READKLP, "@READKLP$QP10TSDORECORD");
    bind(entries->WRITEKLP, "@WRITEKLP$QP10TSDORECORD");
    bind(entries->WRITECAN, "@WRITECAN$QP10TCANRECORD");
    bind(entries->WRITECANRTR, "@WRITECANRTR$QP10TCANRECORD");
    bind(entries->SETKLPTIMEOUT, "@SETKLPTIMEOUT$QUL");
    bind(entries->COMMPROGKLP, "@COMMPROGKLP$QUS");
    bind(entries->GETFAULTKLP, "@GETFAULTKLP$QI");
    bind(entries->GETSYSTEMSTATE, "@GETSYSTEMSTATE$QV");
    bind(entries->CHECKSYSTEMPOWERDOWNREQUEST, "@CHECKSYSTEMPOWERDOWNREQUEST$QV");
    bind(entries->CHECKSDO5CHANNELCONFLICT, "@CHECKSDO5CHANNELCONFLICT$QV");
    // Any missing export unloads the module again, so a failed Open leaves nothing loaded.
    if (!missing.empty()) {
        Unload();
        throw ui::Exception(std::string(text::kMissingExport) + missing);
    }
    // entries_ is set only after every export was bound. The call thread is created after it,
    // because Library needs calls_.
    entries_ = std::move(entries);
    calls_ = std::make_unique<LibraryCallThread>(wait_);

    TINITKLP init{kSdoTimeoutMs, 50};
    bool failed = true;
    try {
        // OPENKLP returns true on failure, hence the name of the flag.
        failed = Library([&] { return entries_->OPENKLP(&init); });
    } catch (const ui::Exception&) {
        // A start that raises has taken down what it built.
        Unload();
        throw;
    }
    if (failed) {
        Unload();
        throw ui::Exception(text::kE0023);
    }
    // Set before the checks below, so their failures go through CloseQuietly and also close the
    // stack.
    opened_ = true;
    Wait(500ms);
    // Besides the check itself, this call lets the library start handling SDO answers.
    std::uint8_t conflict = 0;
    try {
        conflict = Library([&] { return entries_->CHECKSDO5CHANNELCONFLICT(); });
    } catch (const ui::Exception&) {
        CloseQuietly();
        throw;
    }
    // Any nonzero answer means a conflict; the stack is closed again before the error is raised.
    if (conflict != 0) {
        CloseQuietly();
        throw ui::Exception(text::kChannelConflict);
    }
}

void TMCCANInterface::Close() {
    if (!module_) return;
    // The library reports a stack thread that does not stop with its own fatal error. That thread
    // may still be running the library's code, so the library stays loaded, and the error goes to
    // the caller in the class the transfers catch.
    if (opened_ && entries_ && entries_->CLOSEKLP != nullptr) {
        // If this raises, Unload below is skipped. opened_ and module_ then stay set, so the next
        // Close or Open calls CLOSEKLP again.
        Library([this] { entries_->CLOSEKLP(); }, text::kCloseFailed);
    }
    Unload();
}

void TMCCANInterface::CloseQuietly() noexcept {
    try {
        Close();
    } catch (...) {
        // Nobody is left to tell: the library has shown its fatal error itself.
    }
}

void TMCCANInterface::Unload() {
    // The order matters. The entry pointers point into the module, so entries_ goes before
    // module_, and calls_ before both.
    opened_ = false;
    // The call thread ends before the library goes: it may hold the library's per-thread data.
    calls_.reset();
    entries_.reset();
    module_.reset();
}

std::uint8_t TMCCANInterface::getDeviceIDs(NodeArray& ids, NodeArray& profiles) {
    bool ready = false;
    // Up to nine readiness checks with a 500 ms wait before each retry: at most 4 s of waiting.
    for (int call = 0; call < 9 && !ready; ++call) {
        if (call > 0) Wait(500ms);
        ready = Library([this] { return entries_->READYKLP(); });
    }
    if (!ready) throw ui::Exception(std::string(text::kE0000) + text::kE0000Where);

    // A failed mask read yields 0, so no node is found and the result is 0 rather than an error.
    const std::uint32_t mask = ReadNodeMask();
    std::uint8_t count = 0;
    for (std::uint8_t node = 1; node <= 16; ++node) {
        // Bit n stands for node n; bit 0 is ignored. For example, mask 0x0006 selects nodes 1 and
        // 2.
        if ((mask & (1u << node)) == 0) continue;
        // A node that does not answer raises ECommunicationError and ends the whole scan.
        const std::uint16_t profile = ReadDeviceProfile(node);
        if (profile == kSkippedProfile) continue;
        ids[count] = node;
        profiles[count] = profile;
        // At most 16 nodes fit, so count stays within the 17-entry arrays.
        ++count;
    }
    return count;
}

bool TMCCANInterface::Read(std::uint16_t index, std::uint8_t sub, std::uint8_t node, std::uint8_t attempts,
                           std::int32_t length, std::uint32_t& value) {
    SdoBuffer buffer(static_cast<std::size_t>(length));
    *buffer.record() = TSDORECORD{length, index, sub, node, attempts};
    // READKLP returns true on failure.
    if (Library([&] { return entries_->READKLP(buffer.record()); })) return false;
    value = 0;
    // Least significant byte first. Reply bytes 0x34 0x12 with length 2 give 0x12 after i=1, then
    // 0x1234 after i=0. Callers use lengths 1, 2 and 4, which fit the 32-bit value.
    for (std::int32_t i = length - 1; i >= 0; --i) value = (value << 8) | buffer.data()[i];
    return true;
}

std::uint16_t TMCCANInterface::Read16(std::uint16_t index, std::uint8_t sub, std::uint8_t node, std::uint8_t attempts,
                                      const char* error, bool communication) {
    std::uint32_t value = 0;
    if (!Read(index, sub, node, attempts, 2, value)) {
        // The flag only selects the exception class; the text is the same either way.
        if (communication) throw ECommunicationError(error);
        throw ui::Exception(error);
    }
    return static_cast<std::uint16_t>(value);
}

std::uint32_t TMCCANInterface::ReadNodeMask() {
    TimeoutScope scope(SetTimeout(), kNodeMaskTimeoutMs);
    std::uint32_t mask = 0;
    // Asks node 1 for the mask, with three attempts and 4 bytes under the short timeout; the
    // normal timeout returns when scope ends.
    if (!Read(object::kPresenceMask, object::kPresenceMaskSub, 1, 3, 4, mask)) return 0;
    return mask;
}

std::uint16_t TMCCANInterface::ReadDeviceProfile(std::uint8_t node) {
    return Read16(object::kDeviceProfile, 0, node, 2, text::kE0004, true);
}

std::uint16_t TMCCANInterface::ReadHardwareVersion(std::uint8_t node) {
    return Read16(object::kHardwareVersion, object::kHardwareVersionSub, node, 2, text::kW0018, true);
}

std::uint16_t TMCCANInterface::ReadProfileVersion(std::uint8_t node) {
    return Read16(object::kProfileVersion, object::kProfileVersionSub, node, 2, text::kW0021, true);
}

std::uint16_t TMCCANInterface::ReadSoftwareVersion(std::uint8_t node) {
    const std::uint16_t profile_version = ReadProfileVersion(node);
    // The high byte of the profile version picks the object. For example, 0x0203 reads the
    // profile-2 object, while 0x0105 reads the general one.
    if ((profile_version >> 8) == 2) return Read16(object::kSoftwareVersionOfProfile2, 0, node, 2, text::kW0019, true);
    return Read16(object::kSoftwareVersion, object::kSoftwareVersionSub, node, 2, text::kW0019, true);
}

std::function<void(std::uint32_t timeout_ms)> TMCCANInterface::SetTimeout() {
    // Runs through Library, so the timeout is set on the call thread, which is the thread whose
    // later READKLP and WRITEKLP calls it governs. The library's return value is ignored.
    return [this](std::uint32_t timeout_ms) { Library([&] { entries_->SETKLPTIMEOUT(timeout_ms); }); };
}

bool TMCCANInterface::IsIdleState(std::uint8_t first) {
    // A first state of 5 counts as idle at once. Otherwise a second, fresh state must be 4, so a
    // first reading of 4 followed by 3 is not idle.
    if (first == 5) return true;
    return Library([this] { return entries_->GETSYSTEMSTATE(); }) == 4;
}

bool TMCCANInterface::IsIdle() {
    return IsIdleState(Library([this] { return entries_->GETSYSTEMSTATE(); }));
}

void TMCCANInterface::SetIdle() {
    if (IsIdle()) return;
    const std::uint8_t id = Library([this] { return entries_->GETNODEIDKLP(); });
    if (id == kNoOwnId) throw ui::Exception(text::kE0005);
    // The frame id is 0x60 plus the own id, so id 3 sends on 0x63. The own id is repeated in the
    // second data byte.
    TCANRECORD frame{static_cast<std::uint16_t>(0x60 + id), 8, {0x10, id, 0, 0, 0, 0, 0, 0}};
    Library([&] { entries_->WRITECAN(&frame); });
    // Ten checks, 500 ms apart: the system has 5 s to become idle before E0001.
    for (int poll = 0; poll < 10; ++poll) {
        Wait(500ms);
        if (IsIdle()) return;
    }
    throw ui::Exception(text::kE0001);
}

void TMCCANInterface::UnlockSoftwareUpdate(std::uint8_t node) {
    TimeoutScope scope(SetTimeout(), kUpdateTimeoutMs);
    SdoBuffer buffer(4);
    *buffer.record() = TSDORECORD{4, sdo::kUnlockIndex, 0, node, 1};
    const auto bytes = UnlockBytes();
    std::copy(bytes.begin(), bytes.end(), buffer.data());
    // One attempt under the 60 s timeout; WRITEKLP returning true means the node refused or did
    // not answer.
    if (Library([&] { return entries_->WRITEKLP(buffer.record()); })) throw ui::Exception(text::kE0002);
}

void TMCCANInterface::DownloadSoftware(std::uint8_t node, const std::uint8_t* data, std::int32_t length) {
    TimeoutScope scope(SetTimeout(), kUpdateTimeoutMs);
    // The timeout scope already exists here, so even this refusal passes through the restore. A
    // zero length is allowed and writes an empty image.
    if (length < 0 || (length > 0 && data == nullptr)) throw ui::Exception(text::kE0003);
    SdoBuffer buffer(static_cast<std::size_t>(length));
    *buffer.record() = TSDORECORD{length, object::kSoftwareImage, 0, node, 1};
    if (length > 0) std::memcpy(buffer.data(), data, static_cast<std::size_t>(length));
    if (Library([&] { return entries_->WRITEKLP(buffer.record()); })) throw ui::Exception(text::kE0003);
}

std::uint16_t TMCCANInterface::ReadSectionCount(std::uint8_t node) {
    std::uint32_t byte = 0;
    if (!Read(object::kDataSections, object::kSectionCountSub, node, 3, 1, byte)) {
        throw ui::Exception(text::kSectionCountError);
    }
    // The raw byte is a single-byte read; SectionCountOf turns it into the count.
    return static_cast<std::uint16_t>(object::SectionCountOf(static_cast<std::uint8_t>(byte)));
}

std::uint16_t TMCCANInterface::ReadSectionInfo(std::uint8_t node, std::uint8_t k) {
    // Unlike the identity reads, a failure here is a plain ui::Exception.
    return Read16(object::kDataSections, object::SectionInfoSub(k), node, 3, text::kE0068, false);
}

std::uint32_t TMCCANInterface::ReadSectionSize(std::uint8_t node, std::uint8_t k) {
    std::uint32_t size = 0;
    if (!Read(object::kDataSections, object::SectionSizeSub(k), node, 3, 4, size)) throw ui::Exception(text::kE0068);
    return size;
}

void TMCCANInterface::ReadSectionData(std::uint8_t node, std::uint8_t k, std::uint8_t* destination, std::int32_t size) {
    if (size < 0 || (size > 0 && destination == nullptr)) throw ui::Exception(text::kMalformedSection);
    // The slack behind the data gives the library room past size.
    SdoBuffer buffer(static_cast<std::size_t>(size) + kSectionSlack);
    *buffer.record() = TSDORECORD{size, object::kDataSections, object::SectionDataSub(k), node, 2};
    if (Library([&] { return entries_->READKLP(buffer.record()); })) throw ui::Exception(text::kE0068);
    // The announced size and the bytes that came are both the device's word: only what both
    // agree on is taken.
    if (buffer.record()->length != size) throw ui::Exception(text::kMalformedSection);
    if (size > 0) std::memcpy(destination, buffer.data(), static_cast<std::size_t>(size));
}

std::uint32_t TMCCANInterface::ReadSectionByType(std::uint16_t node, std::uint16_t type, std::uint8_t& value,
                                                 std::span<std::uint8_t> destination) {
    const auto node8 = static_cast<std::uint8_t>(node);
    const std::uint16_t count = ReadSectionCount(node8);
    std::uint32_t result = 0;
    // Sections are numbered from 1. Each match is read into the start of destination, so a later
    // match overwrites an earlier one.
    for (std::uint16_t k = 1; k <= count; ++k) {
        const auto k8 = static_cast<std::uint8_t>(k);
        const std::uint16_t info = ReadSectionInfo(node8, k8);
        // The high byte of a section's info is its type, and the low byte becomes value.
        if ((info >> 8) != type) continue;
        const std::uint32_t size = ReadSectionSize(node8, k8);
        // Checked before any data is read, so destination is never overrun.
        if (size > destination.size()) throw ui::Exception(text::kMalformedSection);
        ReadSectionData(node8, k8, destination.data(), static_cast<std::int32_t>(size));
        // value is written only on a match; with no match it keeps what the caller had and the
        // result is 0.
        value = static_cast<std::uint8_t>(info & 0xFF);
        result = size;
    }
    return result;
}

}  // namespace app

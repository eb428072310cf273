/*
 * Moves albums between the program and a device over the link. One command builds and downloads a
 * payload; the other reads the album section back and parses it into cards. Both commands open the
 * link and guard it with CloseOnExit. Each runs its device steps inside one handler that reports
 * ui::Exception through ui.message, then closes explicitly so that a failing close is reported
 * too. MatchNode picks the first node whose profile and hardware revision fit a variant of the
 * family, and that variant supplies the addresses and capacity used. ParseAlbumSection reads the
 * index-and-entries layout and checks every count and length against the section before slicing.
 */
#include "app/album_transfer.h"

#include <chrono>
#include <vector>

#include "app/album_cards.h"
#include "app/texts.h"
#include "platform/ui/core/streams.h"
#include "platform/ui/core/sysutils.h"

namespace app {

namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t kAlbumSectionType = 6;

// Every transfer that opened the link closes it, whatever happens after the open. The command
// closes it itself so that a failing close reaches the user; the destructor only closes a link
// left open by an escaping error, and never throws.
class CloseOnExit {
public:
    explicit CloseOnExit(TMCCANInterface& link) : link_(link) {}
    ~CloseOnExit() { link_.CloseQuietly(); }
    CloseOnExit(const CloseOnExit&) = delete;
    CloseOnExit& operator=(const CloseOnExit&) = delete;

    // Closes now; a failure is shown as the transfer's other errors are.
    void Close(const TransferUi& ui) {
        // The repaint callback is optional and runs only when set.
        if (ui.repaint) ui.repaint();
        try {
            link_.Close();
        } catch (const ui::Exception& error) {
            // Close errors go through the same message callback instead of propagating.
            ui.message(error.what());
        }
    }

private:
    TMCCANInterface& link_;
};

// Little-endian; the caller keeps at + 3 inside the span. The bytes 01 02 03 04 give 0x04030201.
std::uint32_t Get32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint16_t Get16(std::span<const std::uint8_t> bytes, std::size_t at) {
    // The bytes 34 12 give 0x1234.
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

[[noreturn]] void Malformed() { throw ui::Exception(text::kMalformedSection); }

}  // namespace

MatchedNode MatchNode(TMCCANInterface& link, int family) {
    const TDeviceFamily& devices = DeviceFamilyAt(family);
    // An idle link is refused before any node is queried.
    if (link.IsIdle()) throw ui::Exception(text::kStillIdle);
    NodeArray ids{}, profiles{};
    // Only the first `count` slots of the zero-initialised arrays are used.
    const std::uint8_t count = link.getDeviceIDs(ids, profiles);
    for (std::uint8_t i = 0; i < count; ++i) {
        const auto revision =
            static_cast<std::uint8_t>(link.ReadHardwareVersion(static_cast<std::uint8_t>(ids[i])) >> 8);
        for (std::uint8_t v = 0; v < devices.Count; ++v) {
            const TDeviceProperty& variant = devices.Variants[v];
            // Nodes are tried in the order returned and variants in table order, and the first fit
            // wins.
            if (profiles[i] == variant.NodeType && variant.MinHardware <= revision && revision <= variant.MaxHardware) {
                return MatchedNode{ids[i], profiles[i], &variant};
            }
        }
    }
    // When nothing fits, the message names the family's first variant.
    throw ui::Exception(std::string(devices.Variants[0].Name) + text::kNotFoundTail);
}

std::uint16_t PayloadVersionFor(std::uint16_t profile, std::uint16_t software_version) {
    // Only profile 0x0431 at software version 0x0123 or later gets version 2; 0x0122 gets 1, as
    // does any other profile.
    return profile == 0x0431 && software_version >= 0x0123 ? 2 : 1;
}

void DownloadAlbum(TMCCANInterface& link, const AlbumPages& pages, int family, const TransferUi& ui,
                   const JpegEncoder& encode) {
    ui::TMemoryStream send;
    const HourglassScope hourglass;
    try {
        link.Open();
    } catch (const ui::Exception& error) {
        ui.error_dialog(std::string(text::kOpenFailed) + error.what());
        return;
    }
    // Declared before the handler so that the link is closed after the final message too.
    CloseOnExit close(link);
    try {
        const MatchedNode match = MatchNode(link, family);
        const auto node = static_cast<std::uint8_t>(match.node);
        const std::uint16_t version = PayloadVersionFor(match.profile, link.ReadSoftwareVersion(node));
        // Building first: an album too large for the device fails before the system is touched.
        if (IsV2Family(family)) {
            BuildTransferBlockV2(pages, family, *match.variant, version, send, encode);
        } else {
            BuildAlbumPayload(pages, family, *match.variant, version, send, encode);
        }
        link.SetIdle();
        link.Wait(500ms);
        link.UnlockSoftwareUpdate(node);
        link.Wait(200ms);
        link.DownloadSoftware(node, send.Memory(), static_cast<std::int32_t>(send.Size()));
        // Shown only when the download call returns without throwing.
        ui.information(text::kDownloadFinished, text::kMessageCaption);
    } catch (const ui::Exception& error) {
        ui.message(error.what());
    }
    // Closing after the handler means the finish or error message appears before any close error.
    close.Close(ui);
}

void UploadAlbum(TMCCANInterface& link, int family, const UploadCards& cards, const TransferUi& ui) {
    // Zero-filled, so nothing of an earlier use can be parsed as an album.
    std::vector<std::uint8_t> receive(kUploadBufferSize, 0);
    const HourglassScope hourglass;
    // Cleared before the link opens, so cards from an earlier upload never remain.
    cards.clear();
    // Unlike the download, an open failure here is not caught: it leaves the command as an
    // exception, with the cards already cleared.
    link.Open();
    CloseOnExit close(link);
    try {
        const MatchedNode match = MatchNode(link, family);
        std::uint8_t value = 0;
        const std::uint32_t size = link.ReadSectionByType(match.node, kAlbumSectionType, value, receive);
        // A size of zero means the device returned no album section.
        if (size == 0) throw ui::Exception(text::kMissingSection);
        ParseAlbumSection(std::span<const std::uint8_t>(receive.data(), size), cards);
    } catch (const ui::Exception& error) {
        ui.message(error.what());
    }
    close.Close(ui);
}

void ParseAlbumSection(std::span<const std::uint8_t> section, const UploadCards& cards) {
    if (section.size() < 2) Malformed();
    const std::uint16_t version = Get16(section, 0);
    // A version above 2 adds no cards and raises nothing; version 0 is read like version 1.
    if (version > 2) return;
    if (section.size() < 4) Malformed();
    const std::uint16_t count = Get16(section, 2);
    // Computed in size_t from a 16-bit count, so the largest value, 4 + 4 × 65535 = 262144, cannot
    // overflow. A count of 3 puts the first entry at 16.
    const std::size_t index_end = 4 + 4 * static_cast<std::size_t>(count);
    if (index_end > section.size()) Malformed();
    // Kept in 64 bits so that adding a 32-bit entry size cannot wrap before the bounds check.
    std::uint64_t offset = index_end;
    for (std::uint16_t k = 0; k < count; ++k) {
        const std::uint32_t entry_size = Get32(section, 4 + 4 * static_cast<std::size_t>(k));
        if (offset + entry_size > section.size()) Malformed();
        auto entry = section.subspan(static_cast<std::size_t>(offset), entry_size);
        offset += entry_size;
        std::string caption;
        if (version == 2) {
            if (entry.size() < 2) Malformed();
            const std::uint16_t length = Get16(entry, 0);
            // The caption must fit in its entry; what follows the caption is the picture.
            if (2u + length > entry.size()) Malformed();
            caption = ui::Cp1252ToUtf8(std::string(entry.begin() + 2, entry.begin() + 2 + length));
            entry = entry.subspan(2u + length);
        } else {
            // Versions 0 and 1 carry no captions, so each card is named by its 1-based position.
            caption = text::kPictureCaption + std::to_string(k + 1);
        }
        cards.add(caption, entry);
    }
}

}  // namespace app

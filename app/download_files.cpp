/*
 * Wraps a device payload into download files and names them. WriteDownloadFileV1 puts an
 * eight-byte head before the payload. WriteDownloadFileV2 appends a length-prefixed identity
 * block, a transfer block and a closing check block whose CRC-16 covers everything it wrote.
 * DownloadFileName derives each file's name from the chosen name. ExportDownloadFiles walks the
 * family's variants, builds each payload, picks the format by the variant's FileKind and hands the
 * finished bytes to WriteFileReplacing.
 */
#include "app/download_files.h"

#include <vector>

#include "app/byte_io.h"
#include "app/crc.h"
#include "app/file_replace.h"

namespace app {
namespace {

constexpr std::uint16_t kV1Tag = 0xE769;
constexpr std::uint16_t kIdentityTag = 0xE855;
constexpr std::uint16_t kCheckTag = 0xE856;

// Writes every byte of `bytes` at the stream's current position, in one call.
void Append(ui::TStream& dest, const std::vector<std::uint8_t>& bytes) {
    dest.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

}  // namespace

void WriteDownloadFileV1(const TDeviceProperty& variant, const ui::TMemoryStream& payload, ui::TStream& file) {
    std::vector<std::uint8_t> head;
    ByteWriter out(head);
    // The head is 8 bytes: the tag, the high then the low 16 bits of DeviceId, then the two
    // hardware bytes.
    out.U16(kV1Tag);
    out.U16(static_cast<std::uint16_t>(variant.DeviceId >> 16));
    out.U16(static_cast<std::uint16_t>(variant.DeviceId));
    out.U8(variant.MinHardware);
    out.U8(variant.MaxHardware);
    Append(file, head);
    file.WriteBuffer(payload.Memory(), payload.Size());
}

void WriteDownloadFileV2(const TDeviceProperty& variant, const ui::TMemoryStream& payload, ui::TMemoryStream& file) {
    // `start` is read before seeking to the end, so the CRC covers only what this call appends
    // even when `file` already holds data.
    const std::int64_t start = file.Size();
    file.Seek(0, ui::TSeekOrigin::soEnd);

    std::vector<std::uint8_t> head;
    ByteWriter out(head);
    out.U16(kIdentityTag);
    // 16 counts the bytes that follow, up to the transfer tag: 2 + 9 + 1 + 3 + 1.
    out.U32(16);
    out.U16(1);
    out.Bytes(IdentityText(variant));  // exactly nine characters
    out.U8(0);
    out.Bytes("\0\0\0", 3);  // reserved
    out.U8(variant.FileKind);
    out.U16(kTransferBlockTag);
    // The length counts the 4-byte start address written next plus the payload.
    out.U32(static_cast<std::uint32_t>(payload.Size() + 4));
    out.U32(variant.StartAddress);
    Append(file, head);
    file.WriteBuffer(payload.Memory(), payload.Size());

    // For a 100-byte payload written into an empty stream, the identity block is 2 + 4 + 16 = 22
    // bytes, the transfer header is 10 and the payload is 100, so `covered` is 132.
    const auto covered = static_cast<std::size_t>(file.Size() - start);
    std::vector<std::uint8_t> check;
    ByteWriter check_out(check);
    check_out.U16(kCheckTag);
    // 10 is the 4 + 4 + 2 bytes that follow this length.
    check_out.U32(10);
    check_out.U32(0);
    check_out.U32(static_cast<std::uint32_t>(covered));
    check_out.U16(Crc16(file.Memory() + start, covered));
    Append(file, check);
}

std::string DownloadFileName(int family, const TDeviceProperty& variant, const std::string& file_name) {
    // Linux file names: the folder part ends at the last "/".
    const auto slash = file_name.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : file_name.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? file_name : file_name.substr(slash + 1);
    std::string result = folder + IdentityText(variant);
    if (!IsV2Family(family)) {
        // With MinHardware 2, MaxHardware 3 and the chosen name dir/album.HPA, this gives
        // dir/<identity>_HW2-3_album.HPA. Equal bounds give only _HW2.
        result += "_HW" + std::to_string(variant.MinHardware);
        if (variant.MinHardware != variant.MaxHardware) result += "-" + std::to_string(variant.MaxHardware);
    }
    return result + "_" + name;
}

std::vector<std::string> DownloadFileNames(int family, const std::string& file_name) {
    const TDeviceFamily& row = DeviceFamilyAt(family);
    std::vector<std::string> names;
    for (std::size_t v = 0; v < row.Count; ++v) names.push_back(DownloadFileName(family, row.Variants[v], file_name));
    return names;
}

void ExportDownloadFiles(const AlbumPages& pages, int family, const std::string& file_name, const JpegEncoder& encode) {
    const TDeviceFamily& row = DeviceFamilyAt(family);
    for (std::size_t v = 0; v < row.Count; ++v) {
        const TDeviceProperty& variant = row.Variants[v];
        ui::TMemoryStream payload;
        BuildAlbumPayload(pages, family, variant, 1, payload, encode);
        ui::TMemoryStream file;
        // The format follows each variant's FileKind, not the family. Each file is built in its
        // own fresh stream, so V2's `start` is 0 here.
        if (variant.FileKind == kFileKindV2) {
            WriteDownloadFileV2(variant, payload, file);
        } else {
            WriteDownloadFileV1(variant, payload, file);
        }
        WriteFileReplacing(DownloadFileName(family, variant, file_name), file.Memory(),
                           static_cast<std::size_t>(file.Size()));
    }
}

}  // namespace app

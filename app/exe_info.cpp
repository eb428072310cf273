/*
 * Fills TExeInfo's strings and fixed fields from a version block, and converts the block's file
 * time to a date-time. The constructor first sets every string to the run-time placeholder.
 * Outside design mode it then lets ReadVersionInfo replace them from the block, querying the
 * string table that the first translation names. The machine facts are read on each call, and
 * Version formats the packed VersionNumber.
 */
#include "app/exe_info.h"

#include <cstdio>

#include "app/texts.h"
#include "platform/kernel/system_info.h"

namespace app {

namespace {

std::string Hex4(std::uint16_t value) {
    char text[5];
    // Four upper-case hex digits, zero padded; the fifth char holds the terminator.
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    return text;
}

}  // namespace

ui::TDateTime FileTimeToDateTime(std::uint64_t file_time) {
    // Day 0 of the date-time scale is 30 December 1899, 109205 days after 1 January 1601.
    constexpr double kTicksPerDay = 864000000000.0;
    constexpr double kDaysFrom1601 = 109205.0;
    return static_cast<double>(file_time) / kTicksPerDay - kDaysFrom1601;
}

TExeInfo::TExeInfo(ui::TComponent* owner) : TExeInfo(owner, ProgramVersionBlock()) {}

TExeInfo::TExeInfo(ui::TComponent* owner, const TVersionBlock* block) : ui::TComponent(owner) {
    for (std::string* s : {&company_name_, &file_description_, &file_version_, &internal_name_, &legal_copyright_,
                           &legal_trade_mark_, &original_file_name_, &product_name_, &product_version_, &comments_}) {
        *s = text::kUpdatedAtRunTime;
    }
    // Design mode is checked on both this component and its owner, so a component placed on a form
    // being designed keeps the placeholder text.
    const bool designing = Designing() || (owner != nullptr && owner->Designing());
    if (!designing) ReadVersionInfo(block);
}

void TExeInfo::ReadVersionInfo(const TVersionBlock* block) {
    if (block == nullptr) return;
    // Only the flag bits that the mask marks as valid are kept.
    file_flags_ = block->fixed.file_flags & block->fixed.file_flags_mask;
    target_os_ = block->fixed.file_os;
    file_type_ = block->fixed.file_type;
    file_date_ =
        FileTimeToDateTime((static_cast<std::uint64_t>(block->fixed.file_date_ms) << 32) | block->fixed.file_date_ls);
    // A block without a translation table has no string table to name; its strings then read
    // empty, as every query into a missing table does.
    std::string table;
    if (!block->translations.empty()) {
        // A first translation of {0x1, 0x2A} names the table 0001002A; any later translations are
        // ignored.
        table = Hex4(block->translations.front().first) + Hex4(block->translations.front().second);
    }
    const std::pair<const char*, std::string*> keys[] = {
        {"CompanyName", &company_name_},
        {"FileDescription", &file_description_},
        {"FileVersion", &file_version_},
        {"InternalName", &internal_name_},
        {"LegalCopyright", &legal_copyright_},
        {"LegalTradeMarks", &legal_trade_mark_},
        {"OriginalFileName", &original_file_name_},
        {"ProductName", &product_name_},
        {"ProductVersion", &product_version_},
        {"Comments", &comments_},
    };
    for (const auto& [key, field] : keys) {
        const auto value = table.empty() ? std::nullopt : block->Query("StringFileInfo\\" + table + "\\" + key);
        *field = value.value_or(std::string());
    }
}

std::string TExeInfo::ComputerName() const { return kernel::HostName(); }

void TExeInfo::SetComputerName(const std::string&) {}

std::string TExeInfo::OSName() const { return "Unknown"; }

std::string TExeInfo::TempDir() const { return kernel::TempPath(); }

std::string TExeInfo::Version() const {
    const std::uint32_t v = VersionNumber();
    // The bytes are read from the top down: 0x0A000203 reads 10.0.2.3. VersionNumber is virtual,
    // so an override changes this text.
    return std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 0xFF) + "." + std::to_string((v >> 8) & 0xFF) +
           "." + std::to_string(v & 0xFF);
}

}  // namespace app

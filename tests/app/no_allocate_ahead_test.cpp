// Saving on a volume that cannot reserve room ahead of the data (a FAT stick through FUSE):
// this executable is linked with the stand-in for such a volume, so every allocation call made
// here answers with the error the test names in QBK_REFUSE_ALLOCATION. Plain writes still work
// there and a save must succeed; a full disk must still refuse before the old album changes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/file_in_place.h"
#include "app/file_replace.h"
#include "platform/ui/core/exceptions.h"
#include "platform/ui/core/streams.h"
#include "tests/support/temp_folder.h"

namespace {

using test_support::NamesIn;

namespace fs = std::filesystem;

// The volume answers allocation requests with `error` ("" passes them on) for as long as this
// lives.
class AllocationAnswer {
public:
    explicit AllocationAnswer(const std::string& error) { ::setenv("QBK_REFUSE_ALLOCATION", error.c_str(), 1); }
    ~AllocationAnswer() { ::unsetenv("QBK_REFUSE_ALLOCATION"); }
    AllocationAnswer(const AllocationAnswer&) = delete;
    AllocationAnswer& operator=(const AllocationAnswer&) = delete;
};

std::string Content(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What each answer of the volume means: the three a volume gives that cannot allocate ahead let
// the file grow plainly; a full disk, a quota or a size limit refuse it.
const struct {
    const char* answer;
    const char* error;  // the reason after "Cannot write file "<name>". "; empty: it grows
} kAnswers[] = {
    {"", ""},
    {"EOPNOTSUPP", ""},
    {"EINVAL", ""},
    {"EPERM", ""},
    {"ENOSPC", "No space left on device"},
    {"EDQUOT", "Disk quota exceeded"},
    {"EFBIG", "File too large"},
};

TEST(NoAllocateAhead, AFileGrowsPlainlyWhereTheVolumeCannotAllocateAhead) {
    test_support::ScratchFolder folder;
    for (const auto& c : kAnswers) {
        SCOPED_TRACE(*c.answer == '\0' ? "allocation passed on" : c.answer);
        const std::string name = folder.File(std::string("grow-") + c.answer + ".bin");
        std::string error;
        {
            ui::TFileStream file(name, ui::fmCreate);
            file.WriteBuffer("ab", 2);
            AllocationAnswer answer(c.answer);
            try {
                file.SetSize(5000);
                file.SetPosition(4998);
                file.WriteBuffer("yz", 2);
            } catch (const ui::EStreamError& e) {
                error = e.what();
            }
        }
        if (*c.error == '\0') {
            EXPECT_EQ(error, "");
            const std::string bytes = Content(name);
            ASSERT_EQ(bytes.size(), 5000u);
            EXPECT_EQ(bytes.substr(0, 2), "ab");
            EXPECT_EQ(bytes.find_first_not_of('\0', 2), 4998u) << "the grown part is not zeros";
            EXPECT_EQ(bytes.substr(4998), "yz");
        } else {
            EXPECT_EQ(error, "Cannot write file \"" + name + "\". " + c.error);
            EXPECT_EQ(Content(name), "ab") << "a refused growth changed the file";
        }
    }
}

// Both ways a save writes: a new file renamed over the album, and (where the folder takes no
// new file) the album rewritten where it is.
TEST(NoAllocateAhead, SavesSucceedThereAndAFullDiskStillKeepsTheOldAlbum) {
    const std::string old_album(3000, 'o');
    const std::string new_album(8000, 'n');
    test_support::ScratchFolder scratch;
    for (const bool in_place : {false, true}) {
        for (const auto& c : kAnswers) {
            SCOPED_TRACE(std::string(in_place ? "in place, " : "through a new file, ") +
                         (*c.answer == '\0' ? "allocation passed on" : c.answer));
            const fs::path folder = scratch.Path() / ((in_place ? "in-place-" : "renamed-") + std::string(c.answer));
            fs::create_directories(folder);
            const fs::path album = folder / "album.ZRB";
            std::ofstream(album) << old_album;
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(new_album.data());
            std::string error;
            try {
                AllocationAnswer answer(c.answer);
                if (in_place) {
                    ui::TFileStream file(album.string(), ui::fmOpenReadWrite);
                    app::OverwriteInPlace(file, album.string(), bytes, new_album.size());
                    file.Commit();
                } else {
                    app::WriteFileReplacing(album.string(), bytes, new_album.size());
                }
            } catch (const ui::Exception& e) {
                error = e.what();
            }
            if (*c.error == '\0') {
                EXPECT_EQ(error, "");
                EXPECT_TRUE(Content(album) == new_album) << "not the new album";
            } else {
                EXPECT_EQ(error, "Cannot write file \"" + album.string() + "\". " + c.error);
                EXPECT_TRUE(Content(album) == old_album) << "the refused save damaged the old album";
            }
            EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"album.ZRB"}) << "a temporary file was left";
        }
    }
}

}  // namespace

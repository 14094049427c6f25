/*
 * Runs the file helpers on files in temporary folders and the path functions on plain strings.
 * Names sorts what FindFiles returns, so that a listing can be compared whatever order the search
 * gives. Each test that touches the disk makes a folder of its own, so the tests share no files.
 */
#include <algorithm>
#include "platform/Exception.h"
#include "platform/Files.h"
#include "support/TestSupport.h"

namespace {

std::vector<std::string> Names(const std::string& pattern, DWORD mask) {
    std::vector<std::string> names;
    for (const auto& rec : FindFiles(pattern, mask)) names.push_back(rec.Name);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FilesTest, AttributeMaskLeavesOutEntriesWithBitsOutsideIt) {
    TempDir dir;
    WriteTextFile(dir / "plain.job", "x");
    WriteTextFile(dir / "hidden.job", "x");
    WriteTextFile(dir / "system.job", "x");
    WriteTextFile(dir / "readonly.job", "x");
    MakeDirectory(dir / "folder.job");
    // The call replaces the whole attribute set, so each file carries just the one bit under test.
    SetFileAttributesA((dir / "hidden.job").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesA((dir / "system.job").c_str(), FILE_ATTRIBUTE_SYSTEM);
    SetFileAttributesA((dir / "readonly.job").c_str(), FILE_ATTRIBUTE_READONLY);

    EXPECT_EQ(Names(dir / "*.job", faAnyFile),
              (std::vector<std::string>{"folder.job", "hidden.job", "plain.job", "readonly.job", "system.job"}));
    // An entry is dropped when it has a checked bit that the mask lacks: here system.job goes and
    // hidden.job stays. The read-only bit is not checked, so readonly.job is listed even with a
    // mask of 0.
    EXPECT_EQ(Names(dir / "*.job", faDirectory | faHidden),
              (std::vector<std::string>{"folder.job", "hidden.job", "plain.job", "readonly.job"}));
    EXPECT_EQ(Names(dir / "*.job", 0), (std::vector<std::string>{"plain.job", "readonly.job"}));
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(Names(dir / "missing\\*.job", faAnyFile).empty());
}

TEST(FilesTest, PatternsMatchWithoutRegardToCase) {
    TempDir dir;
    WriteTextFile(dir / "UPPER.JOB", "x");
    EXPECT_EQ(Names(dir / "*.job", faAnyFile), (std::vector<std::string>{"UPPER.JOB"}));
}

TEST(FilesTest, FileExistsIsFalseForADirectory) {
    TempDir dir;
    WriteTextFile(dir / "a.kpl", "x");
    MakeDirectory(dir / "b.kpl");
    EXPECT_TRUE(FileExists(dir / "a.kpl"));
    EXPECT_FALSE(FileExists(dir / "b.kpl"));
    EXPECT_FALSE(FileExists(dir / "c.kpl"));
    EXPECT_TRUE(DirectoryExists(dir / "b.kpl"));
}

TEST(FilesTest, ExtensionsAreReplacedFromTheNamesLastPoint) {
    // Only a point after the last backslash starts an extension: "C:\Jobs.old\noext" gets ".kpl"
    // appended and is not cut at ".old". "a.b.job" loses just ".job", and an empty extension
    // removes the old one.
    struct Case {
        const char* path;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"C:\\Jobs\\Survey 12.job", ".kpl", "C:\\Jobs\\Survey 12.kpl"},
        {"C:\\Jobs\\a.b.job", ".vmk", "C:\\Jobs\\a.b.vmk"},
        {"C:\\Jobs\\noext", ".kpl", "C:\\Jobs\\noext.kpl"},
        {"C:\\Jobs.old\\noext", ".kpl", "C:\\Jobs.old\\noext.kpl"},
        {"Survey 12.vmk", "", "Survey 12"},
    };
    for (const auto& c : cases) EXPECT_EQ(ChangeFileExt(c.path, c.extension), c.expected) << c.path;
    EXPECT_EQ(ExtractFilePath("C:\\Jobs\\a.job"), "C:\\Jobs\\");
    // The drive's colon ends a path as a backslash does.
    EXPECT_EQ(ExtractFilePath("C:a.job"), "C:");
    EXPECT_EQ(ExtractFileName("C:\\Jobs\\a.job"), "a.job");
    EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\Jobs"), "C:\\Jobs\\");
    EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\Jobs\\"), "C:\\Jobs\\");
}

TEST(FilesTest, LinesEndAtCrLfOrBothAndAreRewrittenWithCrLf) {
    TempDir dir;
    // One line end of each kind; the last line has none and still counts.
    WriteTextFile(dir / "in.txt", "one\ntwo\r\nthree\rfour");
    EXPECT_EQ(LoadLines(dir / "in.txt"), (std::vector<std::string>{"one", "two", "three", "four"}));
    // Each line is written with its CR LF, the last one too, so the empty middle line becomes a
    // bare "\r\n".
    SaveLinesReplacing(dir / "in.txt", {"a", "", "b"});
    EXPECT_EQ(ReadTextFile(dir / "in.txt"), "a\r\n\r\nb\r\n");
    EXPECT_THROW(LoadLines(dir / "missing.txt"), EInOutError);
}

TEST(FilesTest, AFailedRewriteLeavesTheOldContent) {
    TempDir dir;
    const std::string path = dir / "log.txt";
    WriteTextFile(path, "kept\r\n");
    // The replacement cannot be created while a folder holds its name.
    MakeDirectory(path + ".new");
    // The new content goes to the path plus ".new" first. When that fails, the old file has not
    // been touched yet.
    EXPECT_THROW(SaveLinesReplacing(path, {"kept", "new"}), EInOutError);
    EXPECT_EQ(ReadTextFile(path), "kept\r\n");
}

}  // namespace

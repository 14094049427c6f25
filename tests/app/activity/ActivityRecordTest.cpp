// The record of recent activity in its file: kept across restarts, at most
// 1,000 events, and a file that a crash, a power cut or another program
// spoilt costs only the part that cannot be read.
#include <windows.h>
#include <cstdio>
#include <string>
#include <vector>
#include "app/activity/ActivityRecord.h"
#include "support/TestSupport.h"

namespace {

std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                           static_cast<int>(wide.size()));
    wide.resize(static_cast<size_t>(length));
    return wide;
}

ActivityEvent Event(uint64_t time, ActivityKind kind, const std::string& file, const std::string& folder,
                    const std::string& message = {}) {
    return {time, kind, file, folder, message};
}

// What a test compares: the fields, in order.
std::vector<std::string> Described(const std::deque<ActivityEvent>& events) {
    std::vector<std::string> described;
    for (const ActivityEvent& e : events)
        described.push_back(std::to_string(e.Time) + "|" + ActivityKindName(e.Kind) + "|" + e.File + "|" + e.Folder +
                            "|" + e.Message);
    return described;
}

// A line as the file holds it, with the checksum that makes it readable.
std::string CheckedLine(const std::string& payload) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : payload) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1u) ? 0xEDB88320u : 0u);
    }
    char checksum[9];
    std::snprintf(checksum, sizeof(checksum), "%08x", static_cast<unsigned>(~crc));
    return std::string(checksum) + " " + payload;
}

std::vector<std::string> Lines(const std::string& content) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < content.size()) {
        const size_t end = content.find("\r\n", start);
        lines.push_back(content.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return lines;
}

class ActivityRecordTest : public HalvornTest {
protected:
    std::wstring File() const { return Wide(folder / "Activity.txt"); }
    std::string Content() const { return ReadTextFile(folder / "Activity.txt"); }
    TempDir folder;
};

TEST_F(ActivityRecordTest, EveryKindOfEventSurvivesARestartAsItWasAdded) {
    const std::vector<ActivityEvent> added{
        Event(133000000000000001, ActivityKind::KappelMade, "Survey 12.kpl", "C:\\Jobs\\"),
        Event(133000000000000002, ActivityKind::VelmarkMade, "Survey 12.vmk", "C:\\Jobs\\"),
        Event(133000000000000003, ActivityKind::ReportStarted, "Survey 12(Stakeout).htm", "C:\\Jobs\\"),
        Event(133000000000000004, ActivityKind::KappelFailed, "B\xE9ton.job", "C:\\Jobs\\Caf\xE9\\",
              "Cannot locate the required file converter .)"),
        Event(133000000000000005, ActivityKind::VelmarkFailed, "b.job", "C:\\Jobs\\", "Unknown record 7"),
        Event(133000000000000006, ActivityKind::JobRefused, "?.job", "C:\\Jobs\\", "Cannot take the file"),
        Event(133000000000000007, ActivityKind::JobFaulted, "c.job", "C:\\Jobs\\", "Access violation"),
        Event(133000000000000008, ActivityKind::JobNotConvertible, "d.job", "C:\\Jobs\\", "No converter"),
        Event(133000000000000009, ActivityKind::JobClaimedElsewhere, "e.job", "C:\\Jobs\\", "Another copy"),
        Event(133000000000000010, ActivityKind::FolderUnreachable, "", "S:\\Survey\\Jobs"),
        Event(133000000000000011, ActivityKind::FolderBack, "", "S:\\Survey\\Jobs"),
        Event(133000000000000012, ActivityKind::CheckStopped, "", "", "The registry value has the wrong type"),
    };
    {
        TActivityRecord record(File());
        for (const ActivityEvent& event : added) record.Add(event);
        EXPECT_TRUE(record.Kept());
        EXPECT_EQ(Lines(Content()).size(), added.size());
    }
    const TActivityRecord restarted(File());
    EXPECT_EQ(Described(restarted.Events()), Described(std::deque<ActivityEvent>(added.begin(), added.end())));
}

TEST_F(ActivityRecordTest, AMessageIsKeptOnOneLineAndALongOneIsCut) {
    TActivityRecord record(File());
    record.Add(Event(1, ActivityKind::KappelFailed, "a.job", "C:\\Jobs\\", "First line\r\nsecond\tline\n"));
    record.Add(Event(2, ActivityKind::CheckStopped, "", "", std::string(5000, 'x')));
    const TActivityRecord restarted(File());
    ASSERT_EQ(restarted.Events().size(), 2u);
    EXPECT_EQ(restarted.Events()[0].Message, "First line second line");
    EXPECT_EQ(record.Events()[0].Message, "First line second line");
    EXPECT_EQ(restarted.Events()[1].Message, std::string(1000, 'x'));
}

TEST_F(ActivityRecordTest, TheRecordStopsAtAThousandEventsAndTheFileStaysSmall) {
    TActivityRecord record(File());
    for (uint64_t time = 1; time <= 2500; ++time)
        record.Add(Event(time, ActivityKind::ReportStarted, std::to_string(time) + ".htm", "C:\\Jobs\\"));
    ASSERT_EQ(record.Events().size(), 1000u);
    EXPECT_EQ(record.Events().front().Time, 1501u);
    EXPECT_EQ(record.Events().back().Time, 2500u);
    // Written anew with the kept events once it holds twice as many lines.
    EXPECT_LE(Lines(Content()).size(), 2000u);
    const TActivityRecord restarted(File());
    EXPECT_EQ(Described(restarted.Events()), Described(record.Events()));
}

TEST_F(ActivityRecordTest, AFileThatWasCutOrGarbledCostsOnlyWhatCannotBeRead) {
    {
        TActivityRecord record(File());
        for (uint64_t time = 1; time <= 6; ++time)
            record.Add(Event(time, ActivityKind::KappelMade, std::to_string(time) + ".kpl", "C:\\Jobs\\"));
    }
    std::vector<std::string> lines = Lines(Content());
    ASSERT_EQ(lines.size(), 6u);
    // Line 2 with one character changed, line 4 replaced by stray bytes, a
    // line of a kind a later version may have, then the zeros a power cut can
    // leave, and the last line cut as it was written.
    lines[1][lines[1].size() - 6] ^= 1;
    lines[3] = "this is no event";
    lines.insert(lines.begin() + 4, CheckedLine("4\tSomethingNew\tx\tC:\\\t"));
    std::string spoilt;
    for (size_t i = 0; i + 1 < lines.size(); ++i) spoilt += lines[i] + "\r\n";
    spoilt += std::string(40, '\0') + "\r\n" + lines.back().substr(0, lines.back().size() / 2);
    WriteTextFile(folder / "Activity.txt", spoilt);

    TActivityRecord record(File());
    std::vector<uint64_t> times;
    for (const ActivityEvent& event : record.Events()) times.push_back(event.Time);
    EXPECT_EQ(times, (std::vector<uint64_t>{1, 3, 5}));

    // The next event writes the file anew, without what could not be read:
    // appended after the cut line, it would have been lost with it.
    record.Add(Event(7, ActivityKind::VelmarkMade, "j7.vmk", "C:\\Jobs\\"));
    EXPECT_EQ(Lines(Content()).size(), 4u);
    const TActivityRecord restarted(File());
    times.clear();
    for (const ActivityEvent& event : restarted.Events()) times.push_back(event.Time);
    EXPECT_EQ(times, (std::vector<uint64_t>{1, 3, 5, 7}));
}

TEST_F(ActivityRecordTest, AnEmptyOrMissingFileIsAnEmptyRecordAndAFileOfNoEventsCostsNothing) {
    EXPECT_TRUE(TActivityRecord(File()).Events().empty());
    WriteTextFile(folder / "Activity.txt", "");
    EXPECT_TRUE(TActivityRecord(File()).Events().empty());
    WriteTextFile(folder / "Activity.txt", std::string(100000, '\xFF'));
    TActivityRecord record(File());
    EXPECT_TRUE(record.Events().empty());
    record.Add(Event(1, ActivityKind::FolderBack, "", "C:\\Jobs"));
    EXPECT_EQ(Lines(Content()).size(), 1u);
}

TEST_F(ActivityRecordTest, ARecordThatCannotBeWrittenIsKeptInMemoryAndWrittenOnceItCanBe) {
    // The record's folder is taken by a file: no folder can be made there.
    WriteTextFile(folder / "Halvorn", "");
    TActivityRecord record(Wide(folder / "Halvorn\\Activity.txt"));
    record.Add(Event(1, ActivityKind::KappelMade, "a.kpl", "C:\\Jobs\\"));
    record.Add(Event(2, ActivityKind::VelmarkMade, "a.vmk", "C:\\Jobs\\"));
    EXPECT_FALSE(record.Kept());
    EXPECT_EQ(record.Events().size(), 2u);

    ASSERT_TRUE(DeleteFileA((folder / "Halvorn").c_str()));
    record.Add(Event(3, ActivityKind::ReportStarted, "a(S).htm", "C:\\Jobs\\"));
    EXPECT_TRUE(record.Kept());
    // Every event the record holds, not only the last.
    EXPECT_EQ(TActivityRecord(Wide(folder / "Halvorn\\Activity.txt")).Events().size(), 3u);
}

TEST_F(ActivityRecordTest, TheFileLivesInTheUsersLocalApplicationData) {
    wchar_t local[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH), 0u);
    EXPECT_EQ(ActivityFilePath(), std::wstring(local) + L"\\Halvorn\\Activity.txt");
}

}  // namespace

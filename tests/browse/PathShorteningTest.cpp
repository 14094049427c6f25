#include <gtest/gtest.h>
#include "browse/PathShortening.h"

namespace {

struct ShortenCase {
    const char* Path;
    const char* Shown;
};

class ShortenPathTest : public ::testing::TestWithParam<ShortenCase> {};

constexpr std::size_t kStatusLimit = 35;

TEST_P(ShortenPathTest, ShortensToTheStatusLine) {
    const ShortenCase& c = GetParam();
    const std::string shown = ShortenPath(c.Path, "\\", "...", kStatusLimit);
    EXPECT_EQ(shown, c.Shown);
    // What every example stands for: a path that fits is shown whole; a
    // longer one is cut until it fits or only three parts remain.
    const std::string path = c.Path;
    std::vector<std::string> parts;
    if (path.size() <= kStatusLimit)
        EXPECT_EQ(shown, path);
    else
        EXPECT_TRUE(shown.size() <= kStatusLimit || SplitPath(shown, "\\", parts) <= 3) << shown;
}

INSTANTIATE_TEST_SUITE_P(
    StatusLinePaths, ShortenPathTest,
    ::testing::Values(
        // Short enough: unchanged.
        ShortenCase{"C:\\Survey\\Projects", "C:\\Survey\\Projects"},
        // The ellipsis replaces the second part, then the part after it goes once.
        ShortenCase{"C:\\Survey\\Projects\\2024\\Site A\\Jobs\\Week 12", "C:\\...\\2024\\Site A\\Jobs\\Week 12"},
        // Exactly 35 characters stops the loop.
        ShortenCase{"C:\\Data\\Jobs\\Reports\\Daily\\Site 0001", "C:\\...\\Jobs\\Reports\\Daily\\Site 0001"},
        // Two parts: nothing to replace.
        ShortenCase{"C:\\abcdefghijklmnopqrstuvwxyz0123456789", "C:\\abcdefghijklmnopqrstuvwxyz0123456789"},
        // Three parts: the ellipsis alone.
        ShortenCase{"C:\\A very long folder name that exceeds\\x", "C:\\...\\x"},
        // A network path: two empty parts in front.
        ShortenCase{"\\\\server\\share\\Survey data\\Projects\\2024\\Jobs", "\\...\\Survey data\\Projects\\2024\\Jobs"},
        // Three parts left can still be too long.
        ShortenCase{"C:\\A folder name of forty characters, too\\Another folder name that is long",
                    "C:\\...\\Another folder name that is long"}));

// The limit itself: a path one character over it is shortened to fit it
// exactly, and what fits it exactly is left whole.
TEST(ShortenPathLimitTest, OneCharacterOverTheLimitIsShortenedAndExactlyTheLimitIsNot) {
    const std::string over = "C:\\Data\\Jobs\\Reports\\Daily\\Site 0001";
    ASSERT_EQ(over.size(), kStatusLimit + 1);
    const std::string shown = ShortenPath(over, "\\", "...", kStatusLimit);
    EXPECT_EQ(shown.size(), kStatusLimit);
    EXPECT_EQ(ShortenPath(shown, "\\", "...", kStatusLimit), shown);
    EXPECT_EQ(ShortenPath(over, "\\", "...", kStatusLimit + 1), over);
}

TEST(SplitPathTest, EmptyPartsAtTheEdgesAndBetweenSeparatorsCount) {
    std::vector<std::string> parts;
    EXPECT_EQ(SplitPath("\\\\server\\share\\Survey data\\Projects\\2024\\Jobs", "\\", parts), 8);
    EXPECT_EQ(parts, (std::vector<std::string>{"", "", "server", "share", "Survey data", "Projects", "2024", "Jobs"}));
    EXPECT_EQ(SplitPath("C:\\Jobs\\", "\\", parts), 3);
    EXPECT_EQ(parts, (std::vector<std::string>{"C:", "Jobs", ""}));
    EXPECT_EQ(SplitPath("", "\\", parts), 1);
    EXPECT_EQ(parts, (std::vector<std::string>{""}));
    EXPECT_EQ(SplitPath("a\\\\b", "\\", parts), 3);
    EXPECT_EQ(parts, (std::vector<std::string>{"a", "", "b"}));
}

TEST(SplitPathTest, JoinRestoresWhatSplitTookApart) {
    for (const std::string path : {"C:\\Survey\\Projects", "\\\\server\\share\\", "", "\\", "no separator"}) {
        std::vector<std::string> parts;
        SplitPath(path, "\\", parts);
        EXPECT_EQ(JoinPath(parts, "\\"), path);
    }
}

// In Shift-JIS (code page 932) the character 0x95 0x5C has "\" as its trail
// byte: it belongs to the folder name and separates nothing.
TEST(SplitPathTest, ATrailByteThatLooksLikeTheSeparatorIsNoSeparator) {
    const std::string name = "\x95\x5C\x8E\xA6";  // two double-byte characters
    const std::string path = "C:\\" + name + "\\Jobs";
    std::vector<std::string> parts;
    EXPECT_EQ(SplitPath(path, "\\", parts, 932), 3);
    EXPECT_EQ(parts, (std::vector<std::string>{"C:", name, "Jobs"}));
    // Read as single bytes, the trail byte would split the name.
    EXPECT_EQ(SplitPath(path, "\\", parts, 1252), 4);

    // Shortening drops the name whole; a byte-wise split would leave half a
    // character behind.
    const std::string longPath = "C:\\Survey data\\" + name + "\\Jobs of the week number 1";
    EXPECT_EQ(ShortenPath(longPath, "\\", "...", 35, 932), "C:\\...\\Jobs of the week number 1");
    EXPECT_EQ(ShortenPath(longPath, "\\", "...", 35, 1252), "C:\\...\\\x8E\xA6\\Jobs of the week number 1");
}

}  // namespace

/*
 * Checks how a converter library is found from the registry and the files in a folder. Registered
 * version names are tried first, and numbered files such as darvix5.dll stand in when those give
 * no usable library. Each test registers families against a temporary folder and compares the path
 * returned. Several start from a marked text to show when a result is left untouched.
 */
#include "convert/ConverterFixtures.h"
#include "convert/ConverterLocation.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "support/TestSupport.h"

namespace {

class ConverterLocationTest : public HalvornTest {
protected:
    TempDir dir;
    void Touch(const std::string& name) { WriteTextFile(dir / name, "dll"); }
};

TEST_F(ConverterLocationTest, KeysPrefixesAndVersionTexts) {
    std::string key = "unchanged";
    EXPECT_FALSE(GetConverterKeyPath(3, key));
    EXPECT_FALSE(GetConverterKeyPath(-1, key));
    EXPECT_EQ(key, "unchanged");
    ASSERT_TRUE(GetConverterKeyPath(cfValdric, key));
    EXPECT_EQ(key, "SOFTWARE\\Orvane\\Linkora\\Device Drivers\\Valdric\\Converter");
    ASSERT_TRUE(GetConverterKeyPath(cfMorvale, key));
    EXPECT_EQ(key, "SOFTWARE\\Orvane\\Linkora\\Device Drivers\\Morvale\\Converter");
    ASSERT_TRUE(GetConverterKeyPath(cfScribona, key));
    EXPECT_EQ(key, "SOFTWARE\\Orvane\\Linkora\\Device Drivers\\Scribona\\Converter");
    EXPECT_EQ(GetConverterPrefix(cfValdric), "pelqor");
    EXPECT_EQ(GetConverterPrefix(cfMorvale), "darvix");
    EXPECT_EQ(GetConverterPrefix(cfScribona), "munto");
    // The last two digits follow the point. Below 100 nothing stands before it, and below 10 a
    // single digit follows, so 5 gives ".5" and not ".05".
    const std::pair<int16_t, const char*> versions[] = {{1070, "10.70"}, {759, "7.59"}, {100, "1.00"},
                                                        {65, ".65"},     {5, ".5"},     {0, ".0"}};
    for (const auto& [version, text] : versions) EXPECT_EQ(FormatJobVersion(version), text) << version;
}

TEST_F(ConverterLocationTest, NewestRegisteredLibraryIsTheNumericallyHighest) {
    for (const char* name : {"a.dll", "b.dll", "c.dll"}) Touch(name);
    // As text "9.99" would sort above "10.00"; as numbers 10.00 wins, so b.dll is expected.
    RegisterFamily(cfMorvale, dir.Path(), "", {{"9.99", "a.dll"}, {"10.00", "b.dll"}, {"7.50", "c.dll"}});
    EXPECT_EQ(FindNewestConverter(cfMorvale), dir / "b.dll");
}

TEST_F(ConverterLocationTest, VersionNamesAreReadWithTheUsersDecimalSeparator) {
    for (const char* name : {"a.dll", "b.dll", "darvix5.dll"}) Touch(name);
    ScopedLocaleValue comma(LOCALE_SDECIMAL, ",");
    RegisterFamily(cfMorvale, dir.Path(), "", {{"9.99", "a.dll"}, {"10.00", "b.dll"}});
    // With a comma as separator the names with points are not read as versions, so the search
    // falls back to the numbered file.
    EXPECT_EQ(FindNewestConverter(cfMorvale), dir / "darvix5.dll");
    // Adds names with commas beside the ones with points. These can be read, and 10,00 is the
    // highest.
    RegisterFamily(cfMorvale, dir.Path(), "", {{"9,99", "a.dll"}, {"10,00", "b.dll"}});
    EXPECT_EQ(FindNewestConverter(cfMorvale), dir / "b.dll");
}

TEST_F(ConverterLocationTest, AMissingNewestFileIsReplacedOnlyByANumberedFile) {
    // The folder is registered without its closing backslash, and the path must still come out
    // whole.
    RegisterFamily(cfValdric, dir.Path().substr(0, dir.Path().size() - 1), "", {{"10.70", "gone.dll"}});
    // With no numbered file to offer, the registered path is returned although nothing exists
    // there.
    EXPECT_EQ(FindNewestConverter(cfValdric), dir / "gone.dll");
    Touch("pelqor1070.dll");
    EXPECT_EQ(FindNewestConverter(cfValdric), dir / "pelqor1070.dll");
}

TEST_F(ConverterLocationTest, AMissingFamilyKeyGivesNothing) {
    EXPECT_EQ(FindNewestConverter(cfScribona), "");
    EXPECT_EQ(FindConverterForVersion(cfScribona, 1070), "");
}

TEST_F(ConverterLocationTest, NumberedFileSearch) {
    struct Case {
        std::vector<std::string> files;
        std::string expected;  // empty: path unchanged
    };
    // 1000 beats 999 by value, not by spelling. Names without digits after the prefix, or with a
    // minus sign, do not count. In darvix1070.old.dll the number is 1070, and the answer is always
    // spelt with a plain lower-case .dll.
    const Case cases[] = {
        {{"darvix999.dll", "darvix1000.dll", "darvix.dll", "darvixbeta.dll"}, "darvix1000.dll"},
        {{"darvix0.dll"}, "darvix0.dll"},
        {{"darvix-3.dll", "darvix.dll"}, ""},
        {{"darvix1070.old.dll", "darvix12.dll"}, "darvix1070.dll"},
        {{"darvix12.DLL", "other99.dll"}, "darvix12.dll"},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps the files of one from being found in the next.
        TempDir folder;
        for (const auto& file : c.files) WriteTextFile(folder / file, "dll");
        std::string path = "unchanged";
        FindNumberedConverter("darvix", folder.Path(), path);
        EXPECT_EQ(path, c.expected.empty() ? "unchanged" : folder / c.expected) << c.files.front();
    }
}

TEST_F(ConverterLocationTest, NumberedSearchTakesAnyEntryAndKeepsTheFirstListedOfEqualNumbers) {
    WriteTextFile(dir / "darvix07.dll", "dll");
    WriteTextFile(dir / "darvix7.dll", "dll");
    MakeDirectory(dir / "darvix3.dll");
    // 07 and 7 are the same number, and which comes first depends on the file system. The expected
    // name is therefore taken from a real listing.
    const auto listed = FindFiles(dir / "darvix*.dll", faAnyFile);
    std::string first;
    for (const auto& entry : listed)
        if (entry.Name != "darvix3.dll" && first.empty()) first = entry.Name;
    std::string path;
    FindNumberedConverter("darvix", dir.Path(), path);
    EXPECT_EQ(path, dir / first);

    TempDir hidden;
    MakeDirectory(hidden / "darvix40.dll");
    WriteTextFile(hidden / "darvix30.dll", "dll");
    SetFileAttributesA((hidden / "darvix30.dll").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    FindNumberedConverter("darvix", hidden.Path(), path);
    // The folder numbered 40 wins over the file numbered 30: the search goes by name and does not
    // ask what kind of entry it is.
    EXPECT_EQ(path, hidden / "darvix40.dll");
}

TEST_F(ConverterLocationTest, LibraryForAnExactVersion) {
    // Both names mean the same number, but version 1070 is looked up by its text "10.70", so only
    // exact.dll fits.
    RegisterFamily(cfValdric, dir.Path(), "", {{"10.7", "short.dll"}, {"10.70", "exact.dll"}});
    EXPECT_EQ(FindConverterForVersion(cfValdric, 1070), dir / "exact.dll");
    // There is no falling back to a neighbouring version such as 10.70.
    EXPECT_EQ(FindConverterForVersion(cfValdric, 1069), "");
    // Without a folder there is no library: "\m.dll" would be whatever lies
    // at the root of the current drive.
    RegisterFamily(cfMorvale, "", "", {{"7.59", "m.dll"}});
    EXPECT_EQ(FindConverterForVersion(cfMorvale, 759), "");
}

TEST_F(ConverterLocationTest, VersionDataThatIsNotTextIsAnError) {
    RegisterFamily(cfValdric, dir.Path(), "", {});
    // A number is stored where a file name is expected. Both searches must throw instead of
    // treating the version as missing.
    SetRegDword(HKEY_LOCAL_MACHINE, FamilyKey(cfValdric) + "\\Versions", "10.70", 1);
    EXPECT_THROW(FindConverterForVersion(cfValdric, 1070), ERegistryException);
    EXPECT_THROW(FindNewestConverter(cfValdric), ERegistryException);
}

TEST_F(ConverterLocationTest, ConverterSettings) {
    std::string language = "old language", geoData = "old geodata";
    EXPECT_FALSE(ReadConverterSettings(FamilyKey(cfScribona), language, geoData));
    // Without the family key the call fails and leaves the caller's text alone.
    EXPECT_EQ(language, "old language");
    RegisterFamily(cfScribona, dir.Path(), "C:\\lang\\en.lng", {});
    EXPECT_TRUE(ReadConverterSettings(FamilyKey(cfScribona), language, geoData));
    EXPECT_EQ(language, "C:\\lang\\en.lng");
    // No geodata folder is registered yet, so the old value stays.
    EXPECT_EQ(geoData, "old geodata");
    SetGeoDataFolder("C:\\Geo\\");
    DeleteRegValue(HKEY_LOCAL_MACHINE, FamilyKey(cfScribona), "Language File");
    EXPECT_TRUE(ReadConverterSettings(FamilyKey(cfScribona), language, geoData));
    // A missing language value empties the text, unlike a missing geodata value, which keeps what
    // was there.
    EXPECT_EQ(language, "");
    EXPECT_EQ(geoData, "C:\\Geo\\");
}

}  // namespace

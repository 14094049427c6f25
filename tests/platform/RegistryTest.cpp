/*
 * Checks TRegistry under one key of HKEY_CURRENT_USER. Most tests write with the test helpers and
 * read with the wrapper, or the other way round, so that matching mistakes in its reading and
 * writing cannot hide each other. Failures are compared as text, which ErrorOf takes from the
 * exception.
 */
#include "platform/Exception.h"
#include "platform/Registry.h"
#include "support/TestSupport.h"

namespace {

constexpr char kKey[] = "Software\\Orvane\\RegistryTest";

class RegistryTest : public HalvornTest {};

// Only ERegistryException is turned into text; an exception of another type leaves the helper and
// fails the test. An action that does not throw gives "no error", which matches none of the
// expected messages.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ERegistryException& error) {
        return error.what();
    }
    return "no error";
}

TEST_F(RegistryTest, IntegersAndBooleansMustBePresentAndOfIntegerType) {
    SetRegDword(HKEY_CURRENT_USER, kKey, "Seven", 7);
    // Stored as the unsigned 4294967291, which must come back as the signed -5.
    SetRegDword(HKEY_CURRENT_USER, kKey, "Minus", static_cast<DWORD>(-5));
    // Digits in a string value are not converted: reading it as an integer is an error.
    SetRegString(HKEY_CURRENT_USER, kKey, "Text", "12");
    TRegistry registry;
    // The leading backslash makes the path start at the root key.
    ASSERT_TRUE(registry.OpenKeyReadOnly(std::string("\\") + kKey));
    EXPECT_EQ(registry.ReadInteger("Seven"), 7);
    EXPECT_EQ(registry.ReadInteger("Minus"), -5);
    // A stored 7 is true, so the value need not be exactly 1.
    EXPECT_TRUE(registry.ReadBool("Seven"));
    for (const char* name : {"Absent", "Text"}) {
        std::string error = ErrorOf([&] { registry.ReadInteger(name); });
        EXPECT_NE(error.find(std::string("\"") + name + "\""), std::string::npos) << error;
        error = ErrorOf([&] { registry.ReadBool(name); });
        EXPECT_NE(error.find(std::string("\"") + name + "\""), std::string::npos) << error;
    }
}

// Missing, of the wrong type, and failing for another reason are three texts.
TEST_F(RegistryTest, AFailedReadSaysWhetherTheValueIsMissingOfTheWrongTypeOrUnreadable) {
    SetRegDword(HKEY_CURRENT_USER, kKey, "Seven", 7);
    SetRegString(HKEY_CURRENT_USER, kKey, "Text", "12");
    // "12" with its terminating zero takes three bytes and fits the four of a DWORD, while this
    // text does not. The system may report the second as too little room, yet both must be told as
    // a wrong type.
    SetRegString(HKEY_CURRENT_USER, kKey, "Long text", "longer than a whole number");
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(std::string("\\") + kKey));
    EXPECT_EQ(ErrorOf([&] { registry.ReadInteger("Absent"); }), "The registry value \"Absent\" is missing");
    EXPECT_EQ(ErrorOf([&] { registry.ReadBool("Absent"); }), "The registry value \"Absent\" is missing");
    for (const char* name : {"Text", "Long text"})
        EXPECT_EQ(ErrorOf([&] { registry.ReadInteger(name); }),
                  std::string("The registry value \"") + name + "\" has the wrong data type");
    EXPECT_EQ(ErrorOf([&] { registry.ReadString("Seven"); }), "The registry value \"Seven\" has the wrong data type");

    // The key goes while it is open: the values are neither missing nor of
    // the wrong type, and the system's reason is given.
    ASSERT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, kKey), ERROR_SUCCESS);
    // Taken from the system, since its wording depends on the language of Windows. The open handle
    // outlives the key, and reads through it fail with this code.
    const std::string reason = SystemErrorMessage(ERROR_KEY_DELETED);
    EXPECT_EQ(ErrorOf([&] { registry.ReadInteger("Seven"); }),
              "The registry value \"Seven\" cannot be read. " + reason);
    EXPECT_EQ(ErrorOf([&] { registry.ReadString("Text"); }), "The registry value \"Text\" cannot be read. " + reason);
}

TEST_F(RegistryTest, StringsReadAbsentAsEmptyAndExpandableUnexpanded) {
    SetRegString(HKEY_CURRENT_USER, kKey, "Plain", "C:\\Jobs");
    SetRegString(HKEY_CURRENT_USER, kKey, "Expand", "%TEMP%\\Jobs", REG_EXPAND_SZ);
    SetRegDword(HKEY_CURRENT_USER, kKey, "Number", 3);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(std::string("\\") + kKey));
    EXPECT_EQ(registry.ReadString("Plain"), "C:\\Jobs");
    EXPECT_EQ(registry.ReadString("Expand"), "%TEMP%\\Jobs");
    // An absent string is no error, unlike an absent integer; a value of another type still
    // throws.
    EXPECT_EQ(registry.ReadString("Absent"), "");
    EXPECT_NE(ErrorOf([&] { registry.ReadString("Number"); }).find("\"Number\""), std::string::npos);
}

TEST_F(RegistryTest, RelativePathsOpenBelowTheCurrentKeyAndAbsoluteFromTheRoot) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(std::string("\\") + kKey, true));
    // Creating a key does not make it the current one, so "Child" in the next line is still looked
    // up below kKey.
    registry.CreateKey("Child");
    ASSERT_TRUE(registry.OpenKey("Child", false));
    registry.WriteString("Where", "child");
    // The absolute path leaves Child again, which is why "Where" is not found here.
    ASSERT_TRUE(registry.OpenKeyReadOnly(std::string("\\") + kKey));
    EXPECT_FALSE(registry.ValueExists("Where"));
    // A failed open leaves the current key as it was: the next line still finds Child from it.
    EXPECT_FALSE(registry.OpenKeyReadOnly("Missing"));
    ASSERT_TRUE(registry.OpenKeyReadOnly("Child"));
    EXPECT_EQ(registry.ReadString("Where"), "child");
}

TEST_F(RegistryTest, KeyNamesComeInTheRegistrysOrderAndDeleteKeyTakesTheWholeTree) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(std::string("\\") + kKey, true));
    // Created out of order on purpose. Names are compared as text, so "Folder10" comes before
    // "Folder2".
    for (const char* name : {"Folder2", "Folder10", "Folder1"}) registry.CreateKey(name);
    // Gives Folder2 a subkey, so that deleting it has to take a tree and not just an empty key.
    registry.CreateKey("Folder2\\Below");
    std::vector<std::string> names;
    registry.GetKeyNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Folder1", "Folder10", "Folder2"}));
    EXPECT_TRUE(registry.DeleteKey("Folder2"));
    // The same vector is passed again and ends with two names: the list is replaced, not added to.
    registry.GetKeyNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Folder1", "Folder10"}));
}

TEST_F(RegistryTest, WritesUseTheStoredEncodings) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(std::string("\\") + kKey, true));
    registry.WriteBool("Yes", true);
    registry.WriteBool("No", false);
    registry.WriteInteger("Interval", 45);
    // Neither 0 nor 1, so a read that stores nothing cannot pass for a boolean.
    DWORD value = 99;
    ASSERT_TRUE(RegDwordValue(HKEY_CURRENT_USER, kKey, "Yes", value));
    EXPECT_EQ(value, 1u);
    ASSERT_TRUE(RegDwordValue(HKEY_CURRENT_USER, kKey, "No", value));
    EXPECT_EQ(value, 0u);
    ASSERT_TRUE(RegDwordValue(HKEY_CURRENT_USER, kKey, "Interval", value));
    EXPECT_EQ(value, 45u);
}

}  // namespace

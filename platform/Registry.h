// TRegistry: one open key at a time under a root hive, with the value
// encodings the settings rely on. Create one per operation; the key it holds
// is closed when it goes out of scope.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "platform/Handles.h"

class TRegistry {
public:
    explicit TRegistry(HKEY root = HKEY_CURRENT_USER) : RootKey(root) {}

    HKEY RootKey;
    // The registry view keys are opened and created in: 0 for the program's
    // own, KEY_WOW64_64KEY or KEY_WOW64_32KEY for the other one.
    REGSAM View = 0;

    // A path starting with "\" is taken from the root; any other path names a
    // sub-key of the key that is open (or of the root when none is).
    bool OpenKey(const std::string& path, bool canCreate);
    bool OpenKeyReadOnly(const std::string& path);
    void CloseKey() noexcept;
    bool HasOpenKey() const noexcept { return static_cast<bool>(current_); }

    // Creates a sub-key of the current key without opening it; failure throws.
    void CreateKey(const std::string& name);
    // Deletes a sub-key of the current key with everything below it.
    bool DeleteKey(const std::string& name);
    // Names in the order in which the registry enumerates them.
    void GetKeyNames(std::vector<std::string>& names) const;
    void GetValueNames(std::vector<std::string>& names) const;

    bool ValueExists(const std::string& name) const;
    // Integers and Booleans must be present and REG_DWORD; anything else throws
    // an ERegistryException that names the value and says whether it is
    // missing, of the wrong type, or could not be read and why.
    int ReadInteger(const std::string& name) const;
    bool ReadBool(const std::string& name) const;
    // Absent reads empty; REG_SZ and REG_EXPAND_SZ (unexpanded) are accepted;
    // any other type throws, as does a read that fails.
    std::string ReadString(const std::string& name) const;
    // The value's type and bytes as stored; false when it cannot be read.
    bool ReadRaw(const std::string& name, DWORD& type, std::string& data) const;

    void WriteInteger(const std::string& name, int value);
    void WriteBool(const std::string& name, bool value);
    void WriteString(const std::string& name, const std::string& value);

private:
    HKEY BaseKey(const std::string& path, std::string& subPath) const;
    HKEY Current() const;

    UniqueHKey current_;
};

/*
 * Reads and writes registry keys and values through one handle that the object keeps open. BaseKey
 * settles where a path starts, the open methods replace the held key, and the value methods work
 * on whatever Current returns, which is the root key while none is open. Name listings share one
 * enumeration loop. Opening and deleting report failure by a false result, while creating a key,
 * writing and the typed reads throw an ERegistryException.
 */
#include "platform/Registry.h"
#include "platform/Exception.h"

namespace {

ERegistryException MissingValue(const std::string& name) {
    return ERegistryException("The registry value \"" + name + "\" is missing");
}

ERegistryException WrongType(const std::string& name) {
    return ERegistryException("The registry value \"" + name + "\" has the wrong data type");
}

// Any other failure (no right to read, a key deleted while open) says why.
ERegistryException Unreadable(const std::string& name, LONG code) {
    return ERegistryException("The registry value \"" + name + "\" cannot be read. " +
                              SystemErrorMessage(static_cast<unsigned long>(code)));
}

}  // namespace

// Strips one leading backslash and the trailing ones: "\Software\App\" gives "Software\App" under
// RootKey, while "App" is taken from the open key. The handle returned is borrowed, so callers
// must not close it.
HKEY TRegistry::BaseKey(const std::string& path, std::string& subPath) const {
    bool fromRoot = !path.empty() && path.front() == '\\';
    subPath = fromRoot ? path.substr(1) : path;
    while (!subPath.empty() && subPath.back() == '\\') subPath.pop_back();
    return (fromRoot || !current_) ? RootKey : current_.get();
}

HKEY TRegistry::Current() const {
    return current_ ? current_.get() : RootKey;
}

bool TRegistry::OpenKey(const std::string& path, bool canCreate) {
    std::string sub;
    HKEY base = BaseKey(path, sub);
    HKEY opened = nullptr;
    LONG rc;
    if (canCreate)
        rc = RegCreateKeyExA(base, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | View,
                             nullptr, &opened, nullptr);
    else
        rc = RegOpenKeyExA(base, sub.c_str(), 0, KEY_ALL_ACCESS | View, &opened);
    // On failure the key that was open stays open. The old key is replaced only after the call,
    // since base may be that very key.
    if (rc != ERROR_SUCCESS) return false;
    current_.reset(opened);
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& path) {
    std::string sub;
    HKEY base = BaseKey(path, sub);
    HKEY opened = nullptr;
    if (RegOpenKeyExA(base, sub.c_str(), 0, KEY_READ | View, &opened) != ERROR_SUCCESS) return false;
    current_.reset(opened);
    return true;
}

void TRegistry::CloseKey() noexcept { current_.reset(); }

void TRegistry::CreateKey(const std::string& name) {
    std::string sub;
    HKEY base = BaseKey(name, sub);
    HKEY created = nullptr;
    if (RegCreateKeyExA(base, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | View, nullptr,
                        &created, nullptr) != ERROR_SUCCESS)
        throw ERegistryException("The registry key \"" + name + "\" cannot be created");
    RegCloseKey(created);
}

bool TRegistry::DeleteKey(const std::string& name) {
    std::string sub;
    HKEY base = BaseKey(name, sub);
    // An empty path, or one of nothing but backslashes, names the base key itself, which must not
    // be emptied.
    if (sub.empty()) return false;
    return RegDeleteTreeA(base, sub.c_str()) == ERROR_SUCCESS;
}

namespace {

enum class NameKind { SubKeys, Values };

// Names of the key's sub-keys or values, in the order the registry lists them.
void EnumerateNames(HKEY key, NameKind kind, std::vector<std::string>& names) {
    // Cleared first, so a key that cannot be queried yields an empty list.
    names.clear();
    DWORD longestSubKey = 0, longestValue = 0;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, &longestSubKey, nullptr, nullptr, &longestValue,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return;
    auto enumerate = [key, kind](DWORD i, char* name, DWORD* length) {
        return kind == NameKind::SubKeys ? RegEnumKeyExA(key, i, name, length, nullptr, nullptr, nullptr, nullptr)
                                         : RegEnumValueA(key, i, name, length, nullptr, nullptr, nullptr, nullptr);
    };
    // The reported lengths leave out the terminating zero, hence the extra character.
    std::string buffer((kind == NameKind::SubKeys ? longestSubKey : longestValue) + 1, '\0');
    for (DWORD i = 0;;) {
        // The call overwrites length with the name's own length, so the full capacity is set again
        // each round.
        DWORD length = static_cast<DWORD>(buffer.size());
        LONG rc = enumerate(i, buffer.data(), &length);
        if (rc == ERROR_MORE_DATA) {
            // A longer name may have been added since the query. The same index is tried again
            // with more room, for instance 278 characters after 11.
            buffer.resize(buffer.size() * 2 + 256);
            continue;
        }
        // Normally the end of the list; another error also stops here and keeps the names gathered
        // so far.
        if (rc != ERROR_SUCCESS) break;
        names.emplace_back(buffer.data(), length);
        ++i;
    }
}

}  // namespace

void TRegistry::GetKeyNames(std::vector<std::string>& names) const {
    EnumerateNames(Current(), NameKind::SubKeys, names);
}

void TRegistry::GetValueNames(std::vector<std::string>& names) const {
    EnumerateNames(Current(), NameKind::Values, names);
}

bool TRegistry::ValueExists(const std::string& name) const {
    return RegQueryValueExA(Current(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

int TRegistry::ReadInteger(const std::string& name) const {
    DWORD type = 0, value = 0, size = sizeof(value);
    LONG rc = RegQueryValueExA(Current(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (rc == ERROR_FILE_NOT_FOUND) throw MissingValue(name);
    // Data that does not fit a whole number is of another type.
    if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) throw Unreadable(name, rc);
    // A REG_DWORD value stored with fewer than four bytes also counts as the wrong type.
    if (rc == ERROR_MORE_DATA || type != REG_DWORD || size != sizeof(value)) throw WrongType(name);
    // The bits are kept: 0xFFFFFFFF reads as -1, and WriteInteger stores -1 as 0xFFFFFFFF.
    return static_cast<int>(value);
}

bool TRegistry::ReadBool(const std::string& name) const { return ReadInteger(name) != 0; }

std::string TRegistry::ReadString(const std::string& name) const {
    DWORD type = 0, size = 0;
    // Without a buffer the call gives only type and size. Should the value grow before the second
    // call, that call fails and the read throws.
    LONG rc = RegQueryValueExA(Current(), name.c_str(), nullptr, &type, nullptr, &size);
    if (rc == ERROR_FILE_NOT_FOUND) return {};
    if (rc != ERROR_SUCCESS) throw Unreadable(name, rc);
    if (type != REG_SZ && type != REG_EXPAND_SZ) throw WrongType(name);
    std::string data(size, '\0');
    rc = RegQueryValueExA(Current(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    if (rc != ERROR_SUCCESS) throw Unreadable(name, rc);
    data.resize(size);
    // The stored data may or may not carry its terminating zero.
    auto end = data.find('\0');
    if (end != std::string::npos) data.resize(end);
    return data;
}

// Queries the size first, then the bytes. type and data are meaningful only when the result is
// true, since a failed call may already have changed them.
bool TRegistry::ReadRaw(const std::string& name, DWORD& type, std::string& data) const {
    DWORD size = 0;
    if (RegQueryValueExA(Current(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    data.assign(size, '\0');
    if (RegQueryValueExA(Current(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
        return false;
    data.resize(size);
    return true;
}

void TRegistry::WriteInteger(const std::string& name, int value) {
    DWORD data = static_cast<DWORD>(value);
    if (RegSetValueExA(Current(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                       sizeof(data)) != ERROR_SUCCESS)
        throw ERegistryException("The registry value \"" + name + "\" cannot be written");
}

void TRegistry::WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    // The size counts the terminating zero, so an empty text is stored as one byte.
    if (RegSetValueExA(Current(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1)) != ERROR_SUCCESS)
        throw ERegistryException("The registry value \"" + name + "\" cannot be written");
}

#include "platform/Registry.h"
#include "platform/Exception.h"

namespace {

ERegistryException MissingValue(const std::string& name) {
    return ERegistryException("The registry value \"" + name + "\" is missing");
}

ERegistryException WrongType(const std::string& name) {
    return ERegistryException("The registry value \"" + name + "\" has the wrong data type");
}

}  // namespace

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
        rc = RegCreateKeyExA(base, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                             nullptr, &opened, nullptr);
    else
        rc = RegOpenKeyExA(base, sub.c_str(), 0, KEY_ALL_ACCESS, &opened);
    if (rc != ERROR_SUCCESS) return false;
    current_.reset(opened);
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& path) {
    std::string sub;
    HKEY base = BaseKey(path, sub);
    HKEY opened = nullptr;
    if (RegOpenKeyExA(base, sub.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    current_.reset(opened);
    return true;
}

void TRegistry::CloseKey() noexcept { current_.reset(); }

void TRegistry::CreateKey(const std::string& name) {
    std::string sub;
    HKEY base = BaseKey(name, sub);
    HKEY created = nullptr;
    if (RegCreateKeyExA(base, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &created, nullptr) != ERROR_SUCCESS)
        throw ERegistryException("The registry key \"" + name + "\" cannot be created");
    RegCloseKey(created);
}

bool TRegistry::DeleteKey(const std::string& name) {
    std::string sub;
    HKEY base = BaseKey(name, sub);
    if (sub.empty()) return false;
    return RegDeleteTreeA(base, sub.c_str()) == ERROR_SUCCESS;
}

namespace {

// Names of the key's sub-keys or values, in the order the registry lists them.
template <typename Enumerate>
void EnumerateNames(HKEY key, DWORD longest, Enumerate enumerate, std::vector<std::string>& names) {
    std::string buffer(longest + 1, '\0');
    for (DWORD i = 0;;) {
        DWORD length = static_cast<DWORD>(buffer.size());
        LONG rc = enumerate(key, i, buffer.data(), &length);
        if (rc == ERROR_MORE_DATA) {
            buffer.resize(buffer.size() * 2 + 256);
            continue;
        }
        if (rc != ERROR_SUCCESS) break;
        names.emplace_back(buffer.data(), length);
        ++i;
    }
}

}  // namespace

void TRegistry::GetKeyNames(std::vector<std::string>& names) const {
    names.clear();
    DWORD longest = 0;
    if (RegQueryInfoKeyA(Current(), nullptr, nullptr, nullptr, nullptr, &longest, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return;
    EnumerateNames(Current(), longest,
                   [](HKEY key, DWORD i, char* name, DWORD* length) {
                       return RegEnumKeyExA(key, i, name, length, nullptr, nullptr, nullptr, nullptr);
                   },
                   names);
}

void TRegistry::GetValueNames(std::vector<std::string>& names) const {
    names.clear();
    DWORD longest = 0;
    if (RegQueryInfoKeyA(Current(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longest, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return;
    EnumerateNames(Current(), longest,
                   [](HKEY key, DWORD i, char* name, DWORD* length) {
                       return RegEnumValueA(key, i, name, length, nullptr, nullptr, nullptr, nullptr);
                   },
                   names);
}

bool TRegistry::ValueExists(const std::string& name) const {
    return RegQueryValueExA(Current(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

int TRegistry::ReadInteger(const std::string& name) const {
    DWORD type = 0, value = 0, size = sizeof(value);
    LONG rc = RegQueryValueExA(Current(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (rc == ERROR_FILE_NOT_FOUND) throw MissingValue(name);
    if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value)) throw WrongType(name);
    return static_cast<int>(value);
}

bool TRegistry::ReadBool(const std::string& name) const { return ReadInteger(name) != 0; }

std::string TRegistry::ReadString(const std::string& name) const {
    DWORD type = 0, size = 0;
    LONG rc = RegQueryValueExA(Current(), name.c_str(), nullptr, &type, nullptr, &size);
    if (rc == ERROR_FILE_NOT_FOUND) return {};
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) throw WrongType(name);
    std::string data(size, '\0');
    rc = RegQueryValueExA(Current(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    if (rc != ERROR_SUCCESS) throw WrongType(name);
    data.resize(size);
    // The stored data may or may not carry its terminating zero.
    auto end = data.find('\0');
    if (end != std::string::npos) data.resize(end);
    return data;
}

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
    if (RegSetValueExA(Current(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1)) != ERROR_SUCCESS)
        throw ERegistryException("The registry value \"" + name + "\" cannot be written");
}

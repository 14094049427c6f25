/*
 * Lists the libraries a Windows executable or DLL imports by reading its headers as plain data,
 * without loading it. The file is read whole, then the DOS header leads to the PE headers, these
 * to the import directory, and each descriptor there to a name. At checks each structure against
 * the file's end and FileOffset turns image addresses into file positions. A file that cannot be
 * read or does not fit the format gives an empty list; damage inside the import table ends the
 * list with the names found so far.
 */
#include "platform/ImportedLibraries.h"
#include <windows.h>
#include <cstring>
#include "platform/Handles.h"

namespace {

// No library the maker ships comes near this; a file that claims more is no
// library worth reading.
constexpr DWORD kLongestFile = 256u * 1024 * 1024;

bool ReadWholeFile(const std::string& path, std::string& data) {
    const UniqueKernelHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > kLongestFile) return false;
    data.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // An empty file counts as read; the header check then turns it away. A short read counts as
    // failure.
    return data.empty() || (ReadFile(file.get(), data.data(), static_cast<DWORD>(data.size()), &read, nullptr) &&
                            read == data.size());
}

// A structure of the file at an offset, when the file holds it whole.
template <typename T>
bool At(const std::string& data, size_t offset, T& value) {
    // The offset is tested first so that the subtraction cannot wrap. With 100 bytes, offset 90
    // leaves 10, too few for a 20-byte structure.
    if (offset > data.size() || data.size() - offset < sizeof(T)) return false;
    std::memcpy(&value, data.data() + offset, sizeof(T));
    return true;
}

// Where an address of the loaded image lies in the file.
bool FileOffset(const std::vector<IMAGE_SECTION_HEADER>& sections, DWORD address, size_t& offset) {
    for (const IMAGE_SECTION_HEADER& section : sections) {
        // Either size can be the larger: the raw size is padded to the file's alignment, the
        // virtual size may include zero-filled memory. The offset found may therefore lie past the
        // file's end, which callers must check.
        const DWORD size = section.Misc.VirtualSize > section.SizeOfRawData ? section.Misc.VirtualSize
                                                                            : section.SizeOfRawData;
        // With a section at 0x2000 stored at 0x600, address 0x2010 gives offset 0x610. Subtracting
        // instead of adding avoids overflow.
        if (address >= section.VirtualAddress && address - section.VirtualAddress < size) {
            offset = static_cast<size_t>(section.PointerToRawData) + (address - section.VirtualAddress);
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> ImportedLibraries(const std::string& path) {
    std::vector<std::string> names;
    std::string data;
    if (!ReadWholeFile(path, data)) return names;
    IMAGE_DOS_HEADER dos{};
    if (!At(data, 0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0) return names;
    const size_t headers = static_cast<size_t>(dos.e_lfanew);
    DWORD signature = 0;
    IMAGE_FILE_HEADER file{};
    WORD magic = 0;
    const size_t optional = headers + sizeof(signature) + sizeof(file);
    if (!At(data, headers, signature) || signature != IMAGE_NT_SIGNATURE ||
        !At(data, headers + sizeof(signature), file) || !At(data, optional, magic))
        return names;
    IMAGE_DATA_DIRECTORY imports{};
    // The 64-bit header has wider fields, so its directory table lies at another offset and needs
    // its own structure.
    if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        IMAGE_OPTIONAL_HEADER32 header{};
        if (!At(data, optional, header) || header.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_IMPORT) return names;
        imports = header.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    } else if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        IMAGE_OPTIONAL_HEADER64 header{};
        if (!At(data, optional, header) || header.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_IMPORT) return names;
        imports = header.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    } else {
        return names;
    }
    std::vector<IMAGE_SECTION_HEADER> sections(file.NumberOfSections);
    // The file states how long its optional header is, and the section table starts right after
    // that length.
    const size_t sectionTable = optional + file.SizeOfOptionalHeader;
    for (size_t i = 0; i < sections.size(); ++i)
        if (!At(data, sectionTable + i * sizeof(IMAGE_SECTION_HEADER), sections[i])) return names;
    size_t descriptor = 0;
    if (imports.VirtualAddress == 0 || !FileOffset(sections, imports.VirtualAddress, descriptor)) return names;
    // A descriptor without a name ends the table.
    for (IMAGE_IMPORT_DESCRIPTOR entry{}; At(data, descriptor, entry) && entry.Name != 0;
         descriptor += sizeof(entry)) {
        size_t name = 0;
        if (!FileOffset(sections, entry.Name, name) || name >= data.size()) break;
        const size_t end = data.find('\0', name);
        if (end == std::string::npos) break;
        names.push_back(data.substr(name, end - name));
    }
    return names;
}

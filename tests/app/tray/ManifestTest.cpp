// What Halvorn.exe declares in its manifest and carries in its icon, read from
// the built program as the system reads them: the Windows versions it was
// tested on (without them Windows runs it with the compatibility layers of an
// older program), its DPI awareness (without it Windows stretches every window
// as a bitmap on a scaled display) and an image of the program icon for each
// size the system asks for at 100 to 200 % scaling.
#include <algorithm>
#include <string>
#include <vector>
#include "../RunningProgram.h"
#include "platform/Handles.h"
#include "support/TestSupport.h"

namespace {

struct ActivationContextTraits {
    using handle_type = HANDLE;
    static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static bool valid(HANDLE h) noexcept { return h != INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) noexcept { ReleaseActCtx(h); }
};
using UniqueActivationContext = UniqueHandle<ActivationContextTraits>;

// The activation context the system makes from the program's manifest.
UniqueActivationContext ProgramContext() {
    const std::string program = ProgramPath();
    ACTCTXA context{};
    context.cbSize = sizeof(context);
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = program.c_str();
    context.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
    return UniqueActivationContext(CreateActCtxA(&context));
}

std::wstring Setting(HANDLE context, const wchar_t* space, const wchar_t* name) {
    wchar_t value[128] = {};
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, context, space, name, value, std::size(value), &written)) return L"<none>";
    return value;
}

std::string ManifestText() {
    UniqueModule program(LoadLibraryExA(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    HRSRC found = program ? FindResourceA(program.get(), CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST) : nullptr;
    HGLOBAL loaded = found ? LoadResource(program.get(), found) : nullptr;
    const char* text = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    return text ? std::string(text, SizeofResource(program.get(), found)) : std::string();
}

TEST(ManifestTest, DeclaresWindows7To11) {
    const UniqueActivationContext context = ProgramContext();
    ASSERT_TRUE(context) << GetLastError();
    // The system finds four supported systems...
    DWORD count[64] = {};
    SIZE_T written = 0;
    ASSERT_TRUE(QueryActCtxW(0, context.get(), nullptr, CompatibilityInformationInActivationContext, count,
                             sizeof(count), &written))
        << GetLastError();
    EXPECT_EQ(count[0], 4u);
    // ... and they are Windows 10 and 11, 8.1, 8 and 7.
    const std::string manifest = ManifestText();
    for (const char* id : {"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                           "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"})
        EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"") + id + "\"/>"), std::string::npos) << id;
}

TEST(ManifestTest, AsksForPerMonitorAwarenessV2WithPerMonitorAndSystemAwarenessAsFallbacks) {
    const UniqueActivationContext context = ProgramContext();
    ASSERT_TRUE(context) << GetLastError();
    // Windows 10 from version 1607 reads the list, the first kind it knows.
    EXPECT_EQ(Setting(context.get(), L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
              L"PerMonitorV2, PerMonitor");
    // Windows 8.1 reads per-monitor from "true/pm", Vista to 8 system-aware.
    EXPECT_EQ(Setting(context.get(), L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"),
              L"true/pm");
}

#pragma pack(push, 2)
struct IconDirectoryEntry {
    BYTE Width, Height, ColorCount, Reserved;
    WORD Planes, BitCount;
    DWORD BytesInResource;
    WORD Id;
};
struct IconDirectory {
    WORD Reserved, Type, Count;
    IconDirectoryEntry Entries[1];
};
#pragma pack(pop)
static_assert(sizeof(IconDirectoryEntry) == 14, "an icon group entry is 14 bytes");

TEST(ManifestTest, TheProgramIconHasAnImageForEachScale) {
    UniqueModule program(LoadLibraryExA(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(program);
    HRSRC found = FindResourceA(program.get(), "MAINICON", RT_GROUP_ICON);
    ASSERT_NE(found, nullptr);
    const auto* group = static_cast<const IconDirectory*>(LockResource(LoadResource(program.get(), found)));
    ASSERT_NE(group, nullptr);
    std::vector<int> sizes;
    for (WORD i = 0; i < group->Count; ++i) sizes.push_back(group->Entries[i].Width);
    // Small icons at 100, 125, 150 and 200 %, large ones at the same scales.
    for (int size : {16, 20, 24, 32, 40, 48, 64})
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), size), sizes.end()) << size << " pixels";
}

}  // namespace

// The converter interface as the maker's 32-bit libraries meet it: exports and
// callbacks of the standard calling convention, where the called function
// removes its own arguments from the stack. On x64 there is one convention and
// the caller always cleans up, so these tests are the 32-bit build's.
#include <cstdint>
#include <cstring>
#include "convert/ConvertFile.h"
#include "convert/ConvertTestSupport.h"
#include "convert/ConverterLibrary.h"
#include "convert/ConverterLocation.h"
#include "platform/Files.h"

namespace {

#if defined(__i386__)
// Pushes count arguments (the first one last, as the convention wants), calls
// function with ebx, esi and edi set to known values, and gives how far the
// stack pointer moved across the call: 0 when the function removed exactly its
// arguments. registersKept tells whether the three came back unchanged.
extern "C" int ProbeStandardCall(const void* function, const DWORD* arguments, int count, DWORD* result,
                                 int* registersKept);

asm(R"(
	.text
	.p2align 4
	.globl _ProbeStandardCall
_ProbeStandardCall:
	pushl %ebp
	movl %esp, %ebp
	pushl %ebx
	pushl %esi
	pushl %edi
	movl 16(%ebp), %ecx
	movl 12(%ebp), %edx
1:	testl %ecx, %ecx
	jz 2f
	pushl -4(%edx,%ecx,4)
	decl %ecx
	jmp 1b
2:	movl $0x0B0B0B0B, %ebx
	movl $0x05050505, %esi
	movl $0x0D0D0D0D, %edi
	call *8(%ebp)
	movl 20(%ebp), %ecx
	movl %eax, (%ecx)
	xorl %ecx, %ecx
	cmpl $0x0B0B0B0B, %ebx
	jne 3f
	cmpl $0x05050505, %esi
	jne 3f
	cmpl $0x0D0D0D0D, %edi
	jne 3f
	incl %ecx
3:	movl 24(%ebp), %edx
	movl %ecx, (%edx)
	leal -12(%ebp), %ecx
	movl %esp, %eax
	subl %ecx, %eax
	movl %ecx, %esp
	popl %edi
	popl %esi
	popl %ebx
	popl %ebp
	ret
)");

DWORD Argument(const void* pointer) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(pointer)); }
DWORD Argument(void (*function)()) { return Argument(reinterpret_cast<const void*>(function)); }
#endif

class CallingConventionTest : public ConverterTest {
protected:
    void SetUp() override {
        ConverterTest::SetUp();
#if !defined(__i386__)
        GTEST_SKIP() << "only the 32-bit interface has functions that remove their own arguments";
#endif
    }
};

TEST_F(CallingConventionTest, TheExportsRemoveTheirOwnArgumentsAndKeepTheCallersRegisters) {
#if defined(__i386__)
    ConverterModule library = LoadConverterLibrary(FixtureLibrary("fixture_pelqor.dll"));
    ASSERT_TRUE(library);
    const std::string job = Job("probe.job", "inspect.pelqor=1,1205\n");

    ConverterFileInfo inspected = NewConverterFileInfo();
    char buffer[33] = {};
    const DWORD inspectArguments[] = {Argument(job.c_str()), Argument(&inspected), Argument(buffer), 32};
    DWORD result = 0;
    int registersKept = 0;
    EXPECT_EQ(ProbeStandardCall(reinterpret_cast<const void*>(GetProcAddress(library.get(), kInspectExport)),
                                inspectArguments, 4, &result, &registersKept),
              0);
    EXPECT_EQ(registersKept, 1);
    EXPECT_EQ(static_cast<int16_t>(result), 1);
    EXPECT_EQ(inspected.Version, 1205);

    for (const char* name : {kTranslateExport, kTranslatePlusExport}) {
        const std::string output = ChangeFileExt(job, ".kpl");
        DeleteFileA(output.c_str());
        ConverterFileInfo source = NewConverterFileInfo();
        source.FormatCode = kFormatJobFile;
        source.Version = 1205;
        source.Word6 = kSourceWord;
        std::memcpy(source.FolderPath, "C:\\Geo\\", 7);
        ConverterFileInfo destination = NewConverterFileInfo();
        destination.FormatCode = kFormatKappel;
        destination.Version = 1070;
        destination.Word6 = kDestinationWord;
        const DWORD translateArguments[] = {Argument(""),
                                            Argument(job.c_str()),
                                            Argument(&source),
                                            Argument(output.c_str()),
                                            Argument(&destination),
                                            Argument(reinterpret_cast<void (*)()>(NeverStopConversion)),
                                            Argument(reinterpret_cast<void (*)()>(ReportConversionError)),
                                            Argument(reinterpret_cast<void (*)()>(IgnoreConversionProgress)),
                                            0};
        EXPECT_EQ(ProbeStandardCall(reinterpret_cast<const void*>(GetProcAddress(library.get(), name)),
                                    translateArguments, 9, &result, &registersKept),
                  0)
            << name;
        EXPECT_EQ(registersKept, 1) << name;
        EXPECT_EQ(static_cast<int16_t>(result), 1) << name;
        // Every argument arrived in its place, and the records byte for byte.
        const std::string received = ReadTextFile(output);
        EXPECT_EQ(OutputField(received, "export"), name);
        EXPECT_EQ(OutputField(received, "language"), "");
        EXPECT_EQ(OutputField(received, "job"), job);
        EXPECT_EQ(OutputField(received, "output"), output);
        EXPECT_EQ(OutputField(received, "stop"), "0");
        EXPECT_EQ(OutputField(received, "reserved"), "0");
        EXPECT_EQ(received.substr(received.find("source.size=")),
                  "source.size=298\nsource.format=7\nsource.version=1205\nsource.word=1\nsource.reservedZero=1\n"
                  "source.folder=C:\\Geo\\\nsource.folderZeroFilled=1\n"
                  "destination.size=298\ndestination.format=6\ndestination.version=1070\ndestination.word=2\n"
                  "destination.reservedZero=1\ndestination.folder=\ndestination.folderZeroFilled=1\n");
    }
    EXPECT_TRUE(messages->Shown.empty());
#endif
}

TEST_F(CallingConventionTest, TheLibraryCallsOurCallbacksWhichRemoveTheirOwnArguments) {
    InstallFamily(cfScribona, {412});
    const std::string job = Job("callbacks.job", "inspect.munto=1,412\ntranslate=stackcheck\n");
    ASSERT_TRUE(ConvertJobFile(job, ctKappel));
    EXPECT_EQ(OutputField(ReadTextFile(ChangeFileExt(job, ".kpl")), "callbacks.stackChange"), "0,0,0");
    EXPECT_EQ(messages->Texts(), std::vector<std::string>{"Job file conversion error: stack check"});
}

}  // namespace

/*
 * Unit tests for the loader's helper routines: HRESULT message tables, JSON escaping, editing
 * command names, colour byte order, COM memory copies, the module folder, logged QueryInterface
 * calls and the exception guard. The fixture tests install a fresh global TWVLoader in SetUp and
 * destroy it in TearDown, because QueryInterfaceWithLog and WithExceptionGuard read that global.
 * The tests that assert GlobalLoaderInstance is null rely on that teardown having run. Log output
 * is read through test::LogCapture.
 */
#include <objbase.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "browser/component/editing_commands.h"
#include "browser/loader/error_texts.h"
#include "browser/loader/loader.h"
#include "browser/routines.h"
#include "common/failure.h"
#include "support/log_capture.h"

namespace qh {
namespace {

TEST(ErrorTexts, EachTableKnowsItsOwnCodesAndFallsBackForOthers) {
  struct Case {
    wvstring (*table)(HRESULT);
    uint32_t code;
    const wchar_t* text;
  };
  // A code known to one table falls back in another: 0x80070032 has its own text in the
  // environment table yet gives the fallback in the composition table, and zero falls back too.
  const Case cases[] = {
      {EnvironmentErrorText, 0x80004005, L"Edge runtime unable to start."},
      {EnvironmentErrorText, 0x80070002, L"Could not find Edge installation."},
      {EnvironmentErrorText, 0x80070032, L"\\Edge\\Application path used in browserExecutableFolder."},
      {EnvironmentErrorText, 0x80004004, L"Unexpected error result."},
      {ControllerErrorText, 0x80004004,
       L"The parent window was destroyed before the controller creation was finished."},
      {ControllerErrorText, 0x80070002, L"The system cannot find the file specified."},
      {ControllerErrorText, 0x80070005, L"Unexpected error result."},
      {ControllerOptionsErrorText, 0x80070057, L"Invalid profile name."},
      {ControllerOptionsErrorText, 0x802A000C,
       L"This method can only be called from the thread that created the object."},
      {ControllerOptionsErrorText, 0x80004005, L"Unexpected error result."},
      {CompositionControllerErrorText, 0x8007139F, L"Another browser is using the same user data folder."},
      {CompositionControllerErrorText, 0x80070032, L"Unexpected error result."},
      {CompositionControllerErrorText, 0, L"Unexpected error result."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code);
    EXPECT_EQ(c.table(static_cast<HRESULT>(c.code)), c.text);
  }
  // ErrorCodeLine prints all eight hex digits in upper case after 0x.
  EXPECT_EQ(ErrorCodeLine(static_cast<HRESULT>(0x8007000E)), L"Error code : 0x8007000E");
}

TEST(EscapeJsonText, EscapesQuotesSlashesControlsAndEverythingOutsidePrintableAscii) {
  struct Case {
    std::wstring text;
    std::wstring escaped;
  };
  const Case cases[] = {
      {L"", L""},
      {L"plain text 123", L"plain text 123"},
      {L"\"/\\", L"\\\"\\/\\\\"},
      {L"\b\t\n\f\r", L"\\b\\t\\n\\f\\r"},
      {std::wstring(1, L'\x01') + L"\x1F\x7F", L"\\u0001\\u001F\\u007F"},
      {L"caf\u00E9", L"caf\\u00E9"},
      {L"\U0001F600", L"\\uD83D\\uDE00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    EXPECT_EQ(EscapeJsonText(c.text), c.escaped);
  }
}

TEST(EditingCommandName, NamesEveryCommandWithoutItsPrefixAndNothingBeyond) {
  EXPECT_EQ(EditingCommandName(ecAlignCenter), L"AlignCenter");
  EXPECT_EQ(EditingCommandName(ecInsertHTML), L"InsertHTML");
  // Looking up by number checks that the names follow enumeration order; 115 is SelectAll.
  EXPECT_EQ(EditingCommandName(static_cast<TWV2EditingCommand>(115)), L"SelectAll");
  EXPECT_EQ(EditingCommandName(ecYankAndSelect), L"YankAndSelect");
  // Pinning the last command at 138 makes 139 the first value past the table, which must give an
  // empty name.
  EXPECT_EQ(static_cast<int>(ecYankAndSelect), 138);
  EXPECT_EQ(EditingCommandName(static_cast<TWV2EditingCommand>(139)), L"");
  EXPECT_EQ(EditingCommandName(static_cast<TWV2EditingCommand>(255)), L"");
}

TEST(ColorConversion, MovesTheEngineRecordsBytesIntoColourOrderAndBack) {
  // The engine value's low byte moves to the top: 0x33221180 becomes 0x80332211, a rotation right
  // by 8 bits, and ColorToEngineColor rotates it back.
  EXPECT_EQ(EngineColorToColor(0x33221180u), 0x80332211u);
  EXPECT_EQ(ColorToEngineColor(0x80332211u), 0x33221180u);
  EXPECT_EQ(EngineColorToColor(0xFFFFFFFFu), 0xFFFFFFFFu);
  for (uint32_t color : {0u, 0x12345678u, 0xFF0000FFu})
    EXPECT_EQ(EngineColorToColor(ColorToEngineColor(color)), color);
}

TEST(StringToCoTaskMem, CopiesWithATerminatorAndGivesNullForEmpty) {
  // An empty string gives nullptr rather than an allocated empty copy.
  EXPECT_EQ(StringToCoTaskMem(L""), nullptr);
  wchar_t* copy = StringToCoTaskMem(L"ab");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy[0], L'a');
  EXPECT_EQ(copy[1], L'b');
  EXPECT_EQ(copy[2], L'\0');
  // The copy is CoTaskMem memory, so it is freed with CoTaskMemFree.
  CoTaskMemFree(copy);
}

TEST(GetModulePath, IsTheExecutablesFolderWithADelimiter) {
  wchar_t path[MAX_PATH];
  // GetModuleFileNameW returns the length without the terminator, so executable holds exactly the
  // path.
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring executable(path, length);
  wvstring folder = GetModulePath();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), L'\\');
  EXPECT_EQ(executable.substr(0, folder.size()), folder);
  // No backslash after the folder means it is the executable's direct parent, not a folder higher
  // up.
  EXPECT_EQ(executable.find(L'\\', folder.size()), std::wstring::npos);
}

// An object that answers nothing but IUnknown.
class RefusingObject : public IUnknown {
public:
  // Answers only IID_IUnknown and clears the out pointer on refusal.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown) {
      *object = this;
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The object lives on the stack, so counting does nothing and Release never deletes it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

class GlobalLoaderFixture : public testing::Test {
protected:
  void SetUp() override { GlobalLoaderInstance = new TWVLoader(); }
  void TearDown() override { DestroyGlobalLoaderInstance(); }
};

using QueryInterfaceWithLogTest = GlobalLoaderFixture;

// Each interface has its own IID here: the notes are kept for the process.
TEST_F(QueryInterfaceWithLogTest, NotesARefusalOnceInTheDebugLogAndNotInTheLoadersErrorLog) {
  test::LogCapture log;
  RefusingObject object;
  // Starting from a non-null value proves that a refusal writes nullptr.
  void* result = &object;
  // A thousand refusals for one IID still give a single log line below.
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(QueryInterfaceWithLog(&object, IID_IPersistFile, &result));
  EXPECT_EQ(result, nullptr);
  EXPECT_FALSE(QueryInterfaceWithLog(&object, IID_IPersistStream, &result));
  EXPECT_EQ(log.Lines(), (std::vector<std::wstring>{
                             L"The QueryInterface call for {0000010B-0000-0000-C000-000000000046} failed. "
                             L"Error code : 0x80004002",
                             L"The QueryInterface call for {00000109-0000-0000-C000-000000000046} failed. "
                             L"Error code : 0x80004002"}));
  // Refusals go to the debug log only; the loader's ErrorMessage stays empty.
  EXPECT_EQ(GlobalLoaderInstance->ErrorMessage(), L"");
  EXPECT_TRUE(QueryInterfaceWithLog(&object, IID_IUnknown, &result));
  EXPECT_EQ(result, &object);
}

TEST(QueryInterfaceWithLog, WorksWithoutALoader) {
  ASSERT_EQ(GlobalLoaderInstance, nullptr);
  test::LogCapture log;
  RefusingObject object;
  void* result = nullptr;
  EXPECT_FALSE(QueryInterfaceWithLog(&object, IID_IStream, &result));
  EXPECT_TRUE(log.Contains(L"The QueryInterface call for {0000000C-"));
  // A null object just fails and returns false.
  EXPECT_FALSE(QueryInterfaceWithLog(nullptr, IID_IStream, &result));
}

using ExceptionGuardTest = GlobalLoaderFixture;

TEST_F(ExceptionGuardTest, SwallowsUnlessTheLoaderAsksForReRaising) {
  // The lambda's int return type lets the guard hand back its default of 7.
  auto failing = [] () -> int { throw Failure(L"broken"); };
  EXPECT_EQ(WithExceptionGuard(L"Test.Swallow", 7, failing), 7);
  // With ReRaiseExceptions set, the same Failure escapes the guard.
  GlobalLoaderInstance->ReRaiseExceptions = true;
  EXPECT_THROW(WithExceptionGuard(L"Test.ReRaise", 7, failing), Failure);
}

TEST(ExceptionGuard, LogsTheFailuresMessage) {
  test::LogCapture log;
  EXPECT_EQ(WithExceptionGuard(L"Test.Failure", 1, []() -> int { throw Failure(L"broken record"); }), 1);
  // The log line joins the guard's name and the Failure message with " error : ".
  EXPECT_TRUE(log.Contains(L"Test.Failure error : broken record"));
}

TEST(ExceptionGuard, SwallowsWithoutALoader) {
  ASSERT_EQ(GlobalLoaderInstance, nullptr);
  // Without a loader even a non-Failure exception is swallowed, and the default false is returned.
  EXPECT_FALSE(WithExceptionGuard(L"Test.NoLoader", false, []() -> bool {
    throw std::runtime_error("broken");
  }));
}

}  // namespace
}  // namespace qh

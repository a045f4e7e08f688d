#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/module_path.h"
#include "shell/form/main_form_fixture.h"
#include "shell/form/main_form_globals.h"

namespace qh {
namespace {

// The main form's answers to the page's requests, raised through the stand-in
// engine's resource road and read back as the engine kept them.
class ResourceRequestsTest : public test::MainFormTest {
protected:
  void SetUp() override {
    Create();
    ASSERT_TRUE(ShowAndCreateBrowser());
  }

  // The engine's record of the answer to `uri`; a null value when none was set.
  json::Value Answer(const std::wstring& uri) {
    std::wstring arguments = L"{\"uri\":\"" + uri + L"\"}";
    size_t before = Answers().size();
    control->RaiseEvent(-1, L"WebResourceRequested", arguments.c_str());
    test::PumpUntil([&] { return Answers().size() > before; }, std::chrono::milliseconds(1500));
    std::vector<json::Value> answers = Answers();
    return answers.size() > before ? answers.back() : json::Value();
  }

  std::vector<json::Value> Answers() {
    json::Value state = State();
    const json::Value* answers = state.Find("answers");
    return answers ? std::vector<json::Value>(answers->Items().begin(), answers->Items().end())
                   : std::vector<json::Value>();
  }
};

TEST_F(ResourceRequestsTest, AnswersFromTheStoreAndTheDisk) {
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  form->FContentStore->Store(L"index.html", "<p>home</p>");
  form->FContentStore->Store(L"app.js", "let a = 1;");
  form->FContentStore->Store(L"css/site.css", "body{}");
  form->FContentStore->Store(L"img", "folder-like entry");
  form->FContentStore->Store(L"logo.png", png);
  // A file beside the executable that the store lacks.
  std::filesystem::path beside = std::filesystem::path(AppExeFolder) / L"qh-beside-test.txt";
  std::ofstream(beside, std::ios::binary) << "\xEF\xBB\xBFon disk";
  struct Case {
    const wchar_t* uri;
    int status;
    const wchar_t* contentType;
    size_t length;
  } cases[] = {
      {L"file:///index.html", 200, L"text/html; charset=utf-8", 11},
      {L"file:///app.js?v=3", 200, L"application/javascript; charset=utf-8", 10},
      {L"file:///index.html/css/site.css", 200, L"text/css; charset=utf-8", 6},
      {L"file:///img/", 200, nullptr, 17},
      {L"file:///logo.png", 200, L"image/png", 16},
      {L"file:///qh-beside-test.txt", 200, L"text/plain; charset=utf-8", 10},
      {L"file:///missing.html", 404, nullptr, 0},
      // The disk path keeps the query, so a file only on disk is not found that way.
      {L"file:///qh-beside-test.txt?v=3", 404, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.uri);
    json::Value answer = Answer(c.uri);
    ASSERT_NE(answer.Find("status"), nullptr);
    EXPECT_EQ(answer.Find("status")->WideText(), std::to_wstring(c.status));
    EXPECT_EQ(answer.Find("length")->WideText(), std::to_wstring(c.length));
    const json::Value* contentType = answer.Find("headers")->Find("Content-Type");
    if (c.contentType) {
      ASSERT_NE(contentType, nullptr);
      EXPECT_EQ(contentType->WideText(), c.contentType);
    } else if (c.status != 200) {
      EXPECT_EQ(contentType, nullptr);
    }
  }
  std::filesystem::remove(beside);
}

TEST_F(ResourceRequestsTest, AWebAddressGetsNoAnswerFromTheHost) {
  json::Value answer = Answer(L"https://www.example.com/x.js");
  const json::Value* source = answer.Find("source");
  EXPECT_TRUE(source == nullptr || source->WideText() != L"host");
}

// The answer streams the stored bytes; replacing the entry meanwhile must not
// change what the engine already holds.
TEST_F(ResourceRequestsTest, AnAnswerKeepsItsBytesWhenTheStoreChanges) {
  form->FContentStore->Store(L"data.txt", std::string(4096, 'a'));
  const ContentEntry* entry = form->FContentStore->Find(L"data.txt");
  std::shared_ptr<const ContentEntry> held = form->FContentStore->Share(entry);
  form->FContentStore->Store(L"data.txt", "b");
  EXPECT_EQ(held->bytes, std::string(4096, 'a'));
  EXPECT_EQ(form->FContentStore->Find(L"data.txt")->bytes, "b");
  form->FContentStore->Clear();
  EXPECT_EQ(held->bytes.size(), 4096u);
}

}  // namespace
}  // namespace qh

// The bytes callers receive from the error exports: UTF-8 in every language,
// and a UTF-8 path inside an error's text passed on unchanged. Expected texts
// are written out byte by byte; the language is the session's own.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "errors/ErrorDescription.h"
#include "conversion/CallError.h"
#include "conversion/RemoteErrorConverter.h"
#include "hsdigRemote/hsdigRemote.h"
#include "session/SessionRegistry.h"
#include "support/EngineSession.h"

namespace hsdig {
namespace {

constexpr ViStatus kTimedOut = static_cast<ViStatus>(0xBFFA9157);
// "café/日本"
constexpr const char* kPath = "caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC";

// The text of kTimedOut in each language.
constexpr const char* kTimedOutEnglish = "The connection to the server timed out.";
// "Le délai d'attente de la connexion au serveur a expiré."
constexpr const char* kTimedOutFrench =
    "Le d\xC3\xA9lai d'attente de la connexion au serveur a expir\xC3\xA9.";
// "Bei der Verbindung zum Server wurde das Zeitlimit überschritten."
constexpr const char* kTimedOutGerman =
    "Bei der Verbindung zum Server wurde das Zeitlimit \xC3\xBC"
    "berschritten.";
// "サーバへの接続がタイムアウトしました。"
constexpr const char* kTimedOutJapanese =
    "\xE3\x82\xB5\xE3\x83\xBC\xE3\x83\x90\xE3\x81\xB8\xE3\x81\xAE\xE6\x8E\xA5\xE7\xB6\x9A\xE3\x81"
    "\x8C\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\xA0\xE3\x82\xA2\xE3\x82\xA6\xE3\x83\x88\xE3\x81\x97\xE3"
    "\x81\xBE\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82";
// "서버 연결 시간이 초과되었습니다."
constexpr const char* kTimedOutKorean =
    "\xEC\x84\x9C\xEB\xB2\x84 \xEC\x97\xB0\xEA\xB2\xB0 \xEC\x8B\x9C\xEA\xB0\x84\xEC\x9D\xB4 \xEC"
    "\xB4\x88\xEA\xB3\xBC\xEB\x90\x98\xEC\x97\x88\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4.";
// "与服务器的连接超时。"
constexpr const char* kTimedOutChinese =
    "\xE4\xB8\x8E\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8\xE7\x9A\x84\xE8\xBF\x9E\xE6\x8E\xA5\xE8\xB6"
    "\x85\xE6\x97\xB6\xE3\x80\x82";

// The key of a file path item: "File path", "ファイルパス".
constexpr const char* kFilePathEnglish = "File path";
constexpr const char* kFilePathJapanese =
    "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x83\x91\xE3\x82\xB9";

// A registered session whose error texts are made in a fixed language.
class FixedLanguageSession : public Session {
 public:
  explicit FixedLanguageSession(uint32_t language) : language_(language) {}
  uint32_t getLanguage() const override { return language_; }

 private:
  uint32_t language_;
};

class TextEncoding : public ::testing::Test {
 protected:
  ~TextEncoding() override { sessionRegistry().remove(session_.handle()); }

  void useLanguage(uint32_t language) {
    sessionRegistry().remove(session_.handle());
    sessionRegistry().add(session_.handle(), std::make_shared<FixedLanguageSession>(language));
  }

  std::string errorMessage(ViStatus code) {
    const ViStatus size = hsdigRemote_GetErrorMessage(session_.handle(), code, 0, nullptr);
    EXPECT_GT(size, 0);
    if (size <= 0) return {};
    std::string buffer(static_cast<size_t>(size) + 1, '#');
    EXPECT_EQ(hsdigRemote_GetErrorMessage(session_.handle(), code,
                                          static_cast<ViInt32>(buffer.size()), buffer.data()),
              0);
    return std::string(buffer.c_str());
  }

  std::string error(ViStatus* code) {
    const ViStatus size = hsdigRemote_GetError(session_.handle(), code, 0, nullptr);
    EXPECT_GT(size, 0);
    if (size <= 0) return {};
    std::string buffer(static_cast<size_t>(size), '#');
    EXPECT_EQ(hsdigRemote_GetError(session_.handle(), code, size, buffer.data()), 0);
    return std::string(buffer.c_str());
  }

  test::EngineSession session_;
};

TEST_F(TextEncoding, GetErrorMessageIsUtf8InEveryLanguage) {
  struct Row {
    const char* name;
    uint32_t language;
    const char* expected;
  };
  const Row rows[] = {
      {"English", 0, kTimedOutEnglish},     {"French", 1, kTimedOutFrench},
      {"German", 2, kTimedOutGerman},       {"Japanese", 3, kTimedOutJapanese},
      {"Korean", 4, kTimedOutKorean},       {"Simplified Chinese", 5, kTimedOutChinese},
      {"no language", 6, kTimedOutEnglish},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    useLanguage(row.language);
    EXPECT_EQ(errorMessage(kTimedOut), row.expected);
  }
}

TEST_F(TextEncoding, Utf8PathSurvivesGetError) {
  struct Row {
    const char* name;
    uint32_t language;
    bool described;  // the path is an item of the failure's description
    std::string expected;
  };
  const Row rows[] = {
      // A failure of this library: its text, path included, is made when the
      // call ends and kept as the session's error.
      {"English, path in the description", 0, true,
       std::string(kTimedOutEnglish) + "\n\n" + kFilePathEnglish + ": " + kPath},
      {"Japanese, path in the description", 3, true,
       std::string(kTimedOutJapanese) + "\n\n" + kFilePathJapanese + ": " + kPath},
      // An error left by the engine: the code's text, then the elaboration.
      {"English, path in the elaboration", 0, false,
       std::string(kTimedOutEnglish) + "\n\n" + kPath},
      {"Japanese, path in the elaboration", 3, false,
       std::string(kTimedOutJapanese) + "\n\n" + kPath},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    useLanguage(row.language);
    IviWrapper& wrapper = session_.wrapper();
    wrapper.clearErrorInfo(1);
    if (row.described) {
      Status local;
      local.set(kTimedOut);
      description::addUsage(local, "kUsageTypeFilePath", kPath);
      EXPECT_EQ(remoteErrorConverter().finishCall(wrapper, local, CallError{}, row.language,
                                                  kSecondaryErrorCallFrame),
                kTimedOut);
    } else {
      wrapper.setErrorInfo(VI_TRUE, kTimedOut, 0, kPath);
    }
    ViStatus code = 0;
    EXPECT_EQ(error(&code), row.expected);
    EXPECT_EQ(code, kTimedOut);
  }
}

}  // namespace
}  // namespace hsdig

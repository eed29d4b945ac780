// SidlWrapper: the specific-driver initialization of the client session
// open. It resolves the resource name, creates the local engine session and
// settles the session's error-text language from the option string's (or
// else the new session's) driver setup, storing it in the session as the
// private attribute "SECM_ATTR_LANGUAGE" (1199999).
//
// Language codes: 0 "en", 1 "fr", 2 "de", 3 "jp", 4 "ko", 5 "ch"; 6 "zz"
// stands for none. A driver-setup language that names none of the six
// keeps the requested language; a code outside the supported list fails
// with 0xBFFA004C, "kSidlInvalidLanguage" and the language's display name.
//
// A failure after the engine session was created disposes that session
// again and records the failure in the calling thread's error information
// (session 0), so that a failed initialization leaves nothing open.
//
// One process-wide instance (`SidlWrapperSingleton::get()`); any thread may
// call it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "errors/Status.h"
#include "session/IviWrapper.h"

namespace hsdig {

inline constexpr uint32_t kLanguageCount = 6;  // codes 0..5; 6 is "none"
inline constexpr uint32_t kLanguageNone = 6;
// Ends a supported-language list: any value of this or more.
inline constexpr uint32_t kLanguageListEnd = 0xFFFFFFFE;
inline constexpr ViAttr kLanguageAttribute = 1199999;
inline constexpr const char* kLanguageAttributeName = "SECM_ATTR_LANGUAGE";

// "en" ... "ch", "zz" for code 6 and above.
const char* languageTag(uint32_t code);
// "English" ... "Simplified Chinese", "None" for code 6 and above.
const char* languageDisplayName(uint32_t code);
// The code of a driver-setup language name (without regard to case), or
// kLanguageNone when it names none of the six languages.
uint32_t languageFromTag(std::string_view tag);

struct SpecificDriverResult {
  std::string newResourceName;
  std::string newOptionString;
  ViSession session = 0;
  bool isLogicalName = false;
};

class SidlWrapperInterface {
 public:
  virtual ~SidlWrapperInterface() = default;
  // `language` is the requested code on entry and the session's code on
  // success. `supportedLanguages` is a list ended by kLanguageListEnd or
  // more (null: English only).
  virtual Status specificDriverInitialize(std::string_view driverPrefix,
                                          std::string_view resourceName,
                                          std::string_view optionString,
                                          SpecificDriverResult& result, uint32_t& language,
                                          const uint32_t* supportedLanguages) = 0;
};

class SidlWrapper : public SidlWrapperInterface {
 public:
  explicit SidlWrapper(const IviWrapperFactory& factory = IviWrapperFactory())
      : factory_(factory) {}
  Status specificDriverInitialize(std::string_view driverPrefix, std::string_view resourceName,
                                  std::string_view optionString, SpecificDriverResult& result,
                                  uint32_t& language, const uint32_t* supportedLanguages) override;

 private:
  IviWrapperFactory factory_;
};

class SidlWrapperSingleton {
 public:
  static SidlWrapperInterface& get();
};

}  // namespace hsdig

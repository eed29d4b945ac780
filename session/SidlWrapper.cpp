/*
 * Maps language codes to tags and display names and back, and opens a driver session with its
 * error-text language settled. specificDriverInitialize starts from the caller's language. A
 * Language tag in the option string, or failing that in the new session's driver setup, may
 * replace it. The language is then checked against the supported list and stored as a hidden
 * session attribute before the result is filled. The engine looks up the resource first, then
 * creates the session; only failures after that need the session disposed.
 */
#include "session/SidlWrapper.h"

#include <array>

#include "errors/ErrorDescription.h"
#include "errors/Exception.h"
#include "errors/StatusCodes.h"
#include "session/DriverSetupParser.h"

namespace hsdig {
namespace {

constexpr std::array<const char*, kLanguageCount> kTags = {"en", "fr", "de", "jp", "ko", "ch"};
constexpr std::array<const char*, kLanguageCount> kDisplayNames = {
    "English", "French", "German", "Japanese", "Korean", "Simplified Chinese"};

// The supported list runs until the first value at or above kLanguageListEnd; with no list only
// English (0) passes. For a list 0, 2, end: 2 passes, 1 fails.
bool isSupported(uint32_t code, const uint32_t* supported) {
  if (!supported) return code == 0;
  for (; *supported < kLanguageListEnd; ++supported)
    if (*supported == code) return true;
  return false;
}

void invalidLanguage(Status& status, std::string_view shown) {
  if (!status.set(status::kBadOptionValue)) return;
  description::prepare(status);
  description::addElaboration(status, "kSidlInvalidLanguage");
  description::addUsage(status, "kUsageTypeRequestedValue", shown);
}

}  // namespace

const char* languageTag(uint32_t code) {
  return code < kLanguageCount ? kTags[code] : "zz";
}

const char* languageDisplayName(uint32_t code) {
  return code < kLanguageCount ? kDisplayNames[code] : "None";
}

uint32_t languageFromTag(std::string_view tag) {
  // The tag is trimmed and compared without case, so " FR " gives 1; an unknown tag gives
  // kLanguageNone.
  for (uint32_t code = 0; code < kLanguageCount; ++code)
    if (setup::equalsIgnoringCase(setup::trim(tag), kTags[code])) return code;
  return kLanguageNone;
}

Status SidlWrapper::specificDriverInitialize(std::string_view driverPrefix,
                                             std::string_view resourceName,
                                             std::string_view optionString,
                                             SpecificDriverResult& result, uint32_t& language,
                                             const uint32_t* supportedLanguages) {
  Status status;
  // A requested code past kLanguageNone becomes kLanguageNone, and an unsupported code falls back
  // to English before any source names another.
  uint32_t code = std::min(language, kLanguageNone);
  if (!isSupported(code, supportedLanguages)) code = 0;

  DriverSetupParser parser;
  bool found = false;
  std::string languageName;
  parser.getLanguageFromOptionString(optionString, found, languageName, status);
  if (status.isError()) return status;

  const std::string prefix(driverPrefix);
  const std::string resource(resourceName);
  // Cut to one byte less than the buffers so a terminator fits.
  std::string options(optionString.substr(0, IVI_MAX_RESOURCE_BUF_SIZE - 1));
  char newResource[IVI_MAX_RESOURCE_BUF_SIZE] = {};
  char newOptions[IVI_MAX_RESOURCE_BUF_SIZE] = {};
  ViBoolean logical = VI_FALSE;
  // The handle-0 object looks up the resource and creates the driver session; the second object
  // works on the new session vi.
  auto engine = factory_.create(0);
  if (ViStatus st = engine->getInfoFromResourceName(resource.c_str(), options.c_str(), newResource,
                                                    newOptions, &logical, 1);
      st < 0) {
    status.set(st);
    return status;
  }
  ViSession vi = 0;
  if (ViStatus st = engine->specificDriverNew(prefix.c_str(), newOptions, &vi, 1); st < 0) {
    status.set(st);
    return status;
  }
  auto session = factory_.create(vi);
  // Each failure after the session exists records the status on the engine and disposes the
  // session.
  const auto abandon = [&] {
    engine->setErrorInfo(VI_FALSE, status.code(), 0, nullptr, 1);
    session->dispose(1);
  };

  // The new session's driver setup is read only when the option string named no language.
  if (!found) {
    char driverSetup[IVI_MAX_RESOURCE_BUF_SIZE] = {};
    session->getAttributeViString("", IVI_ATTR_DRIVER_SETUP, 0, sizeof driverSetup, driverSetup, 1);
    DriverSetupParser sessionParser;
    sessionParser.addTag("Language", status);
    sessionParser.parse(driverSetup, false, status);
    if (status.isError()) {
      abandon();
      return status;
    }
    if (auto text = sessionParser.value("Language")) {
      languageName = *text;
      found = true;
    }
  }
  // A name that is none of the six keeps the requested language: the
  // session open then records it as "none of these" (6) for its texts.
  if (found) {
    const uint32_t named = languageFromTag(languageName);
    if (named != kLanguageNone) code = named;
  }
  // Checked again because the named language may be unsupported: with a list holding only 0 and a
  // setup naming de, this fails showing German.
  if (!isSupported(code, supportedLanguages)) {
    invalidLanguage(status, languageDisplayName(code));
    abandon();
    return status;
  }
  ViStatus st = session->addAttributeViInt32(kLanguageAttribute, kLanguageAttributeName, 0,
                                             IVI_VAL_HIDDEN, nullptr, nullptr, nullptr, 1);
  // Set only when adding the hidden attribute succeeded.
  if (st >= 0) st = session->setAttributeViInt32("", kLanguageAttribute, 0, ViInt32(code), 1);
  if (st < 0) {
    status.set(st);
    abandon();
    return status;
  }
  result.newResourceName = newResource;
  result.newOptionString = newOptions;
  result.session = vi;
  result.isLogicalName = logical == VI_TRUE;
  // The caller's language and result change only on success.
  language = code;
  return status;
}

SidlWrapperInterface& SidlWrapperSingleton::get() {
  static SidlWrapper wrapper;
  return wrapper;
}

}  // namespace hsdig

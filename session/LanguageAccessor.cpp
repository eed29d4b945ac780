/*
 * Keeps the process-wide host language query, session registry and language accessor, and turns
 * the host's language name or an option string's DriverSetup "Language" into the accessor's
 * default. The query must be installed before languageAccessor() is first called, because the
 * accessor reads it only once, when it is created.
 */
#include "session/LanguageAccessor.h"

#include <mutex>

#include "errors/Exception.h"
#include "session/DriverSetupParser.h"
#include "session/SidlWrapper.h"

namespace hsdig {
namespace {

std::mutex g_hostQueryMutex;
HostLanguageQuery& hostQuery() {
  // Allocated and never freed, so the query outlives static destruction; g_hostQueryMutex guards
  // every read and write of it.
  static auto* query = new HostLanguageQuery();
  return *query;
}

}  // namespace

void setHostLanguageQuery(HostLanguageQuery query) {
  std::lock_guard lock(g_hostQueryMutex);
  hostQuery() = std::move(query);
}

uint32_t languageFromHostName(std::string_view name) {
  static constexpr std::string_view kNames[] = {"French", "German", "Japanese", "Korean",
                                                "ChineseS"};
  for (uint32_t i = 0; i < std::size(kNames); ++i) {
    // The code is the name's position plus one, so "German" at index 1 gives 2; a name not in the
    // list falls through to 0.
    if (name == kNames[i]) return i + 1;
  }
  return 0;
}

uint32_t defaultLanguageFromHost(const HostLanguageQuery& query) {
  if (!query) return 0;
  const std::optional<std::string> name = query();
  return name ? languageFromHostName(*name) : 0;
}

SessionRegistry<Session>& sessionRegistry() {
  static auto* registry = new SessionRegistry<Session>();  // lives until the process ends
  return *registry;
}

LanguageAccessor<Session>& languageAccessor() {
  static auto* accessor = [] {
    HostLanguageQuery query;
    {
      std::lock_guard lock(g_hostQueryMutex);
      // The query is copied under the lock and run outside it, so running it never holds
      // g_hostQueryMutex.
      query = hostQuery();
    }
    return new LanguageAccessor<Session>(sessionRegistry(), defaultLanguageFromHost(query));
  }();
  return *accessor;
}

}  // namespace hsdig

namespace hsdig {

void takeDefaultLanguageFrom(const std::string& optionString) {
  Status status;
  DriverSetupParser parser;
  bool found = false;
  std::string language;
  parser.getLanguageFromOptionString(optionString, found, language, status);
  if (status.isError()) throw Exception(status);
  if (found && !language.empty()) languageAccessor().setDefaultLanguage(languageFromTag(language));
}

uint32_t languageOf(IviWrapperInterface& wrapper) noexcept {
  try {
    return languageAccessor().getLanguage(wrapper);
  } catch (...) {
    return 0;
  }
}

}  // namespace hsdig

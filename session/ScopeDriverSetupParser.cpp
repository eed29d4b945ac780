/*
 * Reads the digitizer's DriverSetup tags once through a DriverSetupParserInterface and keeps their
 * values, leaving each optional empty when its tag is absent.
 */
#include "session/ScopeDriverSetupParser.h"

#include "errors/Exception.h"

namespace hsdig {

ScopeDriverSetupParser::ScopeDriverSetupParser(const OptionStringInformationInterface& information,
                                               DriverSetupParserInterface& parser)
    : ScopeDriverSetupParser(information.getDriverSetup(), parser) {}

ScopeDriverSetupParser::ScopeDriverSetupParser(const std::string& driverSetup,
                                               DriverSetupParserInterface& parser) {
  static constexpr const char* kTokenTags[kTokenCount] = {"Token0", "Token1", "Token2", "Token3"};
  // One status collects the outcome of every parser call and is checked only at the end, so the
  // exception comes after all tags have been read.
  Status status;
  for (const char* tag : {"Model", "BoardType", "DebugSession", "AutoCloseBehavior", "Priority"})
    parser.addTag(tag, status);
  for (const char* tag : kTokenTags) parser.addTag(tag, status);
  parser.parse(driverSetup, false, status);

  const auto readText = [&](const char* tag) {
    bool found = false;
    // The first call, with no buffer, answers the size including the terminator: "ABC" needs 4,
    // and resizing to needed - 1 drops the NUL that the second call wrote.
    const size_t needed = parser.getString(tag, nullptr, 0, found, status);
    if (!found) return std::string();
    std::string text(needed, '\0');
    parser.getString(tag, text.data(), text.size(), found, status);
    text.resize(needed - 1);
    return text;
  };
  model_ = readText("Model");
  boardType_ = readText("BoardType");

  bool found = false;
  bool debug = false;
  parser.getBoolean("DebugSession", debug, found, status);
  if (found) debugSession_ = debug;
  uint32_t behavior = 0;
  parser.getAutoCloseBehavior("AutoCloseBehavior", behavior, found, status);
  if (found) autoCloseBehavior_ = behavior;
  int32_t priority = 0;
  parser.getInt32("Priority", priority, found, status);
  if (found) priority_ = priority;
  // Each token's value goes to the slot with the same index, so Token2 lands in tokens_[2].
  for (size_t i = 0; i < kTokenCount; ++i) {
    uint32_t token = 0;
    parser.getUInt32(kTokenTags[i], token, found, status);
    if (found) tokens_[i] = token;
  }
  if (status.isError()) throw Exception(status);
}

}  // namespace hsdig

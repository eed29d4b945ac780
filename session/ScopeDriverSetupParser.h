// ScopeDriverSetupParser: the driver-setup values the digitizer understands,
// read once from a session's driver-setup text.
//
// Tags: "Model" and "BoardType" (text), "DebugSession" (boolean),
// "AutoCloseBehavior" (Never/SameProcess/AnyProcess), "Priority" (signed 32
// bits), "Token0" to "Token3" (unsigned 32 bits). Parsing is lenient: tags
// of other layers (such as "Language") are accepted and ignored here.
// Construction throws Exception with the parser's status when the text or a
// value is malformed. Immutable after construction; any thread may read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "session/DriverSetupParser.h"
#include "session/OptionStringInformation.h"
#include "session/SessionTableTypes.h"

namespace hsdig {

using sessiontable::AutoCloseBehavior;

class ScopeDriverSetupParserInterface {
 public:
  virtual ~ScopeDriverSetupParserInterface() = default;
  virtual std::string getModel() const = 0;
  virtual std::string getBoardType() const = 0;
  virtual std::optional<bool> getDebugSession() const = 0;
  virtual std::optional<uint32_t> getAutoCloseBehavior() const = 0;
  virtual std::optional<int32_t> getPriority() const = 0;
  virtual std::optional<uint32_t> getToken(size_t index) const = 0;
  virtual size_t getTokenCount() const = 0;
};

class ScopeDriverSetupParser : public ScopeDriverSetupParserInterface {
 public:
  static constexpr size_t kTokenCount = 4;

  ScopeDriverSetupParser(const OptionStringInformationInterface& information,
                         DriverSetupParserInterface& parser);
  // The same from a driver-setup text directly.
  ScopeDriverSetupParser(const std::string& driverSetup, DriverSetupParserInterface& parser);

  std::string getModel() const override { return model_; }
  std::string getBoardType() const override { return boardType_; }
  std::optional<bool> getDebugSession() const override { return debugSession_; }
  std::optional<uint32_t> getAutoCloseBehavior() const override { return autoCloseBehavior_; }
  std::optional<int32_t> getPriority() const override { return priority_; }
  // Empty for an index of 4 or more.
  std::optional<uint32_t> getToken(size_t index) const override {
    return index < kTokenCount ? tokens_[index] : std::nullopt;
  }
  size_t getTokenCount() const override { return kTokenCount; }

 private:
  std::string model_;
  std::string boardType_;
  std::optional<bool> debugSession_;
  std::optional<uint32_t> autoCloseBehavior_;
  std::optional<int32_t> priority_;
  std::array<std::optional<uint32_t>, kTokenCount> tokens_;
};

}  // namespace hsdig

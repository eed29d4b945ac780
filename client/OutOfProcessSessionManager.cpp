/*
 * Starts and releases one server-side session through the out-of-process session manager. The
 * constructor reads the device's three debug-session settings once. When all three are true,
 * initialize writes the language into the option string, draws a fresh random session name and
 * starts the host, and marks the object initialized only after that succeeds. release reuses the
 * stored name. Any manager failure becomes an Exception through throwSessionManagerFailure.
 */
#include "client/OutOfProcessSessionManager.h"

#include <cstdio>
#include <random>

#include "errors/ErrorDescription.h"
#include "errors/Exception.h"
#include "errors/StatusCodes.h"
#include "hsdigRemote/hsdigRemote.h"
#include "session/DriverSetupEdit.h"
#include "session/SidlWrapper.h"
#include "session/SysAPIPropertyBagRetriever.h"
#include "session/SystemAPIDeviceInformationRetriever.h"

namespace hsdig::client {

namespace {

// A new session name: a random GUID in its registry text form.
void makeSessionName(char (&name)[CVQM_SESSION_NAME_SIZE]) {
  std::random_device random;
  uint8_t b[16];
  for (uint8_t& byte : b) byte = static_cast<uint8_t>(random());
  // The first four bytes form the leading 32-bit group, most significant first; bytes 12 34 56 78
  // print as 12345678.
  const unsigned data1 = unsigned(b[0]) << 24 | unsigned(b[1]) << 16 | unsigned(b[2]) << 8 | b[3];
  std::snprintf(name, sizeof name,
                "{%08X-%04hX-%04hX-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1,
                static_cast<unsigned short>(b[4] << 8 | b[5]),
                static_cast<unsigned short>(b[6] << 8 | b[7]), b[8], b[9], b[10], b[11], b[12],
                b[13], b[14], b[15]);
}

}  // namespace

void throwSessionManagerFailure(const cvQMSessionMgrStatus& status) {
  Status failure(status::kTransportNotOpen);
  description::prepare(failure);
  description::addElaboration(failure, status.text);
  description::addElaboration(failure, "Original error: " + std::to_string(status.code));
  throw Exception(failure);
}

OutOfProcessSessionManager::OutOfProcessSessionManager(const char* resourceName,
                                                       ViBoolean idQuery, ViBoolean resetDevice,
                                                       std::string optionString, uint32_t language)
    : resourceName_(resourceName),
      idQuery_(idQuery),
      resetDevice_(resetDevice),
      optionString_(std::move(optionString)),
      language_(language) {
  SysAPIPropertyBagRetriever bags;
  const DebugSessionSettings settings = getDebugSessionSettings({resourceName_}, bags);
  debugEnabled_ = settings.enabled;
  debugSetting_ = settings.setting;
  debugThird_ = settings.third;
}

void OutOfProcessSessionManager::initialize() {
  // If any setting is false, initialized_ stays false, so a later release does nothing.
  if (!(debugEnabled_ && debugSetting_ && debugThird_)) return;
  Status status;
  const std::string options = setDriverSetupTag(
      optionString_, "Language", languageTag(std::min(language_, kLanguageNone)), status);
  if (status.isError()) throw Exception(status);
  makeSessionName(sessionName_);
  cvQMSessionMgrStatus started{};
  cvQMSessionMgrAPI_InitializeSessionOutOfProcess(
      sessionName_, kOutOfProcessDriver, resourceName_, resetDevice_ == 1, idQuery_ == 1,
      options.c_str(), "", kSessionManagerTimeoutMs, &hostProcess_, &started);
  // A negative code is a failure; initialized_ stays false, so release will not run.
  if (started.code < 0) throwSessionManagerFailure(started);
  initialized_ = true;
}

void OutOfProcessSessionManager::release() {
  if (!initialized_) return;
  cvQMSessionMgrStatus released{};
  cvQMSessionMgrAPI_ReleaseSessionOutOfProcess(sessionName_, kSessionManagerTimeoutMs, &released);
  // Cleared before the check, so a failed release still leaves the manager uninitialized and is
  // not retried.
  initialized_ = false;
  if (released.code < 0) throwSessionManagerFailure(released);
}

ViStatus OutOfProcessSessionManager::requestControl(ViSession session) {
  return hsdigRemote_RequestPrivilege(session, 3);
}

}  // namespace hsdig::client

// Session open and close: hsdigRemote_InitWithOptions, hsdigRemote_close,
// their host-environment twins, and the close function the auto-close of
// the session table calls.
//
// Open: under the session table's lock, the client-side engine session (its
// handle goes to the caller at once), the language of its texts, the
// driver-setup values, the table record with the reservation (not for a
// simulated session or a debug session), the out-of-process session
// (not for a debug session), the connected and registered Client, and a
// request for control. A failure after the client-side session was created
// leaves that session open, carrying the error information, as the driver's
// own open does; everything else the open made is undone, the server-side
// session included, so no host keeps the instrument for a failed open.
//
// Close: the table record, the Client (released with the out-of-process
// session, else disconnected), the client-side engine session. A session
// without a Client fails with 0xBFFA1190 and changes nothing.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "client/ClientManager.h"
#include "client/ObjectFactory.h"
#include "client/OutOfProcessSessionManager.h"
#include "conversion/CallError.h"
#include "conversion/RemoteErrorConverter.h"
#include "errors/Exception.h"
#include "errors/StatusCodes.h"
#include "hsdigRemote/hsdigRemote.h"
#include "session/DriverSetupParser.h"
#include "session/IviWrapper.h"
#include "session/LanguageAccessor.h"
#include "session/OptionStringInformation.h"
#include "session/ResourceIdHash.h"
#include "session/ScopeDriverSetupParser.h"
#include "session/SessionInformationManager.h"
#include "session/SidlWrapper.h"
#include "session/SystemAPIDeviceInformationRetriever.h"

using namespace hsdig;
using namespace hsdig::client;

namespace {

constexpr const char* kDriverPrefix = "hsdigRemote";
// Flags of the private attribute (hidden from users) and of its write
// (not marked as set by the user).
constexpr ViInt32 kPrivateAttributeFlags = IVI_VAL_HIDDEN;
constexpr ViInt32 kPrivateWriteFlags = IVI_VAL_DONT_MARK_AS_SET_BY_USER;
// The table record's fixed values.
constexpr uint32_t kSessionKind = 0;
constexpr uint64_t kExtraValue = 64;
constexpr std::array<uint8_t, 16> kClientId = {'h', 's', 'd', 'i', 'g', 'R', 'e', 'm',
                                               'o', 't', 'e', 'C', 'l', 'n', 't', '1'};
constexpr uint32_t kSupportedLanguages[] = {0, 1, 2, 3, 4, 5, kLanguageListEnd};

std::atomic<sessiontable::CloseFunction> closeFunctionPointer{nullptr};

void throwIfError(const Status& status) {
  if (status.isError()) throw Exception(status);
}

// Holds the session table's lock for a scope.
class TableLock {
 public:
  explicit TableLock(sessiontable::SessionInformationManager& manager) : manager_(manager) {
    Status status;
    manager_.lock(status);
    throwIfError(status);
  }
  ~TableLock() { manager_.unlock(); }
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;

 private:
  sessiontable::SessionInformationManager& manager_;
};

sessiontable::SessionInformationManager& tableManager() {
  Status status;
  sessiontable::SessionInformationManager* manager = sessiontable::sessionInformationManager(status);
  throwIfError(status);
  if (manager == nullptr) throw Exception(status::kInternalError);
  return *manager;
}

// What the open made that a later failure must undo.
struct OpenProgress {
  sessiontable::SessionInformationManager* table = nullptr;
  ViSession session = 0;
  bool recorded = false;  // the table record
  std::unique_ptr<OutOfProcessSessionManager> outOfProcess;
  bool attributeHoldsManager = false;

  // Undoes what was made, newest first, and keeps going whatever fails:
  // the failure being reported is the open's own.
  void undo() noexcept {
    try {
      IviWrapper wrapper(session);
      if (attributeHoldsManager) {
        wrapper.setAttributeViAddr("", kOopSessionManagerAttribute, kPrivateWriteFlags, nullptr,
                                   1);
      }
      if (outOfProcess && outOfProcess->isInitialized()) outOfProcess->release();
    } catch (...) {
    }
    outOfProcess.reset();
    if (recorded && table != nullptr) {
      Status ignored;
      table->removeSession(static_cast<uint32_t>(session), ignored);
    }
  }
};

void openSession(ViRsrc resourceName, ViBoolean idQuery, ViBoolean resetDevice,
                 ViConstString optionString, ViSession* newVi, OpenProgress& progress) {
  const std::string resource = resourceName != nullptr ? resourceName : "";
  const std::string options = optionString != nullptr ? optionString : "";
  sessiontable::SessionInformationManager& table = tableManager();
  progress.table = &table;
  TableLock lock(table);

  // The client-side engine session; its handle is the caller's at once.
  IviWrapper sessionZero(0);
  uint32_t language = languageOf(sessionZero);
  SpecificDriverResult created;
  throwIfError(SidlWrapperSingleton::get().specificDriverInitialize(
      kDriverPrefix, resource, options, created, language, kSupportedLanguages));
  *newVi = created.session;
  progress.session = created.session;
  IviWrapper wrapper(created.session);

  // The language of error texts: the caller's option string, then the
  // resolved one.
  takeDefaultLanguageFrom(options);
  OptionStringInformation information(resource, options);
  takeDefaultLanguageFrom(information.getOptionString());
  const uint32_t languageIndex = languageOf(sessionZero);

  DriverSetupParser parser;
  const ScopeDriverSetupParser setup(information, parser);
  const bool outOfProcess = !setup.getDebugSession().value_or(false);
  const auto behavior = static_cast<sessiontable::AutoCloseBehavior>(
      setup.getAutoCloseBehavior().value_or(uint32_t(sessiontable::AutoCloseBehavior::SameProcess)));
  const int32_t priority = setup.getPriority().value_or(0);

  if (!wrapper.simulating() && outOfProcess) {
    Status status;
    SystemAPIDeviceInformationRetriever devices;
    const DeviceInformation device =
        devices.getDeviceInformation(information.getResourceName(), status);
    throwIfError(status);
    const sessiontable::ResourceId resourceId = sessiontable::resourceIdOf({{device.identifier}});
    table.setCloseFunction(closeFunctionPointer.load(), status);
    table.reserveResource(resourceId, status::kResourceReserved, kSessionKind,
                          sessiontable::kAllAccess, priority, status);
    throwIfError(status);
    table.addSession(resourceId, static_cast<uint32_t>(created.session),
                     sessiontable::kNoCloseHandle, behavior, kSessionKind,
                     sessiontable::kAllAccess, kExtraValue, priority, kClientId,
                     "hsdigRemote session of " + resource, "", status);
    throwIfError(status);
    progress.recorded = true;
  }

  if (outOfProcess) {
    wrapper.addAttributeViAddr(kOopSessionManagerAttribute, kOopSessionManagerAttributeName,
                               nullptr, kPrivateAttributeFlags, nullptr, nullptr);
    progress.outOfProcess = std::make_unique<OutOfProcessSessionManager>(
        resourceName, idQuery, resetDevice, information.getOptionString(), languageIndex);
    wrapper.setAttributeViAddr("", kOopSessionManagerAttribute, kPrivateWriteFlags,
                               progress.outOfProcess.get());
    progress.attributeHoldsManager = true;
    progress.outOfProcess->initialize();
  }

  ObjectFactory& factory = ObjectFactory::instance();
  ClientInterface* client = factory.createClient();
  try {
    ClientManager::instance().addClient(created.session, resource, *client);
  } catch (...) {
    Status ignored;
    client->disconnect(ignored);
    factory.destroyClient(client);
    throw;
  }
  // The session is open: the attribute owns the manager from here on.
  OutOfProcessSessionManager* manager = progress.outOfProcess.release();
  progress.attributeHoldsManager = false;
  progress.recorded = false;
  if (manager != nullptr) manager->requestControl(created.session);
}

ViStatus closeSession(ViSession vi) {
  IviWrapper wrapper(vi);
  const uint32_t language = languageOf(wrapper);
  Status status;
  CallError callError;
  try {
    OutOfProcessSessionManager* manager = nullptr;
    if (wrapper.validateAttribute(kOopSessionManagerAttribute, IVI_VAL_ADDR, 1) == 0) {
      ViAddr held = nullptr;
      wrapper.getAttributeViAddr("", kOopSessionManagerAttribute, 0, &held);
      manager = static_cast<OutOfProcessSessionManager*>(held);
      wrapper.setAttributeViAddr("", kOopSessionManagerAttribute, kPrivateWriteFlags, nullptr);
    }
    std::unique_ptr<OutOfProcessSessionManager> owned(manager);
    sessiontable::SessionInformationManager& table = tableManager();
    ClientInterface* client = nullptr;
    {
      TableLock lock(table);
      Status removed;
      table.removeSession(static_cast<uint32_t>(vi), removed);
      throwIfError(removed);
      client = &ClientManager::instance().removeClient(vi);
      if (owned && owned->isInitialized()) {
        owned->release();
      } else {
        Status disconnected;
        client->disconnect(disconnected);
        throwIfError(disconnected);
      }
    }
    ObjectFactory::instance().destroyClient(client);
    owned.reset();
    wrapper.dispose();
  } catch (...) {
    remoteErrorConverter().captureCurrentException(status, callError);
  }
  IviWrapper sessionZero(0);
  return remoteErrorConverter().finishCall(sessionZero, status, callError, language,
                                           kSecondaryErrorCallFrame);
}

// The error text of `session` into the caller's buffer, for the twins;
// returns the primary error read there (0 when nothing could be read).
ViStatus fillErrorText(ViSession session, ViInt32 bufferSize, ViChar* buffer) {
  IviWrapper wrapper(session);
  ViStatus code = 0;
  remoteErrorConverter().getErrorText(wrapper, &code, bufferSize, buffer, languageOf(wrapper),
                                      kSecondaryErrorCallFrame);
  return code;
}

}  // namespace

extern "C" {

HSDIGREMOTE_API ViStatus hsdigRemote_InitWithOptions(ViRsrc resourceName, ViBoolean idQuery,
                                                     ViBoolean resetDevice,
                                                     ViConstString optionString,
                                                     ViSession* newVi) {
  // Nothing is made for a caller that could not receive the handle.
  if (newVi == nullptr) return status::kNullPointer;
  try {
    *newVi = 0;
    Status status;
    CallError callError;
    OpenProgress progress;
    try {
      openSession(resourceName, idQuery, resetDevice, optionString, newVi, progress);
    } catch (...) {
      remoteErrorConverter().captureCurrentException(status, callError);
      progress.undo();
    }
    IviWrapper wrapper(*newVi);
    return remoteErrorConverter().finishCall(wrapper, status, callError, languageOf(wrapper),
                                             kSecondaryErrorCallFrame);
  } catch (...) {
    return boundaryStatus();
  }
}

HSDIGREMOTE_API ViStatus hsdigRemote_QLInitWithOptions(ViRsrc resourceName, ViBoolean idQuery,
                                                       ViBoolean resetDevice,
                                                       ViConstString optionString,
                                                       ViSession* newVi, ViInt32 bufferSize,
                                                       ViChar buffer[]) {
  const ViStatus result =
      hsdigRemote_InitWithOptions(resourceName, idQuery, resetDevice, optionString, newVi);
  if (result != 0) {
    // The open records its failure on the new handle when it made one,
    // else on session 0: the text comes from where the failure is.
    try {
      fillErrorText(newVi != nullptr ? *newVi : 0, bufferSize, buffer);
    } catch (...) {
    }
  }
  return result;
}

HSDIGREMOTE_API ViStatus hsdigRemote_close(ViSession vi) {
  try {
    return closeSession(vi);
  } catch (...) {
    return boundaryStatus();
  }
}

HSDIGREMOTE_API ViStatus hsdigRemote_QLClose(ViSession vi, ViInt32 bufferSize, ViChar buffer[]) {
  ViStatus result = hsdigRemote_close(vi);
  if (result != 0) {
    try {
      // The primary error as session 0 holds it (normally the same code).
      const ViStatus primary = fillErrorText(0, bufferSize, buffer);
      if (primary != 0) result = primary;
    } catch (...) {
    }
  }
  return result;
}

HSDIGREMOTE_API ViStatus hsdigRemote_SetCloseFunctionPointer(void* closeFunction) {
  closeFunctionPointer.store(reinterpret_cast<sessiontable::CloseFunction>(closeFunction));
  return 0;
}

}  // extern "C"

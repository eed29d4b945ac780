#include "conversion/RemoteErrorConverter.h"

#include <thrift/protocol/TProtocolException.h>
#include <thrift/transport/TTransportException.h>

#include <new>
#include <stdexcept>
#include <vector>

#include "errors/ErrorDescription.h"
#include "errors/Exception.h"
#include "conversion/CopyStringOut.h"
#include "errors/translator/CodeMapping.h"
#include "errors/translator/TranslatorSession.h"
#include "session/IviWrapper.h"
#include "session/SessionLock.h"
#include "errors/StatusCodes.h"

namespace hsdig {

namespace {

using apache::thrift::protocol::TProtocolException;
using apache::thrift::transport::TTransportException;

// The Thrift exception types have a code each; a type added later reads as
// the family's general code.
int32_t protocolCode(int type) {
  switch (type) {
    case TProtocolException::INVALID_DATA:
      return status::kProtocolInvalidData;
    case TProtocolException::NEGATIVE_SIZE:
      return status::kProtocolNegativeSize;
    case TProtocolException::SIZE_LIMIT:
      return status::kProtocolSizeLimit;
    case TProtocolException::BAD_VERSION:
      return status::kProtocolBadVersion;
    case TProtocolException::NOT_IMPLEMENTED:
      return status::kProtocolNotImplemented;
    default:
      return status::kProtocolError;
  }
}

int32_t transportCode(int type) {
  switch (type) {
    case TTransportException::NOT_OPEN:
      return status::kTransportNotOpen;
    case TTransportException::TIMED_OUT:
      return status::kTransportTimedOut;
    case TTransportException::END_OF_FILE:
      return status::kTransportEndOfFile;
    case TTransportException::INTERRUPTED:
      return status::kTransportInterrupted;
    case TTransportException::BAD_ARGS:
      return status::kTransportBadArguments;
    case TTransportException::CORRUPTED_DATA:
      return status::kTransportCorruptedData;
    case TTransportException::INTERNAL_ERROR:
      return status::kTransportInternalError;
    default:
      return status::kTransportError;
  }
}

// The text of a failure of this layer itself when not even the translator
// can describe it.
const char* lastResortText(int32_t code) {
  return code == status::kOutOfMemory ? "Out of memory." : "Internal error.";
}

// Inside a catch handler: out of memory or internal error, unmapped (see
// boundaryStatus).
int32_t boundaryCode() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return status::kOutOfMemory;
  } catch (const ExceptionBase& e) {
    return e.status().code() == status::kOutOfMemory ? status::kOutOfMemory : status::kInternalError;
  } catch (...) {
    return status::kInternalError;
  }
}

// Stores a call's failure as the session's error information and returns the
// call's status. The engine keeps no error information for a session it does
// not know; the caller then learns that the session is unknown, and session
// 0, which every thread has, keeps the call's text where the caller can read
// it. Any other failure of the engine throws.
ViStatus recordCallError(IviWrapperInterface& wrapper, ViStatus code, ViStatus secondaryCode,
                         const char* text) {
  const ViStatus stored = wrapper.setErrorInfo(VI_TRUE, code, secondaryCode, text, /*noThrow=*/1);
  if (stored == IVI_ERROR_INVALID_SESSION_HANDLE && wrapper.getSessionHandle() != 0) {
    IviWrapper(0).setErrorInfo(VI_TRUE, IVI_ERROR_INVALID_SESSION_HANDLE, 0, text, /*noThrow=*/1);
    return IVI_ERROR_INVALID_SESSION_HANDLE;
  }
  throwIfError(stored);
  return code;
}

}  // namespace

int32_t mapStatusCode(int32_t code) noexcept {
  return translator::cvmxl_mapErrorCode(code);
}

ViStatus boundaryStatus() noexcept {
  return mapStatusCode(boundaryCode());
}

RemoteErrorConverterInterface& remoteErrorConverter() {
  static RemoteErrorConverter instance;
  return instance;
}

void RemoteErrorConverter::convertCurrentException(Status& status) {
  try {
    throw;
  } catch (const apache::thrift::TException& e) {
    convertThriftException(e, status);
  } catch (const std::length_error&) {
    status.set(status::kInternalError);
  } catch (const std::bad_alloc&) {
    status.set(status::kOutOfMemory);
  } catch (const ExceptionBase& e) {
    if (Status::replaces(status.code(), e.status().code())) status = e.status();
  } catch (const std::exception&) {
    status.set(status::kInternalError);
  }
}

bool RemoteErrorConverter::convertThriftException(const apache::thrift::TException& exception,
                                                  Status& status) {
  try {
    if (const auto* p = dynamic_cast<const TProtocolException*>(&exception)) {
      status.set(protocolCode(p->getType()));
    } else if (const auto* t = dynamic_cast<const TTransportException*>(&exception)) {
      status.set(transportCode(t->getType()));
    } else {
      status.set(status::kRemoteApplicationError);
    }
    return true;
  } catch (...) {
    status.set(status::kInternalError);
    return false;
  }
}

void RemoteErrorConverter::captureCurrentException(Status& status, CallError& callError) {
  try {
    throw;
  } catch (const HostErrorException& e) {
    callError.code = e.code();
    if (status.code() >= 0) callError.text = e.text();
  } catch (const std::exception&) {
    convertCurrentException(status);
  }
}

void RemoteErrorConverter::classifyCurrentException(Status& status, bool& isHostError) {
  try {
    throw;
  } catch (const HostErrorException&) {
    isHostError = true;
  } catch (const std::exception&) {
    convertCurrentException(status);
  }
}

std::string RemoteErrorConverter::render(const Status& status, uint32_t language) {
  std::string text;
  Status result;
  translator::TranslatorSession session;
  session.translate(status, static_cast<int>(language), translator::kConversionFlags, text, result);
  if (result.isError()) throw Exception(result);
  return text;
}

void RemoteErrorConverter::translateStatus(const Status& status, uint32_t language,
                                           std::string& text, Status& result) {
  if (status.code() == 0) return;
  text.clear();
  try {
    text = render(status, language);
  } catch (const std::bad_alloc&) {
    result.set(status::kOutOfMemory);
  } catch (const ExceptionBase& e) {
    result.set(e.status().code());
  } catch (const std::exception&) {
    result.set(status::kInternalError);
  }
}

ViStatus RemoteErrorConverter::finishCall(IviWrapperInterface& wrapper, Status& status,
                                          const CallError& callError, uint32_t language,
                                          ViStatus secondaryCode) {
  try {
    if (status.code() >= 0) {
      // A local warning is not reported; the server's outcome is.
      if (callError.code == 0) return 0;
      return recordCallError(wrapper, callError.code, secondaryCode, callError.text.c_str());
    }
    std::string text;
    Status failure;
    translateStatus(status, language, text, failure);
    if (failure.isError()) throw Exception(failure);
    const int32_t code = mapStatusCode(status.code());
    status.renumber(code);
    return recordCallError(wrapper, code, secondaryCode, text.c_str());
  } catch (...) {
    const ViStatus failure = boundaryStatus();
    try {
      return recordCallError(wrapper, failure, 0, "");
    } catch (...) {
      // The engine refused it too; the status is all that is left to give.
    }
    return failure;
  }
}

void RemoteErrorConverter::toReplyStatus(IviWrapperInterface& wrapper, const Status& driverStatus,
                                         int32_t& code, std::string& text, bool useSessionError,
                                         uint32_t language, ViStatus secondaryCode) {
  auto failWith = [&](int32_t failure) {
    code = failure;
    text.clear();
    try {
      text = render(Status(failure), language);
    } catch (...) {
      text = lastResortText(failure);
    }
  };
  try {
    if (driverStatus.code() == 0) {
      code = 0;
      text.clear();
      return;
    }
    if (useSessionError && wrapper.getSessionHandle() != 0) {
      ViStatus primary = 0;
      const ViStatus needed = getErrorText(wrapper, &primary, 0, nullptr, language, secondaryCode);
      if (needed >= 1 && primary == driverStatus.code()) {
        std::vector<ViChar> buffer(static_cast<size_t>(needed));
        getErrorText(wrapper, &primary, needed, buffer.data(), language, secondaryCode);
        text.assign(buffer.data());
        wrapper.clearErrorInfo();
        code = primary;
        return;
      }
    }
    Status failure;
    translateStatus(driverStatus, language, text, failure);
    if (failure.isError()) throw Exception(failure);
    code = driverStatus.code();
  } catch (const std::bad_alloc&) {
    failWith(status::kOutOfMemory);
  } catch (...) {
    failWith(status::kInternalError);
  }
}

ViStatus RemoteErrorConverter::getErrorText(IviWrapperInterface& wrapper, ViStatus* errorCode,
                                            ViInt32 bufferSize, ViChar* buffer, uint32_t language,
                                            ViStatus secondaryCode) {
  ViStatus result = 0;
  try {
    // The three attributes are read under the session lock, so that a
    // concurrent finishCall cannot interleave between them.
    SessionLock lock;
    if (wrapper.getSessionHandle() != 0) lock.lock(wrapper);

    ViInt32 primary = 0, secondary = 0;
    ViStatus read = wrapper.getAttributeViInt32("", kAttrPrimaryError, 0, &primary, 1);
    if (read < 0) return mapStatusCode(read);
    read = wrapper.getAttributeViInt32("", kAttrSecondaryError, 0, &secondary, 1);
    if (read < 0) return mapStatusCode(read);
    const ViInt32 size = wrapper.getAttributeViString("", kAttrErrorElaboration, 0, 0, nullptr, 1);
    if (size < 0) return mapStatusCode(size);
    std::vector<ViChar> elaborationBuffer(static_cast<size_t>(size) + 1, '\0');
    if (size > 0) {
      read = wrapper.getAttributeViString("", kAttrErrorElaboration, 0, size,
                                          elaborationBuffer.data(), 1);
      if (read < 0) return mapStatusCode(read);
    }
    const std::string elaboration(elaborationBuffer.data());

    std::string description;
    if (secondary == secondaryCode) {
      // The session holds a server text that finishCall put there.
      description = elaboration;
    } else {
      Status primaryStatus;
      primaryStatus.set(primary);
      description::prepare(primaryStatus);
      description = render(primaryStatus, language);
      bool positionCode = false;
      for (ViInt32 position = 1; position <= 9 && !positionCode; ++position) {
        positionCode = secondary == wrapper.paramPositionError(position, 1);
      }
      if (secondary != 0 && !positionCode) {
        description += "\n\n";
        description += render(Status(secondary), language);
      }
      if (!description.empty()) description += "\n\n";
      description += elaboration;
    }
    if (errorCode != nullptr) *errorCode = primary;
    result = copyStringOut(description, bufferSize, buffer);
  } catch (...) {
    try {
      Status failure;
      convertCurrentException(failure);
      result = failure.isError() ? failure.code() : status::kInternalError;
    } catch (...) {
      // The conversion failed too: memory ran out, or the exception is not
      // one of the standard ones.
      result = boundaryCode();
    }
  }
  // Only failures are moved into the driver's range: a positive result is
  // the size the caller needs, and sizes that happen to lie in a mapped
  // warning range must stay sizes.
  return result < 0 ? mapStatusCode(result) : result;
}

}  // namespace hsdig

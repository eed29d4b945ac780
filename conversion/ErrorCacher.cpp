/*
 * Reads a session's pending IVI error (primary, secondary and elaboration) through the wrapper,
 * optionally clearing it, and writes it back later with restore. The public fields are assigned
 * only after every read has succeeded, so a failed read leaves the previous cache as it was.
 */
#include "conversion/ErrorCacher.h"

#include <vector>

#include "errors/Exception.h"
#include "conversion/RemoteErrorConverter.h"

namespace hsdig {

namespace {

void throwIfStatusIsError(const Status& status) {
  if (status.isError()) throw HostErrorException(status.code(), "");
}

void setIfNonZero(Status& status, ViStatus read) {
  if (read != 0) status.set(read);
}

}  // namespace

void ErrorCacher::read(IviWrapperInterface& wrapper, Status& status, bool clear) {
  throwIfStatusIsError(status);
  ViInt32 primary = 0;
  setIfNonZero(status, wrapper.getAttributeViInt32("", kAttrPrimaryError, 0, &primary, 1));
  // A zero primary means nothing is pending: the fields keep their values and nothing is cleared.
  if (primary == 0) return;

  ViInt32 secondary = 0;
  setIfNonZero(status, wrapper.getAttributeViInt32("", kAttrSecondaryError, 0, &secondary, 1));
  throwIfStatusIsError(status);
  // A query with buffer size 0 returns the length to allocate, and a negative value is a failure.
  const ViInt32 size = wrapper.getAttributeViString("", kAttrErrorElaboration, 0, 0, nullptr, 1);
  if (size < 0) throw HostErrorException(size, "");
  std::vector<ViChar> text(static_cast<size_t>(size) + 1, '\0');
  if (size > 0) {
    const ViStatus read =
        wrapper.getAttributeViString("", kAttrErrorElaboration, 0, size, text.data(), 1);
    if (read < 0) status.set(read);
  }
  if (clear) setIfNonZero(status, wrapper.clearErrorInfo(1));
  throwIfStatusIsError(status);
  primaryError = primary;
  secondaryError = secondary;
  elaboration.assign(text.data());
}

void ErrorCacher::restore(IviWrapperInterface& wrapper) {
  if (primaryError == 0) return;
  wrapper.setErrorInfo(VI_TRUE, primaryError, secondaryError, elaboration.c_str());
}

}  // namespace hsdig

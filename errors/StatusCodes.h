// The one table of the status codes this system raises itself:
// HSDIG_STATUS_CODES(X) calls X(name, code, English text) once per code.
//
// It gives the constants (hsdig::status::kOutOfMemory ...), the English term
// table's texts of these codes (the translator embeds a module generated from
// it, "hsdig_statusCodes"), the names `hsdig-error --list` shows, and the
// coverage test of the translator's tables. Codes are written as raised: the
// infrastructure codes (-52000 ...) as their original values, which reach a
// caller mapped into 0xBFFA9400 and up; every other code as callers see it.
// Codes of the IVI engine and the digitizer driver that this system only
// passes on are not here: their own interfaces define them.
#pragma once

#include <cstdint>

// clang-format off
#define HSDIG_STATUS_CODES(X) \
  /* IVI engine status codes that this system raises */                                           \
  X(kEngineNotLoaded, 0xBFFA0000,                                                                 \
    "Unrecoverable failure. The IVI engine library could not be loaded, or it failed "            \
    "in a way that the driver cannot recover from.")                                              \
  X(kEngineFunctionMissing, 0xBFFA0009,                                                           \
    "A function that this operation needs is missing from the IVI engine library or "             \
    "the driver library.")                                                                        \
  X(kInvalidParameter, 0xBFFA000F,                                                                \
    "Invalid parameter. A parameter of the function has a value that is not allowed, "            \
    "for example a negative buffer size or a missing output pointer.")                            \
  X(kFunctionNotSupported, 0xBFFA0011,                                                            \
    "The function is not supported by the IVI engine.")                                           \
  X(kInvalidValue, 0xBFFA0010,                                                                    \
    "Invalid value. A parameter or attribute has a value out of range, for example a "            \
    "requested number of samples or points, or a record longer than the number of "               \
    "samples requested.")                                                                         \
  X(kValueNotSupported, 0xBFFA0013,                                                               \
    "The value is not supported. The requested data type or size cannot be handled by"            \
    " this operation.")                                                                           \
  X(kBadOptionName, 0xBFFA004A,                                                                   \
    "The option string contains an unknown option name or could not be changed. Check"            \
    " the syntax of the option string and of its DriverSetup entry.")                             \
  X(kBadOptionValue, 0xBFFA004C,                                                                  \
    "The option string or its DriverSetup entry contains an invalid value.")                      \
  X(kOutOfResources, 0xBFFA0056,                                                                  \
    "The system ran out of memory or could not create a shared resource.")                        \
  X(kNullPointer, 0xBFFA0058,                                                                     \
    "A required pointer parameter is NULL.")                                                      \
  X(kUnknownResourceName, 0xBFFA0060,                                                             \
    "The resource name or logical name is not known to the system configuration.")                \
  /* Remoting layer: sessions, reservation and privileges */                                      \
  X(kInvalidSessionHandle, 0xBFFA1190,                                                            \
    "The session handle is not valid. The session was never opened or has already "               \
    "been closed.")                                                                               \
  X(kMultipleRecordsNotAllowed, 0xBFFA402B,                                                       \
    "The waveform request returns more than one record, but multiple records are not "            \
    "allowed for this call.")                                                                     \
  X(kResourceReserved, 0xBFFA402E,                                                                \
    "The resource is reserved by another process, or the session does not have the "              \
    "privilege that this operation needs.")                                                       \
  X(kRemoteFetchFailed, 0xBFFA40BA,                                                               \
    "The fetch, read or query operation failed in the process that owns the "                     \
    "instrument.")                                                                                \
  X(kDebugSettingsDiffer, 0xBFFA8BF0,                                                             \
    "The debug session settings of the devices are not identical. All devices used "              \
    "together must have the same debug session settings.")                                        \
  X(kBadDriverSetupResources, 0xBFFA8CF0,                                                         \
    "The DriverSetup entry of the option string does not name its resources "                     \
    "correctly.")                                                                                 \
  X(kAmbiguousResourceName, 0xBFFA9175,                                                           \
    "The resource name is ambiguous: more than one device matches it.")                           \
  X(kServerExists, 0xBFFA9178,                                                                    \
    "A server for this resource already exists for another driver session.")                      \
  X(kInsufficientPrivilege, 0xBFFA9181,                                                           \
    "The session does not have enough privilege for this operation. Another session "             \
    "controls the instrument.")                                                                   \
  X(kRemoteCallFailed, 0xBFFA9182,                                                                \
    "The operation failed in the process that owns the instrument.")                              \
  /* Remoting layer: transport and protocol, one code per Thrift exception type */                \
  X(kRemoteApplicationError, 0xBFFA914E,                                                          \
    "The remote call failed: the server answered with an application error, for "                 \
    "example a missing result or a reply out of sequence.")                                       \
  X(kProtocolError, 0xBFFA914F,                                                                   \
    "The remote call failed: the message could not be encoded or decoded.")                       \
  X(kProtocolInvalidData, 0xBFFA9150,                                                             \
    "The remote call failed: the message contains invalid data.")                                 \
  X(kProtocolNegativeSize, 0xBFFA9151,                                                            \
    "The remote call failed: the message contains a negative size.")                              \
  X(kProtocolSizeLimit, 0xBFFA9152,                                                               \
    "The remote call failed: the message exceeds a size limit.")                                  \
  X(kProtocolBadVersion, 0xBFFA9153,                                                              \
    "The remote call failed: the message has a protocol version that is not "                     \
    "supported.")                                                                                 \
  X(kProtocolNotImplemented, 0xBFFA9154,                                                          \
    "The remote call failed: the message uses a protocol feature that is not "                    \
    "implemented.")                                                                               \
  X(kTransportError, 0xBFFA9155,                                                                  \
    "The remote call failed: the connection to the server reported an error.")                    \
  X(kTransportNotOpen, 0xBFFA9156,                                                                \
    "The connection to the server could not be opened. Make sure that the process "               \
    "that owns the instrument is running.")                                                       \
  X(kTransportTimedOut, 0xBFFA9157,                                                               \
    "The connection to the server timed out.")                                                    \
  X(kTransportEndOfFile, 0xBFFA9158,                                                              \
    "The connection to the server was closed unexpectedly.")                                      \
  X(kTransportInterrupted, 0xBFFA9159,                                                            \
    "The connection to the server was interrupted.")                                              \
  X(kTransportBadArguments, 0xBFFA915A,                                                           \
    "The connection to the server was used with invalid arguments.")                              \
  X(kTransportCorruptedData, 0xBFFA915B,                                                          \
    "The data received from the server is corrupted.")                                            \
  X(kTransportInternalError, 0xBFFA915C,                                                          \
    "The connection to the server failed because of an internal error.")                          \
  /* Infrastructure codes as raised; callers see them as 0xBFFA9400 + n */                        \
  X(kOutOfMemory, -52000,                                                                         \
    "Not enough memory is available to complete the operation.")                                  \
  X(kInternalError, -52003,                                                                       \
    "An internal error occurred.")                                                                \
  X(kInvalidInternalArgument, -52005,                                                             \
    "An invalid handle or argument was passed to an internal function.")                          \
  X(kBadFileHandle, -52006,                                                                       \
    "The file handle is invalid or the file could not be opened.")                                \
  X(kSystemCallFailed, -52008,                                                                    \
    "A system call failed.")                                                                      \
  X(kEncodingFailed, -52027,                                                                      \
    "The text could not be converted between character encodings.")                               \
  X(kUnsupportedDescriptionFormat, -52029,                                                        \
    "The error description has a format that is not supported.")                                  \
  /* Host-environment and system codes */                                                         \
  X(kSystemError, 0xBFFF0000,                                                                     \
    "An unexpected system error occurred.")                                                       \
  X(kDeviceNotFound, 0xBFFF0011,                                                                  \
    "The device was not found, or it is not a device that this driver supports.")                 \
  X(kArrayOutOfMemory, 0xBFFF003C,                                                                \
    "Not enough memory is available to resize the array.")                                        \
  X(kArrayResizeRefused, 0xBFFF0078,                                                              \
    "The array could not be resized: the memory manager of the host environment "                 \
    "refused the request.")

// clang-format on

namespace hsdig::status {

// Turns one row into a named constant. The English text argument is accepted and dropped, because
// X must take all three arguments of every row. The cast matters for the hexadecimal rows: a
// literal such as 0xBFFA0000 does not fit int32_t, so it has an unsigned type, and converting it
// wraps modulo 2^32 to 3220832256 - 4294967296 = -1074135040. Status::isError reports that
// negative value as an error. Decimal rows such as -52000 keep their value unchanged.
#define HSDIG_STATUS_CONSTANT(name, code, text) \
  inline constexpr int32_t name = static_cast<int32_t>(code);
// Expands to one inline constexpr variable per row, so the header can be included in several
// translation units without duplicate definitions. A repeated name fails to compile here, but
// neither this expansion nor kCodeRows detects a repeated code. The rows keep the table's written
// order, which is not sorted by code: kInvalidValue (0xBFFA0010) comes after kFunctionNotSupported
// (0xBFFA0011), and kCodeRows has exactly one element per row.
HSDIG_STATUS_CODES(HSDIG_STATUS_CONSTANT)
#undef HSDIG_STATUS_CONSTANT

struct CodeRow {
  // Filled from #name + 1. The stringized name is a string literal, and adding one to its decayed
  // pointer steps past the first character, so kOutOfMemory yields "OutOfMemory". The pointer
  // refers to the literal's static storage, which keeps the array constexpr. Only one character is
  // ever dropped, which matches the table because every name in it begins with the single letter
  // k.
  const char* name;  // the constant's name without its "k"
  // Holds the same cast value as the matching constant, so it compares equal with Status::code()
  // when that Status holds the constant.
  int32_t code;
  // The row's text. The compiler joins the adjacent string literals of a row into one
  // null-terminated literal, in static storage, exactly as written. Spacing between the joined
  // pieces therefore comes only from the pieces themselves, such as the leading space in " this
  // operation needs.".
  const char* englishText;
};

// Every row of the table, in its order.
inline constexpr CodeRow kCodeRows[] = {
#define HSDIG_STATUS_ROW(name, code, text) {#name + 1, static_cast<int32_t>(code), text},
    HSDIG_STATUS_CODES(HSDIG_STATUS_ROW)
#undef HSDIG_STATUS_ROW
};

}  // namespace hsdig::status

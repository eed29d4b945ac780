// RemoteErrorConverter over a real engine and the real translator: exception
// conversion, finishCall, toReplyStatus, the error text of a session, and
// the error cache.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <thrift/TApplicationException.h>
#include <thrift/protocol/TProtocolException.h>
#include <thrift/transport/TTransportException.h>

#include "errors/Exception.h"
#include "conversion/CopyStringOut.h"
#include "conversion/ErrorCacher.h"
#include "conversion/RemoteErrorConverter.h"
#include "support/EngineSession.h"

namespace hsdig {
namespace {

using apache::thrift::TApplicationException;
using apache::thrift::protocol::TProtocolException;
using apache::thrift::transport::TTransportException;
using test::EngineSession;

// The accessor hands back a base reference, and the tests need the concrete converter for members
// such as finishCall and getErrorText. The cast relies on the object behind it being a
// RemoteErrorConverter.
RemoteErrorConverter& converter() {
  return static_cast<RemoteErrorConverter&>(remoteErrorConverter());
}

// Runs the thrower and converts whatever it throws into a fresh Status, then returns that status's
// code. If the converter rethrows, the exception leaves codeOf as well, which the int case below
// relies on.
int32_t codeOf(const std::function<void()>& thrower) {
  Status status;
  try {
    thrower();
  } catch (...) {
    converter().convertCurrentException(status);
  }
  return status.code();
}

// Maps each thrift exception kind to its status. Several kinds share a code: DEPTH_LIMIT and
// UNKNOWN for the protocol, UNKNOWN and CLIENT_DISCONNECT for the transport, and both application
// kinds together with a plain TException.
TEST(ConvertThriftException, EveryRowOfTheTable) {
  struct Row {
    const char* name;
    std::function<void()> thrower;
    uint32_t code;
  };
  // Builds a thrower for a given kind, capturing the kind by value so each row's lambda stays
  // valid after this factory returns.
  auto protocol = [](TProtocolException::TProtocolExceptionType t) {
    return [t] { throw TProtocolException(t, "p"); };
  };
  auto transport = [](TTransportException::TTransportExceptionType t) {
    return [t] { throw TTransportException(t, "t"); };
  };
  const Row rows[] = {
      {"protocol invalid data", protocol(TProtocolException::INVALID_DATA), 0xBFFA9150},
      {"protocol negative size", protocol(TProtocolException::NEGATIVE_SIZE), 0xBFFA9151},
      {"protocol size limit", protocol(TProtocolException::SIZE_LIMIT), 0xBFFA9152},
      {"protocol bad version", protocol(TProtocolException::BAD_VERSION), 0xBFFA9153},
      {"protocol not implemented", protocol(TProtocolException::NOT_IMPLEMENTED), 0xBFFA9154},
      {"protocol depth limit", protocol(TProtocolException::DEPTH_LIMIT), 0xBFFA914F},
      {"protocol unknown", protocol(TProtocolException::UNKNOWN), 0xBFFA914F},
      {"transport not open", transport(TTransportException::NOT_OPEN), 0xBFFA9156},
      {"transport timed out", transport(TTransportException::TIMED_OUT), 0xBFFA9157},
      {"transport end of file", transport(TTransportException::END_OF_FILE), 0xBFFA9158},
      {"transport interrupted", transport(TTransportException::INTERRUPTED), 0xBFFA9159},
      {"transport bad args", transport(TTransportException::BAD_ARGS), 0xBFFA915A},
      {"transport corrupted data", transport(TTransportException::CORRUPTED_DATA), 0xBFFA915B},
      {"transport internal error", transport(TTransportException::INTERNAL_ERROR), 0xBFFA915C},
      {"transport unknown", transport(TTransportException::UNKNOWN), 0xBFFA9155},
      {"transport client disconnect", transport(TTransportException::CLIENT_DISCONNECT),
       0xBFFA9155},
      {"application missing result",
       [] { throw TApplicationException(TApplicationException::MISSING_RESULT, "m"); }, 0xBFFA914E},
      {"application bad sequence id",
       [] { throw TApplicationException(TApplicationException::BAD_SEQUENCE_ID, "s"); },
       0xBFFA914E},
      {"plain TException", [] { throw apache::thrift::TException("x"); }, 0xBFFA914E},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Codes are compared as uint32_t because the table spells them as unsigned hex, while Status
    // holds them as int32_t.
    EXPECT_EQ(static_cast<uint32_t>(codeOf(row.thrower)), row.code);
  }
}

TEST(ConvertCurrentException, CatchOrder) {
  // Both length_error and runtime_error give -52003, and bad_alloc gives -52000. A
  // HostErrorException reaching convertCurrentException also gives -52003; only
  // captureCurrentException treats host errors apart.
  EXPECT_EQ(codeOf([] { throw std::length_error("l"); }), -52003);
  EXPECT_EQ(codeOf([] { throw std::bad_alloc(); }), -52000);
  EXPECT_EQ(codeOf([] { throw std::runtime_error("r"); }), -52003);
  EXPECT_EQ(codeOf([] { throw HostErrorException(-7, "host"); }), -52003);

  // An Exception carrying its own code keeps that code, and its description, which has a line
  // member, is carried into the status.
  Status status;
  try {
    throw Exception(static_cast<int32_t>(0xBFFA1190));
  } catch (...) {
    converter().convertCurrentException(status);
  }
  EXPECT_EQ(static_cast<uint32_t>(status.code()), 0xBFFA1190u);
  EXPECT_TRUE(status.description().HasMember("line")) << "the exception's description comes along";

  EXPECT_THROW(codeOf([] { throw 42; }), int) << "outside the standard hierarchy: rethrown";

  // held already holds -1, so the conversion of the later Exception(-2) must not overwrite it; the
  // first error recorded wins.
  Status held(-1);
  try {
    throw Exception(-2);
  } catch (...) {
    converter().convertCurrentException(held);
  }
  EXPECT_EQ(held.code(), -1) << "an error already held stays";
}

// A host error goes into the CallError, with both its code and its text, and the local Status
// stays at 0.
TEST(CaptureCurrentException, HostErrorsBecomeTheCallError) {
  Status status;
  CallError call;
  try {
    throw HostErrorException(-1074000000, "overrange");
  } catch (...) {
    converter().captureCurrentException(status, call);
  }
  EXPECT_EQ(call.code, -1074000000);
  EXPECT_EQ(call.text, "overrange");
  EXPECT_EQ(status.code(), 0);

  // With a local error already held, the host error's code is still recorded, but its text is
  // dropped.
  Status failed(-52003);
  CallError later;
  try {
    throw HostErrorException(-5, "not kept");
  } catch (...) {
    converter().captureCurrentException(failed, later);
  }
  EXPECT_EQ(later.code, -5);
  EXPECT_EQ(later.text, "") << "with a local error held, the server text is not taken";

  // A transport exception is not a host error, so it lands in the Status, with the timed-out code,
  // and the CallError stays empty.
  Status other;
  CallError none;
  try {
    throw TTransportException(TTransportException::TIMED_OUT);
  } catch (...) {
    converter().captureCurrentException(other, none);
  }
  EXPECT_EQ(static_cast<uint32_t>(other.code()), 0xBFFA9157u);
  EXPECT_EQ(none.code, 0);

  // classifyCurrentException only reports whether the exception was a host error; it leaves the
  // status untouched.
  bool isHost = false;
  Status untouched;
  try {
    throw HostErrorException(-9, "h");
  } catch (...) {
    converter().classifyCurrentException(untouched, isHost);
  }
  EXPECT_TRUE(isHost);
  EXPECT_EQ(untouched.code(), 0);
}

// "hello" needs 6 bytes, the terminator included. Size 0 asks for that size, even with a null
// buffer. A null buffer with a non-zero size is an error. Any size of 6 or more, and any negative
// size, copies the whole string and returns 0. A size from 1 to 5 copies size-1 characters plus
// the terminator and still returns 6: size 3 gives "he", size 1 gives "".
TEST(CopyStringOut, IviStringRule) {
  struct Row {
    const char* name;
    ViInt32 size;
    bool nullBuffer;
    ViStatus result;
    const char* written;  // nullptr: the buffer is untouched
  };
  const Row rows[] = {
      {"size 0 asks for the size", 0, false, 6, nullptr},
      {"size 0 with a null buffer", 0, true, 6, nullptr},
      {"null buffer", 6, true, static_cast<ViStatus>(0xBFFA0058), nullptr},
      {"exact size", 6, false, 0, "hello"},
      {"larger", 20, false, 0, "hello"},
      {"negative size trusts the caller", -1, false, 0, "hello"},
      {"too small truncates", 3, false, 6, "he"},
      {"size 1 leaves only the terminator", 1, false, 6, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    char buffer[32];
    // Filling the buffer with '#' shows which bytes were written. buffer[row.size] is the first
    // byte past the given size, so size 3 checks buffer[3], right after "he" and its terminator.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(copyStringOut("hello", row.size, row.nullBuffer ? nullptr : buffer), row.result);
    if (row.written) {
      EXPECT_STREQ(buffer, row.written);
      if (row.size > 0) {
        EXPECT_EQ(buffer[row.size], '#') << "nothing past the given size";
      }
    } else {
      EXPECT_EQ(buffer[0], '#');
    }
  }
}

// Texts of the English and French tables, written out.
constexpr const char* kTimedOutText = "The connection to the server timed out.";
constexpr const char* kOutOfMemoryText = "Not enough memory is available to complete the operation.";
constexpr const char* kInternalText = "An internal error occurred.";
constexpr const char* kUnknownSessionText =
    "The session handle is not valid. The session was never opened or has already been closed.";
constexpr const char* kFetchFailedText =
    "The fetch, read or query operation failed in the process that owns the instrument.";
constexpr const char* kNullPointerText = "A required pointer parameter is NULL.";
constexpr const char* kClippedText =
    "Some samples reached an edge of the vertical range and were clipped.";
// "Le délai d'attente de la connexion au serveur a expiré."
constexpr const char* kTimedOutFrench =
    "Le d\xC3\xA9lai d'attente de la connexion au serveur a expir\xC3\xA9.";
// "L'opération de récupération, de lecture ou d'interrogation a échoué dans
// le processus propriétaire de l'instrument."
constexpr const char* kFetchFailedFrench =
    "L'op\xC3\xA9ration de r\xC3\xA9" "cup\xC3\xA9ration, de lecture ou d'interrogation a "
    "\xC3\xA9" "chou\xC3\xA9 dans le processus propri\xC3\xA9taire de l'instrument.";

constexpr int32_t kTimedOut = static_cast<int32_t>(0xBFFA9157);
constexpr int32_t kUnknownSession = static_cast<int32_t>(0xBFFA1190);
constexpr int32_t kClipped = 0x3FFA5000;

// The session's error text in `language`, and its primary code.
std::string errorTextOf(IviWrapperInterface& wrapper, ViStatus* code = nullptr,
                        uint32_t language = 0) {
  // Calls the function twice. The first call passes size 0 and a null buffer and gets back the
  // size needed, terminator included; even an empty text needs 1. The second call passes exactly
  // that size and must return 0. Only the text before the first NUL is returned. code is set only
  // after both calls.
  ViStatus primary = 0;
  const ViStatus needed = converter().getErrorText(wrapper, &primary, 0, nullptr, language,
                                                   kSecondaryErrorCallFrame);
  EXPECT_GT(needed, 0);
  if (needed <= 0) return {};
  std::string buffer(static_cast<size_t>(needed), '\0');
  EXPECT_EQ(converter().getErrorText(wrapper, &primary, needed, buffer.data(), language,
                                     kSecondaryErrorCallFrame),
            0);
  if (code) *code = primary;
  return std::string(buffer.c_str());
}

class WithSession : public ::testing::Test {
 protected:
  EngineSession session_;
  IviWrapper& wrapper() { return session_.wrapper(); }
  // Every test of this fixture gets its own engine session, and wrapper() addresses it.
  std::string errorText(ViStatus* code = nullptr, uint32_t language = 0) {
    return errorTextOf(wrapper(), code, language);
  }
};

TEST_F(WithSession, FinishCallOutcomes) {
  struct Row {
    const char* name;
    int32_t local;  // Status code of the call
    CallError reply;
    uint32_t language;
    int32_t result;
    const char* text;
  };
  // Server errors and warnings are stored with their text unchanged. Local -52000 and -52003 are
  // mapped to other codes with table texts, language 1 selects the French table, and a local
  // failure beats a server warning.
  const Row rows[] = {
      {"server error text exactly", 0, {-1074001234, "x"}, 0, -1074001234, "x"},
      {"server warning kept", 0, {kClipped, "coerced"}, 0, kClipped, "coerced"},
      {"transport time-out", kTimedOut, {}, 0, kTimedOut, kTimedOutText},
      {"transport time-out in French", kTimedOut, {}, 1, kTimedOut, kTimedOutFrench},
      {"unknown handle unmapped", kUnknownSession, {}, 0, kUnknownSession, kUnknownSessionText},
      {"out of memory mapped", -52000, {}, 0, static_cast<int32_t>(0xBFFA9400), kOutOfMemoryText},
      {"internal mapped", -52003, {}, 0, static_cast<int32_t>(0xBFFA9403), kInternalText},
      {"warning then local failure: the failure wins",
       kTimedOut,
       {kClipped, "w"},
       0,
       kTimedOut,
       kTimedOutText},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears the session before each row so the previous row's error cannot be read as this row's.
    wrapper().clearErrorInfo(1);
    Status local;
    local.set(row.local);
    EXPECT_EQ(converter().finishCall(wrapper(), local, row.reply, row.language,
                                     kSecondaryErrorCallFrame),
              row.result);
    ViStatus code = 0;
    EXPECT_EQ(errorText(&code), row.text);
    EXPECT_EQ(code, row.result);
  }

  // A successful call and a local warning both return 0 and store nothing; the session was cleared
  // just above, so its primary code must still read 0.
  wrapper().clearErrorInfo(1);
  Status ok;
  EXPECT_EQ(converter().finishCall(wrapper(), ok, CallError{}, 0, kSecondaryErrorCallFrame), 0);
  Status localWarning(0x3FFA0002);
  EXPECT_EQ(
      converter().finishCall(wrapper(), localWarning, CallError{}, 0, kSecondaryErrorCallFrame), 0)
      << "a local warning is not reported";
  ViStatus code = -1;
  errorText(&code);
  EXPECT_EQ(code, 0) << "success leaves the error information untouched";
}

// The error text of a session holding a primary error, a secondary error and
// an elaboration that finishCall did not put there.
TEST_F(WithSession, ErrorTextComposesPrimarySecondaryAndElaboration) {
  struct Row {
    const char* name;
    ViStatus primary;
    ViStatus secondary;
    uint32_t language;
    std::string text;
  };
  // The text is built from the primary's text, a blank line, the secondary's text, a blank line
  // and the elaboration. A parameter-position secondary adds no text of its own, at position 1 or
  // position 9 alike. With no error, only the elaboration remains.
  const Row rows[] = {
      {"fetch family", kTimedOut, kSecondaryErrorFetch, 0,
       std::string(kTimedOutText) + "\n\n" + kFetchFailedText + "\n\nserver says no"},
      {"fetch family in French", kTimedOut, kSecondaryErrorFetch, 1,
       std::string(kTimedOutFrench) + "\n\n" + kFetchFailedFrench + "\n\nserver says no"},
      {"parameter 1 left out", static_cast<ViStatus>(0xBFFA0058),
       wrapper().paramPositionError(1, 1), 0, std::string(kNullPointerText) + "\n\nserver says no"},
      {"parameter 9 left out", static_cast<ViStatus>(0xBFFA0058),
       wrapper().paramPositionError(9, 1), 0, std::string(kNullPointerText) + "\n\nserver says no"},
      {"no error", 0, 0, 0, "server says no"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Sets the session's error directly, without finishCall, so the composition is tested on its
    // own.
    wrapper().setErrorInfo(VI_TRUE, row.primary, row.secondary, "server says no");
    ViStatus code = -1;
    EXPECT_EQ(errorText(&code, row.language), row.text);
    EXPECT_EQ(code, row.primary);
  }
  wrapper().clearErrorInfo(1);
  ViStatus code = -1;
  EXPECT_EQ(errorText(&code), "");
  EXPECT_EQ(code, 0);
}

// The size a caller needs stays a size, also where it lies in a range of
// codes that are mapped (52000 to 52256 are infrastructure warnings).
TEST_F(WithSession, SizesInAMappedRangeStaySizes) {
  // 52099 characters plus the terminator need 52100 bytes, which falls in the range of codes that
  // are mapped. The size is still returned as it is. A 10-byte buffer receives 9 characters and a
  // NUL, and the call still reports 52100.
  const std::string elaboration(52099, 'e');
  wrapper().setErrorInfo(VI_TRUE, 0, 0, elaboration.c_str());
  ViStatus primary = -1;
  EXPECT_EQ(converter().getErrorText(wrapper(), &primary, 0, nullptr, 0, kSecondaryErrorCallFrame),
            52100);
  std::string small(10, '#');
  EXPECT_EQ(converter().getErrorText(wrapper(), &primary, 10, small.data(), 0,
                                     kSecondaryErrorCallFrame),
            52100);
  EXPECT_EQ(small, std::string(9, 'e') + '\0');
}

TEST_F(WithSession, ToReplyStatusPrefersTheSessionsOwnText) {
  const int32_t driverError = kTimedOut;
  Status driver;
  driver.set(driverError);
  int32_t code = 0;
  std::string reply;

  // The pending primary equals the driver status, so the reply is the translated text followed by
  // the session's elaboration, and the session's error is taken and cleared.
  wrapper().setErrorInfo(VI_TRUE, driverError, 0, "channel 9 does not exist");
  converter().toReplyStatus(wrapper(), driver, code, reply, true, 0, kSecondaryErrorCallFrame);
  EXPECT_EQ(code, driverError);
  EXPECT_EQ(reply, std::string(kTimedOutText) + "\n\nchannel 9 does not exist");
  ViStatus left = -1;
  errorText(&left);
  EXPECT_EQ(left, 0) << "the session's error is taken and cleared";

  // The pending primary differs from the driver status, so only the driver status is translated,
  // here into French, and the session's own text is left out.
  wrapper().setErrorInfo(VI_TRUE, -1074002222, 0, "another error");
  converter().toReplyStatus(wrapper(), driver, code, reply, true, 1, kSecondaryErrorCallFrame);
  EXPECT_EQ(code, driverError);
  EXPECT_EQ(reply, kTimedOutFrench) << "a different pending error: the translated driver status";

  // A successful status gives code 0 and an empty reply.
  converter().toReplyStatus(wrapper(), Status(), code, reply, true, 0, kSecondaryErrorCallFrame);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(reply, "");
}

TEST_F(WithSession, ErrorCacherSavesClearsAndRestores) {
  wrapper().setErrorInfo(VI_TRUE, kTimedOut, kClipped, "pending");
  ErrorCacher cacher;
  Status status;
  // cacheAndClear saves the primary, the secondary and the elaboration, and clears the session.
  // restore puts them back, so the text composes again with the clipped secondary's line.
  cacher.cacheAndClear(wrapper(), status);
  EXPECT_TRUE(cacher.isError());
  EXPECT_EQ(cacher.primaryError, kTimedOut);
  EXPECT_EQ(cacher.secondaryError, kClipped);
  EXPECT_EQ(cacher.elaboration, "pending");
  ViStatus code = -1;
  errorText(&code);
  EXPECT_EQ(code, 0) << "cleared in the session";

  cacher.restore(wrapper());
  EXPECT_EQ(errorText(&code),
            std::string(kTimedOutText) + "\n\n" + kClippedText + "\n\npending");
  EXPECT_EQ(code, kTimedOut);

  // Relies on the restore just above: cache reads the restored error and leaves it in the session.
  ErrorCacher peek;
  peek.cache(wrapper(), status);
  EXPECT_EQ(peek.primaryError, kTimedOut);
  errorText(&code);
  EXPECT_EQ(code, kTimedOut) << "cache leaves the session's error in place";

  // cacheAndClear refuses with a HostErrorException when it is given a failed status. An empty
  // cache reports success, and restoring it leaves the cleared session at 0.
  ErrorCacher refused;
  Status failed(-52003);
  EXPECT_THROW(refused.cacheAndClear(wrapper(), failed), HostErrorException);
  wrapper().clearErrorInfo(1);
  ErrorCacher empty;
  empty.cacheAndClear(wrapper(), status);
  EXPECT_TRUE(empty.isSuccess());
  empty.restore(wrapper());
  errorText(&code);
  EXPECT_EQ(code, 0) << "nothing saved, nothing restored";
}

// A wrapper whose engine refuses to store error information.
class RefusingWrapper : public IviWrapper {
 public:
  using IviWrapper::IviWrapper;
  // Counts every attempt to store error information. When noThrow is non-zero it returns the
  // shortage code; otherwise it throws a HostErrorException carrying that code.
  ViStatus setErrorInfo(ViBoolean, ViStatus, ViStatus, ViConstString, int noThrow) override {
    ++attempts;
    if (noThrow) return kResourceShortage;
    throw HostErrorException(kResourceShortage, "refused");
  }
  static constexpr ViStatus kResourceShortage = static_cast<ViStatus>(0xBFFA0021);
  int attempts = 0;
};

// When storing the call's error fails, finishCall tries once more, this time with the internal
// error, and returns that internal error's code, the same one a local -52003 maps to. A successful
// call never reaches setErrorInfo.
TEST_F(WithSession, AFailingErrorInformationUpdateGivesTheInternalError) {
  RefusingWrapper refusing(session_.handle());
  Status local;
  local.set(kTimedOut);
  EXPECT_EQ(converter().finishCall(refusing, local, CallError{}, 0, kSecondaryErrorCallFrame),
            static_cast<ViStatus>(0xBFFA9403));
  EXPECT_EQ(refusing.attempts, 2) << "the call's error, then the internal error";
  Status server;
  EXPECT_EQ(converter().finishCall(refusing, server, CallError{-1074001234, "x"}, 0,
                                   kSecondaryErrorCallFrame),
            static_cast<ViStatus>(0xBFFA9403));
  Status ok;
  refusing.attempts = 0;
  EXPECT_EQ(converter().finishCall(refusing, ok, CallError{}, 0, kSecondaryErrorCallFrame), 0);
  EXPECT_EQ(refusing.attempts, 0) << "a successful call stores nothing";
}

// Readers of a session's error text never see the primary error of one
// failure with the elaboration of another while calls finish meanwhile.
TEST(ErrorText, ConcurrentReadersSeeWholeErrors) {
  // The writer alternates two whole errors: the time-out code with "odd", and the unknown-session
  // code with "even". Each thread builds its own wrapper over the same session handle.
  EngineSession session;
  std::atomic<bool> done{false};
  std::atomic<int> mismatches{0}, reads{0};
  // The writer goes on until the readers have read often enough to meet
  // every interleaving a missing lock would allow.
  std::thread writer([&] {
    IviWrapper wrapper(session.handle());
    // Runs at least 2000 writes, and keeps going until the readers have counted 20000 reads.
    for (int i = 0; i < 2000 || reads < 20000; ++i) {
      const bool odd = i % 2 != 0;
      wrapper.setErrorInfo(VI_TRUE, odd ? kTimedOut : kUnknownSession, kSecondaryErrorCallFrame,
                           odd ? "odd" : "even");
    }
    done = true;
  });
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      IviWrapper wrapper(session.handle());
      while (!done) {
        ViStatus primary = 0;
        char buffer[16] = {};
        const ViStatus result = converter().getErrorText(wrapper, &primary, sizeof buffer, buffer,
                                                          0, kSecondaryErrorCallFrame);
        // Only reads that return 0 and carry a primary error are counted and checked; any other
        // read is retried.
        if (result != 0 || primary == 0) continue;
        ++reads;
        const std::string expected = primary == kTimedOut ? "odd" : "even";
        // A primary taken from one write together with text from another shows up here as a
        // mismatch.
        if (expected != buffer) ++mismatches;
      }
    });
  }
  writer.join();
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(mismatches.load(), 0) << "of " << reads.load() << " reads";
}

// Session 0's pending error (the calling thread's error information without
// a session), read and cleared.
struct PendingError {
  // Starts at -1, so values that getErrorInfo never filled in differ from the 0 the tests expect.
  ViStatus primary = -1;
  ViStatus secondary = -1;
  std::string elaboration;
};

// IviWrapper(0) addresses session 0. The error is read with the same two-call pattern, size first
// and then text, and the text is kept up to its first NUL.
PendingError takeSessionZeroError() {
  IviWrapper zero(0);
  PendingError pending;
  const ViStatus needed = zero.getErrorInfo(&pending.primary, &pending.secondary, 0, nullptr, 1);
  EXPECT_GT(needed, 0);
  std::string buffer(static_cast<size_t>(needed), '\0');
  EXPECT_EQ(zero.getErrorInfo(&pending.primary, &pending.secondary, needed, buffer.data(), 1), 0);
  pending.elaboration = buffer.c_str();
  return pending;
}

// The engine keeps no error information for a session it does not know, so
// finishCall cannot store the call's failure there: the export reports the
// unknown session, and session 0 keeps that status with the call's text.
void expectUnknownSessionOutcomes(ViSession unknown) {
  const int32_t unknownSession = static_cast<int32_t>(0xBFFA1190);
  const int32_t timedOut = static_cast<int32_t>(0xBFFA9157);
  struct Row {
    const char* name;
    int32_t local;  // Status code of the call
    CallError reply;
    const char* elaboration;
  };
  const Row rows[] = {
      {"server error", 0, {-1074001234, "range 7 V is above 5 V"}, "range 7 V is above 5 V"},
      {"server warning", 0, {kClipped, "coerced"}, "coerced"},
      {"transport time-out", timedOut, {}, kTimedOutText},
      {"internal error", -52003, {}, kInternalText},
      {"out of memory", -52000, {}, kOutOfMemoryText},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears session 0 before each row, so a pending error from the previous row cannot be taken
    // as this row's.
    IviWrapper(0).clearErrorInfo(1);
    IviWrapper wrapper(unknown);
    Status local;
    local.set(row.local);
    // Whatever the call's own outcome, finishCall returns the unknown-session code. Session 0 then
    // holds that code with no secondary, and as elaboration either the server's text or the
    // translated local text.
    EXPECT_EQ(converter().finishCall(wrapper, local, row.reply, 0, kSecondaryErrorCallFrame),
              unknownSession);
    const PendingError pending = takeSessionZeroError();
    EXPECT_EQ(pending.primary, unknownSession);
    EXPECT_EQ(pending.secondary, 0);
    EXPECT_EQ(pending.elaboration, row.elaboration);
  }

  // Puts an earlier error in session 0 first, so the test can show that a successful call leaves
  // it unchanged.
  IviWrapper(0).setErrorInfo(VI_TRUE, -1074004444, 0, "earlier");
  IviWrapper wrapper(unknown);
  Status ok;
  EXPECT_EQ(converter().finishCall(wrapper, ok, CallError{}, 0, kSecondaryErrorCallFrame), 0);
  const PendingError untouched = takeSessionZeroError();
  EXPECT_EQ(untouched.primary, -1074004444) << "success leaves session 0 alone";
  EXPECT_EQ(untouched.elaboration, "earlier");
}

TEST(FinishCall, NeverOpenedHandleGivesUnknownSessionAndSessionZeroKeepsTheText) {
  // The engine numbers its sessions from 1 and never reaches this one here.
  expectUnknownSessionOutcomes(0x7ABCDEF);
}

TEST(FinishCall, ClosedHandleGivesUnknownSessionAndSessionZeroKeepsTheText) {
  ViSession closed = 0;
  {
    // The session exists only inside this block, so closed ends up holding the handle of a session
    // that has been closed.
    test::EngineSession session;
    closed = session.handle();
  }
  expectUnknownSessionOutcomes(closed);
}

}  // namespace
}  // namespace hsdig

// The dispatcher over in-memory frames: routing by wire name, replies and
// exception replies, header forms, and the order of the server-context hooks.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <thrift/TApplicationException.h>
#include <thrift/protocol/TProtocolException.h>
#include <thrift/transport/TVirtualTransport.h>

#include "hsdigEP_methods.h"
#include "server/ConcurrentProcessorEventHandler.h"
#include "server/hsdigEPConcurrentProcessor.h"
#include "support/Wire.h"

namespace hsdig {
namespace {

using apache::thrift::TApplicationException;
using apache::thrift::protocol::TMessageType;
using apache::thrift::protocol::TProtocol;
using apache::thrift::transport::TTransportException;
using test::MemoryWire;

// Records the hooks in the order they come.
class RecordingContext : public TConcurrentServerContext {
 public:
  // Each hook only appends its own name, so a test compares the whole sequence at once; a hook
  // that runs twice, is skipped or comes out of order shows up as a mismatch.
  void requestStarting() override { events.push_back("requestStarting"); }
  void requestRead() override { events.push_back("requestRead"); }
  void replyStarting() override { events.push_back("replyStarting"); }
  void replyFinished() override { events.push_back("replyFinished"); }
  void callFailed() override { events.push_back("callFailed"); }
  // Never cleared, so a context must not be shared between process calls whose sequences are
  // checked separately; the loops below make a fresh one per request.
  std::vector<std::string> events;
};

// A handler with observable behaviour for a few methods; the rest answer
// with default records.
class TestHandler : public hsdigEPNull {
 public:
  // Returns processID + 1, so a test can tell that the handler ran with the decoded argument: 41
  // comes back as 42, and 99 as 100.
  void registerClientSession(RetRegisterClientSession& ret, const std::string& devGUID,
                             int32_t processID) override {
    lastGuid = devGUID;
    ret.clientID = processID + 1;
    ret.status.code = 0;
  }
  // Copies every argument, plus the channelList null flag, so argument order can be checked. It
  // then returns a non-zero code with text, so the test can see that the handler's result record
  // travels back unchanged.
  void configureVertical(RetStatus& ret, const Nulls_hsdig_ConfigureVertical& nulls, int32_t vi,
                         const std::string& channelList, double range, double offset,
                         int32_t coupling, double probeAttenuation, int16_t enabled) override {
    seenVertical = {nulls.channelList, vi,     channelList, range, offset, coupling,
                    probeAttenuation,  enabled};
    ret.code = 1;
    ret.localizedTextDescription = "coerced";
  }
  // A std::exception type: the processor is expected to turn it into an exception reply carrying
  // this message.
  void abort(RetStatus&, int32_t) override { throw std::runtime_error("driver gone"); }
  // An int is no std::exception, so the processor is expected to let it escape with no reply
  // written.
  void commit(RetStatus&, int32_t) override { throw 42; }  // outside the standard family

  // Field order matches the brace list in configureVertical. Reordering either one silently swaps
  // values of the same type, such as range and offset or channelList and the GUID-like strings.
  struct Vertical {
    bool nullChannelList;
    int32_t vi;
    std::string channelList;
    double range, offset;
    int32_t coupling;
    double probeAttenuation;
    int16_t enabled;
  };
  std::string lastGuid;
  // Value-initialised, so before any call every field is zero, false or empty.
  Vertical seenVertical{};
};

// Appends one request message to `wire`.
template <class Args>
void writeRequest(MemoryWire& wire, const std::string& name, TMessageType type, int32_t seqid,
                  const Args& args) {
  // Message header, argument record, message end: the same three steps a client makes, so the
  // processor reads it as a real request.
  wire.protocol->writeMessageBegin(name, type, seqid);
  args.write(wire.protocol.get());
  wire.protocol->writeMessageEnd();
}

// Only the message header; the caller reads the body that follows with the matching record type.
struct Reply {
  std::string name;
  TMessageType type;
  int32_t seqid;
};

Reply readHeader(MemoryWire& wire) {
  Reply r;
  // Consumes just the header and leaves the result record or exception in the buffer for the
  // caller to read next.
  wire.protocol->readMessageBegin(r.name, r.type, r.seqid);
  return r;
}

// Each test gets a fresh handler, processor, pair of wires and context, so recorded events and
// handler fields start empty.
class Dispatch : public ::testing::Test {
 protected:
  // One call handles one message from `in` and writes at most one reply to `out`; a stream of two
  // requests needs two calls.
  bool process() { return processor.process(in.protocol, out.protocol, &context, nullptr); }

  std::shared_ptr<TestHandler> handler = std::make_shared<TestHandler>();
  hsdigEPConcurrentProcessor processor{handler};
  MemoryWire in, out;
  RecordingContext context;
};

TEST_F(Dispatch, RoutesByWireNameAndPassesArgumentsInIdOrder) {
  methods::configureVertical::Args args;
  // The null flag is set while channelList also has a value, to show the two travel independently.
  args.nulls.channelList = true;
  args.vi = 5;
  args.channelList = "0,1";
  args.range = 2.0;
  args.offset = -0.5;
  args.coupling = 1;
  args.probeAttenuation = 10.0;
  args.enabled = 1;
  writeRequest(in, "configureVertical", apache::thrift::protocol::T_CALL, 11, args);

  EXPECT_TRUE(process());
  const auto& seen = handler->seenVertical;
  EXPECT_TRUE(seen.nullChannelList);
  EXPECT_EQ(seen.vi, 5);
  EXPECT_EQ(seen.channelList, "0,1");
  EXPECT_EQ(seen.range, 2.0);
  EXPECT_EQ(seen.offset, -0.5);
  EXPECT_EQ(seen.coupling, 1);
  EXPECT_EQ(seen.probeAttenuation, 10.0);
  EXPECT_EQ(seen.enabled, 1);

  Reply reply = readHeader(out);
  EXPECT_EQ(reply.name, "configureVertical");
  EXPECT_EQ(reply.type, apache::thrift::protocol::T_REPLY);
  EXPECT_EQ(reply.seqid, 11);
  methods::configureVertical::Result result;
  result.read(out.protocol.get());
  EXPECT_TRUE(result.__isset.success);
  EXPECT_EQ(result.success.code, 1);
  EXPECT_EQ(result.success.localizedTextDescription, "coerced");
  // A successful call sees all four hooks, in this order, and never callFailed.
  EXPECT_EQ(context.events, (std::vector<std::string>{"requestStarting", "requestRead",
                                                      "replyStarting", "replyFinished"}));
}

TEST_F(Dispatch, SequenceIdIsEchoedOnRepliesAndExceptionReplies) {
  struct Case {
    const char* what;
    const char* name;
    TMessageType requestType;
    int32_t seqid;
    TMessageType expected;
  };
  // -3 and 0x7fffffff check that the sequence id is echoed as a full signed 32-bit value. A
  // one-way request is still answered with a reply.
  const Case cases[] = {
      {"call", "pingServer", apache::thrift::protocol::T_CALL, 7,
       apache::thrift::protocol::T_REPLY},
      {"one-way request, answered like a call", "pingServer", apache::thrift::protocol::T_ONEWAY, 4,
       apache::thrift::protocol::T_REPLY},
      {"handler throws", "abort", apache::thrift::protocol::T_CALL, -3,
       apache::thrift::protocol::T_EXCEPTION},
      {"unknown method", "noSuchMethod", apache::thrift::protocol::T_CALL, 0x7fffffff,
       apache::thrift::protocol::T_EXCEPTION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryWire request, reply;
    // The abort argument record is sent to every method; methods with other fields skip what they
    // do not know and still reply.
    writeRequest(request, c.name, c.requestType, c.seqid,
                 hsdigEP_abort_args());  // an argument record the method may not expect
    RecordingContext ctx;
    EXPECT_TRUE(processor.process(request.protocol, reply.protocol, &ctx, nullptr));
    Reply r = readHeader(reply);
    EXPECT_EQ(r.seqid, c.seqid);
    EXPECT_EQ(r.type, c.expected);
    EXPECT_EQ(r.name, c.name);
  }
}

TEST_F(Dispatch, OldFormHeaderIsAcceptedAndAnsweredInStrictForm) {
  // Old form: method name, then the type as a byte, then the sequence id.
  in.protocol->writeString("pingServer");
  in.protocol->writeByte(apache::thrift::protocol::T_CALL);
  in.protocol->writeI32(9);
  hsdigEP_pingServer_pargs().write(in.protocol.get());

  EXPECT_TRUE(process());
  std::string bytes = out.bytes();
  ASSERT_GE(bytes.size(), 4u);
  // The strict binary header: version 0x8001 in the high 16 bits and message type 2 (T_REPLY) in
  // the low byte.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x80\x01\x00\x02", 4));
  Reply r = readHeader(out);
  EXPECT_EQ(r.name, "pingServer");
  EXPECT_EQ(r.seqid, 9);
}

TEST_F(Dispatch, UnknownMethodGetsOneExceptionReplyAndTheStreamGoesOn) {
  // An unknown method with a non-trivial argument record, then a valid call,
  // in one stream.
  methods::registerClientSession::Args reg;
  reg.devGUID = "HSDIG_20.0_1";
  reg.processID = 41;
  // The unknown method carries a record with a string and an i32. The processor must skip all of
  // it, or the next message would be read from the middle of this one.
  writeRequest(in, "x", apache::thrift::protocol::T_CALL, 1, reg);
  writeRequest(in, "registerClientSession", apache::thrift::protocol::T_CALL, 2, reg);

  EXPECT_TRUE(process());
  Reply first = readHeader(out);
  EXPECT_EQ(first.type, apache::thrift::protocol::T_EXCEPTION);
  EXPECT_EQ(first.name, "x");
  TApplicationException x;
  x.read(out.protocol.get());
  out.protocol->readMessageEnd();
  EXPECT_EQ(x.getType(), TApplicationException::UNKNOWN_METHOD);
  EXPECT_STREQ(x.what(), "Invalid method name: 'x'");
  // Nothing is left after the exception reply, so the skip produced no second reply or stray
  // bytes.
  EXPECT_EQ(out.buffer->available_read(), 0u) << "exactly one reply";

  // The second process call starts at the next message in the same input, which only works if the
  // skip above consumed exactly one message.
  EXPECT_TRUE(process());
  Reply second = readHeader(out);
  EXPECT_EQ(second.type, apache::thrift::protocol::T_REPLY);
  EXPECT_EQ(second.seqid, 2);
  methods::registerClientSession::Result result;
  result.read(out.protocol.get());
  EXPECT_EQ(result.success.clientID, 42);
  EXPECT_EQ(handler->lastGuid, "HSDIG_20.0_1");
}

TEST_F(Dispatch, ReplyTypedRequestIsRefusedWithTheWorkerLockStillHeld) {
  writeRequest(in, "pingServer", apache::thrift::protocol::T_REPLY, 5, hsdigEP_pingServer_pargs());
  std::mutex workerLock, connectionLock;
  UniqueGuard guard(workerLock);
  ConcurrentProcessorEventHandler serverContext(guard, connectionLock);

  // A request typed as a reply is refused: process returns false and writes nothing. The worker
  // lock stays owned, the context is not released and keep() stays true, and the connection lock
  // is never taken.
  EXPECT_FALSE(processor.process(in.protocol, out.protocol, &serverContext, nullptr));
  EXPECT_TRUE(guard.owns_lock());
  EXPECT_FALSE(serverContext.released());
  EXPECT_TRUE(serverContext.keep());
  EXPECT_EQ(out.buffer->available_read(), 0u) << "no reply";
  EXPECT_TRUE(connectionLock.try_lock());
  connectionLock.unlock();
}

TEST_F(Dispatch, NormalCallHandsTheWorkerLockBackBeforeTheHandlerRuns) {
  std::mutex workerLock, connectionLock;
  UniqueGuard guard(workerLock);
  ConcurrentProcessorEventHandler serverContext(guard, connectionLock);

  // The handler checks, while it runs, that the worker lock is free.
  struct LockProbe : hsdigEPNull {
    std::mutex* lock = nullptr;
    bool wasFree = false;
    // std::mutex has no owner query, so the probe tries the lock and gives it straight back if it
    // got it, leaving the mutex as it found it.
    void pingServer() override {
      wasFree = lock->try_lock();
      if (wasFree) lock->unlock();
    }
  };
  auto probe = std::make_shared<LockProbe>();
  probe->lock = &workerLock;
  hsdigEPConcurrentProcessor probing(probe);
  writeRequest(in, "pingServer", apache::thrift::protocol::T_CALL, 1, hsdigEP_pingServer_pargs());

  EXPECT_TRUE(probing.process(in.protocol, out.protocol, &serverContext, nullptr));
  EXPECT_TRUE(probe->wasFree);
  // After the call the guard no longer owns the worker lock, and the connection lock used for the
  // reply is free again.
  EXPECT_TRUE(serverContext.released());
  EXPECT_FALSE(guard.owns_lock());
  EXPECT_TRUE(connectionLock.try_lock()) << "reply lock released after the reply";
  connectionLock.unlock();
}

TEST_F(Dispatch, StandardExceptionFromTheHandlerBecomesATypeZeroReply) {
  methods::abort::Args args;
  args.vi = 3;
  writeRequest(in, "abort", apache::thrift::protocol::T_CALL, 21, args);
  EXPECT_TRUE(process());
  Reply r = readHeader(out);
  EXPECT_EQ(r.name, "abort");
  EXPECT_EQ(r.type, apache::thrift::protocol::T_EXCEPTION);
  EXPECT_EQ(r.seqid, 21);
  TApplicationException x;
  x.read(out.protocol.get());
  // A std::exception maps to type UNKNOWN with what() as its message, and the hooks run as for a
  // normal reply.
  EXPECT_EQ(x.getType(), TApplicationException::UNKNOWN);
  EXPECT_STREQ(x.what(), "driver gone");
  EXPECT_EQ(context.events, (std::vector<std::string>{"requestStarting", "requestRead",
                                                      "replyStarting", "replyFinished"}));
}

TEST_F(Dispatch, ExceptionOutsideTheStandardFamilyPropagates) {
  methods::commit::Args args;
  args.vi = 3;
  writeRequest(in, "commit", apache::thrift::protocol::T_CALL, 1, args);
  EXPECT_THROW(process(), int);
  EXPECT_EQ(out.buffer->available_read(), 0u);
  // The int escapes after the read, so neither replyStarting nor callFailed runs and no bytes are
  // written.
  EXPECT_EQ(context.events, (std::vector<std::string>{"requestStarting", "requestRead"}));
}

TEST_F(Dispatch, PingIsAnsweredWithAnEmptyResultRecord) {
  writeRequest(in, "pingServer", apache::thrift::protocol::T_CALL, 1, hsdigEP_pingServer_pargs());
  EXPECT_TRUE(process());
  readHeader(out);
  // The result record: a struct with nothing but the stop byte.
  EXPECT_EQ(out.buffer->available_read(), 1u);
  EXPECT_EQ(out.bytes().back(), '\0');
}

TEST_F(Dispatch, FailedReadTellsTheContextBeforeTheRequestIsCountedRead) {
  methods::registerClientSession::Args reg;
  reg.devGUID = std::string(100, 'g');
  reg.processID = 1;
  writeRequest(in, "registerClientSession", apache::thrift::protocol::T_CALL, 1, reg);
  // The header takes 4 + 4 + 21 + 4 = 33 bytes. With the 3-byte field header and the 4-byte string
  // length, the cut at 40 falls where the 100 characters would begin.
  std::string truncated = in.bytes().substr(0, 40);
  in.load(truncated);

  // The string is cut short by the end of the frame.
  EXPECT_THROW(process(), apache::thrift::protocol::TProtocolException);
  // callFailed comes before requestRead, so the context learns of the failure while the request
  // still counts as unread.
  EXPECT_EQ(context.events,
            (std::vector<std::string>{"requestStarting", "callFailed", "requestRead"}));
  EXPECT_EQ(out.buffer->available_read(), 0u);
}

// An output transport whose flush fails, as a peer that went away would.
class BrokenOutput : public apache::thrift::transport::TVirtualTransport<BrokenOutput> {
 public:
  // Accepts and drops every byte, so the reply is only lost at the flush.
  void write(const uint8_t*, uint32_t) {}
  void flush() override { throw TTransportException(TTransportException::NOT_OPEN, "peer closed"); }
};

TEST_F(Dispatch, FailedWriteTellsTheContextAndReleasesTheReplyLock) {
  writeRequest(in, "pingServer", apache::thrift::protocol::T_CALL, 1, hsdigEP_pingServer_pargs());
  // Built through the contract's protocol factory, so the reply is encoded as on a real connection
  // before the flush fails.
  auto broken = contract::makeProtocolFactory()->getProtocol(std::make_shared<BrokenOutput>());
  std::mutex workerLock, connectionLock;
  UniqueGuard guard(workerLock);
  ConcurrentProcessorEventHandler serverContext(guard, connectionLock);

  EXPECT_THROW(processor.process(in.protocol, broken, &context, nullptr), TTransportException);
  // replyFinished still follows callFailed, so a context that releases resources in replyFinished
  // does so on a failed write too.
  EXPECT_EQ(context.events,
            (std::vector<std::string>{"requestStarting", "requestRead", "replyStarting",
                                      "callFailed", "replyFinished"}));

  // The first input wire was consumed by the first call, so a second request goes on a new one
  // while reusing the broken output.
  MemoryWire again;
  writeRequest(again, "pingServer", apache::thrift::protocol::T_CALL, 1,
               hsdigEP_pingServer_pargs());
  EXPECT_THROW(processor.process(again.protocol, broken, &serverContext, nullptr),
               TTransportException);
  EXPECT_TRUE(serverContext.released());
  EXPECT_TRUE(connectionLock.try_lock()) << "the reply lock is not left locked";
  connectionLock.unlock();
}

TEST_F(Dispatch, UnknownExtraFieldInTheArgumentsIsSkipped) {
  in.protocol->writeMessageBegin("registerClientSession", apache::thrift::protocol::T_CALL, 3);
  in.protocol->writeStructBegin("hsdigEP_registerClientSession_pargs");
  in.protocol->writeFieldBegin("devGUID", apache::thrift::protocol::T_STRING, 1);
  in.protocol->writeString("guid");
  // Field id 9 is unknown to the argument record and holds a nested struct with a two-element
  // list. It sits between fields 1 and 2, so processID is only read right if the whole value is
  // skipped.
  in.protocol->writeFieldBegin("future", apache::thrift::protocol::T_STRUCT, 9);
  in.protocol->writeStructBegin("F");
  in.protocol->writeFieldBegin("l", apache::thrift::protocol::T_LIST, 1);
  in.protocol->writeListBegin(apache::thrift::protocol::T_I64, 2);
  in.protocol->writeI64(1);
  in.protocol->writeI64(2);
  in.protocol->writeListEnd();
  in.protocol->writeFieldStop();
  in.protocol->writeStructEnd();
  in.protocol->writeFieldBegin("processID", apache::thrift::protocol::T_I32, 2);
  in.protocol->writeI32(99);
  in.protocol->writeFieldStop();
  in.protocol->writeStructEnd();
  in.protocol->writeMessageEnd();

  EXPECT_TRUE(process());
  Reply r = readHeader(out);
  EXPECT_EQ(r.type, apache::thrift::protocol::T_REPLY);
  methods::registerClientSession::Result result;
  result.read(out.protocol.get());
  EXPECT_EQ(result.success.clientID, 100);
  EXPECT_EQ(handler->lastGuid, "guid");
}

TEST(DispatchTable, EveryMethodAnswersUnderItsOwnName) {
  // Each method, sent with an empty argument record, is answered by a reply
  // under its own wire name: no table entry is wired to another method, and
  // the table holds nothing else.
  hsdigEPConcurrentProcessor processor(std::make_shared<hsdigEPNull>());
  // The table size is pinned to 98; adding or removing a method without updating kWireNames fails
  // here or in the loop.
  EXPECT_EQ(processor.processMap().size(), 98u);
  int32_t seqid = 0;
  for (auto name : methods::kWireNames) {
    SCOPED_TRACE(std::string(name));
    MemoryWire in, out;
    // An empty record is sent under each name. The incrementing seqid makes each reply traceable
    // to its own request.
    writeRequest(in, std::string(name), apache::thrift::protocol::T_CALL, ++seqid,
                 hsdigEP_pingServer_pargs());
    RecordingContext ctx;
    ASSERT_TRUE(processor.process(in.protocol, out.protocol, &ctx, nullptr));
    Reply r = readHeader(out);
    EXPECT_EQ(r.name, name);
    EXPECT_EQ(r.type, apache::thrift::protocol::T_REPLY);
    EXPECT_EQ(r.seqid, seqid);
  }
}

// Counts handler hand-outs and returns.
class CountingHandlerFactory : public hsdigEPIfFactory {
 public:
  hsdigEPIf* getHandler(const apache::thrift::TConnectionInfo&) override {
    ++handedOut;
    // Returns the same handler on every call, so releaseHandler can check that it receives exactly
    // that pointer.
    return &handler;
  }
  void releaseHandler(hsdigEPIf* h) override {
    EXPECT_EQ(h, &handler);
    ++released;
  }
  hsdigEPNull handler;
  int handedOut = 0;
  int released = 0;
};

TEST(DispatchFactory, ProcessorReturnsItsHandlerThroughTheFactory) {
  auto handlers = std::make_shared<CountingHandlerFactory>();
  hsdigEPConcurrentProcessorFactory factory(handlers);
  apache::thrift::TConnectionInfo info;
  {
    auto a = factory.getProcessor(info);
    auto b = factory.getProcessor(info);
    // Each getProcessor call builds a new processor and takes a handler of its own, hence two
    // hand-outs.
    EXPECT_NE(a, b);
    EXPECT_EQ(handlers->handedOut, 2);
    EXPECT_EQ(handlers->released, 0);
  }
  // Destroying both processors at the end of the scope returns each handler once.
  EXPECT_EQ(handlers->released, 2);

  // The singleton factory hands out one shared handler and ignores releases.
  auto shared = std::make_shared<hsdigEPNull>();
  hsdigEPConcurrentProcessorFactory singleton(std::make_shared<hsdigEPIfSingletonFactory>(shared));
  { auto p = singleton.getProcessor(info); }
  // Two owners, ours and the singleton factory's, so the processor destroyed in the scope above
  // left no extra reference behind.
  EXPECT_EQ(shared.use_count(), 2);  // ours and the singleton factory's
}

}  // namespace
}  // namespace hsdig

// How the client role fails: a server that hangs up or never answers, a
// reply that does not belong to the call or carries no result, a refused
// registration, and a handle without a client. Every failure comes back as
// the export's status; nothing crashes, nothing waits for ever, and a broken
// connection stays broken but safe.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include "ClientFixture.h"
#include "support/PrivateSocketFolder.h"
#include "errors/Exception.h"
#include "hsdigRemote/hsdigRemote.h"
#include "transport/TPipe.h"
#include "transport/TPipeServer.h"

namespace hsdig::test {
namespace {

using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::protocol::TMessageType;
using apache::thrift::protocol::TProtocol;
using apache::thrift::transport::TFramedTransport;

// The code in the error information of `session`.
ViStatus errorCodeOf(ViSession session) {
  ViStatus code = 0;
  char description[512] = {};
  EXPECT_EQ(hsdigRemote_GetError(session, &code, sizeof description, description), 0);
  return code;
}

// What the raw server does with the first call that is neither the ping
// nor a registration.
enum class Misbehaviour { HangUp, WrongSequenceId, MissingResult };

// A server written with raw frames: it answers the ping and the
// registration as the real server does, then misbehaves on the driver call.
// It serves one connection, on its own thread.
class RawServer {
 public:
  RawServer(const std::string& resource, Misbehaviour misbehaviour)
      : misbehaviour_(misbehaviour), listener_(transport::pipeNameForResource(resource)) {
    listener_.listen();
    thread_ = std::thread([this] { serve(); });
  }
  ~RawServer() {
    hangUp.release();
    listener_.interrupt();
    {
      // A connection still read from ends at once: its read sees the end.
      std::lock_guard lock(mutex_);
      closing_ = true;
      if (connection_ && connection_->getPipeHandle() >= 0) {
        ::shutdown(connection_->getPipeHandle(), SHUT_RDWR);
      }
    }
    thread_.join();
    listener_.close();
  }

  std::vector<std::string> methods() {
    std::lock_guard lock(mutex_);
    return methods_;
  }

  // HangUp: released once the driver call arrived; the server then waits
  // for `hangUp` and closes the connection without answering.
  std::binary_semaphore callArrived{0};
  std::binary_semaphore hangUp{0};

 private:
  void serve() {
    try {
      std::shared_ptr<transport::TPipe> pipe = listener_.acceptPipe();
      if (!pipe) return;
      {
        std::lock_guard lock(mutex_);
        if (closing_) return;
        connection_ = pipe;
      }
      auto framed = std::make_shared<TFramedTransport>(pipe);
      TBinaryProtocol protocol(framed);
      for (;;) {
        std::string name;
        TMessageType type;
        int32_t sequenceId = 0;
        protocol.readMessageBegin(name, type, sequenceId);
        protocol.skip(apache::thrift::protocol::T_STRUCT);
        protocol.readMessageEnd();
        framed->readEnd();
        {
          std::lock_guard lock(mutex_);
          methods_.push_back(name);
        }
        if (name == "pingServer") {
          reply(protocol, name, sequenceId, hsdigEP_pingServer_result{});
        } else if (name == "registerClientSession") {
          hsdigEP_registerClientSession_result result;
          result.success.clientID = 21;
          result.__isset.success = true;
          reply(protocol, name, sequenceId, result);
        } else if (name == "unregisterClientSession") {
          hsdigEP_unregisterClientSession_result result;
          result.__isset.success = true;
          reply(protocol, name, sequenceId, result);
        } else if (!misbehave(protocol, name, sequenceId)) {
          return;
        }
      }
    } catch (const std::exception&) {
      // The client went away, or the test ended the server.
    }
  }

  // False once the connection is closed.
  bool misbehave(TProtocol& protocol, const std::string& name, int32_t sequenceId) {
    hsdigEP_abort_result answered;
    answered.__isset.success = true;
    switch (misbehaviour_) {
      case Misbehaviour::HangUp: {
        callArrived.release();
        hangUp.acquire();
        std::lock_guard lock(mutex_);
        connection_->close();
        return false;
      }
      case Misbehaviour::WrongSequenceId:
        // A well-formed answer, but to a call nobody made.
        reply(protocol, name, static_cast<int32_t>(static_cast<uint32_t>(sequenceId) + 1000u),
              answered);
        return true;
      case Misbehaviour::MissingResult:
        // The right call, but a result without its success field.
        reply(protocol, name, sequenceId, hsdigEP_abort_result{});
        return true;
    }
    return false;
  }

  template <class Result>
  static void reply(TProtocol& protocol, const std::string& name, int32_t sequenceId,
                    const Result& result) {
    protocol.writeMessageBegin(name, apache::thrift::protocol::T_REPLY, sequenceId);
    result.write(&protocol);
    protocol.writeMessageEnd();
    protocol.getTransport()->writeEnd();
    protocol.getTransport()->flush();
  }

  const Misbehaviour misbehaviour_;
  transport::TPipeServer listener_;
  std::thread thread_;
  std::mutex mutex_;  // guards connection_, closing_ and methods_
  std::shared_ptr<transport::TPipe> connection_;
  bool closing_ = false;
  std::vector<std::string> methods_;
};

// A recording handler whose abort waits until the test lets it go: a
// server that does not answer in time.
class StallingHandler : public RecordingHandler {
 public:
  void abort(RetStatus& reply, const int32_t vi) override {
    inside.release();
    letGo.acquire();
    RecordingHandler::abort(reply, vi);
    answered.release();
  }
  std::binary_semaphore inside{0};
  std::binary_semaphore letGo{0};
  std::binary_semaphore answered{0};
};

// --- A server that goes away or never answers --------------------------------

TEST(ClientFailure, AServerThatHangsUpMidCallGivesEndOfFileAndTheClientStaysBroken) {
  PrivateSocketFolder folder;
  RawServer server("PXI9::HangUp", Misbehaviour::HangUp);
  ClientSession session("PXI9::HangUp");

  ViStatus result = 0;
  std::thread caller([&] { result = hsdigRemote_Abort(session.handle()); });
  server.callArrived.acquire();
  server.hangUp.release();
  caller.join();
  EXPECT_EQ(result, static_cast<ViStatus>(0xBFFA9158));
  EXPECT_GE(static_cast<uint32_t>(result), 0xBFFA9155u);
  EXPECT_LE(static_cast<uint32_t>(result), 0xBFFA915Cu);
  EXPECT_EQ(errorCodeOf(session.handle()), static_cast<ViStatus>(0xBFFA9158));
  EXPECT_EQ(server.methods(), (std::vector<std::string>{"pingServer", "registerClientSession",
                                                        "abort"}));

  // The connection is not used again: later calls fail at once.
  EXPECT_EQ(hsdigRemote_Abort(session.handle()), static_cast<ViStatus>(0xBFFA9156));
  EXPECT_EQ(hsdigRemote_reset(session.handle()), static_cast<ViStatus>(0xBFFA9156));
  Status status;
  EXPECT_NO_THROW(session.client().disconnect(status));
  EXPECT_EQ(session.client().concurrentClient(), nullptr);
}

TEST(ClientFailure, AServerThatNeverAnswersTimesOutAndItsLateReplyIsNotTaken) {
  ServedResource served("PXI9::Stalling");
  auto stalling = std::make_shared<StallingHandler>();
  served.stop();
  served.handler = stalling;
  served.start();
  ClientSession session(served.resource());
  session.client().setReadTimeout(200);

  EXPECT_EQ(hsdigRemote_Abort(session.handle()), static_cast<ViStatus>(0xBFFA9157));
  stalling->inside.acquire();
  EXPECT_EQ(errorCodeOf(session.handle()), static_cast<ViStatus>(0xBFFA9157));
  stalling->letGo.release();
  stalling->answered.acquire();

  // The late answer belongs to the call that gave up; the next call must
  // not take it for its own.
  EXPECT_EQ(hsdigRemote_Abort(session.handle()), static_cast<ViStatus>(0xBFFA9156));
  EXPECT_EQ(stalling->calls().back().method, "abort");
}

// --- Replies that do not fit the call ----------------------------------------

struct MalformedReplyCase {
  const char* name;
  Misbehaviour misbehaviour;
  ViStatus expected;
};

TEST(ClientFailure, AReplyThatDoesNotFitTheCallIsAnApplicationError) {
  const MalformedReplyCase cases[] = {
      {"wrong sequence id", Misbehaviour::WrongSequenceId, static_cast<ViStatus>(0xBFFA914E)},
      {"missing result", Misbehaviour::MissingResult, static_cast<ViStatus>(0xBFFA914E)},
  };
  for (const MalformedReplyCase& row : cases) {
    SCOPED_TRACE(row.name);
    PrivateSocketFolder folder;
    RawServer server("PXI9::Malformed", row.misbehaviour);
    ClientSession session("PXI9::Malformed");
    session.client().setReadTimeout(500);

    EXPECT_EQ(hsdigRemote_Abort(session.handle()), row.expected);
    EXPECT_EQ(errorCodeOf(session.handle()), row.expected);
    EXPECT_EQ(server.methods(), (std::vector<std::string>{"pingServer", "registerClientSession",
                                                          "abort"}));
    // What follows a reply that could not be matched is not trusted.
    EXPECT_EQ(hsdigRemote_Abort(session.handle()), static_cast<ViStatus>(0xBFFA9156));
  }
}

// --- Registration and disconnection ------------------------------------------

TEST(ClientFailure, ARefusedRegistrationThrowsItsCodeAndRegistersNothing) {
  ServedResource served("PXI9::Refused");
  served.handler->registrationCode = -1074001234;
  EngineSession engine;
  client::Client client;
  try {
    client::ClientManager::instance().addClient(engine.handle(), served.resource(), client);
    ADD_FAILURE() << "a refused registration was accepted";
  } catch (const HostErrorException& e) {
    EXPECT_EQ(e.code(), -1074001234);
    EXPECT_EQ(e.text(), "registration refused");
  }
  EXPECT_EQ(client::ClientManager::instance().findClient(engine.handle()), nullptr);
  EXPECT_EQ(hsdigRemote_Abort(engine.handle()), static_cast<ViStatus>(0xBFFA1190));
  Status status;
  EXPECT_NO_THROW(client.disconnect(status));
  EXPECT_EQ(client.concurrentClient(), nullptr);
}

TEST(ClientFailure, DisconnectNeverThrows) {
  {
    SCOPED_TRACE("a client that never connected, twice");
    client::Client never;
    Status status;
    EXPECT_NO_THROW(never.disconnect(status));
    EXPECT_NO_THROW(never.disconnect(status));
    EXPECT_EQ(status.code(), 0);
  }
  {
    SCOPED_TRACE("a connected client, twice");
    ServedResource served("PXI9::Disconnect");
    ClientSession session(served.resource());
    Status status;
    EXPECT_NO_THROW(session.client().disconnect(status));
    EXPECT_NO_THROW(session.client().disconnect(status));
    EXPECT_EQ(status.code(), 0);
    EXPECT_EQ(served.handler->unregistrations, 1);
  }
  {
    SCOPED_TRACE("after the server has gone");
    ServedResource served("PXI9::Gone");
    ClientSession session(served.resource());
    served.stop();
    Status status;
    EXPECT_NO_THROW(session.client().disconnect(status));
    EXPECT_EQ(session.client().concurrentClient(), nullptr);
    EXPECT_EQ(hsdigRemote_Abort(session.handle()), static_cast<ViStatus>(0xBFFA9156));
  }
}

// --- Handles without a client ------------------------------------------------

TEST(ClientFailure, AHandleNeverOpenedIsAnInvalidSessionOnSessionZero) {
  ServedResource served("PXI9::NeverOpened");
  ClientSession other(served.resource());
  const std::size_t callsBefore = served.handler->calls().size();

  EXPECT_EQ(hsdigRemote_Abort(0x7ABCDEF), static_cast<ViStatus>(0xBFFA1190));
  EXPECT_EQ(served.handler->calls().size(), callsBefore)
      << "a call without its own client reaches no server";
  EXPECT_EQ(errorCodeOf(0), static_cast<ViStatus>(0xBFFA1190));
}

TEST(ClientFailure, AnEngineSessionWithoutAClientKeepsTheErrorInItsOwnSession) {
  EngineSession engine;
  EXPECT_EQ(hsdigRemote_Abort(engine.handle()), static_cast<ViStatus>(0xBFFA1190));
  EXPECT_EQ(errorCodeOf(engine.handle()), static_cast<ViStatus>(0xBFFA1190));
}

}  // namespace
}  // namespace hsdig::test

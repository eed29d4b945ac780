// The frame's output rules on chosen exports, and calls of many threads
// through one Client.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ClientFixture.h"
#include "hsdigRemote/hsdigRemote.h"

namespace hsdig::test {
namespace {

class ClientBehaviour : public ::testing::Test {
 protected:
  // Declared before session_, so the server is listening before the ClientSession registers with
  // it. It is also destroyed only after the session has unregistered.
  ServedResource served_{"PXI9::ClientBehaviour"};
  ClientSession session_{served_.resource()};
  ViSession vi() const { return session_.handle(); }
  // Takes the newest entry of a copied call list, so at least one request must already be
  // recorded.
  RecordedCall lastCall() { return served_.handler->calls().back(); }
};

TEST_F(ClientBehaviour, ANullStringIsSentEmptyWithItsFlag) {
  // A null channel list arrives as the empty text "\"\"" with its null flag set. Range 2.0 is
  // printed with %.17g as "2", and VI_TRUE as "1".
  EXPECT_EQ(hsdigRemote_ConfigureVertical(vi(), nullptr, 2.0, 0.5, 1, 10.0, VI_TRUE), 0);
  const RecordedCall call = lastCall();
  EXPECT_EQ(call.fields.at("channelList"), "\"\"");
  EXPECT_EQ(call.fields.at("nulls.channelList"), "true");
  EXPECT_EQ(call.fields.at("enabled"), "1");
  EXPECT_EQ(call.fields.at("range"), "2");

  // A real list clears the flag, so the flag is what separates a null list from an empty one.
  EXPECT_EQ(hsdigRemote_ConfigureVertical(vi(), "0,1", 2.0, 0.5, 1, 10.0, VI_FALSE), 0);
  EXPECT_EQ(lastCall().fields.at("channelList"), "\"0,1\"");
  EXPECT_EQ(lastCall().fields.at("nulls.channelList"), "false");
}

// The reply's returnSizeOnNullArray is output field 1 of the string
// replies: the handler answers answerInt(1), 7011.
TEST_F(ClientBehaviour, StringSizeQueriesReturnTheSizeTheServerNames) {
  char buffer[16];
  // Bytes the client does not write stay '#', so the checks below see exactly how many bytes were
  // copied.
  std::memset(buffer, '#', sizeof buffer);
  // A null buffer is sent with nulls.value set, and the size comes back both with size 0 here and
  // with size 5 below.
  EXPECT_EQ(hsdigRemote_GetAttributeViString(vi(), "0", 1250001, 0, nullptr), 7011);
  EXPECT_EQ(lastCall().fields.at("nulls.value"), "true");
  EXPECT_EQ(hsdigRemote_GetAttributeViString(vi(), "0", 1250001, 0, buffer), 7011);
  EXPECT_EQ(buffer[0], '#') << "size 0 allows nothing";
  EXPECT_EQ(hsdigRemote_GetAttributeViString(vi(), "0", 1250001, 5, nullptr), 7011);

  // The server sends three bytes more than asked for: five are copied.
  Answer more;
  // fill makes the byte output the asked size plus the extras: 5 + 3 = 8 bytes of 'a', from output
  // field 0. The client copies 5 and writes no terminator, so buffer[5] stays '#'.
  more.extraElements = 3;
  served_.handler->setAnswer(more);
  EXPECT_EQ(hsdigRemote_GetAttributeViString(vi(), "0", 1250001, 5, buffer), 0);
  EXPECT_EQ(std::string(buffer, 6), "aaaaa#");
  std::memset(buffer, '#', sizeof buffer);
  // The answer set above still holds, so this reply carries 4 + 3 = 7 bytes and only 4 are copied.
  EXPECT_EQ(hsdigRemote_GetChannelNameFromString(vi(), "0-3", 4, buffer), 0);
  EXPECT_EQ(std::string(buffer, 5), "aaaa#");

  Answer failing;
  // A fresh Answer has extraElements back at 0; only its negative status matters here.
  failing.code = -1074001234;
  served_.handler->setAnswer(failing);
  EXPECT_EQ(hsdigRemote_GetChannelNameFromString(vi(), "0-3", 0, nullptr), -1074001234)
      << "a failure is returned, not the size";
}

TEST_F(ClientBehaviour, RevisionTextsFollowThe256ByteRule) {
  char driverRev[300], instrRev[300];
  std::memset(driverRev, '#', sizeof driverRev);
  std::memset(instrRev, '#', sizeof instrRev);
  Answer longText;
  // Each string output of the reply carries this 300-byte text, which the client cuts to 256
  // bytes.
  longText.stringOutput = std::string(300, 'r');
  served_.handler->setAnswer(longText);
  EXPECT_EQ(hsdigRemote_revision_query(vi(), driverRev, instrRev), 0);
  EXPECT_EQ(std::string(driverRev, 257), std::string(256, 'r') + "#")
      << "256 bytes, without a terminator";

  Answer shortText;
  // "1.2.3" fits, so it is copied with its terminator and byte 6 keeps its '#'.
  shortText.stringOutput = "1.2.3";
  served_.handler->setAnswer(shortText);
  // fill sets every int16_t output to 1, which is the result expected below.
  ViInt16 result = -1;
  char message[300];
  std::memset(message, '#', sizeof message);
  EXPECT_EQ(hsdigRemote_self_test(vi(), &result, message), 0);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(std::string(message, 7), std::string("1.2.3\0#", 7));
  EXPECT_EQ(hsdigRemote_self_test(vi(), nullptr, nullptr), 0) << "null outputs are skipped";
  // The client sends the ID it was given at registration, RecordingHandler::kClientId.
  EXPECT_EQ(lastCall().fields.at("clientID"), "7");
}

// A handler that answers each attribute query with twice its id, and may
// report a warning.
class EchoHandler : public hsdigEPNull {
 public:
  void pingServer() override {}
  void registerClientSession(RetRegisterClientSession& reply, const std::string&,
                             const int32_t) override {
    // Registration succeeds and hands the client this ID.
    reply.clientID = 3;
  }
  void unregisterClientSession(RetStatus& reply, const int32_t) override { reply.code = 0; }
  void getAttributeViInt32(Ret_hsdig_GetAttributeViInt32& reply,
                           const Nulls_hsdig_GetAttributeViInt32&, const int32_t,
                           const std::string&, const int32_t attributeId) override {
    // Doubling lets each caller check that the value it got belongs to its own attribute id.
    reply.value = attributeId * 2;
    // Ids divisible by 5 get kWarning with a text; every other id gets 0 and an empty description.
    reply.status.code = attributeId % 5 == 0 ? kWarning : 0;
    reply.status.localizedTextDescription = reply.status.code ? "coerced" : "";
  }
  // The test counts results equal to this code apart from all other nonzero results.
  static constexpr int32_t kWarning = 0x3FFA5000;
};

class SharedClient : public ::testing::Test {
 protected:
  // The server is made before the session, because ClientSession registers as soon as it is
  // constructed.
  void SetUp() override {
    server_ = std::make_unique<Server>(transport::pipeNameForResource(kResource),
                                       std::make_shared<EchoHandler>());
    session_ = std::make_unique<ClientSession>(kResource);
  }
  // The session goes first, so it unregisters and disconnects while the server still runs.
  void TearDown() override {
    session_.reset();
    server_->stop();
  }
  static constexpr const char* kResource = "PXI9::SharedClient";
  PrivateSocketFolder folder_;
  std::unique_ptr<Server> server_;
  std::unique_ptr<ClientSession> session_;
};

TEST_F(SharedClient, EightThreadsOnOneClientEachGetTheirOwnReplies) {
  std::atomic<int> wrong{0}, warnings{0}, others{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 1; i <= 200; ++i) {
        // i stays below 1000, so ids never repeat across threads. For example, t=3 and i=15 give
        // 3015, which expects 6030 and a warning, since 3015 % 5 == 0.
        const int32_t attribute = t * 1000 + i;
        ViInt32 value = 0;
        const ViStatus result =
            hsdigRemote_GetAttributeViInt32(session_->handle(), "0", attribute, &value);
        if (value != attribute * 2) ++wrong;
        if (result == EchoHandler::kWarning) {
          ++warnings;
        } else if (result != 0) {
          ++others;
        }
      }
    });
  }
  // All threads are joined before any counter is read.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(others.load(), 0);
  // 40 of every 200 attribute ids end in 0 or 5. With calls of one session
  // at once, a warning may reach another call of the session or meet one
  // already pending, but it is never made up.
  EXPECT_GE(warnings.load(), 1);
  // Each thread has i = 5, 10, …, 200, and t * 1000 adds a multiple of 5, so each thread has 40
  // warning ids. That allows at most 8 × 40 = 320 warnings.
  EXPECT_LE(warnings.load(), 8 * 40);
}

}  // namespace
}  // namespace hsdig::test

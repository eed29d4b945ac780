// A host session of the simulated digitizer served by this process's own
// server (the real handler), a client session of it registered through the
// library's Client and ClientManager, and a reference session of the same
// model that the test drives in-process, so that every remote call can be
// compared with the same call made on the driver directly.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "client/Client.h"
#include "client/ClientManager.h"
#include "hsdig.h"
#include "hsdigRemote/hsdigRemote.h"
#include "support/EngineSession.h"
#include "support/PrivateSocketFolder.h"

namespace hsdig::test {

class HandlerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(hsdig_InitWithOptions(const_cast<ViRsrc>("SIM::HOST"), VI_FALSE, VI_FALSE, kOptions,
                                    &host_),
              0);
    ASSERT_EQ(hsdig_InitWithOptions(const_cast<ViRsrc>("SIM::REFERENCE"), VI_FALSE, VI_FALSE,
                                    kOptions,
                                    &reference_),
              0);
    ASSERT_EQ(hsdigRemote_AllocateServer(kResource, host_), 0);
    client::ClientManager::instance().addClient(session_.handle(), kResource, client_);
    ASSERT_GT(client_.getRemoteSession(), 0);
  }
  void TearDown() override {
    Status status;
    client::ClientManager::instance().removeClient(session_.handle()).disconnect(status);
    EXPECT_EQ(hsdigRemote_FreeServer(host_), 0);
    hsdig_close(host_);
    hsdig_close(reference_);
  }

  // The client session's handle, as an application passes it.
  ViSession remote() const { return session_.handle(); }
  // The server's id of the client, as a raw request carries it.
  int32_t clientId() { return client_.getRemoteSession(); }
  hsdigEPConcurrentClient& wire() { return *client_.concurrentClient(); }

  static constexpr const char* kResource = "PXI9::Handlers";
  // Both sessions draw the same noise, so that equal calls give equal data.
  static constexpr const char* kOptions = "DriverSetup=NoiseSeed:1";

  PrivateSocketFolder folder_;
  ViSession host_ = 0;
  ViSession reference_ = 0;
  EngineSession session_;
  client::Client client_;
};

}  // namespace hsdig::test

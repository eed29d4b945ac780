/*
 * Builds the contract's shared transport configuration and a protocol factory whose protocols are
 * all TFrameBoundedBinaryProtocol over the given transport.
 */
#include "contract/TransportConfiguration.h"

#include "contract/TFrameBoundedBinaryProtocol.h"

namespace hsdig::contract {

namespace {

class TFrameBoundedBinaryProtocolFactory : public apache::thrift::protocol::TProtocolFactory {
 public:
  std::shared_ptr<apache::thrift::protocol::TProtocol> getProtocol(
      std::shared_ptr<apache::thrift::transport::TTransport> trans) override {
    return std::make_shared<TFrameBoundedBinaryProtocol>(std::move(trans));
  }
};

}  // namespace

std::shared_ptr<apache::thrift::TConfiguration> makeTransportConfiguration() {
  // kMaxFrameSize serves as both the maximum message size and the maximum frame size, and
  // kRecursionLimit as the nesting depth.
  return std::make_shared<apache::thrift::TConfiguration>(kMaxFrameSize, kMaxFrameSize,
                                                          kRecursionLimit);
}

std::shared_ptr<apache::thrift::protocol::TProtocolFactory> makeProtocolFactory() {
  return std::make_shared<TFrameBoundedBinaryProtocolFactory>();
}

}  // namespace hsdig::contract

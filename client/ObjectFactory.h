// ObjectFactory: makes the client library's per-session objects, so that
// tests can hand in their own. Every object it makes goes back through the
// matching destroy operation; a destroy of nullptr does nothing. The session
// manager and server pairs join when session open and the server manager
// use them.
#pragma once

#include "client/ClientInterface.h"
#include "session/IviWrapperInterface.h"

namespace hsdig::client {

class ObjectFactoryInterface {
 public:
  virtual ~ObjectFactoryInterface() = default;
  // A Client in its initial state.
  virtual ClientInterface* createClient() = 0;
  virtual void destroyClient(ClientInterface* client) = 0;
  // An IviWrapper over `session`.
  virtual IviWrapperInterface* createIviWrapper(ViSession session) = 0;
  virtual void destroyIviWrapper(IviWrapperInterface* wrapper) = 0;
};

class ObjectFactory : public ObjectFactoryInterface {
 public:
  // The process's factory; stateless.
  static ObjectFactory& instance();

  ClientInterface* createClient() override;
  void destroyClient(ClientInterface* client) override;
  IviWrapperInterface* createIviWrapper(ViSession session) override;
  void destroyIviWrapper(IviWrapperInterface* wrapper) override;
};

}  // namespace hsdig::client

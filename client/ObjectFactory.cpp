/*
 * Implements the factory with plain new and delete, so each destroy must get an object from its
 * matching create; instance builds its function-local static once, on first call.
 */
#include "client/ObjectFactory.h"

#include "client/Client.h"
#include "session/IviWrapper.h"

namespace hsdig::client {

ObjectFactory& ObjectFactory::instance() {
  static ObjectFactory factory;
  return factory;
}

ClientInterface* ObjectFactory::createClient() {
  return new Client;
}

void ObjectFactory::destroyClient(ClientInterface* client) {
  delete client;
}

IviWrapperInterface* ObjectFactory::createIviWrapper(ViSession session) {
  return new IviWrapper(session);
}

void ObjectFactory::destroyIviWrapper(IviWrapperInterface* wrapper) {
  delete wrapper;
}

}  // namespace hsdig::client

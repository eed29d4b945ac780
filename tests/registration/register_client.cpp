// A client process for the registration tests: registers with the server of
// RESOURCE in the socket folder FOLDER through the library's Client, prints
// "<clientID> <stolenClientID>" or "refused <status>", then stays registered
// until its standard input closes (or it is killed).
#include <cstdio>
#include <iostream>
#include <string>

#include "client/Client.h"
#include "errors/Exception.h"
#include "transport/PipeName.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: register_client FOLDER RESOURCE\n");
    return 2;
  }
  hsdig::transport::testing::setSocketFolderForTesting(argv[1]);
  hsdig::client::Client client;
  hsdig::Status status;
  uint32_t stolen = 0;
  try {
    client.connect(1, argv[2], stolen, status);
    std::printf("%d %u\n", client.getRemoteSession(), stolen);
  } catch (const hsdig::HostErrorException& e) {
    std::printf("refused %d\n", e.code());
  } catch (const std::exception& e) {
    std::printf("failed %s\n", e.what());
  }
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  client.disconnect(status);
  return 0;
}

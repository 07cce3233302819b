// The floor of a hand-off: a program that links nothing of the browser but
// the single-instance protocol, finds the running instance of the store its
// environment names, sends its arguments in one request and ends with 1, as
// a later start of the browser does.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/SingleInstance.h"

int main(int argc, char** argv) {
  std::vector<std::string> addresses(argv + 1, argv + argc);
  platform::SingleInstance instance(platform::ConfigDir() + "/instance.lock",
                                    platform::RuntimeDir());
  if (instance.Send(addresses, 10000) != platform::SingleInstance::SendResult::Answered) {
    std::fputs("bench_handoff_floor: no answer\n", stderr);
    return 2;
  }
  return 1;
}

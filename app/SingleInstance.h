// The hand-off between a later start and the running instance: the address
// travels in the store value "__tempURL" under HKEY_LOCAL_MACHINE
// "Software\SOFTWARE\VEXTRAMO"; the request to take it goes over the
// instance socket (platform::SingleInstance).
#pragma once

#include <string>

class CSingleInstance {
 public:
  // Stores the address as the hand-off value; an error of the store is shown.
  static void WriteHandOffAddress(const std::string& address);
  // The hand-off value, whole; "" when it is missing or the key cannot be
  // opened (then the error is shown).
  static std::string ReadHandOffAddress();
};

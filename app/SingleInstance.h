// The hand-off value: the store value "__tempURL" under HKEY_LOCAL_MACHINE
// "Software\SOFTWARE\VEXTRAMO". A later start's addresses arrive at the
// running instance over its socket (platform::SingleInstance); the instance
// passes each through this value to the window, which takes and empties it.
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

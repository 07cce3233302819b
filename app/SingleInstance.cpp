/*
 * Writes and reads one text value in the store, both through OpenHandOffKey, which fails silently
 * without a store but shows an error from the key.
 */
#include "app/SingleInstance.h"

#include "platform/MessageBox.h"
#include "platform/Registry.h"

namespace {

constexpr const char* kHandOffKey = "Software\\SOFTWARE\\VEXTRAMO";
constexpr const char* kHandOffValue = "__tempURL";

bool OpenHandOffKey(platform::Key* key) {
  if (!platform::HasStore()) return false;
  long e = platform::Store().CreateKey(platform::Hive::LocalMachine, kHandOffKey, key);
  if (e != platform::reg::kSuccess) {
    platform::ShowEnumError(e);
    return false;
  }
  return true;
}

}  // namespace

void CSingleInstance::WriteHandOffAddress(const std::string& address) {
  platform::Key key;
  if (!OpenHandOffKey(&key)) return;
  long e = platform::Store().SetValue(key, kHandOffValue, address);
  if (e != platform::reg::kSuccess) platform::ShowEnumError(e);
}

std::string CSingleInstance::ReadHandOffAddress() {
  std::string address;
  platform::Key key;
  if (!OpenHandOffKey(&key)) return address;
  // Unlike a failed write, a failed read is not shown; clearing drops whatever the query may have
  // put in the string.
  if (platform::Store().QueryValue(key, kHandOffValue, &address) != platform::reg::kSuccess) {
    address.clear();
  }
  return address;
}

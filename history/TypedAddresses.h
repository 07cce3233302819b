// The typed-address list: the addresses the user typed into an address box
// and opened, kept where the address boxes' drop-down list reads them, the
// values "url1" (the newest) to "url25" of the key
// "SOFTWARE\MICROSOFT\INTERNET EXPLORER\TYPEDURLS" in the user's hive of
// the settings store.
#pragma once

#include <string>
#include <vector>

namespace history {

extern const char* const kTypedAddressesKey;

// The list, newest first: the values "url1", "url2", ... by their number;
// other values of the key are not part of it. Empty when the store cannot
// be read.
std::vector<std::string> ReadTypedAddresses();
// Puts `address` at the top of the list; an address already in it moves
// there, and the 26th drops off. One change: all of it or none.
bool RecordTypedAddress(const std::string& address);
// Empties the list, leaving the key's other values.
bool ClearTypedAddresses();

}  // namespace history

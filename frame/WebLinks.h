// Addresses of the web services the menus reach: the translation service's
// requests and the maker's Help pages. Both hosts are settings of the build.
#pragma once

#include <string>

// The request that has the page at `address` translated by the language pair
// of a translation command (2857 to 2875); "" when nothing is to be opened
// (the address holds "http://" later than at its start, or the id is not a
// translation command).
std::string TranslationRequest(const std::string& address, int command);
// The language-pair code a translation command sends, or null.
const char* TranslationPair(int command);

// The option value of a Help link command, or null when the id is none.
const char* HelpLinkOption(int command);
// The address of the maker's page for an option value.
std::string HelpLink(const std::string& option);

// The site of an address: what decides which pages may share a web process.
// Pages of one site can reach each other's documents anyway (same registrable
// domain), so sharing a process among them costs no isolation; pages of
// different sites never share one, so a hang or a crash stays within a site.
#pragma once

#include <string>

namespace platform {

// The registrable domain of an http or https address ("news.example.co.uk"
// gives "example.co.uk"), in lower case; the host itself when it has none
// (an IP address, "localhost", a name the public suffix list does not
// know). "" for every other address (about:, data:, file:, ...), whose
// pages get a process of their own.
std::string SiteOf(const std::string& uri);

// What a permission given to the page at `uri` is kept under: its site, or
// for an address without one its scheme and a colon ("file:"); "" when
// `uri` is no address.
std::string PermissionSiteOf(const std::string& uri);

}  // namespace platform

#pragma once
// Translation of the interface. Every text a user sees is written in the
// source as the Chinese text it has always been and passed through _() (or
// marked with N_() where it sits in a table and is translated when shown);
// with no catalogue for the user's language the Chinese text is shown as is.
// scripts/po-update collects the marked texts into po/vextramo.pot.
#include <glib/gi18n.h>

#include <initializer_list>
#include <string>

namespace platform {

// Takes the locale from the environment and binds the program's catalogue
// (platform::LocaleDir()) as the default domain, so that _() and the
// GtkBuilder files find their translations. Called once, first thing.
void StartTranslations();

// `format` with %1 ... %9 replaced by the arguments in order, so that a
// translation can place them where its language needs them ("%%" is a "%").
std::string Compose(const std::string& format, std::initializer_list<std::string> args);

}  // namespace platform

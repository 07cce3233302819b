#pragma once
// Translation of the interface. Every text a user sees is written in the
// source as the Chinese text it has always been and passed through _() (or
// marked with N_() where it sits in a table and is translated when shown);
// with no catalogue for the user's language the Chinese text is shown as is.
#include <glib/gi18n.h>

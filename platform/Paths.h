// Where the program keeps its files, by the desktop's base-directory rules.
// The environment is read at each call, so tests can point it elsewhere.
#pragma once

#include <string>

namespace platform {

// $HOME, else the account's home folder, else "/".
std::string HomeDir();
// $XDG_CONFIG_HOME/vextramo, or ~/.config/vextramo.
std::string ConfigDir();
// The store file inside ConfigDir().
std::string StoreFile();
// $XDG_DATA_HOME/vextramo, or ~/.local/share/vextramo.
std::string DataDir();
// $XDG_CACHE_HOME/vextramo, or ~/.cache/vextramo.
std::string CacheDir();
// $XDG_RUNTIME_DIR/vextramo, or /tmp/vextramo-UID when there is no runtime dir.
std::string RuntimeDir();
// A file shipped with the program: looked up in `start_dir` (the directory
// the program was started in) first, then in the installed data directory,
// then beside the build when the program runs uninstalled.
// Returns the path found, or the path in `start_dir` when neither has it.
std::string FindDataFile(const std::string& start_dir, const std::string& name);
// The folder of the interface's message catalogues (LANG/LC_MESSAGES/*.mo):
// the build's own when the program runs where it was built, else share/locale
// beside the bin folder of the running program, else the configured one.
std::string LocaleDir();

// A file name proposed from a text (a page title, a group name): folder
// separators, characters other systems refuse in a file name (: * ? " < > |)
// and control characters become "_", blanks and dots at the end go, and a
// name left empty or starting with a dot (a hidden file) gets `stem` in front.
std::string SafeFileName(std::string text, const std::string& stem);

// Renames a damaged database file and its write-ahead log out of the way,
// to "<file>.corrupt-<local time>" ("-2", "-3", ... added when that is
// taken), and removes its shared-memory file. Returns the new name, or ""
// when the file could not be renamed.
std::string MoveDamagedDatabaseAside(const std::string& file);

}  // namespace platform

// The Favorites folder: the user's bookmarks, kept as Internet Shortcut
// (".url") files and folders in $XDG_DATA_HOME/vextramo/Favorites. This
// file holds the rules by which the folder becomes the favorites menu and
// by which a new favorite is written; none of it needs the toolkit.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace favorites {

// The command ids of the favorites menu.
constexpr int kFirstId = 31024;
constexpr int kLastId = 41024;
// How much of a link file is read.
constexpr size_t kReadLimit = 1000;

// The Favorites folder, made (private to the user) when missing; "" when
// it cannot be had.
std::string FolderPath();

// The address in a link file's bytes: of the text up to the first zero
// byte, the part from the first "http" (from the start when there is none)
// up to the first line feed. A carriage return before the line feed stays;
// a text without line feed gives "".
std::string LinkAddress(std::string_view bytes);

// A link's menu text: its file name, shown as text, without the last four
// characters (".url"); "" for a name of four characters or fewer.
std::string LinkText(const std::string& file_name);

// A file or folder name shown as text (names on disk need not be UTF-8).
std::string DisplayName(const std::string& file_name);

// The bytes of the Internet Shortcut file for `address`.
std::string ShortcutContents(const std::string& address);

// Whether `name` can name a favorite or a folder inside its folder: it is
// not empty, not "." or "..", and holds no "/" and no zero byte.
bool IsValidName(const std::string& name);

// The file name a favorite named `name` is kept under: `name` and ".url",
// unless it ends in ".url" already.
std::string LinkFileName(const std::string& name);

// The name the add dialog proposes for a page: its address, with each "/"
// (which a name cannot hold) written as "_", cut to what a file name holds.
std::string ProposedName(const std::string& address);

// The entries of a folder, without "." and "..", in the order they are
// listed: by name, letters of either case together.
std::vector<std::string> ListFolder(const std::string& folder);

// Changes to the folder tree, as the add and organize dialogs make them.
// None replaces what is there unless told to; each says why it failed.
enum class Outcome {
  kDone,
  kInvalidName,  // IsValidName refuses the name
  kExists,       // something of that name is there already
  kIntoItself,   // a folder cannot move into itself or below itself
  kFailed,       // the file system refused; `error` says why
};
// Writes the favorite `name` for `address` into `folder`, replacing a link
// file of that name only when `replace` is set (a folder never).
Outcome WriteLink(const std::string& folder, const std::string& name, const std::string& address,
                  bool replace, std::string* error);
// Makes the folder `name` inside `parent`; `made` gets its path.
Outcome MakeFolder(const std::string& parent, const std::string& name, std::string* made,
                   std::string* error);
// Renames the file or folder at `path` to `name` in the same folder.
Outcome Rename(const std::string& path, const std::string& name, std::string* error);
// Moves the file or folder at `path` into `folder`, under the same name.
Outcome Move(const std::string& path, const std::string& folder, std::string* error);
// Removes the file, or the folder and all that it holds.
Outcome Remove(const std::string& path, std::string* error);
// What the user is told when a change did not happen ("" for kDone).
std::string OutcomeText(Outcome outcome, const std::string& name, const std::string& error);

// One entry of the favorites menu.
struct Entry {
  bool folder = false;
  std::string text;  // the folder's name, or the link's text (LinkText)
  int id = 0;        // a link's command id
  bool shown = true;  // "Desktop" and "desktop" use an id but get no item
  std::vector<Entry> children;  // a folder's entries
};

struct Menu {
  std::vector<Entry> entries;
  // The address of every id given out, shown or not.
  std::map<int, std::string> addresses;
  // The tree held more links than there are ids; the rest were left out.
  bool truncated = false;
};

// Reads the folder tree at `folder` into menu entries: folders become
// submenus (an empty one stays), readable link files items with ids from
// `next_id` up, which is left at the next free id. Files that cannot be
// read (and anything that is not a regular file) are left out and use no
// id. A folder reached a second time through a link is not read again. The
// build stops at kLastId.
Menu ReadMenu(const std::string& folder, int& next_id);

}  // namespace favorites

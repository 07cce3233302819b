// The desktop's mail program, reached the way Linux desktops offer it:
// xdg-email opens the user's mail client with a new message (a subject and
// attachments) in its compose window, where the user addresses and sends it.
//
// Also the private files that carry a page to the mail client. The client
// reads an attachment after xdg-email has returned, so the files stay until
// the program ends: each run keeps them in a folder of its own, removed at
// exit, and the folders of earlier runs that ended without removing theirs
// (a crash) are removed at the next start.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Where xdg-email is found on PATH; "" when it is not installed.
std::string FindMailTool();

// Starts `tool` with "--subject SUBJECT" and "--attach FILE" for each file,
// without a shell. `ended` is called on the main loop once the tool has
// ended, with true when it reported success. Returns false, and `ended` is
// never called, when the tool cannot be started.
bool StartMailTool(const std::string& tool, const std::string& subject,
                   const std::vector<std::string>& attachments, std::function<void(bool ok)> ended);

// Writes `bytes` to a new file of this run's mail folder, readable by this
// user only, with an unpredictable name ending in `suffix`. Returns its
// path, or "" (with `error` set when given) when it cannot be written.
std::string WriteMailFile(const std::string& bytes, const std::string& suffix,
                          std::string* error = nullptr);

// The folder that holds this user's mail folders, one per run.
std::string MailFilesRoot();
// This run's mail folder; "" until the first file is written.
std::string MailFolder();
// Removes this run's mail folder and its files. Runs by itself at exit.
void RemoveMailFiles();
// Removes the mail folders that runs which have ended left behind; those of
// programs still running stay.
void RemoveLeftoverMailFiles();

}  // namespace platform

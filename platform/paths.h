// The folders of the program: per-user runtime (temporary files, sockets, locks), settings,
// machine-wide defaults, and the installed data beside the executable.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform::paths {

// $XDG_RUNTIME_DIR/orvexws; without a session folder (or when that one is refused) a folder
// of the user's own cache folder, named after the machine ($XDG_CACHE_HOME, else ~/.cache,
// /orvexws/rt-<host>; else ~/.orvexws-<host>), where no other user can make it first and
// every process of the user meets; only when none can be had a private folder made with
// mkdtemp for this process. Created with mode 0700 and checked to belong to this user alone,
// and short enough for the program's socket names; throws std::runtime_error when nothing can
// be had.
std::filesystem::path runtimeDir();

// Why folders were refused on the way to the runtime folder (one line each, naming a folder's
// owner), empty when the first choice was taken or a folder simply did not exist yet.
std::string runtimeDirRefusals();

// The user's home folder ($HOME); throws std::runtime_error when it is not an absolute path.
std::filesystem::path homeDir();

// $XDG_CONFIG_HOME/orvexws (default ~/.config/orvexws), mode 0700.
std::filesystem::path configDir();

// What the program writes of its own (transfers, captures, downloads, statistics):
// $XDG_DATA_HOME/orvexws (default ~/.local/share/orvexws), mode 0700. The installed data folder
// stays read-only.
std::filesystem::path userDataDir();

// Machine-wide defaults: $ORVEXWS_MACHINE_DIR, else /etc/orvexws. Not created.
std::filesystem::path machineDir();

// The folder of the running executable.
std::filesystem::path programDir();

// Installed data (emulation tables, demos, icons): $ORVEXWS_DATA_DIR, else
// <programDir>/../share/orvexws, which holds for an installation and for a build tree alike.
std::filesystem::path dataDir();

// Makes a folder (and its parents) with mode 0700 when missing; refuses one that is not a
// folder owned by this user, or that others may write. Throws std::runtime_error.
void ensurePrivateDir(const std::filesystem::path &dir);

// Creates a new empty file of mode 0600 in the runtime folder, named <stem>XXXXXX<suffix>,
// and returns its path. Throws std::runtime_error.
std::filesystem::path makePrivateTempFile(std::string_view stem, std::string_view suffix = {});

} // namespace platform::paths

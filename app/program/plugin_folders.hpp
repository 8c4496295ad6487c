// Where boxhost finds its plug-ins, and loading them, as a host does: every plug-in file
// of its plug-in folders (the default one, then each folder in $BOXHOST_PLUGIN_PATH),
// then each --plugin file or folder, in the order given.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace boxhost {

// The folder of the running program.
std::string program_dir();

// The default plug-in folder: plugins/ beside boxhost in a build tree, else the folder
// installed with this boxhost (found from boxhost's own folder, so an installed tree may
// move), else the configured install folder; empty when none of them exists.
std::string default_plugin_folder();

// The plug-in files of FOLDER: its files named *.so (not hidden ones), in the order of
// their names.
std::vector<std::string> plugin_files(const std::string &folder);

// Loads the plug-ins: the default folder's, each folder's of the colon-separated
// PLUGIN_PATH, then each of NAMED (a file, or a folder whose plug-in files load). A file
// found in a folder that cannot be loaded, a folder of PLUGIN_PATH that is not one, and
// a class name that a file registers after another did (the first one keeps it) are
// reported on ERR as warnings, and loading goes on. False, with the reason reported on
// ERR, when a NAMED plug-in cannot be loaded or there is nothing to load at all.
bool load_plugins(const std::vector<std::string> &named, const std::string &plugin_path,
                  std::ostream &err);

}  // namespace boxhost

// Folders the program needs: its own, and the per-user configuration folder.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// Full path of the running executable (resolved, absolute).
std::filesystem::path executablePath();
// Folder of the running executable, without a trailing separator.
std::filesystem::path executableDir();

// The current user's roaming application-data folder: Windows CSIDL_APPDATA;
// elsewhere $XDG_CONFIG_HOME, else ~/.config. Empty when it can't be found.
std::filesystem::path userConfigFolder();

// True for a folder that belongs to the system's installed software and is
// never written, not even probed, whoever runs the program: on Linux /usr
// and everything below it (where the package and `cmake --install` put the
// program), its links resolved. Always false on Windows, where a program
// folder that lets the user write is a portable copy's.
bool isSystemProgramFolder(const std::filesystem::path& dir);

// True when a new file "chk.tmp" can be created in `dir` (create-new,
// temporary, deleted at once). An existing "chk.tmp" answers false.
bool IsDirWritable(const std::filesystem::path& dir);

// The folder for "settings.ini": `exeDir` when it is no system program
// folder and IsDirWritable(exeDir), else userConfigFolder()/company/product,
// created with every missing parent (failures ignored; without a per-user
// folder they go below the root). Names are UTF-8. The result always ends in
// a path separator.
std::filesystem::path ChooseSettingsFolder(const std::filesystem::path& exeDir,
                                           const std::string& company, const std::string& product);

}  // namespace platform

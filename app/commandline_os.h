// The system's half of commandline.h, one source per system.
#pragma once

#include <vector>

#include "app/commandline.h"

// The names that the joined arguments may mean, in the order they are
// tried (commandLineFile takes the first that is an existing file).
std::vector<CommandLineArgument> fileNamesToTry(const CommandLineArgument& joined);

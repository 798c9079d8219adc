// Writing a whole file so that a crash, a full disk or a killed process
// never leaves half of it: "settings.ini" and the exported report.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// Writes `bytes` to `target` through a temporary file in the same folder and
// a rename over the target, keeping what the user set on the old file: a
// read-only target is refused and left as it is; a symbolic link is followed
// and its target replaced, the link stays, except another user's link in a
// sticky, world-writable folder such as /tmp (unless that user owns the
// folder), which is refused as the kernel refuses it; the new file keeps the
// old one's permissions (on Windows its access rules and attributes). The
// temporary file has a short name of its own, so a target whose name is near
// the system's limit is replaced too. Where no temporary file can be made
// beside the target (a folder the user can't write, a path at the system's
// limit), or on Windows where another program holds the target open without
// letting it be deleted, the target is written in place (as far as that
// program's sharing allows). Only a regular file is ever replaced. Throws
// std::runtime_error 'Cannot create file "<target>". <reason>' (or 'Cannot
// write file ...'); on failure no temporary file is left behind. After a
// write, the stale temporary files in the folder written are removed (see
// below).
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Removes the temporary files that writeFileAtomically left in `folder` when
// it was killed mid-write: names of its pattern only (temporaryname.h),
// regular files of the user's own, never one that a writer in another
// process still holds (on Windows also none written in the last few
// seconds: the moment between a writer's close and its rename). Failures
// are ignored.
void removeStaleTemporaryFiles(const std::filesystem::path& folder);

}  // namespace platform

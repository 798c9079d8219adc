// Facts about the machine and the user sent with the update check.
#pragma once

#include <string>

// Windows: "MachineGuid" of HKLM\SOFTWARE\Microsoft\Cryptography in the
// 64-bit view. Linux: the machine id of /etc/machine-id. Empty when absent.
std::string ReadMachineGuid();

// The user's locale as language "-" country, e.g. "en-US"; "xx" on failure.
std::string LocaleName2();

// Windows: release name, " (Version M.m, Build B, 64-bit Edition)", with
// " Service Pack N" after the name when one is installed. Elsewhere the same
// shape: the system's pretty name, " (Version <kernel release>, Build
// <kernel version>, 64-bit Edition)".
std::string OperatingSystemDescription();

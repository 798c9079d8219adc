// The digests the program computes, and the facts that the job, the
// settings, the window and the report share about each of them. The table's
// order is the order in which the job runs them and the window, the menu and
// the report show them.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

enum class Digest { CRC32, MD5, SHA1, SHA256, SHA512 };

struct DigestFacts {
    Digest digest;
    std::string_view label;          // shown on the field, its copy button and menu item
    std::string_view settingsKey;    // the key of its switch in "settings.ini"
    std::string_view reportHeading;  // the line above its value in the report
    std::size_t hexDigits;           // the length of its text
};

inline constexpr std::array kDigests = {
    DigestFacts{Digest::CRC32, "CRC-32", "CRC32", "CRC-32:", 8},
    DigestFacts{Digest::MD5, "MD5", "MD5", "MD5:", 32},
    DigestFacts{Digest::SHA1, "SHA-1", "SHA1", "SHA-1:", 40},
    DigestFacts{Digest::SHA256, "SHA-256", "SHA256", "SHA-256:", 64},
    DigestFacts{Digest::SHA512, "SHA-512", "SHA512", "SHA-512:", 128},
};

inline constexpr std::size_t kDigestCount = kDigests.size();

// The digest's place in the table: the index of its entry in anything kept
// per digest.
constexpr std::size_t digestIndex(Digest digest) {
    for (std::size_t i = 0; i < kDigestCount; ++i) {
        if (kDigests[i].digest == digest) {
            return i;
        }
    }
    return kDigestCount;  // not in the table: fails the checks below
}

constexpr const DigestFacts& factsOf(Digest digest) {
    return kDigests[digestIndex(digest)];
}

// No digest has two rows, and each row's enumerator is below kDigestCount,
// so that code may also index an array of kDigestCount by the enumerator.
static_assert([] {
    for (std::size_t i = 0; i < kDigestCount; ++i) {
        if (digestIndex(kDigests[i].digest) != i ||
            static_cast<std::size_t>(kDigests[i].digest) >= kDigestCount) {
            return false;
        }
    }
    return true;
}());

// The letter case of the result and checksum fields, and the "Case" setting
// that chooses it.
#pragma once

// Normal leaves a field's text as it is, a new field's default; the setting
// is always Upper or Lower.
enum class LetterCase { Normal, Upper, Lower };

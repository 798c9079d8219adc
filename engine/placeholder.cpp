// Replaced by the digest sources.

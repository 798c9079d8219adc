// Replaced by the About window sources.

// Replaced by the feedback sources.

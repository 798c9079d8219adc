// Replaced by the hash job.

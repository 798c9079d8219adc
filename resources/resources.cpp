// Holds the compiled resources; the pictures themselves are in icons/.

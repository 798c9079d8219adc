// The TLS library file that the loader opens beside libcrypto; the digests
// need nothing from it but the 1.0 series' library initialisation.
extern "C" __attribute__((visibility("default"))) int SSL_library_init() {
    return 1;
}

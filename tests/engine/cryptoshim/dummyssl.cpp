// The TLS library file that the loader opens beside libcrypto; the digests
// need nothing from it.
extern "C" __attribute__((visibility("default"))) int pendrel_dummy_ssl() {
    return 1;
}

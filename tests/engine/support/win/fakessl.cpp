// The TLS library DLL that the loader opens beside libcrypto; the digests
// need nothing from it but the 1.0 series' library initialisation.
extern "C" __declspec(dllexport) int SSL_library_init() {
    return 1;
}

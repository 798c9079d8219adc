#include "platform/webaddresses.h"

#include "pendrel/buildinfo.h"

namespace platform {

WebAddresses& webAddresses() {
    static WebAddresses addresses = [] {
        WebAddresses a;
        a.setHost(PENDREL_WEB_HOST);
        return a;
    }();
    return addresses;
}

}  // namespace platform

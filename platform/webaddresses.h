// Addresses of the maker's web server. All derive from one host setting
// (host and optional port, no scheme), by default the build's PENDREL_WEB_HOST.
// Tests point the host at a local server before they start any request.
#pragma once

#include <string>

namespace platform {

class WebAddresses {
public:
    const std::string& host() const { return host_; }
    void setHost(std::string host) { host_ = std::move(host); }

    // Host and path without a scheme; callers prefix "https://" or "http://".
    std::string updateAddress() const { return host_ + "/php/check2.php"; }
    std::string feedbackAddress() const { return host_ + "/php/feedback.php"; }

    // "http://host" or "https://host", no trailing slash.
    std::string siteBase(bool secure) const { return (secure ? "https://" : "http://") + host_; }
    // "http://host/help/<page>/".
    std::string onlineHelp(const std::string& page) const {
        return siteBase(false) + "/help/" + page + "/";
    }

private:
    std::string host_;
};

// The program-wide addresses object.
WebAddresses& webAddresses();

}  // namespace platform

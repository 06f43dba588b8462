#pragma once
#include <QList>
#include <QSslCertificate>

class QNetworkRequest;

namespace PyrandelUI {

// TLS settings for every HTTPS request of the module: the peer is verified against the system CAs plus the
// PEM file named by Localcfg.ini [Https] caFile (relative to the working folder unless absolute), and only
// TLS 1.2 or newer is spoken. The session token travels in these requests, so an unverified peer is never
// acceptable.
class CTlsPolicy
{
public:
    // Applies the settings when the request's URL is https; leaves other requests alone.
    static void Apply(QNetworkRequest& request);
    // The extra trusted certificates (cached per caFile path).
    static QList<QSslCertificate> ExtraCaCertificates();
};

} // namespace PyrandelUI

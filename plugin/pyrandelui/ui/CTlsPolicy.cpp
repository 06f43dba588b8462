/*
 * Builds the module's HTTPS settings: CaFilePath reads the CA file path from Localcfg.ini on each
 * call, ExtraCaCertificates loads that PEM file into a cache keyed by path under a mutex, and
 * Apply writes peer verification, TLS 1.2 or later and the joined CA list into a request.
 */
#include "ui/CTlsPolicy.h"

#include <QDir>
#include <QMutex>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include "rurav/KvDir.h"
#include "ui/PyrandelLog.h"
#include "velmo/CLocalIniFile.h"

namespace PyrandelUI {

namespace {
const char kLogFile[] = "UI\\CTlsPolicy";

QString CaFilePath()
{
    const QVariant value = Velmo::CLocalIniFile::ReadValue("Https", "caFile", "Localcfg.ini");
    const QString strPath = value.toString().trimmed();
    if (strPath.isEmpty())
        return QString();
    return QDir::isAbsolutePath(strPath) ? strPath : QDir(RuRAV::KvDir::GetCurrentPath()).filePath(strPath);
}
} // namespace

QList<QSslCertificate> CTlsPolicy::ExtraCaCertificates()
{
    static QMutex mutex;
    static QString strCachedPath;
    static QList<QSslCertificate> listCached;
    const QString strPath = CaFilePath();
    QMutexLocker lock(&mutex);
    // Only a changed path reloads, so edits to the same file are not seen and an unreadable file
    // is logged once per path; the initially empty cached path matches an unset caFile.
    if (strPath != strCachedPath) {
        strCachedPath = strPath;
        listCached = strPath.isEmpty() ? QList<QSslCertificate>() : QSslCertificate::fromPath(strPath, QSsl::Pem);
        if (!strPath.isEmpty() && listCached.isEmpty())
            PYRANDEL_LOG(kLogFile, "PyrandelUI::CTlsPolicy::ExtraCaCertificates", LogError,
                         "No certificate could be read from the CA file %s", strPath.toLocal8Bit().constData());
    }
    return listCached;
}

void CTlsPolicy::Apply(QNetworkRequest& request)
{
    if (request.url().scheme().compare("https", Qt::CaseInsensitive) != 0)
        return;
    // Starting from the request's own configuration keeps its other settings, while the CA list is
    // replaced by system plus extra.
    QSslConfiguration config = request.sslConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    config.setProtocol(QSsl::TlsV1_2OrLater);
    QList<QSslCertificate> listCa = QSslConfiguration::systemCaCertificates();
    listCa += ExtraCaCertificates();
    config.setCaCertificates(listCa);
    request.setSslConfiguration(config);
}

} // namespace PyrandelUI

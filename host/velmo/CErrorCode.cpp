/*
 * Turns host and platform result codes into translated messages, optionally prefixed with a
 * caller's text and followed by the number. The table holds English strings marked for extraction
 * under the Velmo::CErrorCode context. Translation happens at lookup time, so a language change
 * shows on the next call.
 */
#include "velmo/CErrorCode.h"

#include <QCoreApplication>

namespace Velmo {

namespace {
const char* const kContext = "Velmo::CErrorCode";

struct ErrorText
{
    int nCode;
    const char* pText;
};

// Codes the host services report: their own negative results and the platform's HTTP statuses.
const ErrorText kErrorTexts[] = {
    {0, QT_TRANSLATE_NOOP("Velmo::CErrorCode", "Succeeded")},
    {-1, QT_TRANSLATE_NOOP("Velmo::CErrorCode", "Operation failed")},
    {-2, QT_TRANSLATE_NOOP("Velmo::CErrorCode", "Operation timed out")},
    {-3, QT_TRANSLATE_NOOP("Velmo::CErrorCode", "Refused by the host")},
    {-4, QT_TRANSLATE_NOOP("Velmo::CErrorCode", "Resource not found")},
    {-5, QT_TRANSLATE_NOOP("Velmo::CErrorCode", "Invalid parameter")},
    {-401, QT_TRANSLATE_NOOP("Velmo::CErrorCode", "Cannot connect to the device")},
    {400, QT_TRANSLATE_NOOP("Velmo::CErrorCode", "Bad request")},
    {401, QT_TRANSLATE_NOOP("Velmo::CErrorCode", "Not authorized, please log in again")},
    {403, QT_TRANSLATE_NOOP("Velmo::CErrorCode", "No permission")},
    {404, QT_TRANSLATE_NOOP("Velmo::CErrorCode", "Not found")},
    {408, QT_TRANSLATE_NOOP("Velmo::CErrorCode", "Request timed out")},
    {409, QT_TRANSLATE_NOOP("Velmo::CErrorCode", "In use by another user")},
    {500, QT_TRANSLATE_NOOP("Velmo::CErrorCode", "Platform internal error")},
    {502, QT_TRANSLATE_NOOP("Velmo::CErrorCode", "Platform unavailable")},
    {503, QT_TRANSLATE_NOOP("Velmo::CErrorCode", "Platform unavailable")},
    {504, QT_TRANSLATE_NOOP("Velmo::CErrorCode", "Platform timed out")},
};

QString MeaningOf(int nCode)
{
    // Linear scan of the table. A code not listed, such as 418, yields "Unknown error".
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.nCode == nCode)
            return QCoreApplication::translate(kContext, entry.pText);
    }
    return QCoreApplication::translate(kContext, "Unknown error");
}
} // namespace

QString CErrorCode::GetErrorCodeInfo(const QString& strText, int nCode, bool bWithCode, bool bTranslate)
{
    // The caller's text is translated in the same context as the table; text with no entry comes
    // back unchanged.
    const QString strBase = bTranslate && !strText.isEmpty()
                                ? QCoreApplication::translate(kContext, strText.toUtf8().constData())
                                : strText;
    // Example: "Login" with code 401 and bWithCode gives "Login: Not authorized, please log in
    // again (error code 401)". An empty text leaves only the meaning.
    QString strResult = strBase.isEmpty() ? MeaningOf(nCode) : QStringLiteral("%1: %2").arg(strBase, MeaningOf(nCode));
    if (bWithCode)
        strResult += QLatin1Char(' ') + QCoreApplication::translate(kContext, "(error code %1)").arg(nCode);
    return strResult;
}

} // namespace Velmo

#include "CQtMessageGuard.h"

#include <cstdio>

namespace PyrandelTest {

namespace {

// Where the active guard forwards every message, and whom it tells about a broken connection. Plain
// atomics: the handler runs on whichever thread logs.
std::atomic<QtMessageHandler> g_pfnForward{nullptr};
std::atomic<CQtMessageGuard::FaultCallback> g_pfnOnFault{nullptr};
std::atomic<int> g_nFaults{0};

// The texts of Qt 5's warnings (QObject::connect, queued activation, QMetaObject::invokeMethod).
const char* const kFaultTexts[] = {
    "No such signal",
    "No such slot",
    "No such method",
    "Incompatible sender/receiver arguments",
    "Cannot queue arguments of type",
    "Unable to handle unregistered datatype",
    "Parentheses expected",
};

} // namespace

CQtMessageGuard::CQtMessageGuard(FaultCallback pfnOnFault)
    : m_pfnOuterForward(g_pfnForward.load())
    , m_pfnOuterOnFault(g_pfnOnFault.load())
{
    g_pfnOnFault = pfnOnFault;
    m_pfnPrevious = qInstallMessageHandler(&CQtMessageGuard::Handle);
    g_pfnForward = m_pfnPrevious;
}

CQtMessageGuard::~CQtMessageGuard()
{
    qInstallMessageHandler(m_pfnPrevious);
    g_pfnForward = m_pfnOuterForward;
    g_pfnOnFault = m_pfnOuterOnFault;
}

bool CQtMessageGuard::IsConnectionFault(const QString& strMessage)
{
    for (const char* pszText : kFaultTexts) {
        if (strMessage.contains(QLatin1String(pszText)))
            return true;
    }
    return false;
}

int CQtMessageGuard::FaultCount()
{
    return g_nFaults.load();
}

void CQtMessageGuard::Handle(QtMsgType type, const QMessageLogContext& context, const QString& strMessage)
{
    if (QtMessageHandler pfnForward = g_pfnForward.load())
        pfnForward(type, context, strMessage);
    if (!IsConnectionFault(strMessage))
        return;
    ++g_nFaults;
    if (FaultCallback pfnOnFault = g_pfnOnFault.load())
        pfnOnFault(strMessage);
    else
        std::fprintf(stderr, "Broken connection: %s\n", qPrintable(strMessage));
}

} // namespace PyrandelTest

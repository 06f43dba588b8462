// The guard of the test mains: which of Qt's messages mean a broken connection, and that one fails the
// test it happens in. The cases of QtMessageGuardFailsTheTest must fail; CTest runs each alone and checks
// that it failed for that reason.
#include <gtest/gtest.h>

#include <QObject>

#include <thread>

#include "CQtMessageGuard.h"

namespace {

struct FaultCase
{
    const char* pszMessage;
    bool bFault;
};

class QtMessageGuardMessages : public ::testing::TestWithParam<FaultCase>
{};

TEST_P(QtMessageGuardMessages, TellsBrokenConnectionsFromOtherWarnings)
{
    EXPECT_EQ(PyrandelTest::CQtMessageGuard::IsConnectionFault(QString::fromLatin1(GetParam().pszMessage)),
              GetParam().bFault)
        << GetParam().pszMessage;
}

INSTANTIATE_TEST_SUITE_P(
    Qt5Texts, QtMessageGuardMessages,
    ::testing::Values(
        FaultCase{"QObject::connect: No such signal QObject::destroyd()", true},
        FaultCase{"QObject::connect: No such slot QObject::deleteLatr()", true},
        FaultCase{"QObject::connect: Incompatible sender/receiver arguments\n        QTimer::timeout() --> "
                  "QObject::setObjectName(QString)",
                  true},
        FaultCase{"QObject::connect: Cannot queue arguments of type 'Plain'\n(Make sure 'Plain' is registered "
                  "using qRegisterMetaType().)",
                  true},
        FaultCase{"QMetaObject::invokeMethod: No such method QObject::nothing()", true},
        FaultCase{"QMetaMethod::invoke: Unable to handle unregistered datatype 'Plain'", true},
        FaultCase{"QObject::connect: Parentheses expected, signal QObject::destroyed", true},
        FaultCase{"QNetworkReply: connection refused", false},
        FaultCase{"QObject::startTimer: Timers cannot be started from another thread", false}, FaultCase{"", false}));

struct Plain
{
    int n = 0;
};

} // namespace

// Q_OBJECT classes need a name moc can see outside the anonymous namespace.
class CPlainSender : public QObject
{
    Q_OBJECT
signals:
    void sgnPlain(Plain value);
};

TEST(QtMessageGuardFailsTheTest, SlotNameTypo)
{
    QObject sender;
    QObject receiver;
    QObject::connect(&sender, SIGNAL(destroyed()), &receiver, SLOT(deleteLatr()));
}

TEST(QtMessageGuardFailsTheTest, UnregisteredTypeQueuedFromAnotherThread)
{
    CPlainSender sender;
    QObject receiver;
    QObject::connect(
        &sender, &CPlainSender::sgnPlain, &receiver, [] {}, Qt::QueuedConnection);
    std::thread emitter([&sender] { emit sender.sgnPlain(Plain{}); });
    emitter.join();
}

#include "tst_QtMessageGuard.moc"

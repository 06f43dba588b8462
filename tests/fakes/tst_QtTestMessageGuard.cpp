// The QtTest main's guard: a broken connection fails the test function it happens in, or the run when
// it is reported on another thread. Both functions must fail; CTest runs each alone and checks why.
#include <QObject>
#include <QtTest>

#include <thread>

#include "QtTestMain.h"

namespace {

struct Plain
{
    int n = 0;
};

} // namespace

class CPlainSender : public QObject
{
    Q_OBJECT
signals:
    void sgnPlain(Plain value);
};

class tst_QtTestMessageGuard : public QObject
{
    Q_OBJECT
private slots:
    void slotNameTypo();
    void unregisteredTypeQueuedFromAnotherThread();
};

void tst_QtTestMessageGuard::slotNameTypo()
{
    QObject sender;
    QObject receiver;
    QObject::connect(&sender, SIGNAL(destroyed()), &receiver, SLOT(deleteLatr()));
}

void tst_QtTestMessageGuard::unregisteredTypeQueuedFromAnotherThread()
{
    CPlainSender sender;
    QObject receiver;
    QObject::connect(
        &sender, &CPlainSender::sgnPlain, &receiver, [] {}, Qt::QueuedConnection);
    std::thread emitter([&sender] { emit sender.sgnPlain(Plain{}); });
    emitter.join();
}

PYRANDEL_QTEST_MAIN(tst_QtTestMessageGuard)
#include "tst_QtTestMessageGuard.moc"

#pragma once
// The main of every QtTest test: use PYRANDEL_QTEST_MAIN(TestClass) where QTEST_MAIN would go.
#include <QApplication>
#include <QObject>

namespace PyrandelTest {

// Runs the test object as QTest::qExec does, with a guard that fails the test function during which Qt
// reports a broken connection (signal or slot name, signature, unregistered queued type); one reported on
// another thread or outside a test function fails the run. Returns the exit code for main.
int RunQtTest(QObject* pTestObject, int argc, char** argv);

// Installs the guard before the test object exists, so connections its constructor makes are watched too.
class CQtTestSetUp
{
public:
    CQtTestSetUp();
    ~CQtTestSetUp();
    CQtTestSetUp(const CQtTestSetUp&) = delete;
    CQtTestSetUp& operator=(const CQtTestSetUp&) = delete;
};

} // namespace PyrandelTest

#define PYRANDEL_QTEST_MAIN(TestObject)                                                                                \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        PyrandelTest::CQtTestSetUp setUp;                                                                              \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        return PyrandelTest::RunQtTest(&tc, argc, argv);                                                               \
    }

// For tests of plain rules that need no application object.
#define PYRANDEL_QTEST_APPLESS_MAIN(TestObject)                                                                        \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        PyrandelTest::CQtTestSetUp setUp;                                                                              \
        TestObject tc;                                                                                                 \
        return PyrandelTest::RunQtTest(&tc, argc, argv);                                                               \
    }

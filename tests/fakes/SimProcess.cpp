/*
 * Runs the simulator binary as a child process and appends its stdout and stderr to log files in a
 * temporary folder that outlives each run. Start stops any earlier run, launches the binary, then
 * polls the stdout log from where this run's output begins until the port line appears, plus the
 * certificate line for HTTPS. Restart reuses the announced port and retries Start. Stop and Kill
 * both end the process and drop the process object, so IsRunning turns false.
 */
#include "SimProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <signal.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace PyrandelTest {

namespace {

// Matched only at the start of a trimmed stdout line; the rest of that line is the value.
const char* const kPortTag = "PYRANDEL_SIM_PORT=";
const char* const kCertTag = "PYRANDEL_SIM_CERT=";

// Asks the kernel to kill the simulator when the thread that started it ends, so a crashed or killed
// test leaves no server behind.
class ChildProcess : public QProcess
{
protected:
    void setupChildProcess() override
    {
#if defined(__linux__)
        // Linux only: the kernel sends SIGKILL to the child when the thread that started it exits.
        // Elsewhere nothing is set.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    }
};

// Returns an empty array when the file cannot be opened or the seek fails. An offset of 0 reads
// the whole file.
QByteArray ReadFrom(const QString& strPath, qint64 nOffset)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    if (nOffset > 0 && !file.seek(nOffset))
        return QByteArray();
    return file.readAll();
}

// The first matching line wins. For example, "  PYRANDEL_SIM_PORT=4431\r" trims to a line that
// yields "4431". Returns an empty string when no line matches.
QString TagValue(const QByteArray& output, const char* pTag)
{
    for (const QByteArray& line : output.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith(pTag))
            return QString::fromUtf8(trimmed.mid(static_cast<int>(qstrlen(pTag))));
    }
    return QString();
}

} // namespace

CSimProcess::CSimProcess() = default;

CSimProcess::~CSimProcess()
{
    Stop();
}

QString CSimProcess::BinaryPath()
{
    const QString strDir = qEnvironmentVariable("PYRANDEL_BIN_DIR");
    // Falls back to the current directory when the variable is unset or empty.
    return QDir(strDir.isEmpty() ? QDir::currentPath() : strDir).filePath("pyrandel-platform-sim");
}

QString CSimProcess::DataDir() const
{
    return m_dataDir.path();
}

QString CSimProcess::Server() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_nPort);
}

QString CSimProcess::BaseUrl() const
{
    return (m_options.bHttp ? QStringLiteral("http://") : QStringLiteral("https://")) + Server();
}

QString CSimProcess::Output() const
{
    // Both logs are read whole, so output from earlier runs in this folder is included.
    return QString::fromUtf8(ReadFrom(m_dataDir.filePath("sim-stdout.log"), 0) + "\n--- stderr ---\n"
                             + ReadFrom(m_dataDir.filePath("sim-stderr.log"), 0));
}

bool CSimProcess::IsRunning() const
{
    return m_pProcess && m_pProcess->state() != QProcess::NotRunning;
}

bool CSimProcess::Start(const Options& options, QString* pError)
{
    // Stopping first ends any earlier run, which could otherwise keep the port.
    Stop();
    m_options = options;
    if (!m_dataDir.isValid()) {
        if (pError)
            *pError = QStringLiteral("cannot create a temporary data folder");
        return false;
    }
    const QString strBinary = BinaryPath();
    if (!QFileInfo(strBinary).isExecutable()) {
        if (pError)
            *pError = QStringLiteral("simulator binary not found: %1 (set PYRANDEL_BIN_DIR)").arg(strBinary);
        return false;
    }

    QStringList args{QStringLiteral("--port"), QString::number(options.nPort), QStringLiteral("--data-dir"),
                     m_dataDir.filePath(QStringLiteral("data"))};
    if (options.bHttp)
        args << QStringLiteral("--http");
    args << options.extraArgs;

    const QString strStdout = m_dataDir.filePath(QStringLiteral("sim-stdout.log"));
    // Skips output left by earlier runs. If earlier runs wrote 300 bytes, reading starts at byte
    // 300, so an old announcement is never taken as this run's.
    m_nOutputOffset = QFileInfo(strStdout).exists() ? QFileInfo(strStdout).size() : 0;
    m_pProcess.reset(new ChildProcess);
    m_pProcess->setStandardOutputFile(strStdout, QIODevice::Append);
    m_pProcess->setStandardErrorFile(m_dataDir.filePath(QStringLiteral("sim-stderr.log")), QIODevice::Append);
    m_pProcess->setWorkingDirectory(m_dataDir.path());
    m_pProcess->start(strBinary, args);
    // Success here only means the process was launched, not that it is listening.
    if (!m_pProcess->waitForStarted(options.nStartTimeoutMs)) {
        if (pError)
            *pError = QStringLiteral("simulator did not start: %1").arg(m_pProcess->errorString());
        m_pProcess.reset();
        return false;
    }
    if (!WaitForAnnouncement(pError)) {
        Stop();
        return false;
    }
    return true;
}

bool CSimProcess::WaitForAnnouncement(QString* pError)
{
    const QString strStdout = m_dataDir.filePath(QStringLiteral("sim-stdout.log"));
    QElapsedTimer timer;
    timer.start();
    // Each pass rereads everything written since the offset, so a line that arrives in pieces is
    // seen once it is complete.
    while (timer.elapsed() < m_options.nStartTimeoutMs) {
        const QByteArray output = ReadFrom(strStdout, m_nOutputOffset);
        const QString strPort = TagValue(output, kPortTag);
        const QString strCert = TagValue(output, kCertTag);
        // Plain HTTP needs only the port; HTTPS also needs the certificate line.
        if (!strPort.isEmpty() && (m_options.bHttp || !strCert.isEmpty())) {
            bool bOk = false;
            m_nPort = strPort.toInt(&bOk);
            m_strCertPath = strCert;
            if (bOk && m_nPort > 0)
                return true;
            if (pError)
                *pError = QStringLiteral("simulator announced a bad port: %1").arg(strPort);
            return false;
        }
        if (m_pProcess->state() == QProcess::NotRunning) {
            if (pError)
                *pError = QStringLiteral("simulator exited (code %1) before announcing its port:\n%2")
                              .arg(m_pProcess->exitCode())
                              .arg(Output());
            return false;
        }
        // Acts as a pause of up to 25 ms that ends early if the simulator exits.
        m_pProcess->waitForFinished(25);
    }
    if (pError)
        *pError = QStringLiteral("simulator did not announce its port within %1 ms:\n%2")
                      .arg(m_options.nStartTimeoutMs)
                      .arg(Output());
    return false;
}

bool CSimProcess::Restart(QString* pError)
{
    Options options = m_options;
    // Uses the announced port, so a first run started with port 0 comes back on the same port.
    options.nPort = m_nPort;
    // The old socket may linger for a moment after a kill; try again for a while.
    QString strError;
    // Up to 20 attempts with 250 ms between them, and each Start can wait up to nStartTimeoutMs.
    // Only the last attempt's error is reported.
    for (int nAttempt = 0; nAttempt < 20; ++nAttempt) {
        if (Start(options, &strError))
            return true;
        QThread::msleep(250);
    }
    if (pError)
        *pError = strError;
    return false;
}

void CSimProcess::Stop()
{
    if (!m_pProcess)
        return;
    if (m_pProcess->state() != QProcess::NotRunning) {
        // On Unix, terminate sends SIGTERM. A process that ignores it is killed after 5 seconds.
        m_pProcess->terminate();
        if (!m_pProcess->waitForFinished(5000)) {
            m_pProcess->kill();
            m_pProcess->waitForFinished(5000);
        }
    }
    m_pProcess.reset();
}

void CSimProcess::Kill()
{
    if (!m_pProcess)
        return;
    if (m_pProcess->state() != QProcess::NotRunning) {
        // Goes straight to SIGKILL, so the simulator gets no chance to close its connections.
        m_pProcess->kill();
        m_pProcess->waitForFinished(5000);
    }
    m_pProcess.reset();
}

} // namespace PyrandelTest

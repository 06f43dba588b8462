#pragma once
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QProcess;

namespace PyrandelTest {

// Runs the platform simulator (pyrandel-platform-sim from $PYRANDEL_BIN_DIR) for a test: starts it on
// loopback, waits for the PYRANDEL_SIM_PORT= line (and PYRANDEL_SIM_CERT= for HTTPS), stops or kills it.
// Its output goes to files in its data folder (no pipe the simulator could fill up); Output() returns it
// for failure messages. The data folder is a temporary one kept across restarts, so a restart on the
// same port serves the same certificate. The simulator dies with the test process, even on a crash.
// Works without a QCoreApplication.
class CSimProcess
{
public:
    struct Options
    {
        bool bHttp = false; // --http
        int nPort = 0;      // 0: a free port
        QStringList extraArgs;
        int nStartTimeoutMs = 60000;
    };

    CSimProcess();
    ~CSimProcess();
    CSimProcess(const CSimProcess&) = delete;
    CSimProcess& operator=(const CSimProcess&) = delete;

    // false with a reason when the binary is missing or does not come up in time.
    bool Start(const Options& options, QString* pError = nullptr);
    bool Start(QString* pError = nullptr) { return Start(Options(), pError); }
    // Starts again with the same options and the port it had (retries while the port is still held).
    bool Restart(QString* pError = nullptr);
    // SIGTERM, then SIGKILL when it does not exit within a few seconds.
    void Stop();
    // SIGKILL: the platform disappears without closing anything.
    void Kill();
    bool IsRunning() const;

    int Port() const { return m_nPort; }
    QString CertPath() const { return m_strCertPath; }
    QString Server() const;  // "127.0.0.1:PORT"
    QString BaseUrl() const; // "SCHEME://127.0.0.1:PORT"
    QString DataDir() const;
    QString Output() const;

    static QString BinaryPath();

private:
    bool WaitForAnnouncement(QString* pError);

    QTemporaryDir m_dataDir;
    Options m_options;
    std::unique_ptr<QProcess> m_pProcess;
    int m_nPort = 0;
    QString m_strCertPath;
    qint64 m_nOutputOffset = 0; // where the current run's output starts in the stdout file
};

using SimProcess = CSimProcess;

} // namespace PyrandelTest

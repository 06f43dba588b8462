// Starting the simulator: options, the data folder it keeps between runs, and the program itself.
#include "CSimOptions.h"
#include "CSimTestHarness.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <chrono>
#include <fstream>
#include <sys/stat.h>

using PyrandelSim::CSimOptions;
using PyrandelSimTest::CSimTestHarness;

namespace {

// Returns an empty array if the file cannot be opened, so a missing file never equals expected
// non-empty content.
QByteArray ReadAll(const std::string& strPath)
{
    QFile file(QString::fromStdString(strPath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Both "--flag value" and "--flag=value" forms are accepted, as --data-dir=/tmp/x shows. --http is
// a bare switch, so "--http=1" is refused.
TEST(OptionsTest, ParsesFlagsAndRefusesBadValues)
{
    CSimOptions options;
    std::string strError;
    ASSERT_TRUE(options.Parse({"--port", "0", "--http", "--bind", "0.0.0.0", "--data-dir=/tmp/x", "--scenario", "5",
                               "--picture-size", "640x360", "--fps", "25", "--devices", "/tmp/d.json"},
                              strError))
        << strError;
    EXPECT_EQ(options.m_nPort, 0);
    EXPECT_TRUE(options.m_bHttp);
    EXPECT_EQ(options.m_strDataDir, "/tmp/x");
    // The accounts path is the data folder with "/accounts.json" appended.
    EXPECT_EQ(options.AccountsFile(), "/tmp/x/accounts.json");
    EXPECT_EQ(options.m_nScenarioSec, 5);
    EXPECT_EQ(options.m_nPictureWidth, 640);
    EXPECT_EQ(options.m_nPictureHeight, 360);
    EXPECT_EQ(options.m_nFps, 25);
    EXPECT_EQ(options.m_strDevicesFile, "/tmp/d.json");
    EXPECT_EQ(options.PublicHost(), "127.0.0.1") << "a wildcard bind is announced as loopback";

    const CSimOptions defaults;
    EXPECT_EQ(defaults.m_nPort, 8443);
    EXPECT_FALSE(defaults.m_bHttp);
    EXPECT_EQ(defaults.PublicHost(), "127.0.0.1");
    EXPECT_EQ(defaults.m_nFps, 10);
    EXPECT_TRUE(defaults.m_strDevicesFile.empty()) << "the built-in catalog";

    // Refused cases: an out-of-range port, trailing characters after the port, a missing value, a
    // negative scenario, a zero width, a size without a height, an unknown flag, fps of 0, 31 or
    // 2.5, and an empty devices path.
    const std::vector<std::vector<std::string>> vecBad = {
        {"--port", "65536"},       {"--port", "80x"}, {"--port"},   {"--scenario", "-1"}, {"--picture-size", "0x10"},
        {"--picture-size", "640"}, {"--verbose"},     {"--http=1"}, {"--fps", "0"},       {"--fps", "31"},
        {"--fps", "2.5"},          {"--devices", ""},
    };
    for (const auto& vecArgs : vecBad) {
        // Labels each case with its flag and value when one is present, for example "--port 65536"
        // or "--verbose".
        SCOPED_TRACE(vecArgs[0] + (vecArgs.size() > 1 ? " " + vecArgs[1] : ""));
        CSimOptions bad;
        std::string strWhy;
        EXPECT_FALSE(bad.Parse(vecArgs, strWhy));
        EXPECT_FALSE(strWhy.empty());
    }
}

// The first start writes a PEM certificate at an absolute path, a private key and an accounts
// file. The second start from the same folder must reuse both files byte for byte.
TEST(DataDirTest, FirstStartWritesHashedAccountsAndKeyThenReusesThem)
{
    CSimTestHarness harness(true, true);
    ASSERT_TRUE(harness.Start()) << harness.LastError();
    const std::string strCert = harness.Server().CertificatePath();
    EXPECT_TRUE(QFileInfo(QString::fromStdString(strCert)).isAbsolute());
    const QByteArray certBytes = ReadAll(strCert);
    EXPECT_TRUE(certBytes.startsWith("-----BEGIN CERTIFICATE-----"));

    struct stat keyInfo
    {};
    ASSERT_EQ(::stat((harness.DataDir() + "/server-key.pem").c_str(), &keyInfo), 0);
    // Masking with 0777 keeps only the permission bits, so 0600 means read and write for the owner
    // alone.
    EXPECT_EQ(keyInfo.st_mode & 0777, 0600u);

    const QByteArray accounts = ReadAll(harness.DataDir() + "/accounts.json");
    EXPECT_TRUE(accounts.contains("passwordHash"));
    EXPECT_FALSE(accounts.contains("admin123")) << "no password in the clear";
    EXPECT_FALSE(accounts.contains("\"password\""));
    harness.Stop();

    // Restarts the same harness, so the same data folder is read again.
    ASSERT_TRUE(harness.Start()) << harness.LastError();
    EXPECT_EQ(ReadAll(harness.Server().CertificatePath()), certBytes) << "a client that trusts it keeps trusting it";
    EXPECT_EQ(ReadAll(harness.DataDir() + "/accounts.json"), accounts);
    EXPECT_FALSE(harness.Login("operator", "operator123").empty());
}

// Each scope uses a fresh harness. A truncated accounts.json or an unreadable certificate stops
// the start, the error names the file, and the file keeps exactly what was written.
TEST(DataDirTest, UnusableFilesStopTheStartAndStayUntouched)
{
    {
        CSimTestHarness harness;
        // The temporary ofstream writes and closes at the end of the statement, before Start reads
        // the file.
        std::ofstream(harness.DataDir() + "/accounts.json") << R"({"accounts": [)";
        EXPECT_FALSE(harness.Start());
        EXPECT_NE(harness.LastError().find("accounts.json"), std::string::npos) << harness.LastError();
        EXPECT_EQ(ReadAll(harness.DataDir() + "/accounts.json"), QByteArray(R"({"accounts": [)"));
    }
    {
        CSimTestHarness harness;
        std::ofstream(harness.DataDir() + "/server-cert.pem") << "not a certificate";
        std::ofstream(harness.DataDir() + "/server-key.pem") << "not a key";
        EXPECT_FALSE(harness.Start());
        EXPECT_NE(harness.LastError().find("server-cert.pem"), std::string::npos) << harness.LastError();
        EXPECT_EQ(ReadAll(harness.DataDir() + "/server-cert.pem"), QByteArray("not a certificate"));
    }
}

// A hand-written file may give a plain password. An entry without a password and a non-object
// entry are skipped, and no default accounts are added beside them. The numeric userId 7 is
// returned as the string "7".
TEST(DataDirTest, HandWrittenAccountsSkipBadEntries)
{
    CSimTestHarness harness(false);
    std::ofstream(harness.DataDir() + "/accounts.json")
        << R"({"accounts":[{"userName":"guard","password":"g-pass","userId":7},{"userName":"nopass"},5]})";
    ASSERT_TRUE(harness.Start()) << harness.LastError();
    const auto res = harness.Post("/videoService/accounts/authorize", R"({"userName":"guard","password":"g-pass"})");
    ASSERT_TRUE(res);
    EXPECT_EQ(CSimTestHarness::ParseJson(res->body)["data"]["userId"].asString(), "7");
    EXPECT_TRUE(harness.Login("nopass", "").empty());
    EXPECT_TRUE(harness.Login().empty()) << "only the file's accounts exist";
}

TEST(PortTest, SecondServerOnSamePortFailsToStart)
{
    CSimTestHarness first(false);
    ASSERT_TRUE(first.Start()) << first.LastError();
    CSimTestHarness second(false);
    // The second harness is pointed at the port the first one actually bound.
    second.Options().m_nPort = first.Server().Port();
    EXPECT_FALSE(second.Start());
    EXPECT_FALSE(second.LastError().empty());
    EXPECT_FALSE(first.Login().empty()) << "the first server still answers";
}

// Runs the built program as a child process and waits up to 60 seconds for its port and
// certificate lines. It then logs in over TLS trusting the printed certificate and sends SIGTERM.
// The process must exit normally with code 0.
TEST(ProgramTest, PrintsPortAndCertificateAndStopsOnSigterm)
{
    CSimTestHarness folder; // only for its temporary data folder
    QProcess process;
    process.setProgram(QStringLiteral(PYRANDEL_SIM_EXECUTABLE));
    process.setArguments(
        {"--port", "0", "--data-dir", QString::fromStdString(folder.DataDir()), "--picture-size", "320x180"});
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    ASSERT_TRUE(process.waitForStarted(30000)) << process.errorString().toStdString();

    int nPort = 0;
    std::string strCert;
    QByteArray output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Output accumulates across reads and the whole buffer is re-split on each pass, so lines from
    // earlier reads are parsed again.
    while ((nPort == 0 || strCert.empty()) && std::chrono::steady_clock::now() < deadline) {
        process.waitForReadyRead(1000);
        output += process.readAllStandardOutput();
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith("PYRANDEL_SIM_PORT="))
                nPort = line.mid(18).toInt();
            if (line.startsWith("PYRANDEL_SIM_CERT="))
                strCert = line.mid(18).toStdString();
        }
    }
    ASSERT_GT(nPort, 0) << output.toStdString();
    ASSERT_FALSE(strCert.empty()) << output.toStdString();

    // Server verification uses the printed certificate as its CA, so the request fails unless the
    // program serves that certificate.
    httplib::SSLClient client("127.0.0.1", nPort);
    client.set_ca_cert_path(strCert.c_str());
    client.enable_server_certificate_verification(true);
    const auto res = client.Post("/videoService/accounts/authorize", R"({"userName":"admin","password":"admin123"})",
                                 "application/json;charset=UTF-8");
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);

    // On Unix, terminate() sends SIGTERM.
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    const QByteArray errors = process.readAllStandardError();
    EXPECT_FALSE(errors.contains("admin123")) << "passwords are never logged";
    // stderr must hold a request line with the method, path and status.
    EXPECT_TRUE(errors.contains("POST /videoService/accounts/authorize 200"));
}

} // namespace

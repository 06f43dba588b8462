// Time from an alarm's publication on the platform to its record in the page and to its first tile painted
// in the strip, over HTTPS on loopback, beside the loopback round trip of a plain REST request measured in
// the same run. 100 alarms about a second apart, each with two snapshots (BENCH_ALARMS overrides the count).
#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <set>

#include <httplib.h>

#include "composition/CHostServices.h"
#include "CSimServices.h"
#include "kvl/DPrintLog.h"
#include "orvex/CInterfaceSetManager.h"
#include "orvex/CPlatformSession.h"
#include "ui/QPyrandelAlarmPic.h"
#include "ui/QPyrandelCtrl.h"

namespace {

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

struct Publication
{
    std::string strCode;
    Clock::time_point sent;
};

// Notes when a label of the strip that did not exist when the alarm was recorded is painted: the alarm's
// first tile on screen. Reads the strip through its widgets only.
class CFirstTilePaint : public QObject
{
public:
    explicit CFirstTilePaint(QWidget* pStrip)
        : m_pStrip(pStrip)
    {
    }
    // From now on, the first paint of a new label of the strip counts for the alarm sent at sent.
    void Expect(Clock::time_point sent)
    {
        m_setKnown.clear();
        for (QLabel* pLabel : m_pStrip->findChildren<QLabel*>())
            m_setKnown.insert(pLabel);
        m_sent = sent;
        m_bWaiting = true;
    }
    bool IsWaiting() const { return m_bWaiting; }
    std::vector<double> m_vecLatency;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (m_bWaiting && pEvent->type() == QEvent::Paint && qobject_cast<QLabel*>(pWatched)
            && !m_setKnown.count(pWatched) && m_pStrip->isAncestorOf(static_cast<QWidget*>(pWatched))) {
            m_vecLatency.push_back(std::chrono::duration<double, std::milli>(Clock::now() - m_sent).count());
            m_bWaiting = false;
        }
        return false;
    }

private:
    QWidget* m_pStrip;
    std::set<QObject*> m_setKnown;
    Clock::time_point m_sent;
    bool m_bWaiting = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kvl::DPrintLog::instance()->SetStderrLevel(99);
    const int nAlarms = qEnvironmentVariableIsSet("BENCH_ALARMS") ? qEnvironmentVariableIntValue("BENCH_ALARMS") : 100;

    PyrandelTest::CSimServices platform;
    QString strError;
    if (!platform.Start(&strError)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(strError));
        return 1;
    }
    PyrandelTest::CSimProcess& sim = platform.Sim();
    Orvex::CHostServices& services = *platform.Services();

    auto makeClient = [&] {
        auto pClient = std::make_unique<httplib::SSLClient>("127.0.0.1", sim.Port());
        pClient->set_ca_cert_path(sim.CertPath().toStdString().c_str());
        pClient->enable_server_certificate_verification(true);
        pClient->set_tcp_nodelay(true);
        return pClient;
    };

    // Loopback round trip of a small authorised REST request, on a kept-alive connection.
    std::vector<double> vecRoundTrip;
    {
        auto pClient = makeClient();
        pClient->set_keep_alive(true);
        const httplib::Headers headers = {{"X-Subject-Token", services.GetSession()->GetToken()}};
        for (int i = 0; i < 50; ++i) {
            const auto t0 = Clock::now();
            auto result = pClient->Get("/videoService/eventCenter/messages/subscribeAddress", headers);
            const auto t1 = Clock::now();
            if (result && result->status == 200)
                vecRoundTrip.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
    }

    Orvex::CInterfaceSetManager registry;
    // The page goes before the services it registered with (see the end of main).
    auto pPage = std::make_unique<PyrandelUI::QPyrandelCtrl>();
    PyrandelUI::QPyrandelCtrl& page = *pPage;
    page.Init(&registry);
    // On screen (offscreen platform), so tiles are painted.
    page.resize(1280, 900);
    page.show();
    CFirstTilePaint firstPaint(page.GetAlarmPic());
    app.installEventFilter(&firstPaint);
    const auto waitUntil = Clock::now() + std::chrono::seconds(10);
    while (page.GetMsgId() < 0 && Clock::now() < waitUntil)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    std::mutex mutex;
    std::vector<Publication> vecPublished;
    std::thread publisher([&] {
        auto pClient = makeClient();
        pClient->set_keep_alive(true);
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> gap(500, 1500);
        for (int i = 0; i < nAlarms; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(gap(random)));
            const std::string strCode = "LAT-" + std::to_string(i);
            const std::string strBody =
                R"({"alarmCode":")" + strCode
                + R"(","alarmType":"15771","deviceName":"Gate A","channelName":"T1","alarmPicture":"/pictures/)"
                + strCode + R"(_1.jpg,/pictures/)" + strCode + R"(_2.jpg"})";
            const auto sent = Clock::now();
            auto result = pClient->Post("/sim/alarms", strBody, "application/json");
            if (result && result->status == 200) {
                std::lock_guard<std::mutex> lock(mutex);
                vecPublished.push_back({strCode, sent});
            }
        }
    });

    std::vector<double> vecLatency;
    size_t nSeen = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(nAlarms * 2 + 30);
    while (Clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::lock_guard<std::mutex> lock(mutex);
        while (nSeen < vecPublished.size() && page.FindAlarm(QString::fromStdString(vecPublished[nSeen].strCode))) {
            vecLatency.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - vecPublished[nSeen].sent).count());
            // The tile of an alarm recorded while an earlier one is still awaited is not timed.
            if (!firstPaint.IsWaiting())
                firstPaint.Expect(vecPublished[nSeen].sent);
            ++nSeen;
        }
        if (nSeen == static_cast<size_t>(nAlarms) && !firstPaint.IsWaiting())
            break;
    }
    app.removeEventFilter(&firstPaint);
    publisher.join();
    page.Uninit();
    pPage.reset();

    std::printf("alarms received     : %zu of %d\n", vecLatency.size(), nAlarms);
    std::printf(
        "publication->record: median %.1f ms, p90 %.1f ms, p99 %.1f ms, max %.1f ms (goal: median < 60, p99 < 700)\n",
        Percentile(vecLatency, 0.5), Percentile(vecLatency, 0.9), Percentile(vecLatency, 0.99),
        Percentile(vecLatency, 1.0));
    const std::vector<double>& vecTile = firstPaint.m_vecLatency;
    std::printf("tiles timed         : %zu of %d\n", vecTile.size(), nAlarms);
    std::printf(
        "publication->first tile painted: median %.1f ms, p90 %.1f ms, p99 %.1f ms, max %.1f ms (goal: median <= 30)\n",
        Percentile(vecTile, 0.5), Percentile(vecTile, 0.9), Percentile(vecTile, 0.99), Percentile(vecTile, 1.0));
    std::printf("loopback REST round trip: median %.2f ms, p99 %.2f ms\n", Percentile(vecRoundTrip, 0.5),
                Percentile(vecRoundTrip, 0.99));
    platform.Stop();
    return 0;
}

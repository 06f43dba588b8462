// How long the page's own poll-answer handler takes to turn a 64-alarm answer into alarm records (with the
// log as shipped and the pictures queued for download), beside jsoncpp's parse of the same answer and of
// each alarm text inside it, which the format makes every client parse twice. Prints per-alarm times and
// their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>

#include "kvl/DPrintLog.h"
#include "kvl/Json.h"
#include "ui/CAlarmStore.h"
#include "ui/CAlarmSubscription.h"
#include "ui/QPyrandelCtrl.h"
#include "ui/QPyrandelDefine.h"

namespace {

using Clock = std::chrono::steady_clock;
const int kAlarms = 64;
const int kRounds = 300;

QByteArray MakeReply()
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    Json::Value results(Json::arrayValue);
    for (int i = 0; i < kAlarms; ++i) {
        Json::Value alarm;
        alarm["alarmCode"] = "ALM-" + std::to_string(100000 + i);
        alarm["alarmType"] = i % 2 ? "15771" : "5129";
        alarm["alarmDate"] = std::to_string(1700000000 + i);
        alarm["deviceName"] = "Entrance B thermal \"east\"";
        alarm["channelName"] = "Thermal channel 1";
        alarm["info"]["highTemp"] = 37.5 + i * 0.01;
        alarm["alarmPicture"] = "/pictures/ALM-" + std::to_string(i) + "_1.jpg,/pictures/ALM-" + std::to_string(i)
                                + "_2.jpg";
        alarm["planIds"].append(1);
        alarm["planIds"].append(2);
        Json::Value video;
        video["channelId"] = "1000002$1$0$0";
        video["streamType"] = 1;
        alarm["linkVideoChannels"].append(video);
        Json::Value monitor;
        monitor["channelCode"] = "1000002$1$0$0";
        alarm["linkRealMonitors"].append(monitor);
        results.append(Json::writeString(writer, alarm));
    }
    Json::Value root;
    root["nextMsgId"] = kAlarms;
    root["totalCount"] = kAlarms;
    root["results"] = results;
    return QByteArray::fromStdString(Json::writeString(writer, root));
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The log as shipped: the page writes its alarm lines to the log file, here in the current folder.
    const QByteArray reply = MakeReply();
    if (qEnvironmentVariableIsSet("BENCH_QUIET_LOG"))
        kvl::DPrintLog::instance()->SetFileLevel(99);
    const bool bNoPictures = qEnvironmentVariableIsSet("BENCH_NO_PICTURES");

    std::vector<double> vecBare, vecModule;
    PyrandelUI::QPyrandelCtrl page;
    // Pictures are queued for download (to a port where nothing listens; no transfer runs while measuring).
    page.GetAlarmStore()->SetImageAddress(bNoPictures ? "" : "http://127.0.0.1:9");
    PyrandelUI::CAlarmSubscription* pSubscription = page.GetSubscription();
    for (int round = 0; round < kRounds; ++round) {
        auto t0 = Clock::now();
        {
            // What any client has to do with the answer: the answer, then each alarm text inside it.
            Json::CharReaderBuilder builder;
            std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
            Json::Value root;
            std::string errors;
            reader->parse(reply.constData(), reply.constData() + reply.size(), &root, &errors);
            for (const Json::Value& text : root["results"]) {
                const std::string strAlarm = text.asString();
                Json::Value alarm;
                reader->parse(strAlarm.data(), strAlarm.data() + strAlarm.size(), &alarm, &errors);
            }
        }
        auto t1 = Clock::now();
        pSubscription->HandleAnswer(reply);
        auto t2 = Clock::now();
        vecBare.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        vecModule.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    const double dBare = Median(vecBare) / kAlarms;
    const double dModule = Median(vecModule) / kAlarms;
    std::printf("reply: %d alarms, %d bytes, %d rounds (median)\n", kAlarms, reply.size(), kRounds);
    std::printf("jsoncpp parse, answer and alarm texts : %8.2f us per alarm\n", dBare);
    std::printf("page's answer handler                 : %8.2f us per alarm (parse, decode, log, AlarmInfo_t, "
                "downloads queued)\n",
                dModule);
    std::printf("ratio page/jsoncpp                    : %8.2f\n", dModule / dBare);
    std::printf("alarm records kept                    : %d\n", page.GetAlarmCount());
    page.Uninit();
    return 0;
}

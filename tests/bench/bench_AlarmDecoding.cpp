// How long the page takes to turn a 64-alarm poll answer into alarm records, beside jsoncpp's bare parse
// of the same bytes. Prints per-alarm times and their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>

#include "kvl/DPrintLog.h"
#include "kvl/Json.h"
#include "ui/CSubscribeReplyParser.h"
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
        alarm["alarmPicture"] = "/pictures/ALM-" + std::to_string(i) + "_1.jpg,/pictures/ALM-" + std::to_string(i) + "_2.jpg";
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
    kvl::DPrintLog::instance()->SetStderrLevel(99);
    kvl::DPrintLog::instance()->SetFileLevel(99);
    const QByteArray reply = MakeReply();

    std::vector<double> vecBare, vecModule;
    PyrandelUI::QPyrandelCtrl page;
    for (int round = 0; round < kRounds; ++round) {
        auto t0 = Clock::now();
        {
            Json::CharReaderBuilder builder;
            std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
            Json::Value root;
            std::string errors;
            reader->parse(reply.constData(), reply.constData() + reply.size(), &root, &errors);
        }
        auto t1 = Clock::now();
        {
            auto t2 = Clock::now();
            PyrandelUI::CSubscribeReplyParser parser;
            parser.Parse(reply);
            for (const std::string& text : parser.GetAlarmTexts())
                page.AddAlarm(PyrandelUI::AlarmInfoMsg(QString::fromStdString(text)));
            auto t3 = Clock::now();
            vecModule.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
        }
        vecBare.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    const double dBare = Median(vecBare) / kAlarms;
    const double dModule = Median(vecModule) / kAlarms;
    std::printf("reply: %d alarms, %d bytes, %d rounds (median)\n", kAlarms, reply.size(), kRounds);
    std::printf("jsoncpp bare parse : %8.2f us per alarm\n", dBare);
    std::printf("module decode      : %8.2f us per alarm (parse, decode, AlarmInfo_t)\n", dModule);
    std::printf("ratio module/bare  : %8.2f (goal <= 1.5)\n", dModule / dBare);
    return 0;
}

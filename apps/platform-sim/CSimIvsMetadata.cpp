#include "CSimIvsMetadata.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace PyrandelSim {

namespace {

Json::Value Point(double dX, double dY)
{
    Json::Value point(Json::arrayValue);
    point.append(CSimIvsMetadata::Coord(dX));
    point.append(CSimIvsMetadata::Coord(dY));
    return point;
}

Json::Value Rules()
{
    Json::Value rules(Json::arrayValue);
    // The doorway stands in the middle of the back wall; its threshold is crossed by everyone who enters.
    Json::Value tripwire(Json::objectValue);
    tripwire["id"] = CSimIvsMetadata::kTripwireId;
    tripwire["name"] = "Doorway tripwire";
    tripwire["kind"] = "line";
    tripwire["points"].append(Point(0.50, 0.30));
    tripwire["points"].append(Point(0.50, 0.97));
    rules.append(tripwire);
    // Where people stand to be measured: a floor patch left of the doorway, wider towards the camera.
    Json::Value region(Json::objectValue);
    region["id"] = CSimIvsMetadata::kRegionId;
    region["name"] = "Screening area";
    region["kind"] = "region";
    region["points"].append(Point(0.10, 0.64));
    region["points"].append(Point(0.38, 0.64));
    region["points"].append(Point(0.42, 0.97));
    region["points"].append(Point(0.06, 0.97));
    rules.append(region);
    return rules;
}

} // namespace

int CSimIvsMetadata::Coord(double dFraction)
{
    return static_cast<int>(std::lround(std::clamp(dFraction, 0.0, 1.0) * kMaxCoord));
}

std::string CSimIvsMetadata::Part(const std::vector<CSimVideoScene::SFigure>& vecFigure, int64_t nFrameTimeMs)
{
    static const Json::Value s_rules = Rules();
    Json::Value root(Json::objectValue);
    root["frameTime"] = Json::Int64(nFrameTimeMs);
    root["rules"] = s_rules;
    Json::Value& objects = root["objects"] = Json::Value(Json::arrayValue);
    for (const CSimVideoScene::SFigure& figure : vecFigure) {
        // A person just entering or leaving may show less than a coordinate step: not an object yet.
        if (Coord(figure.m_dRight) <= Coord(figure.m_dLeft) || Coord(figure.m_dBottom) <= Coord(figure.m_dTop))
            continue;
        Json::Value object(Json::objectValue);
        object["id"] = figure.m_nId;
        Json::Value& box = object["box"] = Json::Value(Json::arrayValue);
        box.append(Coord(figure.m_dLeft));
        box.append(Coord(figure.m_dTop));
        box.append(Coord(figure.m_dRight));
        box.append(Coord(figure.m_dBottom));
        char szLabel[32];
        std::snprintf(szLabel, sizeof(szLabel),
                      "%.1f \xC2\xB0"
                      "C",
                      figure.m_dTemp);
        object["label"] = szLabel;
        objects.append(object);
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, root);
}

} // namespace PyrandelSim

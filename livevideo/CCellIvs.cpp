/*
 * Shows or hides the intelligent-video rule and object overlays of one live cell. The four public
 * calls all go through Toggle or Switch, each with one of two static Kind_t descriptors. A
 * descriptor picks the record's flag through a pointer-to-member, the preview's overlay kind and
 * the names used in log lines. Switch writes the flag into the cell's record and hands it to the
 * preview; Toggle inverts the stored flag and calls Switch. Stream events do the rest: first data
 * applies the local video configuration, then a reopened cell's saved pair from m_mapPending
 * overrides it; the pair stays in the map until that first data or the cell's closing.
 */
#include "livevideo/CCellIvs.h"

#include "livevideo/LiveLog.h"
#include "livevideo/CLiveServices.h"
#include "lumora/CPreviewExternal.h"
#include "setrix/CLocalConfigManagerExternal.h"
#include "setrix/CVideoConfigExternal.h"

namespace Lvw {

namespace {

const int kLogError = 6;
// Cell indices run from 0 to 63 inclusive, which is 64 cells.
const int kMaxCell = 63;

bool IsCell(int nWnd)
{
    // Both bounds are inclusive: 0 and 63 pass, while -1 and 64 are rejected with the out-of-index
    // log.
    return nWnd >= 0 && nWnd <= kMaxCell;
}

} // namespace

// What differs between the rules and the objects: the record's flag, the preview's kind, the log names.
struct CCellIvs::Kind_t
{
    // Read and written as pInfo->*pFlag, so one Toggle or Switch body reaches either nIvsRuleShow
    // or nIvsObjShow of whichever record it is given.
    int WndChannel_Info_t::*pFlag;
    int nPreviewKind;
    const char* szToggle;     // the toggling operation's name
    const char* szToggleFunc; // its qualified name in the log
    const char* szSwitch;     // the setting operation's name
    const char* szSwitchFunc;
};

// Each descriptor pairs one record flag with the matching preview kind, so the flag the record
// keeps is always the one whose overlay the preview is told to draw.
const CCellIvs::Kind_t CCellIvs::s_rule = {&WndChannel_Info_t::nIvsRuleShow,
                                           Lumora::CPreviewExternal::IvsKind_Rule,
                                           "SetIvsRule",
                                           "Lvw::QRealMonitorWnd::SetIvsRule",
                                           "SwitchIvsRuleShow",
                                           "Lvw::QRealMonitorWnd::SwitchIvsRuleShow"};
const CCellIvs::Kind_t CCellIvs::s_object = {&WndChannel_Info_t::nIvsObjShow,
                                             Lumora::CPreviewExternal::IvsKind_Object,
                                             "SetIvsObj",
                                             "Lvw::QRealMonitorWnd::SetIvsObj",
                                             "SwitchIvsObjShow",
                                             "Lvw::QRealMonitorWnd::SwitchIvsObjShow"};

CCellIvs::CCellIvs(RecordOf recordOf, SelectedCell selectedCell, const CLiveServices& services)
    : m_recordOf(std::move(recordOf))
    , m_selectedCell(std::move(selectedCell))
    , m_services(services)
{
}

int CCellIvs::SetIvsRule(int nWnd)
{
    return Toggle(nWnd, s_rule);
}

int CCellIvs::SetIvsObj(int nWnd)
{
    return Toggle(nWnd, s_object);
}

int CCellIvs::SwitchIvsRuleShow(int nWnd, int nShow)
{
    return Switch(nWnd, nShow, s_rule);
}

int CCellIvs::SwitchIvsObjShow(int nWnd, int nShow)
{
    return Switch(nWnd, nShow, s_object);
}

int CCellIvs::Toggle(int nWnd, const Kind_t& kind)
{
    // The selected cell's index goes through the same range check as a passed one, so an invalid
    // selection ends in the out-of-index log.
    if (nWnd == -1)
        nWnd = m_selectedCell();
    if (!IsCell(nWnd)) {
        LVW_LOG(kind.szToggleFunc, kLogError, "%s:%d out of index", kind.szToggle, nWnd);
        return -1;
    }
    WndChannel_Info_t* pInfo = m_recordOf(nWnd);
    // Returns -4 here, while Switch returns -1 for the same missing record or preview.
    if (pInfo == nullptr || pInfo->pPreview == nullptr) {
        LVW_LOG(kind.szToggleFunc, kLogError, "%s:%d windinfo NULL", kind.szToggle, nWnd);
        return -4;
    }
    // Only a playing stream has anything to draw over.
    if (pInfo->pPreview->GetVideoState() != Lumora::VideoState_Playing)
        return -1;
    // Only a stored 1 counts as shown. A 1 becomes 0; a 0 becomes 1, and so does any other stored
    // value, such as 2.
    const int nShow = pInfo->*kind.pFlag == 1 ? 0 : 1;
    // Switch's result is not passed on: once the playing check has held, Toggle reports 0.
    Switch(nWnd, nShow, kind);
    return 0;
}

// Switch has no playing check, so it also sets a requesting or lost cell; the preview keeps the
// flag for later pictures.
int CCellIvs::Switch(int nWnd, int nShow, const Kind_t& kind)
{
    if (!IsCell(nWnd)) {
        LVW_LOG(kind.szSwitchFunc, kLogError, "%s(%d==>%d):out of index", kind.szSwitch, nWnd, nShow);
        return -1;
    }
    WndChannel_Info_t* pInfo = m_recordOf(nWnd);
    if (pInfo == nullptr || pInfo->pPreview == nullptr) {
        LVW_LOG(kind.szSwitchFunc, kLogError, "%s(%d==>%d):wndinfo NULL", kind.szSwitch, nWnd, nShow);
        return -1;
    }
    // The record keeps nShow exactly as given, while the preview receives it as a bool. For
    // example, nShow 2 stores 2 and shows the overlay.
    pInfo->*kind.pFlag = nShow;
    pInfo->pPreview->SetIVSShowFlag(kind.nPreviewKind, nShow != 0);
    return 0;
}

// One configuration value, nIvsShow, drives both overlays. Returns -4 when the config manager or
// its video config is absent, -1 when reading the settings fails, and otherwise 0, with each
// switch logging its own failure.
int CCellIvs::ApplyIvsConfig(int nWnd)
{
    Setrix::CLocalConfigManagerExternal* pConfig = m_services.LocalConfig();
    Setrix::CVideoConfigExternal* pVideo = pConfig ? pConfig->GetVideoConfig() : nullptr;
    if (pVideo == nullptr)
        return -4;
    Setrix::VideoSettingInfo info;
    if (pVideo->GetVideoSettingInfo(&info) != 0)
        return -1;
    SwitchIvsRuleShow(nWnd, info.nIvsShow);
    SwitchIvsObjShow(nWnd, info.nIvsShow);
    return 0;
}

void CCellIvs::OnStreamReopened(WndChannel_Info_t& info, const WndChannel_Info_t& stored)
{
    // QMap::insert replaces an earlier entry, so when a cell is reopened twice before its first
    // data, only the latest stored pair is applied.
    m_mapPending.insert(info.nWndIndex, qMakePair(stored.nIvsRuleShow, stored.nIvsObjShow));
}

void CCellIvs::OnFirstData(WndChannel_Info_t& info)
{
    // The configuration is applied first, so that the pending pair applied after it wins.
    ApplyIvsConfig(info.nWndIndex);
    // A reopened cell shows what the operator had chosen, over the configuration's default.
    if (!m_mapPending.contains(info.nWndIndex))
        return;
    // take removes the entry, so the operator's pair is applied once. Any later first data on this
    // cell, such as after a stream exchange, gets only the configuration.
    const QPair<int, int> shows = m_mapPending.take(info.nWndIndex);
    SwitchIvsRuleShow(info.nWndIndex, shows.first);
    SwitchIvsObjShow(info.nWndIndex, shows.second);
}

} // namespace Lvw

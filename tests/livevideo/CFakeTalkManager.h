/*
 * Window calls are journalled and answered from the public fields a test sets beforehand. Results
 * flow the other way through Play. Play attaches the callback state remembered by the latest
 * StartTalk, which is null before any StartTalk. So the state a notification carries depends on
 * the order in which StartTalk and Play ran.
 */
#pragma once
// A talk service that journals what the window asks ("talk.<call>:<arguments>") and plays the results a
// test chooses to its observers from a thread of its own, as the host's talk service does.
#include <memory>
#include <string>
#include <thread>

#include "RecordingServices.h"
#include "vocel/CAudioTalkManagerExternal.h"
#include "vocel/CAudioTalkManagerParam.h"

namespace LiveTest {

class CFakeTalkManager : public Vocel::CAudioTalkManagerExternal
{
public:
    explicit CFakeTalkManager(Fakes::CJournal& journal)
        : m_observable(journal, "talk")
        , m_journal(journal)
    {
    }

    bool RegisterObserver(Orvex::IObserver* p) override { return m_observable.Register(p); }
    bool UnRegisterObserver(Orvex::IObserver* p) override { return m_observable.UnRegister(p); }
    int RunStatus() override { return m_nRunStatus; }
    std::string GetTalkCamID() override { return m_strTalkCamId; }
    bool IsAutoAdjustParam() override { return m_bAutoAdjust; }
    int SetDefaultMediaTran(Vocel::Talk_Protocol_Type_e eProtocol, Lvw::Audio_Type_e eType, Lvw::Talk_Bits_e eBits,
                            Lvw::Talk_Sample_Rate_e eRate) override
    {
        // Each enum is journalled as its integer value, comma-separated, so a test's expected
        // entry is made of numbers rather than names.
        m_journal.Add("talk.SetDefaultMediaTran:" + std::to_string(eProtocol) + "," + std::to_string(eType) + ","
                      + std::to_string(eBits) + "," + std::to_string(eRate));
        return 0;
    }
    int StartTalk(const std::string& strTarget, Vocel::Talk_Type_e eType, void* pCallbackState,
                  const std::string&) override
    {
        // The last string argument is not journalled, so no expectation can depend on it.
        m_journal.Add("talk.StartTalk:" + strTarget + "," + std::to_string(eType));
        // Kept for Play to hand back to observers. A later StartTalk replaces it, and StopTalk
        // leaves it as it is.
        m_pCallbackState = pCallbackState;
        // The call is journalled and the state kept even when the test makes it fail with a
        // nonzero result.
        return m_nStartResult;
    }
    int StopTalk(const std::string& strTarget, Vocel::Talk_Type_e eType) override
    {
        m_journal.Add("talk.StopTalk:" + strTarget + "," + std::to_string(eType));
        return 0;
    }

    // One result to the observers, from a thread of its own (joined before returning).
    void Play(int nEvent, int nResult, const std::string& strCamId, long nAudioType = 0, long nBits = 0, long nRate = 0)
    {
        auto pParam = std::make_shared<Vocel::CAudioTalkManagerParam>(nEvent, nResult);
        pParam->SetCamID(strCamId);
        // The session id is fixed at 7 for every result played.
        pParam->SetSessionId(7);
        pParam->SetFormat(nAudioType, nBits, nRate);
        pParam->SetCallbackState(m_pCallbackState);
        // Joining means Notify has returned before Play does, yet observers are still called on a
        // thread other than the caller's.
        std::thread thread([this, pParam] { m_observable.Notify(pParam); });
        thread.join();
    }

    // Public so a test sets what RunStatus, GetTalkCamID, IsAutoAdjustParam and StartTalk answer
    // before the window asks.
    int m_nRunStatus = 0;
    std::string m_strTalkCamId;
    bool m_bAutoAdjust = true;
    int m_nStartResult = 0;
    void* m_pCallbackState = nullptr;

private:
    Fakes::CRecordingObservable m_observable;
    Fakes::CJournal& m_journal;
};

} // namespace LiveTest

#pragma once
// A PTZ service that records every call with the time it came and hands out sequence numbers; a test sends
// its notifications from a thread of its own, as the host's service does.
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QElapsedTimer>

#include "mekan/CPtzExternal.h"
#include "mekan/CPtzParam.h"
#include "orvex/CObserverList.h"

namespace LiveTest {

class CRecordingPtz : public Mekan::CPtzExternal
{
public:
    enum EKind
    {
        Direction,
        Control,
        Query,
        Goto,
        Add
    };
    struct Call
    {
        EKind eKind;
        std::string strChannel;
        int nValue; // direction, operation, preset number or cell
        bool bStop;
        int nSpeed;
        int nSeq;
        qint64 nAtMs; // since the recorder was made
    };

    CRecordingPtz() { m_clock.start(); }

    bool RegisterObserver(Orvex::IObserver* p) override { return m_observers.Register(p); }
    bool UnRegisterObserver(Orvex::IObserver* p) override { return m_observers.UnRegister(p); }
    int PtzDirection(const std::string& strChannel, Mekan::Direction_e eDirection, bool bStop, int nSpeed,
                     const std::string&) override
    {
        return Record({Direction, strChannel, int(eDirection), bStop, nSpeed, 0, 0});
    }
    int PtzControl(const std::string& strChannel, Mekan::Ptz_Operator_e eOperator, bool bStop, int nSpeed,
                   const std::string&) override
    {
        return Record({Control, strChannel, int(eOperator), bStop, nSpeed, 0, 0});
    }
    int QueryPrePoints(int nWndNo, const std::string& strChannel) override
    {
        return Record({Query, strChannel, nWndNo, false, 0, 0, 0});
    }
    int GotoPrePoint(const std::string& strChannel, int nNumber) override
    {
        return Record({Goto, strChannel, nNumber, false, 0, 0, 0});
    }
    int AddPrePoint(int nWndNo, const std::string& strChannel, const std::string&) override
    {
        return Record({Add, strChannel, nWndNo, false, 0, 0, 0});
    }

    std::vector<Call> Calls(EKind eKind) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Call> vecCalls;
        for (const Call& call : m_vecCalls)
            if (call.eKind == eKind)
                vecCalls.push_back(call);
        return vecCalls;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecCalls.clear();
    }
    qint64 NowMs() const { return m_clock.elapsed(); }
    // Sends the notification to the observers from a thread of its own and waits for it.
    void NotifyFromHostThread(const std::shared_ptr<Mekan::CPtzParam>& pParam)
    {
        std::thread thread([this, pParam] { m_observers.Notify(pParam); });
        thread.join();
    }

private:
    int Record(Call call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        call.nSeq = ++m_nLastSeq;
        call.nAtMs = m_clock.elapsed();
        m_vecCalls.push_back(call);
        return call.nSeq;
    }

    mutable std::mutex m_mutex;
    std::vector<Call> m_vecCalls;
    int m_nLastSeq = 0;
    QElapsedTimer m_clock;
    Orvex::CObserverList m_observers;
};

} // namespace LiveTest

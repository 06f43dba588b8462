#pragma once
#include <vector>

#include <QColor>

#include "velmo/CVideoWndToolBar.h"

namespace Lvw {

// The toolbar of a live cell: the stream title and the buttons of the window's use type, each with its
// object name (the skin's style sheet "QPlayerWnd/VideoWndToolBar.qss" gives the icons) and tooltip. A
// cell showing an alarm awaiting confirmation is painted in the alarm colour (property alarmState).
// Which buttons are shown, enabled and checked is decided by the live window at each update; the bar only
// builds and paints. GUI thread only; the grid owns its bars.
class CRealMonitorWndToolBar : public Velmo::CVideoWndToolBar
{
    Q_OBJECT
    Q_PROPERTY(bool alarmState READ GetAlarmState WRITE SetAlarmState)
    Q_PROPERTY(QColor alarmBgColor READ GetAlarmBgColor WRITE SetAlarmBgColor)
public:
    explicit CRealMonitorWndToolBar(QWidget* pParent = nullptr);

    // Makes the buttons of the ids, in order; ids without a button make nothing. Button 4 exists only on
    // clients of type 3 or 4.
    void InitButtons(const std::vector<int>& vecId) override;
    // Object name "VideoWndToolBar" and the skin's style sheet of that name. 0.
    int InitStyle() override;
    // Shows (or hides) every button whose id is not in vecExcept.
    void SetButtonsShown(bool bShow, const std::vector<int>& vecExcept);

    bool GetAlarmState() const { return m_bAlarmState; }
    void SetAlarmState(bool bAlarm);
    QColor GetAlarmBgColor() const { return m_colorAlarmBg; }
    void SetAlarmBgColor(const QColor& color);

    // The client type the buttons are made for (Orvex::CGlobalDataCenter::GetClientType by default).
    void SetClientType(int nClientType) { m_nClientType = nClientType; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    bool event(QEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void AddButton(int nId);

    bool m_bUnused = false;
    bool m_bAlarmState = false;
    QColor m_colorAlarmBg{239, 79, 79};
    int m_nClientType;
};

} // namespace Lvw

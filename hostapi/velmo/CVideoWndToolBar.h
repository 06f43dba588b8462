#pragma once
#include <map>
#include <vector>

#include <QColor>
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <QWidget>

class QAbstractButton;

namespace Velmo {

class IVideoWndButtonClickedListener;

// Base of a cell toolbar: a thin bar laid over the top of a cell with a title on the left and a row of
// buttons on the right. A subclass creates its buttons in InitButtons (children of the bar) and maps each
// under its id with MapButton; the base lays the visible ones out right to left in id-map order and
// reports a click of a mapped button to the listener with the bar's cell index and the button id.
// GUI thread only. The grid owns its bars.
class CVideoWndToolBar : public QWidget
{
    Q_OBJECT
public:
    static const int kBarHeight = 22;

    explicit CVideoWndToolBar(QWidget* pParent = nullptr);
    ~CVideoWndToolBar() override;

    // Creates the buttons of the ids, in list order. The base creates none.
    virtual void InitButtons(const std::vector<int>& vecId);
    // Applies the bar's look (object name, style sheet). Returns 0.
    virtual int InitStyle();

    int GetWndIndex() const { return m_nWndIndex; }
    void SetWndIndex(int nWnd) { m_nWndIndex = nWnd; }
    void SetButtonClickedListener(IVideoWndButtonClickedListener* pListener) { m_pListener = pListener; }

    // The mapped button of an id, or null.
    QAbstractButton* GetButton(int nId) const;
    const std::map<int, QAbstractButton*>& GetButtons() const { return m_mapButton; }
    // Each setter returns 0, or -1 for an id without a mapped button.
    int SetButtonVisible(int nId, bool bVisible);
    int SetButtonEnable(int nId, bool bEnable);
    int SetButtonChecked(int nId, bool bChecked);
    bool IsButtonVisible(int nId) const;
    bool IsButtonEnabled(int nId) const;
    bool IsButtonChecked(int nId) const;
    void SetAllButtonsEnabled(bool bEnable);
    void SetAllButtonsVisible(bool bVisible);

    // The title: the text shown (already shortened by the caller) and the full text as tooltip.
    void SetToolBarText(const QString& strText, const QString& strToolTip);
    QString GetToolBarText() const { return m_strText; }
    QString GetToolBarToolTip() const { return m_strToolTip; }
    // The rectangle the title is drawn in (left of the visible buttons) and the font it is drawn with.
    QRect GetToolBarTextRect() const;
    QFontMetrics GetToolBarTextFontMetrics() const;

    QColor GetBackgroundColor() const { return m_colorBackground; }
    void SetBackgroundColor(const QColor& color);

    // True when the bar has something to offer: a title or a visible, enabled button. The grid shows a
    // hovered cell's bar only then.
    bool HasContent() const;

signals:
    // A mapped button was clicked: cell index and button id (emitted after the listener was told).
    void sgnButtonClicked(int nWnd, int nBtn);

protected:
    // Stores pButton under nId and reports its clicked() (or pressed() when bOnPress) as a click of nId.
    // A second button under the same id replaces the first in the map.
    void MapButton(int nId, QAbstractButton* pButton, bool bOnPress = false);

    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    bool event(QEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

    void LayoutButtons();
    void ReportClick(int nId);

    std::map<int, QAbstractButton*> m_mapButton;

private:
    int m_nWndIndex = -1;
    IVideoWndButtonClickedListener* m_pListener = nullptr;
    QString m_strText;
    QString m_strToolTip;
    QColor m_colorBackground;
};

} // namespace Velmo

#pragma once
#include <map>
#include <string>

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QWidget>

#include "ui/QPyrandelDefine.h"

class QLabel;
class QPushButton;
class QSpacerItem;
namespace Ui {
class QPyrandelAlarmPic;
}

namespace PyrandelUI {

// The pictures of one alarm shown in the strip. The first picture of an alarm takes the first slot, the
// second the second slot; every later one is kept in the lists below, so that removing the alarm removes
// all of its labels and files and no label is left behind without an owner.
struct AlarmPicItem
{
    QLabel* pFirstPicLabel = nullptr;
    QLabel* pSecondPicLabel = nullptr;
    QString strFirstPicPath;
    QString strSecondPicPath;
    QList<QLabel*> vecMorePicLabel; // third and later pictures, in arrival order
    QList<QString> vecMorePicPath;  // their files, same order
    bool bPlaceholder = false;      // the first label shows the placeholder picture, no snapshot yet
};

// The strip of alarm snapshots along the bottom of the monitor page, newest picture at the left. Shows a
// placeholder picture while it holds no alarm. The strip never trims itself: an alarm leaves it only
// through OnDeleteAlarmPic. Each picture is kept at the size its label shows, and adding one costs the same
// however many the strip already holds.
// The strip holds still under the operator's hand: while the pointer is over it, for a moment after a
// click, and whenever it is scrolled away from its newest end, a new tile goes in at the left without
// moving what is in view (the scroll position takes up the new width), and a mark above the row counts
// the alarms that arrived out of sight; clicking it scrolls back to the newest. The wheel scrolls the row
// sideways.
// A day of alarms fits in memory: every tile keeps its picture compressed (a few KB), and only the tiles
// in or near the visible part of the row hold a decoded pixmap; the others get theirs back when a scroll
// or resize brings them near and lose it again when they move far away. GUI thread only.
class QPyrandelAlarmPic : public QWidget
{
    Q_OBJECT
public:
    explicit QPyrandelAlarmPic(QWidget* parent = nullptr);
    // Deletes the labels; the picture files stay where they are.
    ~QPyrandelAlarmPic() override;

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

signals:
    // A double-click on one of the alarm's pictures.
    void sgnOpenAlarmDetail(QString strAlarmId);

public slots:
    // Shows one downloaded picture of a temperature alarm (types 15771 and 5129; others are ignored) at the
    // left end of the strip. The strip does not keep pAlarmInfo; from now on the file belongs to the strip
    // (OnDeleteAlarmPic deletes it). A file that does not decode is logged; an alarm without any tile then
    // gets its placeholder tile, so that no alarm goes unseen.
    void OnAddAlarmPic(AlarmInfo_t* pAlarmInfo, QString strPicPath);
    // Shows one tile for a temperature alarm whose picture cannot be had: the skin's placeholder picture with
    // the alarm's type text, time and temperature drawn on it. It opens the alarm like any tile and leaves
    // with it; the alarm's first picture that does load later takes its place. An alarm the strip already
    // shows (with a picture or a placeholder) is left as it is.
    void OnAddAlarmPlaceholder(AlarmInfo_t* pAlarmInfo);
    // Removes every picture of the alarm from the strip and deletes their files. Unknown ids do nothing.
    void OnDeleteAlarmPic(QString strAlarmId);

    // Alarms that arrived since the strip left its newest end (what the mark above the row shows).
    int GetUnseenCount() const { return m_nUnseen; }

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    void enterEvent(QEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;

private slots:
    void OnScrollValueChanged(int nValue);
    void OnShowNewest();

private:
    void AddDefaultPic();
    void RemoveDefaultPic();
    QLabel* CreatePicLabel(QWidget* pParent, int nMaxWidth);
    void CreatePicRow();
    void ApplyStyleSheet();
    bool IsLaidOut() const;
    static QSize FrameSize(QLabel* pLabel);
    QSize PictureBox(QLabel* pLabel) const;
    QPixmap RenderPlaceholder(const AlarmInfo_t& alarm, const QSize& sizeBox) const;
    void ReplacePlaceholder(AlarmPicItem& item, const QPixmap& pixmap, const QString& strPicPath);
    bool LoadPicture(const QString& strPath, const QSize& sizeBox, QPixmap& pixmap, const char* szFunction) const;
    QWidget* PageForNextPicture();
    void PlaceInRow(QLabel* pLabel);
    void RemoveFromRow(const QList<QLabel*>& listLabel);
    void EnsureCanvasRoom(int nRowWidth);
    void FitCanvas();
    static void DeletePicFile(const QString& strPath);
    void CreateNewAlarmsMark();
    bool HoldsStill() const;
    void KeepViewAfterGrowth(int nGrowth);
    void UpdateNewAlarmsMark();
    bool ScrollSideways(QEvent* pEvent);
    void KeepThumb(QLabel* pLabel, const QPixmap& pixmap, bool bPhoto);
    void ShowThumb(QLabel* pLabel);
    void UpdateDecodedTiles();

    Ui::QPyrandelAlarmPic* ui = nullptr;
    std::map<std::string, AlarmPicItem> m_mapAlarmPic;
    QLabel* m_pDefaultPicLabel = nullptr;
    QSpacerItem* m_pSpacerItem = nullptr;

    // The picture row. A box layout moves every picture whenever one is added at its left end, so adding
    // grew slower with every alarm kept. Instead m_HLayoutExceptionPic holds one window as wide as all
    // pictures together, and the labels sit, in pages of a few dozen, on a wider canvas inside it whose
    // right edge is pinned to the window's: a new picture takes the free place left of the newest one and
    // nothing else moves.
    QWidget* m_pPicWindow = nullptr;
    QWidget* m_pPicCanvas = nullptr;
    QList<QLabel*> m_listPicLabel; // every alarm picture label, oldest first
    int m_nPicRowWidth = 0;        // their widths together

    // The picture each tile shows, encoded (JPEG for snapshots, PNG for drawn placeholders), at the tile's
    // size and device pixel ratio.
    struct TileThumb
    {
        QByteArray bytes;
        qreal dDpr = 1.0;
    };
    QHash<const QLabel*, TileThumb> m_hashThumb;
    QSet<QLabel*> m_setDecoded; // tiles whose label holds a decoded pixmap now

    bool m_bPointerInside = false;
    QElapsedTimer m_sinceClick; // started by a press on a tile
    int m_nUnseen = 0;
    QPushButton* m_pNewAlarmsMark = nullptr;
};

} // namespace PyrandelUI

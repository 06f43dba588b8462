#pragma once
#include <QString>
#include <QVector>
#include <QWidget>

class QGridLayout;
class QLabel;

namespace Orvex { class CInterfaceSetManager; }
namespace Velmo { struct tagSplitInfo; }

namespace Lvw {

// The page's live-video window: a grid of up to 64 cells, each showing a stream or a text.
// Operations return 0 on success, -1 when refused, -4 when a cell or service is missing.
// GUI thread only.
class QRealMonitorWnd : public QWidget
{
    Q_OBJECT
public:
    static const int kMaxWnd = 64;

    explicit QRealMonitorWnd(QWidget* pParent = nullptr, int nUseType = 1);
    ~QRealMonitorWnd() override;

    virtual void SetUseType(int nUseType);
    int GetUseType() const { return m_nUseType; }
    // Creates the records of cells 0 .. nWndCount-1 and shows one cell with the default picture.
    virtual int Init(int nWndCount);
    virtual int InitLogic(Orvex::CInterfaceSetManager* pManager);
    virtual int Uninit();

    virtual int SetSplit(int nSplit);
    virtual int SetSplitInfo(const Velmo::tagSplitInfo* pInfo);
    int GetSplit() const { return m_nShownCells; }

    virtual void SetModuleName(const QString& strModuleName);
    virtual int OpenVideo(QString strChannelId, int iStreamType, int nParam, int nWnd, bool bFlagA, bool bAudio,
                          QString strDisplayCode, bool bRoute, QString strRoute1, QString strRoute2,
                          QString strRoute3, bool bVideoFlag);
    virtual int CloseVideoByWId(int nWnd, int nReason);
    virtual int CloseAllVideo(int nReason);

    virtual void ShowWndText(int nWnd, const QString& strText);
    virtual int SetWndBackground(int nWnd, bool bDefault);
    virtual void SetCmsConnected(bool bConnected);
    bool IsCmsConnected() const { return m_bCmsConnected; }

    // Channel shown in a cell, empty when the cell is closed.
    QString GetWndChannelId(int nWnd) const;
    QString GetWndText(int nWnd) const;

signals:
    // A cell started (bAdd true) or stopped (false) previewing a channel.
    void sgnUpdatePreviewCount(const QString& strChannelId, bool bAdd);

private:
    struct Cell
    {
        QLabel* pLabel = nullptr;
        QString strChannelId;
        QString strText;
    };
    bool IsValidWnd(int nWnd) const { return nWnd >= 0 && nWnd < m_vecCell.size(); }
    void RelayoutCells();
    void RefreshCell(int nWnd);

    QGridLayout* m_pGrid = nullptr;
    QVector<Cell> m_vecCell;
    int m_nUseType;
    int m_nShownCells = 1;
    bool m_bCmsConnected = true;
    QString m_strModuleName;
    Orvex::CInterfaceSetManager* m_pInterfaceSetManager = nullptr;
};

} // namespace Lvw
